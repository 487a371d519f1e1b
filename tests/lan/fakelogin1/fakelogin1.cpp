// A stand-in for the login manager on a private bus, for tests of the power actions. It owns
// org.freedesktop.login1 on the bus named by DBUS_SYSTEM_BUS_ADDRESS (never the machine's own system
// bus), answers the calls the client makes and writes one line per call to a file:
//   Reboot false | PowerOff false | GetSessionByPID <pid> | GetSession <id> | TerminateUser <uid> |
//   Terminate
// Usage: fakelogin1 CALLS-FILE [--no-pid-session] [--no-session] [--refuse]
//   --no-pid-session  GetSessionByPID answers "no session for this PID"
//   --no-session      GetSession answers "no such session"
//   --refuse          Reboot, PowerOff, TerminateUser and Terminate answer "access denied"
// Prints "fakelogin1 ready" once the name is owned. Exit codes: 2 bad usage, 3 no private bus given,
// 4 the bus cannot be reached or the name is taken.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QFile>
#include <QObject>

#include <cstdio>
#include <sys/stat.h>

namespace
{
const char kSessionPath[] = "/org/freedesktop/login1/session/fake";

struct Options {
    bool noPidSession = false;
    bool noSession = false;
    bool refuse = false;
};

class CallLog
{
public:
    explicit CallLog(const QString& path) : m_file(path) {}
    bool open() { return m_file.open(QIODevice::WriteOnly | QIODevice::Append); }
    void add(const QString& line)
    {
        m_file.write(line.toUtf8() + '\n');
        m_file.flush();
    }

private:
    QFile m_file;
};

class Manager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    Manager(CallLog& log, const Options& options) : m_log(log), m_options(options) {}

public slots:
    void Reboot(bool interactive) { power(QStringLiteral("Reboot"), interactive); }
    void PowerOff(bool interactive) { power(QStringLiteral("PowerOff"), interactive); }
    QDBusObjectPath GetSessionByPID(uint pid)
    {
        m_log.add(QStringLiteral("GetSessionByPID ") + QString::number(pid));
        if (m_options.noPidSession) {
            sendErrorReply(QStringLiteral("org.freedesktop.login1.NoSessionForPID"),
                           QStringLiteral("PID %1 does not belong to any known session").arg(pid));
            return {};
        }
        return QDBusObjectPath(QString::fromLatin1(kSessionPath));
    }
    QDBusObjectPath GetSession(const QString& id)
    {
        m_log.add(QStringLiteral("GetSession ") + id);
        if (m_options.noSession) {
            sendErrorReply(QStringLiteral("org.freedesktop.login1.NoSuchSession"),
                           QStringLiteral("No session '%1' known").arg(id));
            return {};
        }
        return QDBusObjectPath(QString::fromLatin1(kSessionPath));
    }
    void TerminateUser(uint uid)
    {
        m_log.add(QStringLiteral("TerminateUser ") + QString::number(uid));
        refuseIfAsked();
    }

private:
    void power(const QString& method, bool interactive)
    {
        m_log.add(method + (interactive ? QStringLiteral(" true") : QStringLiteral(" false")));
        refuseIfAsked();
    }
    void refuseIfAsked()
    {
        if (m_options.refuse)
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("refused by the test"));
    }

    CallLog& m_log;
    const Options& m_options;
};

class Session : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
public:
    Session(CallLog& log, const Options& options) : m_log(log), m_options(options) {}

public slots:
    void Terminate()
    {
        m_log.add(QStringLiteral("Terminate"));
        if (m_options.refuse)
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("refused by the test"));
    }

private:
    CallLog& m_log;
    const Options& m_options;
};

// True when path is (or is the same socket as) the machine's system bus.
bool isMachineBus(const QByteArray& path)
{
    const QByteArray known[] = {"/run/dbus/system_bus_socket", "/var/run/dbus/system_bus_socket"};
    struct stat given {
    };
    const bool haveGiven = ::stat(path.constData(), &given) == 0;
    for (const QByteArray& k : known) {
        if (path == k)
            return true;
        struct stat machine {
        };
        if (haveGiven && ::stat(k.constData(), &machine) == 0 && machine.st_dev == given.st_dev &&
            machine.st_ino == given.st_ino)
            return true;
    }
    return false;
}

// The private bus address, or an empty one (with the reason on standard error) when there is none.
QString privateBusAddress()
{
    const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (address.isEmpty()) {
        std::fputs("fakelogin1: DBUS_SYSTEM_BUS_ADDRESS is not set; refusing to use the machine's bus\n",
                   stderr);
        return {};
    }
    for (const QByteArray& entry : address.split(';')) {
        if (entry.isEmpty())
            continue;
        QByteArray path;
        if (entry.startsWith("unix:"))
            for (const QByteArray& key : entry.mid(5).split(','))
                if (key.startsWith("path="))
                    path = key.mid(5);
        if (path.isEmpty()) {
            std::fprintf(stderr, "fakelogin1: only unix:path= addresses are accepted, not %s\n",
                         entry.constData());
            return {};
        }
        if (isMachineBus(path)) {
            std::fprintf(stderr, "fakelogin1: %s is the machine's system bus; refusing\n", path.constData());
            return {};
        }
    }
    return QString::fromLocal8Bit(address);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.first().startsWith(QLatin1Char('-'))) {
        std::fputs("usage: fakelogin1 CALLS-FILE [--no-pid-session] [--no-session] [--refuse]\n", stderr);
        return 2;
    }
    const QString logPath = args.takeFirst();
    Options options;
    for (const QString& a : args) {
        if (a == QLatin1String("--no-pid-session"))
            options.noPidSession = true;
        else if (a == QLatin1String("--no-session"))
            options.noSession = true;
        else if (a == QLatin1String("--refuse"))
            options.refuse = true;
        else {
            std::fprintf(stderr, "fakelogin1: unknown option %s\n", qPrintable(a));
            return 2;
        }
    }

    const QString address = privateBusAddress();
    if (address.isEmpty())
        return 3;

    CallLog log(logPath);
    if (!log.open()) {
        std::fprintf(stderr, "fakelogin1: cannot write %s\n", qPrintable(logPath));
        return 2;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("fakelogin1"));
    if (!bus.isConnected()) {
        std::fprintf(stderr, "fakelogin1: cannot connect to %s: %s\n", qPrintable(address),
                     qPrintable(bus.lastError().message()));
        return 4;
    }
    Manager manager(log, options);
    Session session(log, options);
    const auto exported = QDBusConnection::ExportAllSlots;
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager, exported) ||
        !bus.registerObject(QString::fromLatin1(kSessionPath), &session, exported)) {
        std::fputs("fakelogin1: cannot export the objects\n", stderr);
        return 4;
    }
    if (!bus.registerService(QStringLiteral("org.freedesktop.login1"))) {
        std::fprintf(stderr, "fakelogin1: cannot own org.freedesktop.login1: %s\n",
                     qPrintable(bus.lastError().message()));
        return 4;
    }
    std::fputs("fakelogin1 ready\n", stdout);
    std::fflush(stdout);
    return QCoreApplication::exec();
}

#include "fakelogin1.moc"
