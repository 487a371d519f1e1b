#pragma once
// Log off, restart and power off through the login manager (org.freedesktop.login1) on a D-Bus
// connection, normally the system bus. When the bus cannot be reached or the manager refuses, the same
// request is handed to the command-line tools (loginctl, systemctl) through a runner the owner gives,
// so that tests record those commands instead of running them.
#include "common/platform/platform.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantList>

#include <functional>

class LoginManagerPower : public PowerActions
{
public:
    // Runs program with args to its end; true when it exited normally with status 0.
    using Runner = std::function<bool(const QString& program, const QStringList& args)>;

    // bus: the connection the login manager is reached on. fallback: what runs loginctl/systemctl when
    // the bus fails (an empty function: no fallback).
    LoginManagerPower(QDBusConnection bus, Runner fallback);

    // Terminates the session this process belongs to: the session of its PID, else the one named by
    // XDG_SESSION_ID, else the manager's "auto" session; without any, every session of the user
    // (TerminateUser). Fallback: "loginctl terminate-session <id>" (the session found, else
    // XDG_SESSION_ID), then "loginctl terminate-user <uid>".
    bool logOff() override;
    // Manager.Reboot(false) / Manager.PowerOff(false): non-interactive, no authentication prompt.
    // Fallback: "systemctl reboot -i" / "systemctl poweroff -i".
    bool reboot() override;
    bool powerOff() override;

    // Milliseconds one call to the login manager may take.
    void setCallTimeout(int ms) { m_timeoutMs = ms; }

    // The runner of the real program: QProcess, waiting up to 30 s for the command to finish.
    static bool runProgram(const QString& program, const QStringList& args);

    // The session id encoded in the last element of a login manager session path
    // ("/org/freedesktop/login1/session/_32" -> "2").
    static QString sessionIdFromPath(const QString& path);

private:
    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& args = {});
    bool succeeded(const QDBusMessage& reply, const QString& what) const;
    QString findSessionPath();
    bool runFallback(const QString& program, const QStringList& args);

    QDBusConnection m_bus;
    Runner m_fallback;
    int m_timeoutMs = 10000;
};
