#pragma once
// A platform whose services record every request instead of acting: no test ever reaches the real
// power actions, sounds or programs of the machine.
#include "common/platform/platform.h"

#include <QStringList>

#include <memory>

namespace RecordingServices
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
} // namespace RecordingServices

// The recorder: calls holds e.g. "logoff", "reboot", "poweroff", "play:/path/x.wav:async", "beep",
// "shell:cmd". It must outlive the Platform it makes.
struct RecordingPlatform {
    QStringList calls;
    Platform make()
    {
        Platform p;
        p.power = std::make_unique<RecordingServices::RecordingPower>(&calls);
        p.sound = std::make_unique<RecordingServices::RecordingSound>(&calls);
        p.shell = std::make_unique<RecordingServices::RecordingShell>(&calls);
        return p;
    }
};
