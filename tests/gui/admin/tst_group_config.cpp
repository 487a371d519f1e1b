// The console's Group Configuration tab: the table created for a new shared folder, the sixteen boxes
// and the captions of the User Profiles tab's group boxes, Update writing only the changed records (the
// file compared byte for byte), names stored trimmed and cut at 20 characters, "&No" and Cancel, and a
// group file of more than sixteen records or one that cannot be written.
#include "client/admin/groupconfigtab.h"
#include "client/admin/userprofilestab.h"
#include "consoletesting.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using ConsoleTesting::Office;
using ConsoleTesting::shownTexts;

namespace
{
QByteArray grpRecord(int n, const QByteArray& name)
{
    return QByteArray::number(n).rightJustified(2, '0') + name.leftJustified(20, ' ', true) + '\r';
}

// Sixteen records with these names; every group number is spoilt ("0x"), as no write leaves it, so that
// a record written without need shows.
QByteArray marked(const QList<QByteArray>& names)
{
    QByteArray all;
    for (int i = 0; i < 16; ++i) {
        QByteArray r = grpRecord(i + 1, names.value(i));
        r[1] = 'x';
        all += r;
    }
    return all;
}
} // namespace

class TestGroupConfig : public QObject
{
    Q_OBJECT

    std::unique_ptr<Office> office;
    std::unique_ptr<frmTidingsSystem> console;
    GroupConfigTab* tab = nullptr;
    UserProfilesTab* users = nullptr;

    void open()
    {
        console = std::make_unique<frmTidingsSystem>(office->mod);
        QVERIFY(console->Form_Load());
        tab = console->groupConfigTab();
        users = console->userProfilesTab();
        console->show();
        QVERIFY(QTest::qWaitForWindowExposed(console.get()));
        console->TabStrip_Click(2);
    }
    QByteArray grpFile() const { return office->read(QStringLiteral("TidingsGrp.dat")); }
    void type(int group, const QString& text)
    {
        tab->txtGrp[group]->selectAll();
        if (text.isEmpty())
            QTest::keyClick(tab->txtGrp[group], Qt::Key_Delete);
        else
            QTest::keyClicks(tab->txtGrp[group], text);
    }
    void update(int answer)
    {
        MsgBox::Seam::setNextAnswer(answer);
        QVERIFY(tab->cmdGroupUpdate->isEnabled());
        QTest::mouseClick(tab->cmdGroupUpdate, Qt::LeftButton);
    }

private slots:
    void initTestCase() { MsgBox::Seam::setAnswering(true); }
    void init()
    {
        MsgBox::Seam::clear();
        while (MsgBox::Seam::takeAnswer() != 0) {
        }
        office = std::make_unique<Office>();
    }
    void cleanup()
    {
        console.reset();
        office.reset();
    }

    // A shared folder without groups gets the initial table; group 1 can be given to profiles at once.
    void tableCreated_data()
    {
        QTest::addColumn<bool>("emptyFile");
        QTest::newRow("missing file") << false;
        QTest::newRow("empty file") << true;
    }
    void tableCreated()
    {
        QFETCH(bool, emptyFile);
        if (emptyFile)
            office->write(QStringLiteral("TidingsGrp.dat"), QByteArray());
        open();
        QByteArray expected = grpRecord(1, "All Users");
        for (int i = 2; i <= 16; ++i)
            expected += grpRecord(i, "");
        QCOMPARE(grpFile(), expected);
        QCOMPARE(tab->txtGrp[1]->text(), QStringLiteral("All Users"));
        for (int i = 2; i <= 16; ++i)
            QCOMPARE(tab->txtGrp[i]->text(), QString());
        QCOMPARE(users->chkUsrGrp[1]->text(), QStringLiteral("01 - All Users"));
        QVERIFY(users->chkUsrGrp[1]->isEnabled());
        QVERIFY(!users->chkUsrGrp[2]->isEnabled());
        QVERIFY(!tab->cmdGroupUpdate->isEnabled());
        QVERIFY(shownTexts().isEmpty());
    }

    void boxesAndCaptions()
    {
        office->write(QStringLiteral("TidingsGrp.dat"), marked({"All Users", "", "  Accounts", "", "Sales"}));
        open();
        QCOMPARE(console->GroupNames.mid(0, 5), (QStringList{"All Users", "", "Accounts", "", "Sales"}));
        for (int i = 1; i <= 16; ++i) {
            QCOMPARE(tab->lblGrp[i]->text(), QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
            QCOMPARE(tab->txtGrp[i]->maxLength(), 20);
            QCOMPARE(tab->txtGrp[i]->text(), console->GroupNames.at(i - 1));
            QCOMPARE(users->chkUsrGrp[i]->isEnabled(), i == 1 || i == 3 || i == 5);
        }
        QCOMPARE(users->chkUsrGrp[3]->text(), QStringLiteral("03 - Accounts"));
        QVERIFY(!tab->cmdGroupUpdate->isEnabled());
        // Typing more than a name holds keeps its first 20 characters.
        type(2, QStringLiteral("Accounts and Finance Department"));
        QCOMPARE(tab->txtGrp[2]->text(), QStringLiteral("Accounts and Finance"));
    }

    // Update writes the record of each changed group whole, trimmed, and no other record.
    void update_data()
    {
        QTest::addColumn<QStringList>("typed"); // groups 1..5
        QTest::addColumn<QList<int>>("written");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("group 3 renamed")
            << QStringList{"All Users", "", "Finance", "", "Sales"} << QList<int>{3}
            << QStringList{"All Users", "", "Finance", "", "Sales"};
        QTest::newRow("blanks only: Update, nothing written")
            << QStringList{" All Users ", "  ", "Accounts", "", "Sales"} << QList<int>{}
            << QStringList{"All Users", "", "Accounts", "", "Sales"};
        QTest::newRow("new name stored trimmed")
            << QStringList{"All Users", "  Night shift ", "Accounts", "", "Sales"} << QList<int>{2}
            << QStringList{"All Users", "Night shift", "Accounts", "", "Sales"};
        QTest::newRow("two changed, one cleared")
            << QStringList{"All Users", "", "Accounts", "Front", ""} << QList<int>{4, 5}
            << QStringList{"All Users", "", "Accounts", "Front", ""};
    }
    void update()
    {
        QFETCH(QStringList, typed);
        QFETCH(QList<int>, written);
        QFETCH(QStringList, after);
        const QByteArray before = marked({"All Users", "", "Accounts", "", "Sales"});
        office->write(QStringLiteral("TidingsGrp.dat"), before);
        open();
        for (int i = 1; i <= 5; ++i) {
            if (tab->txtGrp[i]->text() != typed.at(i - 1))
                type(i, typed.at(i - 1));
        }
        update(2);
        QCOMPARE(shownTexts(), QStringList{"Update Global Groups..."});
        QCOMPARE(MsgBox::Seam::shown().first().kind, 1);
        QByteArray expected = before;
        for (int n : written)
            expected.replace((n - 1) * 23, 23, grpRecord(n, after.at(n - 1).toLatin1()));
        QCOMPARE(grpFile(), expected);
        QCOMPARE(console->GroupNames.mid(0, 5), after);
        for (int i = 1; i <= 5; ++i)
            QCOMPARE(tab->txtGrp[i]->text(), after.at(i - 1));
        QVERIFY(!tab->cmdGroupUpdate->isEnabled());
        // A renamed group's box on the User Profiles tab follows; a cleared one keeps its caption and
        // stays enabled until the console opens again.
        QCOMPARE(users->chkUsrGrp[2]->isEnabled(), !after.at(1).isEmpty());
        if (written.contains(3))
            QCOMPARE(users->chkUsrGrp[3]->text(), QStringLiteral("03 - Finance"));
        if (written.contains(5)) {
            QCOMPARE(users->chkUsrGrp[5]->text(), QStringLiteral("05 - Sales"));
            QVERIFY(users->chkUsrGrp[5]->isEnabled());
        }
    }

    void noAndCancelPutTheNamesBack()
    {
        const QByteArray before = marked({"All Users", "Front Desk"});
        office->write(QStringLiteral("TidingsGrp.dat"), before);
        open();
        type(2, QStringLiteral("Reception"));
        type(9, QStringLiteral("Night"));
        update(1);
        QCOMPARE(tab->txtGrp[2]->text(), QStringLiteral("Front Desk"));
        QCOMPARE(tab->txtGrp[9]->text(), QString());
        QVERIFY(!tab->cmdGroupUpdate->isEnabled());
        QCOMPARE(grpFile(), before);
        // Cancel puts the names back and leaves Update as it is.
        type(2, QStringLiteral("Reception"));
        QVERIFY(tab->cmdGroupUpdate->isEnabled());
        QTest::mouseClick(tab->cmdGroupCancel, Qt::LeftButton);
        QCOMPARE(tab->txtGrp[2]->text(), QStringLiteral("Front Desk"));
        QVERIFY(tab->cmdGroupUpdate->isEnabled());
        QCOMPARE(grpFile(), before);
    }

    void moreThanSixteenRecords()
    {
        QByteArray file;
        for (int i = 1; i <= 16; ++i)
            file += grpRecord(i, "G" + QByteArray::number(i));
        file += grpRecord(17, "Extra");
        office->write(QStringLiteral("TidingsGrp.dat"), file);
        open();
        const QStringList shown = shownTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith("GrpRecLst Error # 9\r"), qPrintable(shown.first()));
        QCOMPARE(tab->txtGrp[16]->text(), QStringLiteral("G16"));
        QCOMPARE(users->chkUsrGrp[16]->text(), QStringLiteral("16 - G16"));
        QCOMPARE(grpFile(), file);
    }

    // The group file cannot be written: the error, the typed names and Update kept to try again.
    void fileThatCannotBeWritten()
    {
        office->write(QStringLiteral("TidingsGrp.dat"), marked({"All Users"}));
        open();
        QVERIFY(QFile::remove(office->path(QStringLiteral("TidingsGrp.dat"))));
        QVERIFY(QDir().mkdir(office->path(QStringLiteral("TidingsGrp.dat"))));
        type(2, QStringLiteral("Sales"));
        update(2);
        const QStringList shown = shownTexts();
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown.at(1).startsWith("GrpRecUpd Error # 75\r"), qPrintable(shown.at(1)));
        QCOMPARE(tab->txtGrp[2]->text(), QStringLiteral("Sales"));
        QVERIFY(tab->cmdGroupUpdate->isEnabled());
    }
};

QTEST_MAIN(TestGroupConfig)
#include "tst_group_config.moc"
