// The console's LAN PC Control tab: locked until the control password, which controls each command
// enables, the argument notices, the datagrams built from the chosen list items (their positions for
// users, their tags for groups), the question and "&No", leaving this PC out of its own command, finding,
// sorting, Cancel, and a broadcast that fails. Nothing leaves the test: the wire records the datagrams.
#include "client/admin/lancontroltab.h"
#include "client/frmTidings.h"
#include "consoletesting.h"
#include "tests/mock/recordingplatform.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using ConsoleTesting::columnTexts;
using ConsoleTesting::Office;
using ConsoleTesting::shownTexts;
using ConsoleTesting::Wire;

namespace
{
// Slots 2 and 3 are blank, so the list shows three groups while Sales keeps slot 4. A datagram's
// 16-character mask marks a chosen group's slot, not its row: choosing Sales gives
// "ooooxooooooooooo".
const QStringList kThreeGroups = {"All Users", "Front Desk", "", "", "Sales"};
// A row index picks a user from this list as long as the list is unsorted: row 0 is u01 and row 9
// is u10.
const QStringList kTenUsers = {"u01", "u02", "u03", "u04", "u05", "u06", "u07", "u08", "u09", "u10"};

// A click on an option's circle, as a user makes it (the option may be wider than its caption).
void choose(QRadioButton* option)
{
    // The click lands 8 pixels in from the left edge, halfway down, so it hits the circle and not
    // the caption.
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
}
} // namespace

// init gives each test a new office and console, opened on the LAN PC Control tab. cleanup
// destroys the console before the office, so the console never outlives the office it was opened
// on.
class TestLanControl : public QObject
{
    Q_OBJECT

    std::unique_ptr<Office> office;
    // open() replaces this console, so a test can change the office and open it again.
    std::unique_ptr<frmTidingsSystem> console;
    // Points into the console; it is reassigned by each open().
    LanControlTab* tab = nullptr;
    // Records each datagram, its port and the number of preparations. failPrepare and failAt make
    // the broadcast fail.
    Wire wire;

    // Index 4 of the tab strip is the LAN PC Control tab, and focus must land in the password box.
    void open()
    {
        ConsoleTesting::openConsole(*office, console, wire);
        tab = console->lanControlTab();
        QVERIFY(tab);
        console->TabStrip_Click(4);
        QCOMPARE(console->focusWidget(), tab->txtPassword);
        // What the other tabs said while loading is theirs.
        MsgBox::Seam::clear();
    }
    // The password comes from controlPassword(); lockAndUnlock_data shows which spellings it
    // accepts.
    void unlock()
    {
        QTest::keyClicks(tab->txtPassword, LanControlTab::controlPassword());
        QVERIFY(tab->unlocked());
    }
    // Selects by the row shown now, so after sorting a row can hold a different item than before.
    void selectRows(const QList<int>& rows)
    {
        for (int row : rows)
            tab->lvSend->topLevelItem(row)->setSelected(true);
    }
    // Send, answering the question with button (1 "&No", 2 "&Yes").
    void send(int answer)
    {
        // Queues the answer for the next question box; the click then runs the whole send.
        MsgBox::Seam::setNextAnswer(answer);
        QTest::mouseClick(tab->cmdSend, Qt::LeftButton);
    }

private slots:
    // Message boxes take queued answers and record what they showed instead of waiting for a user.
    void initTestCase() { MsgBox::Seam::setAnswering(true); }
    void init()
    {
        MsgBox::Seam::clear();
        // Drains answers a previous test queued but never used, such as one queued before a notice
        // stopped a send, so they cannot answer this test's question.
        while (MsgBox::Seam::takeAnswer() != 0) {
        }
        office = std::make_unique<Office>();
        // Groups and users are written before open(), so the console lists them when it loads.
        office->groups(kThreeGroups);
        office->users(kTenUsers);
        open();
    }
    void cleanup()
    {
        console.reset();
        office.reset();
    }

    // The text must match exactly: case counts, nothing is trimmed, and extra letters before the
    // password do not unlock.
    void lockAndUnlock_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("unlocks");
        QTest::newRow("the password") << "pelican" << true;
        QTest::newRow("a capital") << "Pelican" << false;
        QTest::newRow("capitals") << "PELICAN" << false;
        QTest::newRow("too short") << "pelica" << false;
        QTest::newRow("a blank before") << " pelican" << false;
        QTest::newRow("a letter before") << "xpelican" << false;
    }
    void lockAndUnlock()
    {
        QFETCH(QString, typed);
        QFETCH(bool, unlocks);
        // Locked: nothing can be chosen or sent, the first command is chosen, this PC is included.
        QCOMPARE(tab->txtPassword->echoMode(), QLineEdit::Password);
        // The box accepts up to 12 characters.
        QCOMPARE(tab->txtPassword->maxLength(), 12);
        QVERIFY(tab->optControl[0]->isChecked());
        // Before any send, this PC has nothing of its own to ignore.
        QCOMPARE(office->mod.gbSkipOwnControl, false);
        // Typing "xpelican" passes through no state equal to the password, so the tab stays
        // locked.
        QTest::keyClicks(tab->txtPassword, typed);
        QCOMPARE(tab->unlocked(), unlocks);
        for (QRadioButton* b : tab->optControl)
            QCOMPARE(b->isEnabled(), unlocks);
        for (QWidget* w :
             {static_cast<QWidget*>(tab->optSndType[0]), static_cast<QWidget*>(tab->optSndType[1]),
              static_cast<QWidget*>(tab->cmdSelect[0]), static_cast<QWidget*>(tab->cmdSelect[1]),
              static_cast<QWidget*>(tab->cmdCancel), static_cast<QWidget*>(tab->chkInclude)})
            QCOMPARE(w->isEnabled(), unlocks);
        // Once unlocked, the password box is disabled and cannot be typed in again.
        QCOMPARE(tab->txtPassword->isEnabled(), !unlocks);
        // Send stays disabled even when unlocked, until a list item is chosen.
        QVERIFY(!tab->cmdSend->isEnabled());
        for (QRadioButton* b : tab->optMsgBox)
            QVERIFY(!b->isEnabled());
        // Unlocked, the groups are listed and the send kind is a group command.
        QCOMPARE(columnTexts(tab->lvSend),
                 unlocks ? QStringList({"All Users", "Front Desk", "Sales"}) : QStringList());
        // "ctg" marks a group command. It stays empty while the tab is locked.
        QCOMPARE(office->mod.gsMsgKind, unlocks ? QStringLiteral("ctg") : QString());
        // A wrong password shows no message.
        QVERIFY(shownTexts().isEmpty());
    }

    void lockedTabSendsNothing()
    {
        // Cancel and Send do nothing before the password: no list, no question, no datagram.
        QTest::mouseClick(tab->cmdCancel, Qt::LeftButton);
        // Qt delivers no clicks to disabled buttons, so the handlers are also called directly to
        // check their own guard against the locked state.
        tab->cmdCancel_Click();
        tab->cmdSend_Click();
        QCOMPARE(tab->lvSend->topLevelItemCount(), 0);
        // Select All stays disabled, so no list can be built while locked.
        QVERIFY(!tab->cmdSelect[1]->isEnabled());
        QVERIFY(shownTexts().isEmpty());
        QCOMPARE(wire.prepared, 0);
    }

    // Index 4 takes a program, 5 a sound file and 6 a message text. Indexes 0 to 3 take no
    // argument.
    void commandEnablement_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("runApp");
        QTest::addColumn<bool>("playWav");
        QTest::addColumn<bool>("msgBox");
        for (int i = 0; i < 7; ++i)
            QTest::addRow("%s", qPrintable(LanControlTab::commandOf(i)))
                << i << (i == 4) << (i == 5) << (i == 6);
    }
    void commandEnablement()
    {
        QFETCH(int, index);
        QFETCH(bool, runApp);
        QFETCH(bool, playWav);
        QFETCH(bool, msgBox);
        unlock();
        tab->chooseControl(6); // the icons are enabled before
        choose(tab->optControl[index]);
        QVERIFY(tab->optControl[index]->isChecked());
        // An enabled argument box is painted with the Base colour and a disabled one with the
        // button face colour, so each box's colour follows its state.
        const QColor base = QApplication::palette().color(QPalette::Base);
        const QColor face = QApplication::palette().color(QPalette::Button);
        const struct {
            QLineEdit* box;
            bool on;
        } boxes[] = {{tab->txtRunApp, runApp}, {tab->txtPlayWav, playWav}, {tab->txtMsgBox, msgBox}};
        for (const auto& b : boxes) {
            QCOMPARE(b.box->isEnabled(), b.on);
            QCOMPARE(b.box->palette().color(QPalette::Base), b.on ? base : face);
        }
        // The program and sound boxes each accept up to 128 characters.
        QCOMPARE(tab->txtRunApp->maxLength(), 128);
        QCOMPARE(tab->txtPlayWav->maxLength(), 128);
        for (QRadioButton* b : tab->optMsgBox)
            QCOMPARE(b->isEnabled(), msgBox);
        if (msgBox) {
            // Choosing the message command resets the icon to the first option (digit 0) and moves
            // focus to the text.
            QVERIFY(tab->optMsgBox[0]->isChecked());
            QCOMPARE(tab->msgBoxDigit(), 0);
            QCOMPARE(console->focusWidget(), tab->txtMsgBox);
            // The digit follows the icon's index: the third option gives 2.
            choose(tab->optMsgBox[2]);
            QCOMPARE(tab->msgBoxDigit(), 2);
        }
    }

    // An argument made only of blanks counts as empty, so the check runs on the trimmed text.
    void argumentNotices_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("notice");
        QTest::newRow("program, empty") << 4 << ""
                                        << "Application file required...";
        QTest::newRow("program, blanks") << 4 << "   "
                                         << "Application file required...";
        QTest::newRow("sound, empty") << 5 << ""
                                      << "Wav file required...";
        QTest::newRow("message, blanks") << 6 << "  "
                                         << "Message text required...";
    }
    void argumentNotices()
    {
        QFETCH(int, index);
        QFETCH(QString, argument);
        QFETCH(QString, notice);
        unlock();
        tab->chooseControl(index);
        QLineEdit* box = index == 4 ? tab->txtRunApp : index == 5 ? tab->txtPlayWav : tab->txtMsgBox;
        box->setText(argument);
        // Select All is pressed first, so the argument check is what stops the send, not an empty
        // selection.
        QTest::mouseClick(tab->cmdSelect[1], Qt::LeftButton);
        send(2);
        // Only the notice appears: the question is never asked.
        QCOMPARE(MsgBox::Seam::shown().size(), 1);
        const ShownMsgBox shown = MsgBox::Seam::shown().first();
        QCOMPARE(shown.text, notice);
        QCOMPARE(shown.kind, qint16(2));
        QCOMPARE(shown.position, QStringLiteral("system"));
        QCOMPARE(shown.button1, QStringLiteral("&OK"));
        // Focus returns to the box that needs the argument.
        QCOMPARE(console->focusWidget(), box);
        // Nothing was prepared, so a missing argument stops the send before the wire is touched.
        QCOMPARE(wire.prepared, 0);
        QVERIFY(wire.datagrams.isEmpty());
    }

    // Command indexes 0 to 6 produce dwnapp, logoff, reboot, shtdwn, shella, plywav and msgbox.
    void datagrams_data()
    {
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<int>("sendType");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QList<QByteArray>>("expected");
        // 16 slots with only the first and last named: the list shows two rows, and choosing both
        // gives "x", 14 "o"s and "x".
        QStringList firstAndLast(16);
        firstAndLast[0] = "All Users";
        firstAndLast[15] = "Night Shift";
        QTest::newRow("groups 1 and 16, reboot")
            << firstAndLast << 0 << QList<int>{0, 1} << 2 << "" << 0 << "Force Reboot"
            << QList<QByteArray>{"ctg|xoooooooooooooox|reboot|"};
        QTest::newRow("groups 1, 2, 5 named, third row")
            << kThreeGroups << 0 << QList<int>{2} << 0 << "" << 0 << "Unload Tidings"
            << QList<QByteArray>{"ctg|ooooxooooooooooo|dwnapp|"};
        // Selection order does not matter: rows 1 and 0 give slots 0 and 1.
        QTest::newRow("log off two groups")
            << kThreeGroups << 0 << QList<int>{1, 0} << 1 << "" << 0 << "Force Log-Off"
            << QList<QByteArray>{"ctg|xxoooooooooooooo|logoff|"};
        // Rows 7, 1 and 4 are u08, u02 and u05. Datagrams go out one per user in list order (u02,
        // u05, u08). The argument loses its outer blanks and keeps its inner ones.
        QTest::newRow("three of ten users, in list order")
            << kThreeGroups << 1 << QList<int>{7, 1, 4} << 4 << "  /usr/bin/xterm -e top  " << 0
            << "Shell Application"
            << QList<QByteArray>{"ctu|u02|shella|/usr/bin/xterm -e top",
                                 "ctu|u05|shella|/usr/bin/xterm -e top",
                                 "ctu|u08|shella|/usr/bin/xterm -e top"};
        // The message datagram carries the icon digit before the text: icon 3 and "Lunch is
        // served" give "3Lunch is served".
        QTest::newRow("a question box to one user")
            << kThreeGroups << 1 << QList<int>{0} << 6 << "Lunch is served" << 3 << "Send Dialog Message Box"
            << QList<QByteArray>{"ctu|u01|msgbox|3Lunch is served"};
        // "é" goes out as the single byte 0xE9, not as UTF-8.
        QTest::newRow("a critical box to a group, 8-bit text")
            << kThreeGroups << 0 << QList<int>{1} << 6 << QString::fromUtf8("Caf\u00e9 closes at 5") << 2
            << "Send Dialog Message Box"
            << QList<QByteArray>{"ctg|oxoooooooooooooo|msgbox|2Caf\xe9 closes at 5"};
        QTest::newRow("a sound to the last user")
            << kThreeGroups << 1 << QList<int>{9} << 5 << " chimes " << 0 << "Play Wav File"
            << QList<QByteArray>{"ctu|u10|plywav|chimes"};
        // Rows 0, 1 and 2 are slots 0, 1 and 4, so the mask is "xxoox" followed by 11 "o"s.
        QTest::newRow("shut down everybody")
            << kThreeGroups << 0 << QList<int>{0, 1, 2} << 3 << "" << 0 << "Force Shut-Down"
            << QList<QByteArray>{"ctg|xxooxooooooooooo|shtdwn|"};
    }
    void datagrams()
    {
        QFETCH(QStringList, groups);
        QFETCH(int, sendType);
        QFETCH(QList<int>, rows);
        QFETCH(int, command);
        QFETCH(QString, argument);
        QFETCH(int, icon);
        QFETCH(QString, caption);
        QFETCH(QList<QByteArray>, expected);
        // The group file is rewritten and the console is opened again, so the list is read from
        // these groups.
        office->groups(groups);
        open();
        unlock();
        choose(tab->optSndType[sendType]);
        choose(tab->optControl[command]);
        // Only commands 4 to 6 have an argument box. The box is chosen by index, as
        // argumentNotices does.
        if (command >= 4)
            (command == 4   ? tab->txtRunApp
             : command == 5 ? tab->txtPlayWav
                            : tab->txtMsgBox)
                ->setText(argument);
        if (command == 6)
            choose(tab->optMsgBox[icon]);
        selectRows(rows);
        QVERIFY(tab->cmdSend->isEnabled());
        send(2);
        QCOMPARE(MsgBox::Seam::shown().size(), 1);
        const ShownMsgBox question = MsgBox::Seam::shown().first();
        // The question is "Perform the function...", two carriage returns, then the command's
        // caption.
        QCOMPARE(question.text, QStringLiteral("Perform the function...\r\r") + caption);
        QCOMPARE(question.kind, qint16(1));
        QCOMPARE(question.position, QStringLiteral("system"));
        QCOMPARE(question.button1, QStringLiteral("&No"));
        QCOMPARE(question.button2, QStringLiteral("&Yes"));
        // The wire is prepared once per send, not once per datagram: three users still give 1.
        QCOMPARE(wire.prepared, 1);
        QCOMPARE(wire.datagrams, expected);
        // Each datagram goes to port 5891.
        QCOMPARE(wire.ports, QList<quint16>(expected.size(), 5891));
        QCOMPARE(office->mod.gsMsgKind, sendType == 0 ? QStringLiteral("ctg") : QStringLiteral("ctu"));
        // This PC is included by default, so none of its own commands is marked to skip.
        QVERIFY(!office->mod.gbSkipOwnControl);
    }

    // Answering "&No" clears the send kind and the command, and resets the mask to 16 "o"s. After
    // that, Send complains until a send type is chosen again.
    void noThenSendSendsNothing()
    {
        unlock();
        choose(tab->optControl[2]);
        QTest::mouseClick(tab->cmdSelect[1], Qt::LeftButton);
        send(1);
        QCOMPARE(office->mod.gsMsgKind, QString());
        QCOMPARE(office->mod.gsCtlCommand, QString());
        QCOMPARE(office->mod.gsGroupMask, QStringLiteral("oooooooooooooooo"));
        QCOMPARE(wire.prepared, 0);
        // Send again: the send type must be chosen again first; nothing is asked, nothing is sent.
        MsgBox::Seam::clear();
        send(2);
        QCOMPARE(shownTexts(), QStringList{"Choose the send type (Group or Login) again..."});
        QCOMPARE(wire.prepared, 0);
        QVERIFY(wire.datagrams.isEmpty());
        // Clicking the chosen type again lists the groups anew; then the command goes out once.
        choose(tab->optSndType[0]);
        QCOMPARE(office->mod.gsMsgKind, QStringLiteral("ctg"));
        QVERIFY(!tab->cmdSend->isEnabled());
        QTest::mouseClick(tab->cmdSelect[1], Qt::LeftButton);
        send(2);
        // Select All on the three groups gives slots 0, 1 and 4.
        QCOMPARE(wire.datagrams, QList<QByteArray>{"ctg|xxooxooooooooooo|reboot|"});
    }

    // include is the checkbox for this PC. runsHere is what the recording platform sees this PC's
    // client run.
    void ownPcIgnoresItsCommand_data()
    {
        QTest::addColumn<bool>("include");
        QTest::addColumn<int>("sendType");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QStringList>("runsHere");
        // This PC's user is u05, a member of group 1.
        QTest::newRow("included, group") << true << 0 << QList<int>{0} << QStringList{"shell:beep-here"};
        QTest::newRow("left out, group") << false << 0 << QList<int>{0} << QStringList{};
        QTest::newRow("included, users")
            << true << 1 << QList<int>{1, 4, 8} << QStringList{"shell:beep-here"};
        // Rows 1, 4 and 8 are u02, u05 and u09, so this PC's datagram is the second of three.
        QTest::newRow("left out, this PC not first of the users")
            << false << 1 << QList<int>{1, 4, 8} << QStringList{};
        // Rows 1 and 8 are u02 and u09: no datagram names u05, yet the skip count must still come
        // back to zero.
        QTest::newRow("left out, this PC not among the users")
            << false << 1 << QList<int>{1, 8} << QStringList{};
    }
    void ownPcIgnoresItsCommand()
    {
        QFETCH(bool, include);
        QFETCH(int, sendType);
        QFETCH(QList<int>, rows);
        QFETCH(QStringList, runsHere);
        // This PC's client hears every datagram the console broadcasts, at once.
        RecordingPlatform recorder;
        office->mod.platform = recorder.make();
        office->mod.gsUserId = QStringLiteral("u05");
        // Slot 0 is marked, so this PC's user belongs to the first group, All Users.
        office->mod.gsUserGroups = QStringLiteral("xooooooooooooooo");
        frmTidings client(office->mod);
        // Each broadcast is both recorded and fed at once into this PC's client. The client
        // therefore hears every datagram before the send finishes.
        console->broadcastDatagram = [this, &client](const QByteArray& bytes, quint16) -> qint64 {
            wire.datagrams << bytes;
            client.handleDatagram(bytes);
            return bytes.size();
        };
        unlock();
        choose(tab->optSndType[sendType]);
        tab->chooseControl(4);
        tab->txtRunApp->setText(QStringLiteral("beep-here"));
        tab->chkInclude->setChecked(include);
        selectRows(rows);
        send(2);
        // Leaving this PC out drops no datagram from the wire: groups still get one and users one
        // each. Only this PC's client ignores what it hears.
        QCOMPARE(wire.datagrams.size(), sendType == 0 ? 1 : rows.size());
        QCOMPARE(recorder.calls, runsHere);
        // The console counts the datagrams sent, as failedBroadcast shows. The client counts one
        // down for each datagram it hears, so the count and the flag are back to zero when the
        // send ends.
        QVERIFY(!office->mod.gbSkipOwnControl);
        QCOMPARE(office->mod.ownControlsToSkip, qint16(0));
        // The next control datagram is obeyed again.
        recorder.calls.clear();
        // A later datagram is run again, shown by the recorder as "shell:" followed by the
        // argument.
        client.handleDatagram("ctu|u05|shella|next");
        QCOMPARE(recorder.calls, QStringList{"shell:next"});
    }

    void findSelectAndClear()
    {
        unlock();
        choose(tab->optSndType[1]);
        QCOMPARE(tab->lvSend->headerItem()->text(0), QStringLiteral("Login"));
        QCOMPARE(tab->lvSend->headerItem()->text(1), QStringLiteral("Name"));
        QCOMPARE(office->mod.gsMsgKind, QStringLiteral("ctu"));
        // Found, selected, but chosen only with Enter.
        QTest::keyClicks(tab->txtControlFind, "U0");
        QCOMPARE(tab->lvSend->selectedItems().size(), 1);
        QCOMPARE(tab->lvSend->selectedItems().first()->text(0), QStringLiteral("u01"));
        QVERIFY(!tab->cmdSend->isEnabled());
        QCOMPARE(console->focusWidget(), tab->txtControlFind);
        QTest::keyClicks(tab->txtControlFind, "7");
        QCOMPARE(tab->lvSend->selectedItems().first()->text(0), QStringLiteral("u07"));
        // Return makes the found item the chosen one, enables Send and moves focus to the list.
        QTest::keyClick(tab->txtControlFind, Qt::Key_Return);
        QVERIFY(tab->cmdSend->isEnabled());
        QCOMPARE(console->focusWidget(), tab->lvSend);
        // "U07x" matches nothing, so the selection is cleared.
        QTest::keyClicks(tab->txtControlFind, "x");
        QVERIFY(tab->lvSend->selectedItems().isEmpty());
        // Select All, then Clear All.
        QTest::mouseClick(tab->cmdSelect[1], Qt::LeftButton);
        QCOMPARE(tab->lvSend->selectedItems().size(), 10);
        QVERIFY(tab->cmdSend->isEnabled());
        QVERIFY(tab->cmdSelect[0]->isEnabled());
        QVERIFY(!tab->cmdSelect[1]->isEnabled());
        QTest::mouseClick(tab->cmdSelect[0], Qt::LeftButton);
        QVERIFY(tab->lvSend->selectedItems().isEmpty());
        QVERIFY(!tab->cmdSend->isEnabled());
        QVERIFY(!tab->cmdSelect[0]->isEnabled());
        QVERIFY(tab->cmdSelect[1]->isEnabled());
        QCOMPARE(console->focusWidget(), tab->txtControlFind);
    }

    // A PC's address is its name in lower case: a profile key typed with capitals still reaches it.
    void keysTypedWithCapitals()
    {
        // The keys are listed as typed, but each datagram carries the key in lower case.
        office->users({"Ben", "CARL"});
        unlock();
        choose(tab->optSndType[1]);
        for (const QString& key : {QStringLiteral("Ben"), QStringLiteral("CARL")}) {
            const QList<QTreeWidgetItem*> found = tab->lvSend->findItems(key, Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            found.first()->setSelected(true);
        }
        choose(tab->optControl[2]);
        send(2);
        QCOMPARE(wire.datagrams, QList<QByteArray>({"ctu|ben|reboot|", "ctu|carl|reboot|"}));
    }

    void computerNames()
    {
        // With the computer profile type, the user list's headers become Computer and Description.
        office->mod.gsProfileType = QStringLiteral("computer");
        unlock();
        choose(tab->optSndType[1]);
        QCOMPARE(tab->lvSend->headerItem()->text(0), QStringLiteral("Computer"));
        QCOMPARE(tab->lvSend->headerItem()->text(1), QStringLiteral("Description"));
    }

    void sortingKeepsTheTags()
    {
        unlock();
        // The first click on the current column turns it over: Sales, Front Desk, All Users.
        tab->lvSend_ColumnClick(0);
        // Column 0 is already the sort column, so this click only turns the order over, to
        // descending.
        QCOMPARE(columnTexts(tab->lvSend), QStringList({"Sales", "Front Desk", "All Users"}));
        QVERIFY(!tab->sortAscending());
        selectRows({0});
        // Sorting again clears the selection and disables Send, so a row chosen before the sort
        // cannot be sent by mistake.
        tab->lvSend_ColumnClick(0);
        QCOMPARE(columnTexts(tab->lvSend), QStringList({"All Users", "Front Desk", "Sales"}));
        QVERIFY(tab->lvSend->selectedItems().isEmpty());
        QVERIFY(!tab->cmdSend->isEnabled());
        tab->lvSend_ColumnClick(0);
        selectRows({0});
        send(2);
        // Row 0 is Sales once more, and it still sends slot 4: the slot travels with the item, not
        // with its row.
        QCOMPARE(wire.datagrams, QList<QByteArray>{"ctg|ooooxooooooooooo|dwnapp|"});
        // A list filled again stays in its order.
        choose(tab->optSndType[1]);
        // The user list, filled afresh, keeps the descending order, so u10 comes first.
        QCOMPARE(columnTexts(tab->lvSend).first(), QStringLiteral("u10"));
    }

    void cancelResetsTheTab()
    {
        unlock();
        choose(tab->optSndType[1]);
        // The message command enables the icons, so the test can show that Cancel disables them
        // again.
        tab->chooseControl(6);
        choose(tab->optMsgBox[2]);
        QTest::mouseClick(tab->cmdSelect[1], Qt::LeftButton);
        QTest::mouseClick(tab->cmdCancel, Qt::LeftButton);
        // Cancel returns to the first command, clears and disables the icons, and lists the groups
        // again with nothing chosen.
        QVERIFY(tab->optControl[0]->isChecked());
        for (QRadioButton* b : tab->optMsgBox) {
            QVERIFY(!b->isChecked());
            QVERIFY(!b->isEnabled());
        }
        QVERIFY(tab->optSndType[0]->isChecked());
        QCOMPARE(columnTexts(tab->lvSend), QStringList({"All Users", "Front Desk", "Sales"}));
        QVERIFY(tab->lvSend->selectedItems().isEmpty());
        QVERIFY(!tab->cmdSend->isEnabled());
        QVERIFY(tab->cmdSelect[1]->isEnabled());
        QVERIFY(!tab->cmdSelect[0]->isEnabled());
        QCOMPARE(office->mod.gsMsgKind, QStringLiteral("ctg"));
        QVERIFY(shownTexts().isEmpty());
    }

    void unreadableDirectory_data()
    {
        QTest::addColumn<QString>("broken"); // what is made unreadable
        QTest::addColumn<int>("sendType");
        QTest::addColumn<QString>("error");
        // A file replaced by a folder gives error 75. A data folder that does not exist gives 76.
        // The prefix names the list that failed.
        QTest::newRow("group file") << "TidingsGrp.dat" << 0 << "ShowGroups Error # 75\r";
        QTest::newRow("profile file") << "TidingsUsr.dat" << 1 << "ShowUsers Error # 75\r";
        QTest::newRow("shared folder gone, groups") << "" << 0 << "ShowGroups Error # 76\r";
        QTest::newRow("shared folder gone, users") << "" << 1 << "ShowUsers Error # 76\r";
    }
    void unreadableDirectory()
    {
        QFETCH(QString, broken);
        QFETCH(int, sendType);
        QFETCH(QString, error);
        unlock();
        if (broken.isEmpty()) {
            // The data path now points to a folder that is never created.
            office->mod.gsDataPath = office->path(QStringLiteral("gone"));
        } else {
            // The file is deleted and a folder of the same name is made, so the console cannot
            // read it as a file.
            QVERIFY(QFile::remove(office->path(broken)));
            QVERIFY(QDir().mkpath(office->path(broken)));
        }
        // The other type is chosen first, so the wanted type is listed afresh. Whatever that first
        // listing showed is cleared before the listing under test.
        choose(tab->optSndType[1 - sendType]);
        MsgBox::Seam::clear();
        choose(tab->optSndType[sendType]);
        const QStringList shown = shownTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(error), qPrintable(shown.first()));
        // Errors are shown as kind 3; notices as kind 2 and questions as kind 1.
        QCOMPARE(MsgBox::Seam::shown().first().kind, qint16(3));
        // Nothing was chosen, so nothing can be sent; the tab stays usable.
        QVERIFY(!tab->cmdSend->isEnabled());
        QTest::mouseClick(tab->cmdCancel, Qt::LeftButton);
        QVERIFY(tab->optSndType[0]->isChecked());
        QVERIFY(wire.datagrams.isEmpty());
    }

    void failedBroadcast_data()
    {
        QTest::addColumn<bool>("failPrepare");
        QTest::addColumn<int>("failAt");
        QTest::addColumn<int>("sent");
        // If preparing the wire fails, nothing goes out. If the second datagram is refused, only
        // the first of three goes out and the send stops.
        QTest::newRow("the port cannot be bound") << true << -1 << 0;
        QTest::newRow("the second datagram is refused") << false << 1 << 1;
    }
    void failedBroadcast()
    {
        QFETCH(bool, failPrepare);
        QFETCH(int, failAt);
        QFETCH(int, sent);
        wire.failPrepare = failPrepare;
        wire.failAt = failAt;
        unlock();
        choose(tab->optSndType[1]);
        // This PC is left out, so its datagrams are counted to skip. No client hears them here, so
        // the count stays as sent.
        tab->chkInclude->setChecked(false);
        selectRows({0, 1, 2});
        send(2);
        QCOMPARE(wire.datagrams.size(), sent);
        const QStringList shown = shownTexts();
        // Both failures come after the "&Yes" answer, so the error follows the question.
        QCOMPARE(shown.size(), 2); // the question, then the error
        QVERIFY2(shown.last().startsWith("SendMessage Error # "), qPrintable(shown.last()));
        QCOMPARE(MsgBox::Seam::shown().last().kind, qint16(3));
        // Nothing of what was not sent is waited for: only what went out is ignored here.
        QCOMPARE(office->mod.ownControlsToSkip, qint16(sent));
        QCOMPARE(office->mod.gbSkipOwnControl, sent > 0);
        // The tab stays usable.
        QVERIFY(tab->cmdSend->isEnabled());
    }
};

// Builds a main() that creates the application and runs every private slot of TestLanControl as a
// test.
QTEST_MAIN(TestLanControl)
#include "tst_lan_control.moc"
