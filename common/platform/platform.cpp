#include "platform.h"

#include "effectsoundplayer.h"
#include "loginmanagerpower.h"
#include "processshellrunner.h"

#include <QDBusConnection>

Platform Platform::system()
{
    Platform p;
    p.power =
        std::make_unique<LoginManagerPower>(QDBusConnection::systemBus(), &LoginManagerPower::runProgram);
    p.sound = std::make_unique<EffectSoundPlayer>();
    p.shell = std::make_unique<ProcessShellRunner>();
    return p;
}

namespace
{
// The recording services append to the list of the RecordingPlatform that made them, which must
// outlive them.
class RecordingPower : public PowerActions
{
public:
    explicit RecordingPower(QStringList* calls) : m_calls(calls) {}
    bool logOff() override { return record(QStringLiteral("logoff")); }
    bool reboot() override { return record(QStringLiteral("reboot")); }
    bool powerOff() override { return record(QStringLiteral("poweroff")); }

private:
    bool record(const QString& call)
    {
        m_calls->append(call);
        return true;
    }
    QStringList* m_calls;
};

class RecordingSound : public SoundPlayer
{
public:
    explicit RecordingSound(QStringList* calls) : m_calls(calls) {}
    void play(const QString& path, bool wait) override
    {
        m_calls->append(QStringLiteral("play:") + path +
                        (wait ? QStringLiteral(":sync") : QStringLiteral(":async")));
    }
    void beep() override { m_calls->append(QStringLiteral("beep")); }

private:
    QStringList* m_calls;
};

class RecordingShell : public ShellRunner
{
public:
    explicit RecordingShell(QStringList* calls) : m_calls(calls) {}
    bool startDetached(const QString& commandLine, const QString&) override
    {
        m_calls->append(QStringLiteral("shell:") + commandLine);
        return true;
    }

private:
    QStringList* m_calls;
};
} // namespace

Platform RecordingPlatform::make()
{
    Platform p;
    p.power = std::make_unique<RecordingPower>(&calls);
    p.sound = std::make_unique<RecordingSound>(&calls);
    p.shell = std::make_unique<RecordingShell>(&calls);
    return p;
}
