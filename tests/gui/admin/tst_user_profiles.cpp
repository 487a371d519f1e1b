// The console's User Profiles tab, driven as an administrator would: the list (sorted, tagged, counted,
// captioned by the profile type), showing a profile, finding, Get Current, and Add, Update and Delete,
// with the profile file compared byte for byte after each and the "updusr|" datagrams recorded; the
// duplicate in another case, the freed record taken again, the user's own defaults kept, a record another
// console changed meanwhile, a click that chooses nothing, and a file that cannot be read or written.
#include "client/admin/userprofilestab.h"
#include "consoletesting.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using ConsoleTesting::Office;
using ConsoleTesting::shownTexts;
using ConsoleTesting::Wire;

namespace
{
// A profile record as the layout fixes it: number, mode, notify, mask, send-list flag, a blank, key,
// description, then the user's own defaults (send type, sound, size, colour, bold, italic), 30 blanks
// and a carriage return.
QByteArray usrRecord(const char* no, const char* modeNotify, const char* mask, char list, const char* login,
                     const char* desc, const char* personal = "")
{
    QByteArray r = QByteArray(no) + modeNotify + QByteArray(mask).leftJustified(16, ' ') + list + ' ' +
                   QByteArray(login).leftJustified(24, ' ', true) +
                   QByteArray(desc).leftJustified(40, ' ', true) +
                   QByteArray(personal).leftJustified(29, ' ', true) + QByteArray(30, ' ') + '\r';
    Q_ASSERT(r.size() == 147);
    return r;
}

QByteArray freeRecord(const char* no)
{
    return QByteArray(no) + QByteArray(143, ' ') + '\r';
}

// The profiles of the tests' office: carl's own defaults are set; record 3 is free.
QByteArray office3()
{
    return usrRecord("001", "ap", "xxoooooooooooooo", 'y', "Ben", "Ben Berg") +
           usrRecord("002", "cf", "xoooooooooooooox", 'n', "carl", "Carl Crane",
                     "uchimes.wav      12255     tf") +
           freeRecord("003") + usrRecord("004", "cp", "xooooooooooooooo", 'y', "anna", "Anna Alm");
}

QStringList column(const QTreeWidget* list, int c)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(c);
    return out;
}

QStringList tags(const QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->data(0, Qt::UserRole).toString();
    return out;
}
} // namespace

class TestUserProfiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<Office> office;
    std::unique_ptr<frmTidingsSystem> console;
    UserProfilesTab* tab = nullptr;
    Wire wire;

    void open()
    {
        console = std::make_unique<frmTidingsSystem>(office->mod);
        wire = Wire();
        wire.attach(*console);
        QVERIFY(console->Form_Load());
        tab = console->userProfilesTab();
        QVERIFY(tab);
        console->show();
        QVERIFY(QTest::qWaitForWindowExposed(console.get()));
        QCOMPARE(console->TabStrip->currentIndex(), 2);
        MsgBox::Seam::clear();
    }
    QByteArray usrFile() const { return office->read(QStringLiteral("TidingsUsr.dat")); }
    QTreeWidgetItem* item(const QString& key) const
    {
        const QList<QTreeWidgetItem*> found = tab->lvUsr->findItems(key, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    // A click on the profile's row, as the administrator makes it.
    void click(const QString& key)
    {
        QTreeWidgetItem* it = item(key);
        QVERIFY2(it, qPrintable(key));
        const QRect row = tab->lvUsr->visualItemRect(it);
        QTest::mouseClick(tab->lvUsr->viewport(), Qt::LeftButton, {}, row.center());
        QTRY_COMPARE(tab->txtUsr->text(), key);
    }
    // Presses a button and answers its question with button (1 "&No", 2 "&Yes").
    void press(QPushButton* button, int answer)
    {
        MsgBox::Seam::setNextAnswer(answer);
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void type(QLineEdit* box, const QString& text)
    {
        box->selectAll();
        QTest::keyClicks(box, text);
    }

private slots:
    void initTestCase() { MsgBox::Seam::setAnswering(true); }
    void init()
    {
        MsgBox::Seam::clear();
        while (MsgBox::Seam::takeAnswer() != 0) {
        }
        office = std::make_unique<Office>();
        office->groups({"All Users", "Front Desk", "", "", "Sales"});
        office->write(QStringLiteral("TidingsUsr.dat"), office3());
    }
    void cleanup()
    {
        console.reset();
        office.reset();
    }

    void listAndCaptions_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("captions"); // key label, description label, two column headers
        QTest::newRow("login") << "login" << QStringList{"Login", "Name", "Login", "Name"};
        QTest::newRow("computer") << "computer" << QStringList{"Computer", "Desc", "Computer", "Description"};
    }
    void listAndCaptions()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, captions);
        office->write(QStringLiteral("TidingsSys.ini"), "[Profile]\r\nType=" + type.toLatin1() + "\r\n");
        open();
        // Sorted by key without regard to case; the free record is not listed; tags are record numbers.
        QCOMPARE(column(tab->lvUsr, 0), (QStringList{"anna", "Ben", "carl"}));
        QCOMPARE(column(tab->lvUsr, 1), (QStringList{"Anna Alm", "Ben Berg", "Carl Crane"}));
        QCOMPARE(tags(tab->lvUsr), (QStringList{"004", "001", "002"}));
        QCOMPARE(tab->lblUsrRecCnt->text(), QStringLiteral("Total Profiles - 3"));
        QCOMPARE(console->ProfileCount, 3);
        QCOMPARE(tab->lblUsr->text(), captions.at(0));
        QCOMPARE(tab->lblDesc->text(), captions.at(1));
        QCOMPARE(tab->lvUsr->headerItem()->text(0), captions.at(2));
        QCOMPARE(tab->lvUsr->headerItem()->text(1), captions.at(3));
        QCOMPARE(console->fraUsrSetup->windowTitle(), "Profile - " + captions.at(0) + " Name");
        // 1395 and 1725 twips at 96 dots per inch.
        QCOMPARE(tab->lvUsr->columnWidth(0), 93);
        QCOMPARE(tab->lvUsr->columnWidth(1), 115);
        QCOMPARE(tab->lvUsr->selectionMode(), QAbstractItemView::SingleSelection);
        // The groups in use are captioned and can be chosen; the others cannot.
        QCOMPARE(tab->chkUsrGrp[1]->text(), QStringLiteral("01 - All Users"));
        QCOMPARE(tab->chkUsrGrp[5]->text(), QStringLiteral("05 - Sales"));
        for (int i = 1; i <= 16; ++i)
            QCOMPARE(tab->chkUsrGrp[i]->isEnabled(), i == 1 || i == 2 || i == 5);
        // Nothing shown: a new profile can be added, none updated or deleted.
        QVERIFY(tab->cmdUsrAdd->isEnabled());
        QVERIFY(!tab->cmdUsrUpdate->isEnabled());
        QVERIFY(!tab->cmdUsrDelete->isEnabled());
        QCOMPARE(console->focusWidget(), tab->txtFind);
        QCOMPARE(tab->txtFind->maxLength(), 24);
        QCOMPARE(tab->txtUsr->maxLength(), 24);
        QCOMPARE(tab->txtDesc->maxLength(), 40);
        QVERIFY(shownTexts().isEmpty());
    }

    void showingAProfile()
    {
        open();
        click(QStringLiteral("carl"));
        QCOMPARE(console->CurRecNo, 2);
        QCOMPARE(tab->txtDesc->text(), QStringLiteral("Carl Crane"));
        QVERIFY(tab->optMode[1]->isChecked());
        QVERIFY(tab->optNotify[0]->isChecked());
        QVERIFY(!tab->chkUsrList->isChecked());
        for (int i = 1; i <= 16; ++i)
            QCOMPARE(tab->chkUsrGrp[i]->isChecked(), i == 1 || i == 16);
        QCOMPARE(console->UsrMode + console->UsrNotify + console->UsrInSendList, QStringLiteral("cfn"));
        QVERIFY(!tab->cmdUsrAdd->isEnabled());
        QVERIFY(tab->cmdUsrUpdate->isEnabled());
        QVERIFY(tab->cmdUsrDelete->isEnabled());
        click(QStringLiteral("Ben"));
        QVERIFY(tab->optMode[0]->isChecked());
        QVERIFY(tab->optNotify[1]->isChecked());
        QVERIFY(tab->chkUsrList->isChecked());
        QCOMPARE(console->UsrMode + console->UsrNotify + console->UsrInSendList, QStringLiteral("apy"));
        QVERIFY(!tab->chkUsrGrp[16]->isChecked());
        // Choosing an option sets the pending value at once.
        QTest::mouseClick(tab->optNotify[0], Qt::LeftButton);
        QTest::mouseClick(tab->chkUsrList, Qt::LeftButton);
        QCOMPARE(console->UsrNotify + console->UsrInSendList, QStringLiteral("fn"));
        QVERIFY(shownTexts().isEmpty());
    }

    void aModeOfAnotherValueChoosesNeither()
    {
        QByteArray file = office3();
        file.replace(3, 2, "xz"); // Ben: neither "a"/"c" nor "f"/"p"
        office->write(QStringLiteral("TidingsUsr.dat"), file);
        open();
        click(QStringLiteral("carl"));
        click(QStringLiteral("Ben"));
        for (QRadioButton* o : {tab->optMode[0], tab->optMode[1], tab->optNotify[0], tab->optNotify[1]})
            QVERIFY(!o->isChecked());
    }

    // The design leaves a click that chooses no profile open: nothing is shown, nothing can be changed.
    void clickThatChoosesNothing()
    {
        office->write(QStringLiteral("TidingsUsr.dat"), office3().left(147));
        open();
        click(QStringLiteral("Ben"));
        tab->lvUsr->clearSelection();
        QTest::mouseClick(tab->lvUsr->viewport(), Qt::LeftButton, {},
                          QPoint(5, tab->lvUsr->viewport()->height() - 5));
        QTRY_COMPARE(tab->txtUsr->text(), QString());
        QCOMPARE(console->CurRecNo, 0);
        QVERIFY(!tab->cmdUsrUpdate->isEnabled());
        QVERIFY(!tab->cmdUsrDelete->isEnabled());
        QVERIFY(tab->cmdUsrAdd->isEnabled());
        QVERIFY(shownTexts().isEmpty());
    }

    void finding_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // after Enter; empty: nothing found
        QTest::newRow("prefix") << "ca"
                                << "carl";
        QTest::newRow("other case") << "BE"
                                    << "Ben";
        QTest::newRow("whole key") << "anna"
                                   << "anna";
        QTest::newRow("description is not searched") << "Crane"
                                                     << "";
        QTest::newRow("no such key") << "x"
                                     << "";
    }
    void finding()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        open();
        QTest::keyClicks(tab->txtFind, typed);
        const QList<QTreeWidgetItem*> selected = tab->lvUsr->selectedItems();
        QCOMPARE(selected.isEmpty() ? QString() : selected.first()->text(0), shown);
        QCOMPARE(console->focusWidget(), tab->txtFind);
        QTest::keyClick(tab->txtFind, Qt::Key_Return);
        QCOMPARE(tab->txtUsr->text(), shown);
        QCOMPARE(tab->cmdUsrUpdate->isEnabled(), !shown.isEmpty());
        // Coming back to the find box clears what was shown.
        tab->txtDesc->setFocus();
        tab->txtFind->setFocus(Qt::TabFocusReason);
        QCOMPARE(tab->txtUsr->text(), QString());
        QVERIFY(!tab->cmdUsrUpdate->isEnabled());
    }

    void getCurrent_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("key");
        QTest::newRow("login") << "login"
                               << "ada";
        QTest::newRow("computer") << "computer"
                                  << "pc-front";
    }
    void getCurrent()
    {
        QFETCH(QString, type);
        QFETCH(QString, key);
        office->write(QStringLiteral("TidingsSys.ini"), "[Profile]\r\nType=" + type.toLatin1() + "\r\n");
        office->mod.gsLoginName = QStringLiteral("Ada");
        office->mod.gsComputerName = QStringLiteral("PC-Front");
        open();
        // Enter in a box presses no button.
        tab->txtUsr->setText(QStringLiteral("typed"));
        tab->txtDesc->setFocus();
        QTest::keyClick(tab->txtDesc, Qt::Key_Return);
        QCOMPARE(tab->txtUsr->text(), QStringLiteral("typed"));
        QTest::mouseClick(tab->cmdCurrent, Qt::LeftButton);
        QCOMPARE(tab->txtUsr->text(), key);
        QCOMPARE(office->mod.gsUserId, key);
        QCOMPARE(console->focusWidget(), tab->txtUsr);
    }

    // A new profile takes the freed record 3, is written whole without personal defaults, listed with
    // its tag and counted, and its PC is told.
    void addingAProfile()
    {
        open();
        tab->txtUsr->setFocus();
        type(tab->txtUsr, QStringLiteral("  Dora "));
        type(tab->txtDesc, QStringLiteral("Dora Dahl"));
        QTest::mouseClick(tab->optMode[0], Qt::LeftButton);
        QTest::mouseClick(tab->chkUsrList, Qt::LeftButton);
        QTest::mouseClick(tab->chkUsrGrp[5], Qt::LeftButton);
        QTest::mouseClick(tab->chkUsrGrp[1], Qt::LeftButton);
        press(tab->cmdUsrAdd, 2);
        QCOMPARE(shownTexts(), QStringList{"Add this user profile...\r\r  Dora "});
        QCOMPARE(MsgBox::Seam::shown().first().kind, 1);
        QCOMPARE(MsgBox::Seam::shown().first().button1, QStringLiteral("&No"));
        QCOMPARE(MsgBox::Seam::shown().first().button2, QStringLiteral("&Yes"));
        QByteArray expected = office3();
        expected.replace(2 * 147, 147, usrRecord("003", "ap", "xoooxooooooooooo", 'y', "Dora", "Dora Dahl"));
        QCOMPARE(usrFile(), expected);
        QVERIFY(item(QStringLiteral("Dora")));
        QCOMPARE(item(QStringLiteral("Dora"))->data(0, Qt::UserRole).toString(), QStringLiteral("003"));
        QCOMPARE(column(tab->lvUsr, 0), (QStringList{"anna", "Ben", "carl", "Dora"}));
        QCOMPARE(tab->lblUsrRecCnt->text(), QStringLiteral("Total Profiles - 4"));
        QCOMPARE(wire.datagrams, QList<QByteArray>{"ctu|dora|updusr|"});
        QCOMPARE(office->mod.gsMsgKind, QStringLiteral("ctu"));
        QCOMPARE(office->mod.gsCtlCommand, QStringLiteral("updusr|"));
        // Cleared for the next one, the focus in the find box.
        QCOMPARE(tab->txtUsr->text(), QString());
        QCOMPARE(console->focusWidget(), tab->txtFind);
        // The next one goes after the last record.
        type(tab->txtUsr, QStringLiteral("emil"));
        press(tab->cmdUsrAdd, 2);
        QCOMPARE(usrFile(), expected + usrRecord("005", "cp", "oooooooooooooooo", 'n', "emil", ""));
        QCOMPARE(tab->lblUsrRecCnt->text(), QStringLiteral("Total Profiles - 5"));
    }

    void addRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("duplicate in another case")
            << " CARL " << 2 << QStringList{"User record already exist..."};
        QTest::newRow("duplicate of a mixed-case key")
            << "ben" << 2 << QStringList{"User record already exist..."};
        QTest::newRow("answered No") << "dora" << 1 << QStringList{"Add this user profile...\r\rdora"};
        QTest::newRow("no key") << "" << 2 << QStringList();
        QTest::newRow("blanks only") << "   " << 2 << QStringList();
    }
    void addRefused()
    {
        QFETCH(QString, key);
        QFETCH(int, answer);
        QFETCH(QStringList, boxes);
        open();
        tab->txtUsr->setFocus();
        type(tab->txtUsr, key);
        type(tab->txtDesc, QStringLiteral("Somebody"));
        press(tab->cmdUsrAdd, answer);
        QCOMPARE(shownTexts(), boxes);
        QCOMPARE(usrFile(), office3());
        QVERIFY(wire.datagrams.isEmpty());
        QCOMPARE(tab->lblUsrRecCnt->text(), QStringLiteral("Total Profiles - 3"));
        if (boxes.value(0).startsWith(QLatin1String("User record"))) {
            QCOMPARE(MsgBox::Seam::shown().first().kind, 2);
            QCOMPARE(MsgBox::Seam::shown().first().button1, QStringLiteral("&OK"));
            QCOMPARE(console->focusWidget(), tab->txtUsr);
            QCOMPARE(tab->txtUsr->selectedText(), key);
        } else if (key.trimmed().isEmpty()) {
            // The find box takes the focus and clears the tab.
            QCOMPARE(console->focusWidget(), tab->txtFind);
            QCOMPARE(tab->txtDesc->text(), QString());
        }
    }

    // Another console added the same key after this one checked it: the add finds it under the lock.
    void duplicateAddedMeanwhile()
    {
        open();
        tab->txtUsr->setText(QStringLiteral("dora"));
        QVERIFY(tab->UsrRecChkExist());
        QVERIFY(!tab->exists());
        const QByteArray other = office3() + usrRecord("005", "cp", "xooooooooooooooo", 'y', "Dora", "");
        office->write(QStringLiteral("TidingsUsr.dat"), other);
        QVERIFY(!tab->UsrRecAdd());
        QVERIFY(tab->exists());
        QCOMPARE(shownTexts(), QStringList{"User record already exist..."});
        QCOMPARE(usrFile(), other);
        QCOMPARE(tab->lvUsr->topLevelItemCount(), 3);
    }

    // Update rewrites the shown record whole and nothing else; the user's own defaults stay, also those
    // the user set after the profile was shown; the PC is told, under its old key too when renamed.
    void updatingAProfile()
    {
        open();
        click(QStringLiteral("carl"));
        // Meanwhile carl chooses another sound on his PC.
        QByteArray file = usrFile();
        file.replace(147 + 88, 16, QByteArray("bell.wav").leftJustified(16, ' '));
        office->write(QStringLiteral("TidingsUsr.dat"), file);
        type(tab->txtUsr, QStringLiteral("Carlos"));
        type(tab->txtDesc, QStringLiteral("Carlos Crane"));
        QTest::mouseClick(tab->optMode[0], Qt::LeftButton);
        // Group 16 has no name: its box shows the membership but cannot be changed.
        QTest::mouseClick(tab->chkUsrGrp[16], Qt::LeftButton);
        QTest::mouseClick(tab->chkUsrGrp[1], Qt::LeftButton);
        QTest::mouseClick(tab->chkUsrGrp[2], Qt::LeftButton);
        press(tab->cmdUsrUpdate, 2);
        QCOMPARE(shownTexts(), QStringList{"Update this user profile...\r\rCarlos"});
        QByteArray expected = file;
        expected.replace(147, 147,
                         usrRecord("002", "af", "oxooooooooooooox", 'n', "Carlos", "Carlos Crane",
                                   "ubell.wav        12255     tf"));
        QCOMPARE(usrFile(), expected);
        QCOMPARE(column(tab->lvUsr, 0), (QStringList{"anna", "Ben", "Carlos"}));
        QCOMPARE(column(tab->lvUsr, 1), (QStringList{"Anna Alm", "Ben Berg", "Carlos Crane"}));
        QCOMPARE(wire.datagrams, (QList<QByteArray>{"ctu|carlos|updusr|", "ctu|carl|updusr|"}));
        QCOMPARE(console->CurRecNo, 0);
        QVERIFY(!tab->cmdUsrUpdate->isEnabled());
        QCOMPARE(tab->lblUsrRecCnt->text(), QStringLiteral("Total Profiles - 3"));
    }

    void updateAnsweredNo()
    {
        open();
        click(QStringLiteral("anna"));
        type(tab->txtDesc, QStringLiteral("Changed"));
        press(tab->cmdUsrUpdate, 1);
        QCOMPARE(usrFile(), office3());
        QVERIFY(wire.datagrams.isEmpty());
        // Still shown, to be changed further or cancelled.
        QCOMPARE(tab->txtDesc->text(), QStringLiteral("Changed"));
        QVERIFY(tab->cmdUsrUpdate->isEnabled());
    }

    // Delete blanks the record in place (its number kept, the file as long as before), takes the row out,
    // counts one less (never below nought) and tells the PC.
    void deletingAProfile()
    {
        open();
        click(QStringLiteral("Ben"));
        press(tab->cmdUsrDelete, 2);
        QCOMPARE(shownTexts(), QStringList{"Delete this user profile...\r\rBen"});
        QByteArray expected = office3();
        expected.replace(0, 147, freeRecord("001"));
        QCOMPARE(usrFile(), expected);
        QCOMPARE(column(tab->lvUsr, 0), (QStringList{"anna", "carl"}));
        QCOMPARE(tab->lblUsrRecCnt->text(), QStringLiteral("Total Profiles - 2"));
        QCOMPARE(wire.datagrams, QList<QByteArray>{"ctu|ben|updusr|"});
        // The freed record is the next profile's.
        type(tab->txtUsr, QStringLiteral("dora"));
        press(tab->cmdUsrAdd, 2);
        QCOMPARE(item(QStringLiteral("dora"))->data(0, Qt::UserRole).toString(), QStringLiteral("001"));
        // The count never goes below nought.
        console->ProfileCount = 0;
        click(QStringLiteral("anna"));
        press(tab->cmdUsrDelete, 2);
        QCOMPARE(console->ProfileCount, 0);
    }

    // Another console deleted the shown profile and gave its record to somebody else: neither Update
    // nor Delete touches that record; the error says why and the list shows the file as it is now.
    void recordChangedOnAnotherPc_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::newRow("update") << false;
        QTest::newRow("delete") << true;
    }
    void recordChangedOnAnotherPc()
    {
        QFETCH(bool, deleting);
        open();
        click(QStringLiteral("carl"));
        QByteArray other = office3();
        other.replace(147, 147, usrRecord("002", "cp", "xooooooooooooooo", 'y', "greta", "Greta Gray"));
        office->write(QStringLiteral("TidingsUsr.dat"), other);
        type(tab->txtDesc, QStringLiteral("Carl C."));
        press(deleting ? tab->cmdUsrDelete : tab->cmdUsrUpdate, 2);
        const QStringList shown = shownTexts();
        QCOMPARE(shown.size(), 2);
        const QString routine = deleting ? QStringLiteral("UsrRecDel") : QStringLiteral("UsrRecUpd");
        QVERIFY2(shown.at(1).startsWith(routine + " Error # 17\r"), qPrintable(shown.at(1)));
        QCOMPARE(usrFile(), other);
        QVERIFY(wire.datagrams.isEmpty());
        QCOMPARE(column(tab->lvUsr, 0), (QStringList{"anna", "Ben", "greta"}));
        QCOMPARE(tab->txtUsr->text(), QString());
    }

    void cancelClearsTheTab()
    {
        open();
        click(QStringLiteral("carl"));
        QTest::keyClicks(tab->txtFind, QStringLiteral("c"));
        QTest::mouseClick(tab->cmdUsrCancel, Qt::LeftButton);
        QCOMPARE(tab->txtUsr->text(), QString());
        QCOMPARE(tab->txtFind->text(), QString());
        QVERIFY(tab->optMode[1]->isChecked());
        QVERIFY(tab->optNotify[1]->isChecked());
        QVERIFY(!tab->chkUsrList->isChecked());
        QVERIFY(!tab->chkUsrGrp[1]->isChecked());
        QCOMPARE(console->CurRecNo, 0);
        QCOMPARE(console->UsrMode + console->UsrNotify + console->UsrInSendList, QStringLiteral("cpn"));
        QVERIFY(tab->cmdUsrAdd->isEnabled());
        QCOMPARE(console->focusWidget(), tab->txtFind);
    }

    // A profile file whose length is no whole number of records (a write on another PC cut short): a
    // tail of less than half a record does not count and the next profile is written over it; a longer
    // one is the last record, completed as a whole record (blanks, a carriage return at its end) when a
    // profile is added after it, and rewritten whole when it is updated.
    void fileWithATornTail_data()
    {
        QTest::addColumn<int>("tail"); // bytes of a third record
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("less than half a record") << 60 << QStringList{"anna", "Ben"};
        QTest::newRow("more than half a record") << 100 << QStringList{"anna", "Ben", "zed"};
    }
    void fileWithATornTail()
    {
        QFETCH(int, tail);
        QFETCH(QStringList, listed);
        const QByteArray whole =
            office3().left(147) + usrRecord("002", "cp", "xooooooooooooooo", 'y', "anna", "Anna Alm");
        const QByteArray torn = usrRecord("003", "cp", "xooooooooooooooo", 'y', "zed", "Zed Zorn").left(tail);
        office->write(QStringLiteral("TidingsUsr.dat"), whole + torn);
        open();
        QCOMPARE(column(tab->lvUsr, 0), listed);
        QCOMPARE(tab->lblUsrRecCnt->text(), QStringLiteral("Total Profiles - %1").arg(listed.size()));
        QVERIFY(shownTexts().isEmpty());

        type(tab->txtUsr, QStringLiteral("dora"));
        press(tab->cmdUsrAdd, 2);
        const int n = listed.size() + 1;
        const QByteArray dora = usrRecord(qPrintable(QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'))),
                                          "cp", "oooooooooooooooo", 'n', "dora", "");
        QByteArray expected = whole;
        if (n == 4)
            expected += torn + QByteArray(147 - tail - 1, ' ') + '\r';
        expected += dora;
        QCOMPARE(usrFile(), expected);
        QCOMPARE(item(QStringLiteral("dora"))->data(0, Qt::UserRole).toString(), dora.left(3));
        if (n != 4)
            return;
        click(QStringLiteral("zed"));
        type(tab->txtDesc, QStringLiteral("Zed Zorn, night shift"));
        press(tab->cmdUsrUpdate, 2);
        expected.replace(2 * 147, 147,
                         usrRecord("003", "cp", "xooooooooooooooo", 'y', "zed", "Zed Zorn, night shift"));
        QCOMPARE(usrFile(), expected);
    }

    // The profile file cannot be read (a folder in its place), or cannot be written (its name leads
    // nowhere): the routine's error, nothing half done, the console usable.
    void fileThatCannotBeReadOrWritten()
    {
        QFile::remove(office->path(QStringLiteral("TidingsUsr.dat")));
        QVERIFY(QDir().mkdir(office->path(QStringLiteral("TidingsUsr.dat"))));
        console = std::make_unique<frmTidingsSystem>(office->mod);
        wire.attach(*console);
        QVERIFY(console->Form_Load());
        tab = console->userProfilesTab();
        QStringList shown = shownTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith("UsrRecLst Error # 75\r"), qPrintable(shown.first()));
        QCOMPARE(tab->lblUsrRecCnt->text(), QStringLiteral("Total Profiles - 0"));
        console.reset();

        QVERIFY(QDir().rmdir(office->path(QStringLiteral("TidingsUsr.dat"))));
        QVERIFY(QFile::link(office->path(QStringLiteral("gone/TidingsUsr.dat")),
                            office->path(QStringLiteral("TidingsUsr.dat"))));
        open();
        QCOMPARE(tab->lvUsr->topLevelItemCount(), 0);
        type(tab->txtUsr, QStringLiteral("dora"));
        press(tab->cmdUsrAdd, 2);
        shown = shownTexts();
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown.at(1).startsWith("UsrRecAdd Error # 75\r"), qPrintable(shown.at(1)));
        QCOMPARE(tab->lvUsr->topLevelItemCount(), 0);
        QCOMPARE(tab->lblUsrRecCnt->text(), QStringLiteral("Total Profiles - 0"));
        QVERIFY(wire.datagrams.isEmpty());
        // What was typed stays, to try again.
        QCOMPARE(tab->txtUsr->text(), QStringLiteral("dora"));
        QVERIFY(!QFile::exists(office->path(QStringLiteral("gone"))));
    }
};

QTEST_MAIN(TestUserProfiles)
#include "tst_user_profiles.moc"
