/*
 * Asks login1 for log off, restart and power off with blocking D-Bus calls, each limited by a
 * timeout. Each action tries the manager first. When the reply is not a method return, it hands
 * the matching loginctl or systemctl command to the runner. logOff() first looks for this
 * process's session path, by PID and then by session names, and decodes the session id from that
 * path for the fallback. Failed calls are logged at info level, which the category hides by
 * default because it starts at warnings; each fallback is logged as a warning.
 */
#include "common/platform/loginmanagerpower.h"

#include <QDBusObjectPath>
#include <QLoggingCategory>
#include <QProcess>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcPower, "tidings.platform.power", QtWarningMsg)

namespace
{
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
} // namespace

LoginManagerPower::LoginManagerPower(QDBusConnection bus, Runner fallback)
    : m_bus(std::move(bus)), m_fallback(std::move(fallback))
{
}

QDBusMessage LoginManagerPower::call(const QString& path, const QString& interface, const QString& method,
                                     const QVariantList& args)
{
    // A made-up error reply lets callers treat a missing bus like a refused call and go to the
    // fallback.
    if (!m_bus.isConnected())
        return QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
                                         QStringLiteral("not connected to the bus"));
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(args);
    // Block waits without running the event loop, up to m_timeoutMs (10 s unless set). A timeout
    // comes back as an error message.
    return m_bus.call(message, QDBus::Block, m_timeoutMs);
}

bool LoginManagerPower::succeeded(const QDBusMessage& reply, const QString& what) const
{
    // Only a method return counts as success; error and invalid messages fail.
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    qCInfo(lcPower).noquote() << what << "failed:" << reply.errorName() << reply.errorMessage();
    return false;
}

bool LoginManagerPower::runFallback(const QString& program, const QStringList& args)
{
    // With an empty runner there is no fallback, so the action fails.
    if (!m_fallback)
        return false;
    qCWarning(lcPower).noquote() << "the login manager did not act; running" << program
                                 << args.join(QLatin1Char(' '));
    return m_fallback(program, args);
}

QString LoginManagerPower::findSessionPath()
{
    const auto pathOf = [](const QDBusMessage& reply) {
        // The first reply argument read as an object path. A reply without one gives an empty
        // path, which counts as not found.
        return reply.arguments().value(0).value<QDBusObjectPath>().path();
    };
    QDBusMessage reply = call(kManagerPath, kManagerInterface, QStringLiteral("GetSessionByPID"),
                              {QVariant::fromValue(static_cast<uint>(::getpid()))});
    if (succeeded(reply, QStringLiteral("GetSessionByPID")) && !pathOf(reply).isEmpty())
        return pathOf(reply);

    QStringList names;
    const QString fromEnvironment = qEnvironmentVariable("XDG_SESSION_ID");
    if (!fromEnvironment.isEmpty())
        names << fromEnvironment;
    // "auto" is tried last, after the id from the environment.
    names << QStringLiteral("auto");
    for (const QString& name : names) {
        reply = call(kManagerPath, kManagerInterface, QStringLiteral("GetSession"), {name});
        if (succeeded(reply, QStringLiteral("GetSession ") + name) && !pathOf(reply).isEmpty())
            return pathOf(reply);
    }
    return {};
}

bool LoginManagerPower::logOff()
{
    // The session the fallback ends: the one the manager named, else the one of the environment.
    QString sessionId = qEnvironmentVariable("XDG_SESSION_ID");
    if (m_bus.isConnected()) {
        const QString path = findSessionPath();
        if (!path.isEmpty()) {
            if (succeeded(call(path, kSessionInterface, QStringLiteral("Terminate")),
                          QStringLiteral("Session.Terminate")))
                return true;
            // When the manager refuses Terminate, the id decoded from the found path replaces the
            // environment's id for loginctl.
            sessionId = sessionIdFromPath(path);
        } else if (succeeded(call(kManagerPath, kManagerInterface, QStringLiteral("TerminateUser"),
                                  {QVariant::fromValue(static_cast<uint>(::getuid()))}),
                             QStringLiteral("TerminateUser"))) {
            // No session path was found, so TerminateUser ends every session of this user.
            return true;
        }
    }
    // Without a bus, the id from the environment is used. When there is no id or terminate-session
    // fails, terminate-user follows.
    if (!sessionId.isEmpty() &&
        runFallback(QStringLiteral("loginctl"), {QStringLiteral("terminate-session"), sessionId}))
        return true;
    return runFallback(QStringLiteral("loginctl"),
                       {QStringLiteral("terminate-user"), QString::number(::getuid())});
}

bool LoginManagerPower::reboot()
{
    if (succeeded(call(kManagerPath, kManagerInterface, QStringLiteral("Reboot"), {false}),
                  QStringLiteral("Reboot")))
        return true;
    // -i makes systemctl ignore inhibitors.
    return runFallback(QStringLiteral("systemctl"), {QStringLiteral("reboot"), QStringLiteral("-i")});
}

bool LoginManagerPower::powerOff()
{
    if (succeeded(call(kManagerPath, kManagerInterface, QStringLiteral("PowerOff"), {false}),
                  QStringLiteral("PowerOff")))
        return true;
    return runFallback(QStringLiteral("systemctl"), {QStringLiteral("poweroff"), QStringLiteral("-i")});
}

bool LoginManagerPower::runProgram(const QString& program, const QStringList& args)
{
    QProcess process;
    // The command's output goes to this process's standard output and error.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, args);
    // A program that cannot be found fails here within 5 s. One that runs past 30 s is killed and
    // given 1 s to be collected.
    if (!process.waitForStarted(5000))
        return false;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    // A crash or a non-zero exit status counts as failure.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString LoginManagerPower::sessionIdFromPath(const QString& path)
{
    // For "/org/freedesktop/login1/session/_32" the label is "_32".
    const QByteArray label = path.section(QLatin1Char('/'), -1).toLatin1();
    if (label == "_") // the empty label
        return {};
    // The manager writes every byte that is not a letter or digit (and a leading digit) as _XX.
    QByteArray id;
    for (int i = 0; i < label.size(); ++i) {
        // An escape needs two characters after "_". For "_32": i=0, 2<3, hex "32" gives '2', and i
        // jumps to 2, so the result is "2". A "_" without two hex digits after it is kept as it
        // is.
        if (label.at(i) == '_' && i + 2 < label.size()) {
            bool ok = false;
            const int value = label.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                id.append(static_cast<char>(value));
                i += 2;
                continue;
            }
        }
        id.append(label.at(i));
    }
    // The decoded bytes are read as UTF-8.
    return QString::fromUtf8(id);
}
