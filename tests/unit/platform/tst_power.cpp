// The login manager actions, against a stand-in login manager (fakelogin1) on a private dbus-daemon
// this test starts. The machine's own system bus is never used: every row first checks that the
// connection under test is the private one, and the command-line fallback only records.
#include "common/platform/loginmanagerpower.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace
{
// The well-known bus name the login manager owns; the tests ask the private bus who owns it and
// with which process id.
const QString kLogin1 = QStringLiteral("org.freedesktop.login1");

// Returns an empty list when the file cannot be opened, so a row in which fakelogin1 never ran,
// and so never wrote its calls file, compares equal to an empty busCalls column; empty lines are
// dropped so a trailing newline adds no entry.
QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Puts this test process's pid and uid in place of %pid and %uid, since the code under test asks
// for the session of its own process and ends its own user; with pid 4242, "GetSessionByPID %pid"
// becomes "GetSessionByPID 4242". The list is taken by value and the copy is edited.
QStringList filled(QStringList lines)
{
    for (QString& l : lines)
        l.replace("%pid", QString::number(::getpid())).replace("%uid", QString::number(::getuid()));
    return lines;
}
} // namespace

class TestPower : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void sessionIdFromPath_data();
    void sessionIdFromPath();
    void actions_data();
    void actions();
    void fakeRefusesMachineBus_data();
    void fakeRefusesMachineBus();
    void systemBusFollowsEnvironment();

private:
    bool startFake(const QStringList& options, const QString& callsFile);
    void stopFake();
    void verifyPrivate(bool managerExpected);

    // Holds the bus socket, the bus configuration and every calls file; all of it goes when the
    // test object is destroyed.
    QTemporaryDir m_dir;
    // The private dbus-daemon, running from initTestCase until cleanupTestCase.
    QProcess m_daemon;
    // The fakelogin1 process of the current row, started by startFake and stopped by cleanup after
    // each row.
    QProcess m_fake;
    // The address dbus-daemon printed, checked by verifyPrivate and handed to every child through
    // DBUS_SYSTEM_BUS_ADDRESS.
    QString m_address;
    // Built from an empty name and so not connected; initTestCase replaces it with the named
    // private connection.
    QDBusConnection m_bus{QString()};
    // Counts actions rows so each row records into its own calls file and never reads what an
    // earlier row left.
    int m_row = 0;
};

void TestPower::initTestCase()
{
    // Without dbus-daemon the whole test case is skipped rather than falling back to the machine's
    // bus.
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty())
        QSKIP(
            "dbus-daemon is not installed (Debian package dbus); the login manager tests need a private bus");
    QVERIFY(QFileInfo(FAKELOGIN1_BIN).isExecutable());
    QVERIFY(m_dir.isValid());

    // The socket lies inside the temporary folder, which is what verifyPrivate later checks the
    // address against.
    const QString socket = m_dir.filePath("system_bus_socket");
    QFile config(m_dir.filePath("bus.conf"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // A system-type bus that listens only on the temporary socket and whose policy lets any user
    // own any name and send anywhere, so fakelogin1 can own the login manager name without the
    // machine's policy files.
    config.write(
        QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
)")
            .arg(socket)
            .toUtf8());
    config.close();

    // Standard output carries only the address line; standard error is kept apart for the failure
    // message below.
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    // --nofork keeps the daemon a child of this process so terminate and kill reach it, and
    // --print-address=1 writes its address to standard output.
    m_daemon.start(daemon,
                   {"--config-file=" + config.fileName(), "--nofork", "--nopidfile", "--print-address=1"});
    QVERIFY2(m_daemon.waitForStarted(5000), qPrintable(m_daemon.errorString()));
    // Waits for a whole line; the loop also ends after 5 s without data, and then the empty
    // address fails the check below with the daemon's error output.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    // The printed address may carry more after the path, such as a guid, so only its start is
    // compared.
    QVERIFY2(m_address.startsWith("unix:path=" + socket),
             qPrintable(m_address + m_daemon.readAllStandardError()));
    // Whatever asks for "the system bus" in this process gets the private one.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toUtf8());
    // A named connection, so cleanupTestCase can drop it by that name.
    m_bus = QDBusConnection::connectToBus(m_address, "tst-private-bus");
    QVERIFY2(m_bus.isConnected(), qPrintable(m_bus.lastError().message()));
}

void TestPower::cleanupTestCase()
{
    // fakelogin1 is stopped while the bus still runs, because stopFake asks the bus whether the
    // name was released.
    stopFake();
    QDBusConnection::disconnectFromBus("tst-private-bus");
    // Asks politely first and kills only after 3 s without an exit.
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(3000);
        }
    }
}

void TestPower::cleanup()
{
    // Runs after every row of every test function, so no fakelogin1 outlives the row that started
    // it.
    stopFake();
}

bool TestPower::startFake(const QStringList& options, const QString& callsFile)
{
    // The child gets the private address, so fakelogin1 connects to this test's bus; its first
    // argument is the calls file, followed by the row's options.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", m_address);
    m_fake.setProcessEnvironment(env);
    // Its error output goes straight to the test's own; standard output is read for the ready
    // line.
    m_fake.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_fake.start(FAKELOGIN1_BIN, QStringList{callsFile} + options);
    if (!m_fake.waitForStarted(5000))
        return false;
    // Each wait gives up after 5 s without output, and the start then counts as failed.
    while (!m_fake.canReadLine())
        if (!m_fake.waitForReadyRead(5000))
            return false;
    // Only the exact ready line counts; anything else printed first makes the start fail.
    return m_fake.readLine().trimmed() == "fakelogin1 ready";
}

void TestPower::stopFake()
{
    // Nothing to do for rows that never started fakelogin1.
    if (m_fake.state() == QProcess::NotRunning)
        return;
    m_fake.terminate();
    if (!m_fake.waitForFinished(3000)) {
        m_fake.kill();
        m_fake.waitForFinished(3000);
    }
    // The next row starts with the name free.
    QTRY_VERIFY(!m_bus.interface()->isServiceRegistered(kLogin1).value());
}

// Stops the test unless the connection under test is the private bus and the login manager on it, if
// any, is this test's stand-in.
void TestPower::verifyPrivate(bool managerExpected)
{
    // The address must name a socket inside this test's temporary folder.
    QVERIFY(m_address.startsWith("unix:path=" + m_dir.path() + "/"));
    // Also rejects an address that names the machine's bus folder anywhere in it.
    QVERIFY(!m_address.contains("/run/dbus/"));
    // The environment must still point at the private bus, since code asking for "the system bus"
    // reads it.
    QCOMPARE(qgetenv("DBUS_SYSTEM_BUS_ADDRESS"), m_address.toUtf8());
    QCOMPARE(m_daemon.state(), QProcess::Running);
    QVERIFY(m_bus.isConnected());
    if (managerExpected) {
        QCOMPARE(m_fake.state(), QProcess::Running);
        // The name's owner must be the very process this test started, not another owner of the
        // same name.
        QCOMPARE(qint64(m_bus.interface()->servicePid(kLogin1).value()), m_fake.processId());
    } else {
        // With no manager expected the name must be unowned, so the code under test has to take
        // its command fallback.
        QVERIFY(!m_bus.interface()->isServiceRegistered(kLogin1).value());
    }
}

void TestPower::sessionIdFromPath_data()
{
    // Each row pairs a session object path with the id the rows expect; an underscore followed by
    // two characters is turned back into one character ("_32" gives "2", "a_5fb" gives "a_b"),
    // while one followed by a single character is kept.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("id");
    QTest::newRow("leading digit") << "/org/freedesktop/login1/session/_32"
                                   << "2";
    QTest::newRow("digits") << "/org/freedesktop/login1/session/_312"
                            << "12";
    QTest::newRow("letters") << "/org/freedesktop/login1/session/c2"
                             << "c2";
    QTest::newRow("stand-in") << "/org/freedesktop/login1/session/fake"
                              << "fake";
    QTest::newRow("escaped underscore") << "/org/freedesktop/login1/session/a_5fb"
                                        << "a_b";
    QTest::newRow("empty label") << "/org/freedesktop/login1/session/_"
                                 << "";
    QTest::newRow("short escape kept") << "/org/freedesktop/login1/session/x_3"
                                       << "x_3";
}

void TestPower::sessionIdFromPath()
{
    QFETCH(QString, path);
    QFETCH(QString, id);
    // A static function, so these rows need no bus.
    QCOMPARE(LoginManagerPower::sessionIdFromPath(path), id);
}

void TestPower::actions_data()
{
    // busCalls are the lines fakelogin1 writes to its calls file, and fallback the commands the
    // recorder receives; both may hold %pid and %uid, filled in before comparing.
    QTest::addColumn<QString>("bus");         // "manager": the stand-in runs; "empty": no login manager;
                                              // "dead": the connection is not connected
    QTest::addColumn<QStringList>("options"); // of the stand-in
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("xdgSession"); // XDG_SESSION_ID; empty: unset
    QTest::addColumn<bool>("fallbackWorks");
    QTest::addColumn<QStringList>("busCalls"); // as the stand-in records them
    QTest::addColumn<QStringList>("fallback"); // commands handed to the runner
    QTest::addColumn<bool>("result");

    const QStringList none;
    // With --no-pid-session the lookup by pid fails, so log off goes on to GetSession with
    // XDG_SESSION_ID, or with "auto" when that is unset; with --no-session that lookup fails too
    // and the user is ended by uid.
    const QStringList noPid{"--no-pid-session"};
    const QStringList noSessions{"--no-pid-session", "--no-session"};
    const QStringList refuse{"--refuse"};

    // Reboot and power off pass false for the interactive argument, as the rows record.
    QTest::newRow("reboot") << "manager" << none << "reboot"
                            << "" << true << QStringList{"Reboot false"} << none << true;
    QTest::newRow("power off") << "manager" << none << "poweroff"
                               << "" << true << QStringList{"PowerOff false"} << none << true;
    QTest::newRow("log off: session of the process")
        << "manager" << none << "logoff"
        << "c7" << true << QStringList{"GetSessionByPID %pid", "Terminate"} << none << true;
    QTest::newRow("log off: session of the environment")
        << "manager" << noPid << "logoff"
        << "c7" << true << QStringList{"GetSessionByPID %pid", "GetSession c7", "Terminate"} << none << true;
    QTest::newRow("log off: automatic session")
        << "manager" << noPid << "logoff"
        << "" << true << QStringList{"GetSessionByPID %pid", "GetSession auto", "Terminate"} << none << true;
    QTest::newRow("log off: no session, the user")
        << "manager" << noSessions << "logoff"
        << "c7" << true
        << QStringList{"GetSessionByPID %pid", "GetSession c7", "GetSession auto", "TerminateUser %uid"}
        << none << true;

    // Refused bus calls are still recorded, then the matching command runs; for log off its
    // session id is "fake", the id of the session fakelogin1 returned.
    QTest::newRow("reboot refused") << "manager" << refuse << "reboot"
                                    << "" << true << QStringList{"Reboot false"}
                                    << QStringList{"systemctl reboot -i"} << true;
    QTest::newRow("power off refused")
        << "manager" << refuse << "poweroff"
        << "" << true << QStringList{"PowerOff false"} << QStringList{"systemctl poweroff -i"} << true;
    QTest::newRow("log off refused") << "manager" << refuse << "logoff"
                                     << "c7" << true << QStringList{"GetSessionByPID %pid", "Terminate"}
                                     << QStringList{"loginctl terminate-session fake"} << true;
    // When terminate-session fails, terminate-user is tried next, and only with both failing is
    // the answer false.
    QTest::newRow("log off refused, loginctl fails")
        << "manager" << refuse << "logoff"
        << "" << false << QStringList{"GetSessionByPID %pid", "Terminate"}
        << QStringList{"loginctl terminate-session fake", "loginctl terminate-user %uid"} << false;
    QTest::newRow("user refused") << "manager" << (noSessions + refuse) << "logoff"
                                  << "" << true
                                  << QStringList{"GetSessionByPID %pid", "GetSession auto",
                                                 "TerminateUser %uid"}
                                  << QStringList{"loginctl terminate-user %uid"} << true;

    // No bus calls are made here; log off ends the session named by XDG_SESSION_ID when set and
    // otherwise the user.
    QTest::newRow("no manager: reboot") << "empty" << none << "reboot"
                                        << "" << true << none << QStringList{"systemctl reboot -i"} << true;
    QTest::newRow("no manager: power off")
        << "empty" << none << "poweroff"
        << "" << true << none << QStringList{"systemctl poweroff -i"} << true;
    QTest::newRow("no manager: log off")
        << "empty" << none << "logoff"
        << "" << true << none << QStringList{"loginctl terminate-user %uid"} << true;
    QTest::newRow("no manager: log off the environment's session")
        << "empty" << none << "logoff"
        << "c7" << true << none << QStringList{"loginctl terminate-session c7"} << true;
    QTest::newRow("no manager: systemctl fails")
        << "empty" << none << "reboot"
        << "" << false << none << QStringList{"systemctl reboot -i"} << false;

    // On a connection that is not connected, reboot and power off still run their commands; log
    // off tries session then user and fails when both commands fail.
    QTest::newRow("no bus: reboot") << "dead" << none << "reboot"
                                    << "" << true << none << QStringList{"systemctl reboot -i"} << true;
    QTest::newRow("no bus: power off") << "dead" << none << "poweroff"
                                       << "" << true << none << QStringList{"systemctl poweroff -i"} << true;
    QTest::newRow("no bus: log off") << "dead" << none << "logoff"
                                     << "c7" << false << none
                                     << QStringList{"loginctl terminate-session c7",
                                                    "loginctl terminate-user %uid"}
                                     << false;
}

void TestPower::actions()
{
    QFETCH(QString, bus);
    QFETCH(QStringList, options);
    QFETCH(QString, action);
    QFETCH(QString, xdgSession);
    QFETCH(bool, fallbackWorks);
    QFETCH(QStringList, busCalls);
    QFETCH(QStringList, fallback);
    QFETCH(bool, result);

    // The row counter gives each row a fresh file name, e.g. calls-3 for the third row.
    const QString callsFile = m_dir.filePath(QStringLiteral("calls-%1").arg(++m_row));
    if (bus == "manager")
        QVERIFY2(startFake(options, callsFile), "fakelogin1 did not start");
    // XDG_SESSION_ID is set or cleared before the action, because log off reads it.
    if (xdgSession.isEmpty())
        qunsetenv("XDG_SESSION_ID");
    else
        qputenv("XDG_SESSION_ID", xdgSession.toUtf8());

    QStringList ran;
    // Stands in for running commands: it records "program arguments" joined by blanks and answers
    // fallbackWorks, so no systemctl or loginctl ever runs.
    const auto recorder = [&ran, fallbackWorks](const QString& program, const QStringList& args) {
        ran << program + ' ' + args.join(' ');
        return fallbackWorks;
    };
    QDBusConnection connection = m_bus;
    if (bus == "dead") {
        // Nothing listens on that socket path, so the connection stays unconnected, which is the
        // "dead" case.
        connection =
            QDBusConnection::connectToBus("unix:path=" + m_dir.filePath("nobody_listens"), "tst-dead");
        QVERIFY(!connection.isConnected());
    } else {
        // For "empty" rows this also proves the login manager name is unowned.
        verifyPrivate(bus == "manager");
        // A failed check inside verifyPrivate returns only from verifyPrivate, so this row must
        // stop here itself.
        if (QTest::currentTestFailed())
            return; // never act on a bus that is not certainly the private one
    }
    LoginManagerPower power(connection, recorder);
    // Bounds each bus call, so a missing answer from fakelogin1 cannot hang the row.
    power.setCallTimeout(5000);

    bool answer = false;
    if (action == "reboot")
        answer = power.reboot();
    else if (action == "poweroff")
        answer = power.powerOff();
    else
        answer = power.logOff();
    // Cleared at once so later rows and test functions start without it.
    qunsetenv("XDG_SESSION_ID");
    QDBusConnection::disconnectFromBus("tst-dead");

    // Compared only after the action, when fakelogin1 has written every call it received.
    QCOMPARE(readLines(callsFile), filled(busCalls));
    QCOMPARE(ran, filled(fallback));
    QCOMPARE(answer, result);
}

void TestPower::fakeRefusesMachineBus_data()
{
    // Addresses fakelogin1 must refuse: none at all, an empty one, the machine's socket under
    // either usual path, alone, second in a list or with a guid, and one that is not a socket
    // path.
    QTest::addColumn<QString>("address"); // "<unset>": no variable
    QTest::newRow("unset") << "<unset>";
    QTest::newRow("empty") << "";
    QTest::newRow("run") << "unix:path=/run/dbus/system_bus_socket";
    QTest::newRow("var run") << "unix:path=/var/run/dbus/system_bus_socket";
    QTest::newRow("second of two") << "unix:path=/tmp/x;unix:path=/run/dbus/system_bus_socket";
    QTest::newRow("with guid") << "unix:path=/run/dbus/system_bus_socket,guid=0123";
    QTest::newRow("not a socket path") << "unix:abstract=/tmp/dbus-x";
}

void TestPower::fakeRefusesMachineBus()
{
    QFETCH(QString, address);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The inherited private address is removed first, so the "unset" row truly has no variable.
    env.remove("DBUS_SYSTEM_BUS_ADDRESS");
    if (address != "<unset>")
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", address);
    QProcess fake;
    fake.setProcessEnvironment(env);
    fake.start(FAKELOGIN1_BIN, {m_dir.filePath("refused-calls")});
    QVERIFY(fake.waitForFinished(5000));
    QCOMPARE(fake.exitStatus(), QProcess::NormalExit);
    // Refusal is a normal exit with code 3, nothing on standard output (so no ready line) and no
    // calls file created.
    QCOMPARE(fake.exitCode(), 3);
    QCOMPARE(fake.readAllStandardOutput(), QByteArray());
    QVERIFY(!QFile::exists(m_dir.filePath("refused-calls")));
}

void TestPower::systemBusFollowsEnvironment()
{
    // What the client uses as its system bus is whatever DBUS_SYSTEM_BUS_ADDRESS names, so that tests
    // of the whole program can give it the stand-in. Only the name owner is asked here.
    QVERIFY(startFake({}, m_dir.filePath("calls-system")));
    verifyPrivate(true);
    if (QTest::currentTestFailed())
        return;
    // Qt builds this connection from DBUS_SYSTEM_BUS_ADDRESS, which initTestCase set; matching the
    // owner's pid to fakelogin1 proves it reached the private bus.
    QDBusConnection system = QDBusConnection::systemBus();
    QVERIFY(system.isConnected());
    QCOMPARE(qint64(system.interface()->servicePid(kLogin1).value()), m_fake.processId());
}

// Runs under a QCoreApplication, since no widget is used.
QTEST_GUILESS_MAIN(TestPower)
#include "tst_power.moc"
