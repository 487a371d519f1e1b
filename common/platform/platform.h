#pragma once
// The operating-system services the client needs, behind small interfaces so that tests replace them
// with recording fakes. No test may ever reach the real power actions of the machine.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Log off, restart, power off through the login manager.
class PowerActions
{
public:
    virtual ~PowerActions() = default;
    // Each returns false when the request was refused or could not be delivered; callers ignore it.
    virtual bool logOff() = 0;   // ends the session of the user running the program
    virtual bool reboot() = 0;   // forced where the manager allows
    virtual bool powerOff() = 0; // forced where the manager allows
};

// Sounds: a file played asynchronously or to its end, and the system beep.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    // path: a full file name (".wav" included). A missing file plays nothing.
    virtual void play(const QString& path, bool wait) = 0;
    virtual void beep() = 0;
};

// Starting programs detached from the client.
class ShellRunner
{
public:
    virtual ~ShellRunner() = default;
    // Splits commandLine like a shell (quotes respected) and starts it detached in workingDir.
    virtual bool startDetached(const QString& commandLine, const QString& workingDir) = 0;
};

// The services of one running program.
struct Platform {
    std::unique_ptr<PowerActions> power;
    std::unique_ptr<SoundPlayer> sound;
    std::unique_ptr<ShellRunner> shell;

    // The real services: login manager on the system D-Bus (falling back to loginctl/systemctl),
    // QSoundEffect, QProcess::startDetached. beeper sounds the desktop's beep (a program with windows
    // passes QApplication::beep); without one the terminal bell is rung.
    static Platform system(std::function<void()> beeper = {});
};
