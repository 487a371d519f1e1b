// The console window: its caption, tabs and frames, the loading that discards the message being
// composed, the "User Profiles" tab it always opens on, the focus rules of the tabs, every way out and
// what unloading resets, a shared folder that is gone, the new password asked for first after the first
// password, and the control datagrams going out through the main window's broadcast routine.
#include "client/admin/frmTidingsPassword.h"
#include "client/admin/frmTidingsUsrDefaults.h"
#include "client/admin/lancontroltab.h"
#include "client/admin/passwordchangedialog.h"
#include "client/frmTidings.h"
#include "consoletesting.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

using ConsoleTesting::Office;
using ConsoleTesting::shownTexts;

// Each test runs over a fresh Office made in init and dropped in cleanup, so folders, groups and
// program state never carry over from one test to the next.
class TestConsole : public QObject
{
    Q_OBJECT

    std::unique_ptr<Office> office;

private slots:
    // Message boxes answer themselves for the whole run, so no box the console raises can block a
    // test; their texts are kept and read back through shownTexts.
    void initTestCase() { MsgBox::Seam::setAnswering(true); }
    void init()
    {
        // Clearing the recorded boxes before each test lets sharedFolderGone count only the boxes
        // its own load showed, which is exactly one.
        MsgBox::Seam::clear();
        office = std::make_unique<Office>();
        // Group 1 gets "All Users"; every other group is written with an empty name and so stays
        // unused.
        office->groups({"All Users"});
    }
    void cleanup() { office.reset(); }

    void windowAndTabs()
    {
        frmTidingsSystem console(office->mod);
        QCOMPARE(console.windowTitle(), QStringLiteral("Tidings - System Configuration"));
        // The console enters itself in the shared program state when it is built, so other windows
        // can reach it through mod.
        QCOMPARE(office->mod.frmTidingsSystem.data(), &console);
        QCOMPARE(console.TabStrip->count(), 4);
        const QStringList captions = {"Global Configuration", "Group Configuration", "User Profiles",
                                      "LAN PC Control"};
        const QStringList frames = {"fraSystem", "fraGlobalGroups", "fraUsrSetup", "fraControl"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(console.TabStrip->tabText(i), captions.at(i));
            QCOMPARE(console.TabStrip->widget(i)->objectName(), frames.at(i));
        }
        // The password field of the LAN control tab lies directly in fraControl, the fourth page.
        QCOMPARE(console.lanControlTab()->txtPassword->parentWidget(), console.fraControl);
        // While loading, the first tab is in front; the first activation shows the user profiles.
        QVERIFY(console.Form_Load());
        QCOMPARE(console.TabStrip->currentIndex(), 0);
        // Form_Load leaves the first tab in front and only sets FirstActivate. Showing the window
        // is what moves to index 2 and clears the flag, so the order of load and then show
        // matters.
        QVERIFY(console.FirstActivate);
        console.show();
        QVERIFY(QTest::qWaitForWindowExposed(&console));
        QCOMPARE(console.TabStrip->currentIndex(), 2);
        QVERIFY(!console.FirstActivate);
        // The tab strip fills the window but for the margins of the design.
        QVERIFY(console.TabStrip->geometry().right() < console.width());
        QVERIFY(console.TabStrip->geometry().bottom() < console.height());
        QVERIFY(console.TabStrip->width() > console.width() * 9 / 10);
    }

    void loadingDiscardsTheComposedMessage()
    {
        frmTidings main(office->mod);
        main.txtMsgOut->setPlainText(QStringLiteral("Half a message"));
        main.setPopUpMsg(QStringLiteral("New Message"));
        // The file name, kind and unsent flag stand for a message composed but not sent. Loading
        // the console with the main window as its parent clears them, along with the text and the
        // pop-up caption.
        office->mod.gsMsgFile = QStringLiteral("20260704092905.rtf");
        office->mod.gsMsgKind = QStringLiteral("usr");
        office->mod.gbMsgNotSent = true;
        frmTidingsSystem console(office->mod, &main);
        QVERIFY(console.Form_Load());
        QVERIFY(main.txtMsgOut->document()->isEmpty());
        QCOMPARE(main.lblPopUpMsg->text(), QString());
        QCOMPARE(office->mod.gsMsgFile, QString());
        QCOMPARE(office->mod.gsMsgKind, QString());
        QVERIFY(!office->mod.gbMsgNotSent);
    }

    void controlTabFocus()
    {
        frmTidingsSystem console(office->mod);
        QVERIFY(console.Form_Load());
        console.show();
        QVERIFY(QTest::qWaitForWindowExposed(&console));
        LanControlTab* tab = console.lanControlTab();
        // Clicking the fourth tab (index 3) while it is still locked puts the focus in its
        // password field.
        QTest::mouseClick(console.TabStrip->tabBar(), Qt::LeftButton, {},
                          console.TabStrip->tabBar()->tabRect(3).center());
        QCOMPARE(console.TabStrip->currentIndex(), 3);
        QCOMPARE(console.focusWidget(), tab->txtPassword);
        QTest::keyClicks(tab->txtPassword, LanControlTab::controlPassword());
        QVERIFY(tab->unlocked());
        tab->txtControlFind->setFocus();
        // A second visit after the password was accepted leaves the focus alone.
        console.TabStrip_Click(1);
        console.TabStrip_Click(4);
        QCOMPARE(console.TabStrip->currentIndex(), 3);
        QVERIFY(console.focusWidget() != tab->txtPassword);
        // Tab number 5 is out of range, so the current tab stays as it is.
        console.TabStrip_Click(5); // no such tab
        QCOMPARE(console.TabStrip->currentIndex(), 3);
    }

    void waysOut_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("Alt+F4") << "alt+f4";
        QTest::newRow("close box") << "close";
    }
    void waysOut()
    {
        QFETCH(QString, how);
        modTidings& m = office->mod;
        frmTidingsSystem console(m);
        QVERIFY(console.Form_Load());
        console.show();
        QVERIFY(QTest::qWaitForWindowExposed(&console));
        // What the console's sends left behind.
        m.gsSendList = QStringList{"ctu|u01|reboot|", "ctu|u02|reboot|"};
        m.gsMsgKind = QStringLiteral("ctu");
        m.gsMsgFile = QStringLiteral("20260704092905.rtf");
        m.gbMsgNotSent = true;
        m.gbReloadUser = false;
        console.TabStrip_Click(4);
        // Escape is pressed on a field inside the control tab rather than on the window, so it
        // must reach the dialog from a child control.
        if (how == "escape")
            QTest::keyClick(console.lanControlTab()->txtControlFind, Qt::Key_Escape);
        else if (how == "alt+f4")
            QTest::keyClick(&console, Qt::Key_F4, Qt::AltModifier);
        else
            console.close();
        QVERIFY(!console.isVisible());
        QCOMPARE(console.result(), int(QDialog::Rejected));
        QVERIFY(m.gbReloadUser);
        // The send list is left holding one empty string, not emptied.
        QCOMPARE(m.gsSendList, QStringList{QString()});
        QCOMPARE(m.gsMsgKind, QString());
        QCOMPARE(m.gsMsgFile, QString());
        QVERIFY(!m.gbMsgNotSent);
    }

    void sharedFolderGone()
    {
        // The data path points at a folder under the office's root that was never created, so
        // Form_Load must fail.
        office->mod.gsDataPath = office->path(QStringLiteral("gone"));
        frmTidingsSystem console(office->mod);
        QVERIFY(!console.Form_Load());
        const QStringList shown = shownTexts();
        QCOMPARE(shown.size(), 1);
        // The single box starts with error number 76 and a carriage return, and names the missing
        // folder.
        QVERIFY2(shown.first().startsWith("FormLoad Error # 76\r"), qPrintable(shown.first()));
        QVERIFY(shown.first().contains(office->path(QStringLiteral("gone"))));
    }

    void newPasswordFirst_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("a new password is chosen") << true;
        QTest::newRow("none is chosen") << false;
    }
    void newPasswordFirst()
    {
        QFETCH(bool, chosen);
        frmTidingsSystem console(office->mod);
        // NewPasswordFirst makes the console ask for a new password when it is first shown. The
        // test replaces the chooseNewPassword hook to count the questions and record which tab is
        // in front.
        console.NewPasswordFirst = true;
        int asked = 0;
        int tabWhenAsked = -1;
        console.chooseNewPassword = [&] {
            ++asked;
            tabWhenAsked = console.TabStrip->currentIndex();
            return chosen;
        };
        QVERIFY(console.Form_Load());
        // Nothing is asked during loading. The question comes after show with User Profiles (index
        // 2) already in front, and it arrives later than show returns, hence QTRY.
        QCOMPARE(asked, 0);
        console.show();
        QTRY_COMPARE(asked, 1);
        QCOMPARE(tabWhenAsked, 2);
        // Refusing to choose a password closes the console; choosing one leaves it visible.
        QTRY_COMPARE(console.isVisible(), chosen);
        // Asked once only.
        console.hide();
        console.show();
        QTest::qWait(50);
        QCOMPARE(asked, 1);
    }

    // Every window of the console as it is laid out: each control inside its parent, none on top of
    // another, every text whole (the profile type's captions, the group names, a sound list).
    void windowsLookRight_data()
    {
        QTest::addColumn<QString>("window");
        for (const char* w : {"System Password", "Change System Password", "New System Password",
                              "Global Configuration", "Group Configuration", "User Profiles, login",
                              "User Profiles, computer", "LAN PC Control", "User Defaults"})
            QTest::newRow(w) << w;
    }
    void windowsLookRight()
    {
        QFETCH(QString, window);
        // Group names of different lengths, including an empty fourth one, plus two users fill the
        // lists so the layout check measures real texts.
        office->groups({"All Users", "Front Desk", "Sales and Marketing Dpt", "", "Warehouse"});
        office->users({"anna", "ben"});
        modTidings& m = office->mod;
        // Both User Profiles rows open the same tab; only the profile type differs, and it changes
        // the captions on that tab.
        if (window.endsWith(QLatin1String("computer")))
            m.gsProfileType = QStringLiteral("computer");
        std::unique_ptr<QWidget> shown;
        QWidget* root = nullptr;
        if (window == "System Password") {
            shown = std::make_unique<frmTidingsPassword>(m, nullptr);
        } else if (window.endsWith(QLatin1String("System Password"))) {
            // The Change and New rows share one dialog; the third argument is true only for the
            // Change row.
            shown = std::make_unique<PasswordChangeDialog>(m, nullptr,
                                                           window.startsWith(QLatin1String("Change")));
        } else if (window == "User Defaults") {
            auto* dialog = new frmTidingsUsrDefaults(m);
            shown.reset(dialog);
            // The User Defaults dialog loads its data through Form_Load, whose result is not
            // checked here.
            dialog->Form_Load();
        } else {
            auto* console = new frmTidingsSystem(m);
            shown.reset(console);
            QVERIFY(console->Form_Load());
            const QStringList tabs = {"Global Configuration", "Group Configuration", "User Profiles",
                                      "LAN PC Control"};
            // For a tab row the check covers only that tab's page. root stays null for the
            // dialogs, and faults then checks the whole shown window.
            for (int i = 0; i < tabs.size(); ++i) {
                if (window.startsWith(tabs.at(i)))
                    root = console->TabStrip->widget(i);
            }
            // Typing the control password unlocks the tab before it is shown, so the layout is
            // checked as it looks once unlocked; the layout walk skips hidden controls.
            if (window == "LAN PC Control")
                QTest::keyClicks(console->lanControlTab()->txtPassword, LanControlTab::controlPassword());
        }
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        const QStringList faults = ConsoleTesting::Layout::faults(root ? root : shown.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The setup button, File > System Configuration and Ctrl+Alt+S of the main window open the "System
    // Password" dialog in administrator mode, and nothing in client mode.
    void setupCommand_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("mode");
        for (const char* way : {"button", "menu", "keys"}) {
            QTest::addRow("%s, administrator", way) << way << "a";
            QTest::addRow("%s, client", way) << way << "c";
        }
    }
    void setupCommand()
    {
        QFETCH(QString, way);
        QFETCH(QString, mode);
        modTidings& m = office->mod;
        m.gsUserMode = mode;
        frmTidings main(m);
        main.SetUsrForm();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Both modes carry the same tooltip, spaces included, and the same menu caption; only the
        // button's visibility and enabled state follow the mode.
        QCOMPARE(main.cmdSetup->toolTip(), QStringLiteral(" System Configuration "));
        QCOMPARE(main.mnuFileSetup->text(), QStringLiteral("System Configuration"));
        QCOMPARE(main.cmdSetup->isVisible() && main.cmdSetup->isEnabled(), mode == "a");
        QString opened = QStringLiteral("none");
        // The timer fires inside the dialog's modal loop, records the active modal window's title
        // and closes it so the test cannot hang. If nothing opened, opened stays "none".
        QTimer::singleShot(100, this, [&opened] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                opened = dialog->windowTitle();
                dialog->close();
            }
        });
        if (way == "button")
            main.cmdSetup->click();
        else if (way == "menu")
            main.mnuFileSetup->trigger();
        else
            QTest::keyClick(&main, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        // In client mode the condition holds at once. The 150 ms wait afterwards lets the 100 ms
        // timer fire, so a dialog that opened wrongly is still caught.
        QTRY_VERIFY(opened != QStringLiteral("none") || mode == "c");
        QTest::qWait(150);
        QCOMPARE(opened, mode == "a" ? QStringLiteral("System Password") : QStringLiteral("none"));
    }

    void broadcastsThroughTheMainWindow()
    {
        frmTidings main(office->mod);
        QList<QByteArray> wire;
        QList<quint16> ports;
        // Replacing the main window's broadcast routine collects the console's datagrams here
        // instead of sending them.
        main.broadcastDatagram = [&](const QByteArray& bytes, quint16 port) -> qint64 {
            wire << bytes;
            ports << port;
            return bytes.size();
        };
        frmTidingsSystem console(office->mod, &main);
        QVERIFY(console.Form_Load());
        // The port changes after loading, yet all three datagrams go to 47391, so the console
        // reads the port when it sends.
        office->mod.gsPort = QStringLiteral("47391");
        int sent = -1;
        // The empty text in the middle is skipped: sent is 2, and only two texts follow the
        // preparation's datagram.
        QVERIFY(console.broadcastControl({"ctu|u01|updusr|", "", "ctu|u03|updusr|"}, "SendUpdate", &sent));
        QCOMPARE(sent, 2);
        // The preparation's empty datagram first, then the texts in order.
        QCOMPARE(wire, QList<QByteArray>({"", "ctu|u01|updusr|", "ctu|u03|updusr|"}));
        QCOMPARE(ports, QList<quint16>({47391, 47391, 47391}));
        // The transport stays bound to the port used, so the test closes it itself at the end.
        QCOMPARE(office->mod.transport.localPort(), quint16(47391));
        QVERIFY(shownTexts().isEmpty());
        office->mod.transport.close();
    }
};

QTEST_MAIN(TestConsole)
#include "tst_console.moc"
