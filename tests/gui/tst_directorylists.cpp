// Recipient lists filled from the directory files.
#include "common/records/grprec.h"
#include "common/records/usrrec.h"
#include "common/ui/directorylists.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

// Writes user and group directory files into a temporary folder and checks which records the Show
// functions put into a two-column tree widget, with each row's tag stored under
// DirectoryLists::TagRole.
class TestDirectoryLists : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    // Sets only the login, description and send-list flag; every other UsrRec field keeps its
    // default.
    static UsrRec user(const char* login, const char* desc, const char* inList)
    {
        UsrRec u;
        u.login = QLatin1String(login);
        u.desc = QLatin1String(desc);
        u.inSendList = QLatin1String(inList);
        return u;
    }

private slots:
    void showUsers()
    {
        const QString d = dir.path();
        // Removes any earlier user file, so the five adds below are the only records: anna's tag
        // comes out as 001 and emil's as 005.
        QFile::remove(UsrFile::path(d));
        UsrFile::UsrRecAdd(d, user("anna", "Anna Berg", "y"), nullptr);
        UsrFile::UsrRecAdd(d, user("ben", "Ben (hidden)", "n"), nullptr);
        UsrFile::UsrRecAdd(d, user("carl", "Carl", "y"), nullptr);
        UsrFile::UsrRecAdd(d, user("dora", "Dora", "Y"), nullptr); // only a lower-case "y" offers a profile
        UsrFile::UsrRecAdd(d, user("emil", "  Emil  ", "y"), nullptr);
        UsrFile::UsrRecDel(d, 3, nullptr); // a free slot is offered nowhere
        QTreeWidget list;
        list.setColumnCount(2);
        QVERIFY(DirectoryLists::ShowUsers(d, &list).ok());
        // Only anna and emil remain: ben is flagged "n", dora "Y", and carl's slot was deleted.
        QCOMPARE(list.topLevelItemCount(), 2);
        QCOMPARE(list.topLevelItem(0)->text(0), QStringLiteral("anna"));
        QCOMPARE(list.topLevelItem(0)->text(1), QStringLiteral("Anna Berg"));
        QCOMPARE(list.topLevelItem(0)->data(0, DirectoryLists::TagRole).toString(), QStringLiteral("001"));
        QCOMPARE(list.topLevelItem(1)->text(0), QStringLiteral("emil"));
        // Blanks around the description are trimmed in the second column.
        QCOMPARE(list.topLevelItem(1)->text(1), QStringLiteral("Emil"));
        QCOMPARE(list.topLevelItem(1)->data(0, DirectoryLists::TagRole).toString(), QStringLiteral("005"));
        // Filling the list must not select any row.
        QVERIFY(list.selectedItems().isEmpty());
    }

    void showGroups()
    {
        const QString d = dir.path();
        // After initialise and the two writes, the list holds "All Users" as 01 plus 03 and 16, in
        // tag order, with trimmed names and an empty second column.
        QVERIFY(GrpFile::initialise(d, nullptr));
        QVERIFY(GrpFile::writeGroup(d, 3, QStringLiteral("Accounts"), nullptr));
        QVERIFY(GrpFile::writeGroup(d, 16, QStringLiteral("  Night shift "), nullptr));
        QTreeWidget list;
        list.setColumnCount(2);
        QVERIFY(DirectoryLists::ShowGroups(d, &list).ok());
        QCOMPARE(list.topLevelItemCount(), 3);
        const QStringList expected{"All Users", "Accounts", "Night shift"};
        const QStringList tags{"01", "03", "16"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(list.topLevelItem(i)->text(0), expected[i]);
            QVERIFY(list.topLevelItem(i)->text(1).isEmpty());
            QCOMPARE(list.topLevelItem(i)->data(0, DirectoryLists::TagRole).toString(), tags[i]);
        }
    }

    void missingFilesGiveEmptyLists()
    {
        QTemporaryDir empty;
        QTreeWidget list;
        // When neither directory file exists, both calls still report ok and add no rows.
        QVERIFY(DirectoryLists::ShowUsers(empty.path(), &list).ok());
        QVERIFY(DirectoryLists::ShowGroups(empty.path(), &list).ok());
        QCOMPARE(list.topLevelItemCount(), 0);
    }

    void clearListSelection()
    {
        QTreeWidget list;
        list.setSelectionMode(QAbstractItemView::MultiSelection);
        auto* a = new QTreeWidgetItem(&list, {QStringLiteral("a")});
        new QTreeWidgetItem(&list, {QStringLiteral("b")});
        a->setSelected(true);
        DirectoryLists::ClearListSelection(&list);
        QVERIFY(list.selectedItems().isEmpty());
        // After the selection is cleared, the inactive highlight equals the active one, so the
        // highlight looks the same whether or not the list has focus.
        QCOMPARE(list.palette().color(QPalette::Inactive, QPalette::Highlight),
                 list.palette().color(QPalette::Active, QPalette::Highlight));
    }
};

// QTEST_MAIN creates a QApplication, which the QTreeWidget needs.
QTEST_MAIN(TestDirectoryLists)
#include "tst_directorylists.moc"
