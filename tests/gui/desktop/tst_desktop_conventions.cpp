// The main window's desktop conventions: the mark of unread messages on the tray icon and the desktop
// notification in Flash mode (none in Pop-up mode, none for a window in use), the tray icon's menu per
// mode, the common shortcuts beside the window's own keys, undo after clearing, Tab out of the editor,
// and accessible names.
#include "client/desktop/desktopnotifier.h"
#include "client/dialogs/frmTidingsAbout.h"
#include "client/frmTidings.h"
#include "client/modTidings.h"
#include "client/send/frmTidingsSndMsg.h"
#include "client/trayicons.h"
#include "common/ui/msgbox.h"
#include "tests/mock/mockclock.h"
#include "tests/mock/recordingplatform.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using Request = DesktopNotifier::Request;
Q_DECLARE_METATYPE(QList<Request>)

class TestDesktopConventions : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // The source of mod->platform, from which init makes a fresh platform for each test.
    RecordingPlatform recorder;
    std::unique_ptr<modTidings> mod;
    std::unique_ptr<frmTidings> w;
    // Each notification request, captured by the record hook that makeWindow installs instead of a
    // real desktop notification.
    QList<Request> notes;
    QStringList calls; // the dialogs opened and the menu entries triggered

    // Feeds a datagram straight to the window: kind, target user or group string, sender and
    // message file name, separated by bars. The file must exist in the Messages folder.
    void receive(const QByteArray& datagram) { w->handleDatagram(datagram); }
    // Empty when the window has no tray icon, so a missing icon fails comparisons instead of
    // dereferencing null.
    QString trayTip() const { return w->trayIcon ? w->trayIcon->toolTip() : QString(); }
    // Icons are compared through a 32×32 rendering, since QIcon has no value comparison.
    static QImage picture(const QIcon& icon) { return icon.pixmap(32, 32).toImage(); }

    // Mode and notify type are set before the window is built. Every dialog hook is then replaced
    // by one that logs a name and returns a refusal (false, an empty send, colour -1), so no modal
    // dialog blocks a test.
    void makeWindow(const QString& mode, const QString& notify)
    {
        mod->gsUserMode = mode;
        mod->gsNotifyType = notify;
        w = std::make_unique<frmTidings>(*mod);
        w->loadRetryMs = 1;
        // Saved window sizes go to windows.ini in the test folder, which windowGrows deletes and
        // then expects to see written.
        w->windowSizesPath = [this] { return dir.filePath(QStringLiteral("windows.ini")); };
        // A notification area that is there, but never shown on the test's screen.
        w->trayProbe = [] { return true; };
        w->notifier->record = [this](const Request& r) { notes.append(r); };
        w->SetUsrForm();
        // The comma operator logs the dialog's name first and then returns false, as if the dialog
        // were cancelled.
        w->openFileDialog = [this] { return calls.append(QStringLiteral("open dialog")), false; };
        w->saveFileDialog = [this] { return calls.append(QStringLiteral("save dialog")), false; };
        w->sendDialog = [this] { return calls.append(QStringLiteral("send dialog")), OutgoingSend(); };
        w->printDialog = [this](QPrinter&) { return calls.append(QStringLiteral("print dialog")), false; };
        w->colorDialog = [this] { return calls.append(QStringLiteral("color dialog")), qint32(-1); };
        w->passwordDialog = [this] { calls.append(QStringLiteral("password dialog")); };
        // Only actions with an object name are logged, under that name, so calls shows both the
        // entry a key reached and the dialog it opened. These connections come after the window's
        // own, so an action's dialog is logged before the action's name.
        for (QAction* a : w->findChildren<QAction*>()) {
            if (!a->objectName().isEmpty())
                connect(a, &QAction::triggered, this, [this, a] { calls.append(a->objectName()); });
        }
    }
    // The window on the screen and the active one, its editor holding the keys.
    void showActive()
    {
        // showNormal undoes a minimised or hidden state. Focus is waited for with QTRY because it
        // arrives with the activation events.
        w->showNormal();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->txtMsgOut->setFocus();
        QTRY_VERIFY(w->txtMsgOut->hasFocus());
    }

private slots:
    void initTestCase()
    {
        MsgBox::Seam::setAnswering(true);
        // One folder serves every test, since dir lives for the whole run; it holds two RTF
        // messages named with timestamps, each saying "Hello" in Arial.
        QDir(dir.path()).mkpath(QStringLiteral("Messages"));
        for (const char* name : {"20260704170500.rtf", "20260704170501.rtf"}) {
            QFile f(dir.filePath(QStringLiteral("Messages/") + QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Hello\\par}");
        }
    }
    void init()
    {
        MsgBox::Seam::clear();
        notes.clear();
        calls.clear();
        mod = std::make_unique<modTidings>();
        mod->platform = recorder.make();
        mod->gsAppPath = dir.path() + QLatin1Char('/');
        mod->gsDataPath = dir.path();
        mod->gsMsgPath = dir.filePath(QStringLiteral("Messages"));
        mod->gsUserId = QStringLiteral("maria");
        // Member of the first group only. The same string is the target of attentionCleared's
        // "grp" datagram, so anna's group message reaches maria.
        mod->gsUserGroups = QStringLiteral("xooooooooooooooo");
        mod->gsUserWav = QStringLiteral("None");
        mod->gsShowRecent = QStringLiteral("False");
        mod->gsUserFontSize = QStringLiteral("12");
        mod->gsUserColor = QStringLiteral("0");
        mod->gsUserBold = QStringLiteral("f");
        mod->gsUserItalic = QStringLiteral("f");
        mod->gbFirstActivate = false;
        // A mock clock set to the moment that the message file names carry.
        mod->clock = std::make_shared<MockClock>(QDateTime(QDate(2026, 7, 4), QTime(17, 5)), 1);
    }
    void cleanup()
    {
        w.reset();
        mod.reset();
    }

    // Who is told of a message, by the notify type and where the window is.
    void attentionOnArrival_data()
    {
        QTest::addColumn<QString>("notify");
        QTest::addColumn<QString>("window");
        // unread is both the expected count and the expected number of notification requests; 0
        // means nobody is told.
        QTest::addColumn<int>("unread");
        QTest::newRow("flash, in the tray") << "f"
                                            << "tray" << 1;
        QTest::newRow("flash, behind another window") << "f"
                                                      << "behind" << 1;
        QTest::newRow("flash, in use") << "f"
                                       << "active" << 0;
        QTest::newRow("pop-up, in the tray") << "p"
                                             << "tray" << 0;
        QTest::newRow("pop-up, behind another window") << "p"
                                                       << "behind" << 0;
    }
    void attentionOnArrival()
    {
        QFETCH(QString, notify);
        QFETCH(QString, window);
        QFETCH(int, unread);
        makeWindow(QStringLiteral("c"), notify);
        QWidget other;
        // The tray case hides the window. The others show it active, and the "behind" case then
        // gives activation to another window.
        if (window == QLatin1String("tray")) {
            w->hideMainWindow();
        } else {
            showActive();
            if (window == QLatin1String("behind")) {
                other.show();
                other.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&other));
            }
        }
        receive("usr|maria|peter|20260704170500.rtf");
        // The message is listed in every case, however attention is drawn.
        QCOMPARE(w->lvMsg->topLevelItemCount(), 1);
        QCOMPARE(w->unreadCount(), unread);
        QCOMPARE(notes.size(), unread);
        QCOMPARE(w->notifier->isShown(), unread > 0);
        if (unread > 0) {
            // The first message's notification has a title and an empty body; from the second
            // message on, the body carries the count, as attentionCleared shows.
            QCOMPARE(notes.first(), (Request{QStringLiteral("Message from peter"), QString()}));
            QCOMPARE(trayTip(), QStringLiteral("Tidings Client\n1 unread message"));
            // A marked icon differs from the plain client icon, and the tool tip gains a count
            // line.
            QVERIFY(picture(w->trayIcon->icon()) != picture(TrayIcons::Client()));
        } else {
            QCOMPARE(trayTip(), QStringLiteral("Tidings Client"));
            QCOMPARE(picture(w->trayIcon->icon()), picture(TrayIcons::Client()));
        }
        // Pop-up mode brings the window up as ever; Flash mode leaves it minimised, marked still.
        if (notify == QLatin1String("p"))
            QVERIFY(w->isVisible() && !w->isMinimized());
        if (notify == QLatin1String("f") && window == QLatin1String("tray")) {
            // The short wait lets queued window events run, so the window is still checked as
            // minimised afterwards.
            QTest::qWait(100);
            QVERIFY(w->isMinimized());
            QCOMPARE(w->unreadCount(), 1);
        }
    }

    // The count goes on with every message; the ways of reading them clear the mark and take the
    // notification off the screen, a click on another notification does not.
    void attentionCleared_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("window activated") << "activate" << true;
        QTest::newRow("tray icon clicked") << "tray" << true;
        QTest::newRow("tray menu Show") << "menu" << true;
        QTest::newRow("notification clicked") << "notification" << true;
        QTest::newRow("another notification clicked") << "other notification" << false;
        QTest::newRow("notification's other action") << "other action" << false;
    }
    void attentionCleared()
    {
        QFETCH(QString, how);
        QFETCH(bool, cleared);
        makeWindow(QStringLiteral("a"), QStringLiteral("f"));
        w->hideMainWindow();
        // Two messages arrive while the window is hidden: one direct and one to maria's group.
        receive("usr|maria|peter|20260704170500.rtf");
        receive("grp|xooooooooooooooo|anna|20260704170501.rtf");
        QCOMPARE(w->unreadCount(), 2);
        // Only the second request has a body, and it holds the count.
        QCOMPARE(notes, (QList<Request>{
                            {QStringLiteral("Message from peter"), QString()},
                            {QStringLiteral("Message from anna"), QStringLiteral("2 unread messages")}}));
        QCOMPARE(trayTip(), QStringLiteral("Tidings Admin\n2 unread messages"));
        // The mark carries the count of two, so the icon differs from the one drawn for a single
        // message.
        QVERIFY(picture(w->trayIcon->icon()) != picture(TrayIcons::Attention(true, 1)));

        // Six ways in. An id 7 past the shown one stands for a notification other than the shown
        // one, and "reply" is an action other than the default; neither of these clears the mark.
        if (how == QLatin1String("activate")) {
            QTest::qWait(2200); // the window is kept minimised while it is mapped
            showActive();
        } else if (how == QLatin1String("tray"))
            w->trayClicked();
        else if (how == QLatin1String("menu"))
            w->mnuTrayShow->trigger();
        else if (how == QLatin1String("notification"))
            w->notifier->onActionInvoked(w->notifier->shownId(), QStringLiteral("default"));
        else if (how == QLatin1String("other notification"))
            w->notifier->onActionInvoked(w->notifier->shownId() + 7, QStringLiteral("default"));
        else
            w->notifier->onActionInvoked(w->notifier->shownId(), QStringLiteral("reply"));

        // Count, notification, tool tip and icon all follow the same cleared flag.
        QCOMPARE(w->unreadCount(), cleared ? 0 : 2);
        QCOMPARE(w->notifier->isShown(), !cleared);
        QCOMPARE(trayTip(), cleared ? QStringLiteral("Tidings Admin")
                                    : QStringLiteral("Tidings Admin\n2 unread messages"));
        QCOMPARE(picture(w->trayIcon->icon()) == picture(TrayIcons::Admin()), cleared);
        // QTRY, because the window comes up through queued events.
        if (cleared)
            QTRY_VERIFY(w->isVisible() && !w->isMinimized());
        // A mode change (the icon made again) keeps the mark.
        if (!cleared) {
            // SetUsrForm makes the tray icon again, and the tool tip still carries the count.
            w->SetUsrForm();
            QCOMPARE(trayTip(), QStringLiteral("Tidings Admin\n2 unread messages"));
        }
    }

    void trayMenu_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("entries");
        // Administrators get New Message besides Show; clients get Show only.
        QTest::newRow("administrator") << "a" << QStringList{"&Show", "&New Message"};
        QTest::newRow("client") << "c" << QStringList{"&Show"};
    }
    void trayMenu()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, entries);
        makeWindow(mode, QStringLiteral("f"));
        // The tray icon uses the window's own menu object as its context menu.
        QCOMPARE(w->trayIcon->contextMenu(), w->mnuTray);
        QStringList shown;
        // Hidden actions are skipped, so the list is what the user sees.
        for (QAction* a : w->mnuTray->actions()) {
            if (a->isVisible())
                shown.append(a->text());
        }
        // Never a way to end the program: it stays resident on purpose.
        QCOMPARE(shown, entries);
        // New Message brings the window up with a new message begun (and does nothing for a client).
        w->hideMainWindow();
        // A draft and a saved-file note are set, so the outcome shows whether a new message was
        // begun.
        w->txtMsgOut->setPlainText(QStringLiteral("old draft"));
        w->lblPopUpMsg->setText(QStringLiteral("Message file saved as: x.rtf"));
        w->mnuTrayNew->trigger();
        const bool admin = mode == QLatin1String("a");
        // For an administrator the window comes up, the draft is cleared and the label reads "New
        // Message"; for a client all three stay as they were.
        QCOMPARE(w->isVisible(), admin);
        QCOMPARE(w->txtMsgOut->toPlainText().isEmpty(), admin);
        QCOMPARE(w->lblPopUpMsg->text(),
                 admin ? QStringLiteral("New Message") : QStringLiteral("Message file saved as: x.rtf"));
    }

    // What each key reaches, with the editor holding the keys and some text in it; the design's own
    // keys go on working beside the common ones.
    void shortcuts_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // Action names and dialog hooks that the key reaches, compared after sorting, so their
        // order does not matter.
        QTest::addColumn<QStringList>("reached");
        const int ctrl = Qt::ControlModifier, alt = Qt::AltModifier, shift = Qt::ShiftModifier;
        QTest::newRow("Ctrl+N") << "a" << int(Qt::Key_N) << ctrl << QStringList{"mnuFileNew"};
        QTest::newRow("Ctrl+O") << "a" << int(Qt::Key_O) << ctrl << QStringList{"mnuFileOpen", "open dialog"};
        QTest::newRow("Ctrl+S") << "a" << int(Qt::Key_S) << ctrl << QStringList{"mnuFileSave", "save dialog"};
        QTest::newRow("Ctrl+P") << "a" << int(Qt::Key_P) << ctrl
                                << QStringList{"mnuFilePrint", "print dialog"};
        QTest::newRow("Ctrl+B") << "a" << int(Qt::Key_B) << ctrl << QStringList{"mnuFormatBold"};
        QTest::newRow("Ctrl+I") << "a" << int(Qt::Key_I) << ctrl << QStringList{"mnuFormatItalic"};
        QTest::newRow("Ctrl+U") << "a" << int(Qt::Key_U) << ctrl << QStringList{"mnuFormatUnderline"};
        QTest::newRow("Ctrl+Return") << "a" << int(Qt::Key_Return) << ctrl
                                     << QStringList{"mnuSendMsg", "send dialog"};
        QTest::newRow("Ctrl+Enter") << "a" << int(Qt::Key_Enter) << ctrl
                                    << QStringList{"mnuSendMsg", "send dialog"};
        // Ctrl+Alt+S reaches only the password hook, with no named action, and does not trigger
        // the save that Ctrl+S would.
        QTest::newRow("Ctrl+Alt+S, not Ctrl+S")
            << "a" << int(Qt::Key_S) << (ctrl | alt) << QStringList{"password dialog"};
        // Alt+S goes through the menu bar's Send entry to the same action and send dialog as
        // Ctrl+Return.
        QTest::newRow("Alt+S, the menu bar's Send")
            << "a" << int(Qt::Key_S) << alt << QStringList{"mnuSendMsg", "send dialog"};
        // Undo and redo keys stay with the editor, so nothing is logged.
        QTest::newRow("Ctrl+Z in the editor is its own") << "a" << int(Qt::Key_Z) << ctrl << QStringList{};
        QTest::newRow("Ctrl+Shift+Z in the editor is its own")
            << "a" << int(Qt::Key_Z) << (ctrl | shift) << QStringList{};
        // In client mode these keys reach no action and no dialog.
        QTest::newRow("client: Ctrl+N") << "c" << int(Qt::Key_N) << ctrl << QStringList{};
        QTest::newRow("client: Ctrl+B") << "c" << int(Qt::Key_B) << ctrl << QStringList{};
        QTest::newRow("client: Ctrl+Return") << "c" << int(Qt::Key_Return) << ctrl << QStringList{};
        QTest::newRow("client: Ctrl+Alt+S") << "c" << int(Qt::Key_S) << (ctrl | alt) << QStringList{};
    }
    void shortcuts()
    {
        QFETCH(QString, mode);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QStringList, reached);
        makeWindow(mode, QStringLiteral("f"));
        showActive();
        // Text in the editor and the not-sent flag set, so each key acts on an unsent draft.
        QTest::keyClicks(w->txtMsgOut, QStringLiteral("Lunch"));
        mod->gbMsgNotSent = true;
        MsgBox::Seam::setNextAnswer(2); // Yes to the print question
        // Cleared after the setup, so only the key's own effects are compared.
        calls.clear();
        // Sent to the focus widget, which showActive made the editor.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTest::qWait(10); // the menu bar's Send runs once the menu bar has let go
        calls.sort();
        reached.sort();
        QCOMPARE(calls, reached);
        // Throws away any answer still queued when the key asked no question, relying on
        // takeAnswer returning 0 once nothing is left.
        while (MsgBox::Seam::takeAnswer() != 0) {
        }
    }

    void textColorInTheFormatMenu()
    {
        makeWindow(QStringLiteral("a"), QStringLiteral("f"));
        QVERIFY(w->mnuFormat->actions().contains(w->mnuFormatColor));
        w->mnuFormatColor->trigger();
        // The window's own handler, connected before makeWindow's logging, calls the colour hook
        // first.
        QCOMPARE(calls, (QStringList{"color dialog", "mnuFormatColor"}));
    }

    // Clearing is one step of undo: the text and its formatting come back, and redo clears again.
    void undoAfterClear_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("keys in the editor") << "keys";
        QTest::newRow("Edit menu") << "menu";
    }
    void undoAfterClear()
    {
        QFETCH(QString, how);
        makeWindow(QStringLiteral("a"), QStringLiteral("f"));
        showActive();
        // "Meeting " is typed plain, then Ctrl+B turns bold on for "now".
        QTest::keyClicks(w->txtMsgOut, QStringLiteral("Meeting "));
        QTest::keyClick(w->txtMsgOut, Qt::Key_B, Qt::ControlModifier);
        QTest::keyClicks(w->txtMsgOut, QStringLiteral("now"));
        QTest::keyClick(w->txtMsgOut, Qt::Key_C, Qt::AltModifier); // the design's clear key
        QVERIFY(w->txtMsgOut->document()->isEmpty());
        QVERIFY(w->lblPopUpMsg->text().isEmpty());
        // Undo being enabled shows that the clear went onto the undo stack as one step.
        QVERIFY(w->mnuEditUndo->isEnabled());
        if (how == QLatin1String("keys"))
            QTest::keyClick(w->txtMsgOut, Qt::Key_Z, Qt::ControlModifier);
        else
            w->mnuEditUndo->trigger();
        QCOMPARE(w->txtMsgOut->toPlainText(), QStringLiteral("Meeting now"));
        // charFormat reads the character before the cursor: position 10 reads the "o" of "now",
        // which is bold, and position 3 reads an "e" of "Meeting", which is normal.
        QTextCursor c(w->txtMsgOut->document());
        c.setPosition(10);
        QVERIFY(c.charFormat().fontWeight() > QFont::Normal);
        c.setPosition(3);
        QVERIFY(c.charFormat().fontWeight() == QFont::Normal);
        // The text back is a message not sent yet.
        QCOMPARE(w->lblPopUpMsg->text(), QStringLiteral("New Message"));
        QVERIFY(mod->gbMsgNotSent);
        if (how == QLatin1String("keys"))
            QTest::keyClick(w->txtMsgOut, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        else
            w->mnuEditRedo->trigger();
        // Redo repeats the clear.
        QVERIFY(w->txtMsgOut->document()->isEmpty());
    }

    void tabLeavesTheEditor()
    {
        makeWindow(QStringLiteral("a"), QStringLiteral("f"));
        showActive();
        QTest::keyClicks(w->txtMsgOut, QStringLiteral("a"));
        // Ctrl+Tab inserts a tab into the text. Plain Tab then moves focus and inserts nothing,
        // and Shift+Backtab from the next widget brings focus back.
        QTest::keyClick(w->txtMsgOut, Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyClicks(w->txtMsgOut, QStringLiteral("b"));
        QCOMPARE(w->txtMsgOut->toPlainText(), QStringLiteral("a\tb"));
        QVERIFY(w->txtMsgOut->hasFocus());
        QTest::keyClick(w->txtMsgOut, Qt::Key_Tab);
        QVERIFY(!w->txtMsgOut->hasFocus());
        QCOMPARE(w->txtMsgOut->toPlainText(), QStringLiteral("a\tb"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(w->txtMsgOut->hasFocus());
    }

    // A dark desktop: the viewer takes the dark background and shows text written in dark colours in
    // the palette's text colour (other colours as written); the editor keeps white paper, so that the
    // colours typed are those sent. A light desktop shows every colour as written.
    void darkPalette_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void darkPalette()
    {
        QFETCH(bool, dark);
        // Restored at the end, after the window is destroyed.
        const QPalette saved = QApplication::palette();
        QPalette p = saved;
        if (dark) {
            p.setColor(QPalette::Window, QColor(53, 53, 53));
            p.setColor(QPalette::WindowText, Qt::white);
            p.setColor(QPalette::Base, QColor(42, 42, 42));
            p.setColor(QPalette::Text, QColor(230, 230, 230));
            p.setColor(QPalette::Button, QColor(53, 53, 53));
            p.setColor(QPalette::ButtonText, Qt::white);
        }
        QApplication::setPalette(p);
        QFile f(dir.filePath(QStringLiteral("Messages/20260704170502.rtf")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // In the colour table, entry 0 is the default, cf1 is black, cf2 is red and cf3 is navy
        // (0, 0, 128).
        f.write(
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;"
            "\\red0\\green0\\blue128;}\\f0\\fs20\\cf1 Black \\cf2 Red \\cf3 Navy\\par}");
        f.close();
        makeWindow(QStringLiteral("a"), QStringLiteral("p"));
        receive("usr|maria|peter|20260704170502.rtf");
        // Waits until the received message shows in the viewer.
        QTRY_COMPARE(w->txtMsgIn->toPlainText(), QStringLiteral("Black Red Navy"));
        // Reads the colour of the character before the position: in "Black Red Navy", 2 reads the
        // "l" of Black, 8 reads the "e" of Red and 12 reads the "a" of Navy.
        auto colourAt = [this](int pos) {
            QTextCursor c(w->txtMsgIn->document());
            c.setPosition(pos);
            return c.charFormat().foreground().color();
        };
        const QColor base = w->txtMsgIn->palette().color(QPalette::Base);
        // A base lightness below 128 is what counts as dark here.
        QCOMPARE(base.lightness() < 128, dark);
        // On a dark palette, black and navy come out in the palette's text colour (230, 230, 230),
        // while red stays as written.
        QCOMPARE(colourAt(2), dark ? QColor(230, 230, 230) : QColor(Qt::black));
        QCOMPARE(colourAt(8), QColor(Qt::red));
        QCOMPARE(colourAt(12), dark ? QColor(230, 230, 230) : QColor(0, 0, 128));
        // On a dark palette the editor's paper is white; on a light one it matches the viewer's
        // base.
        QCOMPARE(w->txtMsgOut->palette().color(QPalette::Base), dark ? QColor(Qt::white) : base);
        // Pictures to look at: TIDINGS_SHOTS=DIR (run also with QT_SCALE_FACTOR=1.5 or 2).
        if (!qEnvironmentVariableIsEmpty("TIDINGS_SHOTS")) {
            // Pictures are saved into the given folder with a "dark-" or "light-" prefix.
            const QString shots = qEnvironmentVariable("TIDINGS_SHOTS") + (dark ? "/dark-" : "/light-");
            w->txtMsgOut->setPlainText(QStringLiteral("Typed in black"));
            w->grab().save(shots + "main.png");
            frmTidingsSndMsg send(*mod, w->outgoingMessage());
            send.show();
            QVERIFY(QTest::qWaitForWindowExposed(&send));
            send.grab().save(shots + "send.png");
            frmTidingsAbout about(*mod, w.get());
            about.Form_Load();
            about.show();
            QVERIFY(QTest::qWaitForWindowExposed(&about));
            about.grab().save(shots + "about.png");
        }
        w.reset();
        QApplication::setPalette(saved);
    }

    // Pictures from the desktop's icon theme where it has them; the drawn ones, and no menu pictures,
    // where it has not.
    void themeIcons()
    {
        // A one-folder icon theme in the test folder whose only picture is a green 16-pixel
        // document-new.
        const QString themes = dir.filePath(QStringLiteral("icons"));
        QDir(themes).mkpath(QStringLiteral("office/16x16/actions"));
        QFile index(themes + QStringLiteral("/office/index.theme"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write(
            "[Icon Theme]\nName=office\nDirectories=16x16/actions\n\n[16x16/actions]\nSize=16\nType=Fixed\n");
        index.close();
        QPixmap green(16, 16);
        green.fill(Qt::green);
        QVERIFY(green.save(themes + QStringLiteral("/office/16x16/actions/document-new.png")));
        const QStringList savedPaths = QIcon::themeSearchPaths();
        const QString savedName = QIcon::themeName();
        QIcon::setThemeSearchPaths({themes});
        QIcon::setThemeName(QStringLiteral("office"));
        // Built after the theme is set, so the window takes its pictures from that theme.
        makeWindow(QStringLiteral("a"), QStringLiteral("f"));
        // The New button shows the theme's green picture, and its menu entry has an icon too.
        QCOMPARE(w->cmdNew->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::green));
        QVERIFY(!w->mnuFileNew->icon().isNull());
        QVERIFY(!w->cmdOpen->icon().isNull());
        // The theme has no Open picture, so the button falls back to a drawn icon that is not
        // green, and its menu entry gets none.
        QVERIFY(w->cmdOpen->icon().pixmap(16, 16).toImage().pixelColor(8, 8) != QColor(Qt::green));
        QVERIFY(w->mnuFileOpen->icon().isNull());
        w.reset();
        // Restored after the window is gone, so later tests see the original theme.
        QIcon::setThemeSearchPaths(savedPaths);
        QIcon::setThemeName(savedName);
    }

    // The design's size is the default and the least; a larger window widens the frames, gives the
    // extra height to the message viewer, and is that size again the next time in the same mode.
    void windowGrows()
    {
        // Removed so that the window starts at the design size.
        QFile::remove(dir.filePath(QStringLiteral("windows.ini")));
        makeWindow(QStringLiteral("a"), QStringLiteral("f"));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QSize design = w->size();
        QCOMPARE(w->minimumSize(), design);
        const QRect viewer = w->txtMsgIn->geometry(), exitButton = w->cmdExit->geometry(),
                    editor = w->txtMsgOut->geometry(), sendButton = w->cmdSend->geometry();
        // 200 wider and 150 taller. The viewer grows both ways and the exit button moves by both;
        // the editor only widens, and the send button only moves right.
        w->resize(design + QSize(200, 150));
        QTRY_COMPARE(w->size(), design + QSize(200, 150));
        QCOMPARE(w->txtMsgIn->geometry(), viewer.adjusted(0, 0, 200, 150));
        QCOMPARE(w->cmdExit->geometry(), exitButton.translated(200, 150));
        QCOMPARE(w->txtMsgOut->geometry(), editor.adjusted(0, 0, 200, 0));
        QCOMPARE(w->cmdSend->geometry(), sendButton.translated(200, 0));
        // The incoming frame stays inside the central widget, and the exit button inside the
        // frame.
        QVERIFY(w->centralWidget()->rect().contains(w->fraIncMsg->geometry()));
        QVERIFY(w->fraIncMsg->rect().contains(w->cmdExit->geometry()));
        // The size file is written after a delay, hence QTRY.
        QTRY_VERIFY(QFile::exists(dir.filePath(QStringLiteral("windows.ini"))));
        QTest::qWait(600);

        // Remembered for the administrator's window, not for a client's.
        w.reset();
        makeWindow(QStringLiteral("a"), QStringLiteral("f"));
        // A new administrator window opens at the grown size, with the viewer's grown geometry.
        QCOMPARE(w->size(), design + QSize(200, 150));
        QCOMPARE(w->txtMsgIn->geometry(), viewer.adjusted(0, 0, 200, 150));
        w.reset();
        makeWindow(QStringLiteral("c"), QStringLiteral("f"));
        // A client window opens at its minimum size, which is the design size.
        QCOMPARE(w->size(), w->minimumSize());

        // Never smaller than the design.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // A resize below the minimum ends at the minimum.
        w->resize(100, 100);
        QTRY_COMPARE(w->size(), w->minimumSize());
    }

    // The send dialog too: the list takes the room, the buttons stay at the right and the bottom, also
    // after the send type is changed.
    void sendDialogGrows()
    {
        makeWindow(QStringLiteral("a"), QStringLiteral("f"));
        frmTidingsSndMsg send(*mod, w->outgoingMessage());
        send.show();
        QVERIFY(QTest::qWaitForWindowExposed(&send));
        const QSize design = send.size();
        QCOMPARE(send.minimumSize(), design);
        const QRect list = send.lvSend->geometry(), cancel = send.cmdCancel->geometry();
        // The list grows both ways and the cancel button moves by both.
        send.resize(design + QSize(120, 90));
        QTRY_COMPARE(send.size(), design + QSize(120, 90));
        QCOMPARE(send.lvSend->geometry(), list.adjusted(0, 0, 120, 90));
        QCOMPARE(send.cmdCancel->geometry(), cancel.translated(120, 90));
        // Switching to the second send type leaves the list's geometry unchanged.
        send.optSndType[1]->setChecked(true);
        QCOMPARE(send.lvSend->geometry(), list.adjusted(0, 0, 120, 90));
    }

    // Every control a screen reader can reach has a name: its caption or its tool tip.
    void accessibleNames()
    {
        makeWindow(QStringLiteral("a"), QStringLiteral("f"));
        for (QWidget* c : w->findChildren<QWidget*>()) {
            if (c->objectName().startsWith(QLatin1String("qt_")))
                continue; // the toolkit's own parts
            // Every button, combo box and text edit needs a name; a failure reports the control's
            // object name.
            if (qobject_cast<QAbstractButton*>(c) || qobject_cast<QComboBox*>(c) ||
                qobject_cast<QTextEdit*>(c))
                QVERIFY2(!c->accessibleName().isEmpty(), qPrintable(c->objectName()));
        }
        // Spot checks of three names.
        QCOMPARE(w->cmdBold->accessibleName(), QStringLiteral("Set/Cancel Text Bold"));
        QCOMPARE(w->cmdMsgDelete->accessibleName(), QStringLiteral("Delete Message"));
        QCOMPARE(w->txtMsgIn->accessibleName(), QStringLiteral("Incoming Message"));
        // The viewer lets the keyboard select its text.
        QVERIFY(w->txtMsgIn->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    }
};

// Creates the application and runs each private slot with init and cleanup around it.
QTEST_MAIN(TestDesktopConventions)
#include "tst_desktop_conventions.moc"
