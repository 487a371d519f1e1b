// Start-up of the client: the failure paths with their exact messages, identity and mode, the two
// window layouts, the files it writes and the hide-instead-of-close rule.
#include "client/frmTidings.h"
#include "client/modTidings.h"
#include "common/records/usrrec.h"
#include "common/ui/twips.h"
#include "tests/mock/mockclock.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QUdpSocket>
#include <QtTest>

namespace
{
// Start-up binds the notification port and broadcasts an empty datagram: allowed only where nothing
// can leave the machine.
bool networkIsPrivate()
{
    // Returns true only when every interface is loopback, and also when the list is empty, since
    // all_of holds for no elements; any other interface type makes the broadcasting tests skip.
    const auto interfaces = QNetworkInterface::allInterfaces();
    return std::all_of(interfaces.begin(), interfaces.end(),
                       [](const QNetworkInterface& i) { return i.type() == QNetworkInterface::Loopback; });
}

// A QVERIFY failure here returns only from this helper: the failure is recorded and nothing is
// written, but the calling test keeps running.
void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that cannot be opened reads as an empty array, so "absent" and "zero bytes" compare
// equal; failures relies on this when TidingsSys.ini was never created.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Each test calls fresh() to get its own folders, a new module and a new window; cleanup then
// drops the window and leaves the module until the next fresh().
class TestStartup : public QObject
{
    Q_OBJECT

    QTemporaryDir root;
    // dataDir is normally the sharedN folder, but accentedDataFolder points it elsewhere after
    // fresh(), so sysIni() follows that change.
    QString appDir, dataDir;
    std::unique_ptr<modTidings> mod;
    std::unique_ptr<frmTidings> window;

    // The counter numbers the folders, so every call gets unused ones: the first call makes pc1
    // and shared1, the second pc2 and shared2. A null dataPathLine writes a DataPath entry naming
    // dataDir. A non-null but empty array, such as QByteArray(""), writes a zero-byte Tidings.ini
    // instead.
    void fresh(bool withIni = true, const QByteArray& dataPathLine = QByteArray())
    {
        // The old window is released before the module is replaced, so no window is left holding
        // the previous *mod.
        window.reset();
        mod = std::make_unique<modTidings>();
        appDir = root.filePath(QStringLiteral("pc%1").arg(++m_count));
        dataDir = root.filePath(QStringLiteral("shared%1").arg(m_count));
        QDir().mkpath(appDir);
        QDir().mkpath(dataDir);
        if (withIni)
            write(appDir + QStringLiteral("/Tidings.ini"),
                  dataPathLine.isNull() ? "[DataPath]\r\nPath=" + dataDir.toUtf8() + "\r\n" : dataPathLine);
        // The trailing slash matters: the help file path is checked as appDir + "/Tidings.hlp".
        mod->gsAppPath = appDir + QLatin1Char('/');
        // Fixed identity sources keep profile lookup independent of the machine running the tests.
        mod->userSource = [] { return QStringLiteral("maria"); };
        mod->computerSource = [] { return QStringLiteral("pc-accounts"); };
        window = std::make_unique<frmTidings>(*mod);
        // The clock is set after construction but before any Form_Load. At 9:00 on January 31 with
        // seven-day retention, a January 1 message is 30 days old and a January 30 one is about
        // one day old.
        mod->clock = std::make_shared<MockClock>(QDateTime(QDate(2026, 1, 31), QTime(9, 0)));
        // Clears boxes captured by earlier loads, so onlyMessage and shown() see only what the
        // coming Form_Load displays.
        MsgBox::Seam::clear();
    }
    QString sysIni() const { return dataDir + QStringLiteral("/TidingsSys.ini"); }
    // The file is truncated to just the WinSock section, and the port lands in 40000..59999. For
    // example, pid 12345 gives 40000 + 12345 = 52345. Callers that need more sections append them
    // afterwards.
    void usePrivatePort()
    {
        write(sysIni(), "[WinSock]\r\nPort=" +
                            QByteArray::number(40000 + QCoreApplication::applicationPid() % 20000) + "\r\n");
    }
    // The group mask string is stored as given; the test only requires UsrRecAdd to report a
    // positive result.
    void addProfile(const char* login, const char* mode, const char* groups)
    {
        UsrRec u;
        u.login = QLatin1String(login);
        u.mode = QLatin1String(mode);
        u.notify = QStringLiteral("p");
        u.grpMask = QLatin1String(groups);
        u.inSendList = QStringLiteral("y");
        QVERIFY(UsrFile::UsrRecAdd(dataDir, u, nullptr) > 0);
    }
    // With anything other than exactly one box, this returns "<N boxes>". A count mismatch then
    // shows up in the comparison output, and a silent exit is checked as "<0 boxes>".
    QString onlyMessage() const
    {
        const auto shown = MsgBox::Seam::shown();
        return shown.size() == 1 ? shown.first().text : QStringLiteral("<%1 boxes>").arg(shown.size());
    }

    int m_count = 0;

private slots:
    // Set once, before any test, so that every box shown during the run goes through the seam.
    void initTestCase() { MsgBox::Seam::setAnswering(true); }
    void cleanup() { window.reset(); }

    void secondCopyRefuses_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::addColumn<QString>("message");
        QTest::newRow("with a notification area")
            << true << "Tidings is already loaded...\r\rClick the Tidings icon in your system tray.";
        // No icon to click: the running copy's window comes up instead.
        QTest::newRow("without one")
            << false << "Tidings is already loaded...\r\rIts window will be brought up when you press OK.";
    }
    // Both the other-copy check and the tray check are replaced, so the outcome depends only on
    // the tray row. The test expects exactly one box, with the title Tidings.
    void secondCopyRefuses()
    {
        QFETCH(bool, tray);
        QFETCH(QString, message);
        fresh();
        window->trayProbe = [tray] { return tray; };
        window->otherCopyRunning = [] { return true; };
        QCOMPARE(window->Form_Load(), frmTidings::LoadResult::Exit);
        QCOMPARE(onlyMessage(), message);
        QCOMPARE(MsgBox::Seam::shown().first().title, QStringLiteral("Tidings"));
    }

    // The setup numbers are interpreted by the switch in failures().
    void failures_data()
    {
        QTest::addColumn<int>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("no Tidings.ini")
            << 0 << "The local Tidings.ini file is missing.  The program will exit.";
        QTest::newRow("empty DataPath")
            << 1
            << "The local Tidings.ini file DataPath entry is not defined, or contains an invalid entry.  The "
               "program will exit.";
        // A DataPath naming a folder that does not exist ends start-up without showing any box.
        QTest::newRow("DataPath names a missing folder") << 2 << "<0 boxes>";
        QTest::newRow("port not a number")
            << 3
            << "The Winsock port is not defined, or contains an invalid entry.  Check the global "
               "TidingsSys.ini file.  The program will exit.";
        QTest::newRow("port out of range")
            << 4
            << "The Winsock port is not defined, or contains an invalid entry.  Check the global "
               "TidingsSys.ini file.  The program will exit.";
        QTest::newRow("zero-byte Tidings.ini")
            << 5
            << "The local Tidings.ini file DataPath entry is not defined, or contains an invalid entry.  The "
               "program will exit.";
    }
    // For each broken setup, Form_Load must exit, show the expected text, and show it with kind 2
    // and an "&OK" button when a box appears. TidingsSys.ini must be left byte-for-byte unchanged,
    // and no tray icon may be created.
    void failures()
    {
        QFETCH(int, setup);
        QFETCH(QString, message);
        switch (setup) {
        case 0:
            fresh(false);
            break;
        case 1:
            fresh(true, "[DataPath]\r\nPath=\r\n");
            break;
        case 2:
            fresh(true, "[DataPath]\r\nPath=/nonexistent/share\r\n");
            break;
        case 3:
            fresh();
            // A line outside any section comes before [WinSock], and the port value is not
            // numeric.
            write(sysIni(), "junk line\r\n[WinSock]\r\nPort=five\r\n");
            break;
        case 4:
            fresh();
            // 70000 is above the 16-bit port maximum of 65535.
            write(sysIni(), "[WinSock]\r\nPort=70000\r\n");
            break;
        case 5:
            // Passing QByteArray("") rather than QByteArray() makes fresh write an empty
            // Tidings.ini instead of the default DataPath.
            fresh(true, QByteArray(""));
            break;
        }
        // Captured before the load, so the comparison afterwards proves the failed start-up wrote
        // nothing there.
        const QByteArray iniBefore = read(sysIni());
        QCOMPARE(window->Form_Load(), frmTidings::LoadResult::Exit);
        QCOMPARE(onlyMessage(), message);
        if (!MsgBox::Seam::shown().isEmpty()) {
            QCOMPARE(int(MsgBox::Seam::shown().first().kind), 2);
            QCOMPARE(MsgBox::Seam::shown().first().button1, QStringLiteral("&OK"));
        }
        QCOMPARE(read(sysIni()), iniBefore);
        QVERIFY(!window->trayIcon);
    }

    // The test checks that the failed load leaves the blocking file's contents untouched.
    void messageFolderCannotBeCreated()
    {
        fresh();
        usePrivatePort();
        // A plain file where the message folder belongs: the folder cannot be made.
        write(dataDir + QStringLiteral("/Messages"), "not a folder");
        QCOMPARE(window->Form_Load(), frmTidings::LoadResult::Exit);
        QVERIFY(onlyMessage().startsWith(QStringLiteral("errMsgFolder Error # ")));
        QVERIFY(onlyMessage().endsWith(QStringLiteral("\rThe program will exit.")));
        QCOMPARE(int(MsgBox::Seam::shown().first().kind), 3);
        QCOMPARE(read(dataDir + QStringLiteral("/Messages")), QByteArray("not a folder"));
    }

    // Form_Load binds the port and broadcasts, so the test runs only where networkIsPrivate holds.
    void administratorStarts()
    {
        if (!networkIsPrivate())
            QSKIP("start-up broadcasts: run inside a private network namespace (scripts/test does)");
        fresh();
        usePrivatePort();
        addProfile("anna", "c", "xooooooooooooooo");
        // The stored login is upper-case while the user source gives "maria"; this profile must
        // still be chosen, and gsUserId keeps the lower-case form.
        addProfile("MARIA", "a", "xoxooooooooooooo");
        QDir().mkpath(dataDir + QStringLiteral("/Messages"));
        write(dataDir + QStringLiteral("/Messages/20260101000000.rtf"), "{\\rtf1 old}");
        write(dataDir + QStringLiteral("/Messages/20260130000000.rtf"), "{\\rtf1 new}");
        QCOMPARE(window->Form_Load(), frmTidings::LoadResult::Resident);
        QVERIFY2(MsgBox::Seam::shown().isEmpty(), qPrintable(onlyMessage()));
        QCOMPARE(mod->gsUserId, QStringLiteral("maria"));
        QCOMPARE(mod->gsUserMode, QStringLiteral("a"));
        QCOMPARE(mod->gsUserGroups, QStringLiteral("xoxooooooooooooo"));
        QCOMPARE(mod->gsSignature, QStringLiteral("maria"));
        QCOMPARE(mod->gsMsgPath, dataDir + QStringLiteral("/Messages"));
        QCOMPARE(window->lblMsgUser->text(), QStringLiteral("User Name: maria"));
        QCOMPARE(mod->gsHelpFile, appDir + QStringLiteral("/Tidings.hlp"));
        // Defaults of the entries that read empty are written back; the scheduler entry has none.
        const QByteArray ini = read(sysIni());
        for (const char* line :
             {"Port=", "[Profile]\r\nType=login", "[Signature]\r\nType=login",
              "[Messages]\r\nShowRecent=False", "[Time]\r\nFormat=12hr", "[MsgRetention]\r\nDays=7"})
            QVERIFY2(ini.contains(line), line);
        QVERIFY(!ini.contains("Scheduler"));
        // The purge ran: the January 1 file is gone, the recent one stays.
        QVERIFY(!QFile::exists(dataDir + QStringLiteral("/Messages/20260101000000.rtf")));
        QVERIFY(QFile::exists(dataDir + QStringLiteral("/Messages/20260130000000.rtf")));
        // Administrator layout.
        QVERIFY(!window->fraOutMsg->isHidden());
        QVERIFY(!window->picToolBar->isHidden());
        QVERIFY(!window->lblPopUpMsg->isHidden());
        QVERIFY(!window->menuBar()->isHidden());
        // The administrator layout puts the incoming frame at 3540 twips, against 60 in the client
        // layout.
        QCOMPARE(window->fraIncMsg->y(), Twips::toPxY(3540));
        QCOMPARE(window->windowTitle(), QStringLiteral("Tidings Admin"));
        QVERIFY(window->trayIcon);
        QCOMPARE(window->trayIcon->toolTip(), QStringLiteral("Tidings Admin"));
        QCOMPARE(window->comFontSize->currentText(), QStringLiteral("10"));
        QVERIFY(window->cmdLeft->isChecked());
        for (auto* b : {window->cmdNew, window->cmdOpen, window->cmdSave, window->cmdPrint, window->cmdCut,
                        window->cmdCopy, window->cmdPaste, window->cmdDelete, window->cmdClear,
                        window->cmdBold, window->cmdItalic, window->cmdUnderline, window->cmdCenter,
                        window->cmdRight, window->cmdColor, window->cmdSend})
            QVERIFY2(!b->toolTip().isEmpty(), qPrintable(b->objectName()));
        // Compared exactly, including the leading and trailing spaces.
        QCOMPARE(window->cmdSend->toolTip(), QStringLiteral(" Sent Current Message "));
        // The message list has its five columns.
        QCOMPARE(window->lvMsg->columnCount(), 5);
        QCOMPARE(window->lvMsg->headerItem()->text(4), QStringLiteral("Msg Group"));
    }

    // Only anna has a profile, so maria falls back to client mode and the values checked below.
    void userWithoutProfileIsClient()
    {
        if (!networkIsPrivate())
            QSKIP("start-up broadcasts: run inside a private network namespace (scripts/test does)");
        fresh();
        usePrivatePort();
        addProfile("anna", "a", "xooooooooooooooo");
        QDir().mkpath(dataDir + QStringLiteral("/Messages"));
        write(dataDir + QStringLiteral("/Messages/20200101000000.rtf"), "{\\rtf1 old}");
        QCOMPARE(window->Form_Load(), frmTidings::LoadResult::Resident);
        QCOMPARE(mod->gsUserMode, QStringLiteral("c"));
        QCOMPARE(mod->gsNotifyType, QStringLiteral("p"));
        QCOMPARE(mod->gsUserGroups, QStringLiteral("xooooooooooooooo"));
        QCOMPARE(mod->gsUserWav, QStringLiteral("None"));
        // Client layout: only the incoming frame, at the top.
        QVERIFY(window->fraOutMsg->isHidden());
        QVERIFY(window->picToolBar->isHidden());
        QVERIFY(window->lblPopUpMsg->isHidden());
        QVERIFY(window->menuBar()->isHidden());
        QCOMPARE(window->fraIncMsg->y(), Twips::toPxY(60));
        QVERIFY(window->height() < Twips::toPxY(3510));
        QCOMPARE(window->windowTitle(), QStringLiteral("Tidings Client"));
        QCOMPARE(window->trayIcon->toolTip(), QStringLiteral("Tidings Client"));
        // No purge in client mode.
        QVERIFY(QFile::exists(dataDir + QStringLiteral("/Messages/20200101000000.rtf")));
        // The files were only read: no user file was created.
        QCOMPARE(read(UsrFile::path(dataDir)).size(), UsrRec::Length);
    }

    void profileByComputerName()
    {
        if (!networkIsPrivate())
            QSKIP("start-up broadcasts: run inside a private network namespace (scripts/test does)");
        fresh();
        usePrivatePort();
        // Appended after usePrivatePort, so the port section stays and both entries switch to the
        // computer name.
        write(sysIni(), read(sysIni()) + "[Profile]\r\nType=computer\r\n[Signature]\r\nType=computer\r\n");
        addProfile("maria", "c", "xooooooooooooooo");
        // Stored as "PC-Accounts" while the computer source gives "pc-accounts"; this profile must
        // win over the login-named one.
        addProfile("PC-Accounts", "a", "oxoooooooooooooo");
        QCOMPARE(window->Form_Load(), frmTidings::LoadResult::Resident);
        QCOMPARE(mod->gsUserId, QStringLiteral("pc-accounts"));
        QCOMPARE(mod->gsSignature, QStringLiteral("pc-accounts"));
        QCOMPARE(mod->gsUserMode, QStringLiteral("a"));
        QCOMPARE(mod->gsUserGroups, QStringLiteral("oxoooooooooooooo"));
    }

    void closingOnlyHides()
    {
        if (!networkIsPrivate())
            QSKIP("start-up broadcasts: run inside a private network namespace (scripts/test does)");
        fresh();
        usePrivatePort();
        QCOMPARE(window->Form_Load(), frmTidings::LoadResult::Resident);
        window->ShowMainWindow();
        QVERIFY(window->isVisible());
        // close() returns false, so the close was refused; the window is only minimised or hidden,
        // and gbExitApp stays false.
        QVERIFY(!window->close());
        QVERIFY(!mod->gbExitApp);
        QVERIFY(window->isMinimized() || !window->isVisible());
        // Ctrl+Alt+X really ends the program.
        QSignalSpy quit(qApp, &QCoreApplication::aboutToQuit);
        // Unlike close(), exitProgram sets gbExitApp and leaves the window hidden.
        window->exitProgram();
        QVERIFY(mod->gbExitApp);
        QVERIFY(!window->isVisible());
    }

    // The activation after the send dialog broadcasts the pending send list: every non-empty entry of a
    // user send, only the first of a group send.
    void pendingSendOnActivation_data()
    {
        // Rows: a user list with an empty middle entry and count 3 sends the two non-empty
        // entries. Count 1 sends only the first entry. A group send with count 0 still sends its
        // first entry. Any other kind sends nothing.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("usr") << "usr" << QStringList{"usr|anna|maria|F.rtf", "", "usr|carl|maria|F.rtf"} << 3
                             << QStringList{"usr|anna|maria|F.rtf", "usr|carl|maria|F.rtf"};
        QTest::newRow("usr count limits")
            << "usr" << QStringList{"usr|anna|maria|F.rtf", "usr|ben|maria|F.rtf"} << 1
            << QStringList{"usr|anna|maria|F.rtf"};
        QTest::newRow("grp first only") << "grp" << QStringList{"grp|xooooooooooooooo|maria|F.rtf", "junk"}
                                        << 0 << QStringList{"grp|xooooooooooooooo|maria|F.rtf"};
        QTest::newRow("other kind sends nothing")
            << "ctu" << QStringList{"ctu|anna|reboot|"} << 1 << QStringList{};
    }
    void pendingSendOnActivation()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, list);
        QFETCH(int, count);
        QFETCH(QStringList, sent);
        if (!networkIsPrivate())
            QSKIP("sending broadcasts: run inside a private network namespace (scripts/test does)");
        fresh();
        usePrivatePort();
        QCOMPARE(window->Form_Load(), frmTidings::LoadResult::Resident);
        QUdpSocket listener;
        // Shared binding lets the listener sit on the same port the client already bound during
        // Form_Load.
        QVERIFY(listener.bind(QHostAddress::AnyIPv4, static_cast<quint16>(mod->gsPort.toInt()),
                              QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
        // These fields reproduce the state left after the send dialog, which Form_Activate then
        // acts on.
        mod->gsMsgKind = kind;
        mod->gsSendList = list;
        mod->giSendCount = static_cast<qint16>(count);
        mod->gbSendPending = true;
        mod->gbMsgNotSent = true;
        window->Form_Activate();
        QStringList heard;
        QElapsedTimer clock;
        clock.start();
        // The loop polls for half a second in 20 ms waits, so the event loop runs and delivers
        // datagrams. The comparison below also checks their order.
        while (clock.elapsed() < 500) {
            QTest::qWait(20);
            while (listener.hasPendingDatagrams()) {
                const QByteArray d = listener.receiveDatagram().data();
                if (!d.isEmpty()) // the socket preparation's empty datagram
                    heard.append(QString::fromLatin1(d));
            }
        }
        QCOMPARE(heard, sent);
        // The pending state is cleared even when nothing was sent, as in the "ctu" row.
        QVERIFY(!mod->gbSendPending);
        QVERIFY(!mod->gbMsgNotSent);
        QVERIFY(mod->gsSendList.isEmpty());
        QVERIFY(mod->gsMsgKind.isEmpty());
        QCOMPARE(window->lblPopUpMsg->text(),
                 sent.isEmpty() ? QString() : QStringLiteral("Outgoing message has been sent..."));
    }

    // A port another program holds without sharing it: the client says it will hear nothing, and stays.
    void portThatCannotBeBoundIsReported()
    {
        if (!networkIsPrivate())
            QSKIP("start-up broadcasts: run inside a private network namespace (scripts/test does)");
        fresh();
        usePrivatePort();
        // Recomputed with the same formula as usePrivatePort. The exclusive bind is made before
        // Form_Load, so the client's own bind fails.
        QUdpSocket holder;
        const quint16 port = static_cast<quint16>(40000 + QCoreApplication::applicationPid() % 20000);
        QVERIFY(holder.bind(QHostAddress::AnyIPv4, port, QUdpSocket::DontShareAddress));
        // Start-up still returns Resident; the failure shows as a single kind-3 box that names the
        // port and is placed on the screen.
        QCOMPARE(window->Form_Load(), frmTidings::LoadResult::Resident);
        const auto shown = MsgBox::Seam::shown();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().text.startsWith(QStringLiteral("FormLoad Error # ")),
                 qPrintable(shown.first().text));
        QVERIFY(shown.first().text.contains(QString::number(port)));
        QCOMPARE(int(shown.first().kind), 3);
        QCOMPARE(shown.first().position, QStringLiteral("screen"));
        // Once the port is free, the next send binds it again.
        holder.close();
        // After the holder releases the port, prepareSocket must succeed and leave winSock bound.
        QVERIFY(window->prepareSocket(port));
        QVERIFY(window->winSock->isBound());
    }

    void unreadableProfileFileKeepsClientMode()
    {
        if (!networkIsPrivate())
            QSKIP("start-up broadcasts: run inside a private network namespace (scripts/test does)");
        fresh();
        usePrivatePort();
        // A directory with the user file's name makes reading it fail; the expected box reports
        // error 75, and the mode stays "c".
        QVERIFY(QDir(dataDir).mkdir(QStringLiteral("TidingsUsr.dat"))); // cannot be read as a file
        QCOMPARE(window->Form_Load(), frmTidings::LoadResult::Resident);
        QVERIFY(onlyMessage().startsWith(QStringLiteral("gsUserData Path Error # 75\r")));
        QCOMPARE(mod->gsUserMode, QStringLiteral("c"));
    }

    // A shared folder with accented letters in its name, as the local settings file gives it in the
    // encodings it may have been saved in.
    void accentedDataFolder_data()
    {
        // The BOM bytes are prefixed to the file. Rows without UTF-8 write the path with toLatin1,
        // which gives the same bytes as windows-1252 for ü and é.
        QTest::addColumn<QByteArray>("bom");
        QTest::addColumn<bool>("utf8");
        QTest::newRow("utf-8") << QByteArray() << true;
        QTest::newRow("utf-8 with BOM") << QByteArray("\xef\xbb\xbf") << true;
        QTest::newRow("windows-1252") << QByteArray() << false;
    }
    void accentedDataFolder()
    {
        QFETCH(QByteArray, bom);
        QFETCH(bool, utf8);
        if (!networkIsPrivate())
            QSKIP("start-up broadcasts: run inside a private network namespace (scripts/test does)");
        // m_count + 1 is the number the next fresh() call will use, so this folder is numbered
        // like the pcN folder made for this row.
        const QString shared =
            root.filePath(QString::fromUtf8("B\u00fcro %1/Nachrichten \u00e9t\u00e9").arg(m_count + 1));
        QVERIFY(QDir().mkpath(shared));
        const QByteArray path = utf8 ? shared.toUtf8() : shared.toLatin1();
        // This settings file uses bare "\n" line endings, unlike the "\r\n" used elsewhere.
        fresh(true, bom + "[DataPath]\nPath=" + path + "\n");
        // Reassigned after fresh(), so sysIni() and usePrivatePort() point into the accented
        // folder and the sharedN folder goes unused.
        dataDir = shared;
        usePrivatePort();
        QCOMPARE(window->Form_Load(), frmTidings::LoadResult::Resident);
        QVERIFY2(MsgBox::Seam::shown().isEmpty(), qPrintable(onlyMessage()));
        // The decoded DataPath must equal the accented path in all three encodings. The Messages
        // folder and the written defaults are then checked inside it.
        QCOMPARE(mod->gsDataPath, shared);
        QVERIFY(QFileInfo(shared + QStringLiteral("/Messages")).isDir());
        QVERIFY(read(sysIni()).contains("[Profile]\r\nType=login"));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
