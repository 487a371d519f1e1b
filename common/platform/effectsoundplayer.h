#pragma once
// Sounds through QSoundEffect. A sound played without waiting keeps its effect alive until it stops (or
// until its length plus a margin has passed, since without a sound device the end may never be
// reported); one played with waiting runs a local event loop as long.
#include "common/platform/platform.h"

#include <QObject>

#include <functional>
#include <memory>

class EffectSoundPlayer : public SoundPlayer
{
public:
    // beeper: what beep() does (a program with windows passes its desktop beep); empty: the bell
    // character on standard error.
    explicit EffectSoundPlayer(std::function<void()> beeper = {});
    ~EffectSoundPlayer() override;

    void play(const QString& path, bool wait) override;
    void beep() override;

    // Sounds started without waiting that have not stopped yet.
    int playing() const;

    // The time a sound is given past its length before it counts as ended (2 s unless set).
    static constexpr int kDefaultMarginMs = 2000;
    void setMarginMs(int ms) { m_marginMs = ms; }
    // How long a sound may take before it counts as ended: the length of the WAV file plus marginMs
    // (marginMs alone when the file's length cannot be read).
    static int timeoutMs(const QString& path, int marginMs = kDefaultMarginMs);
    // The length of a RIFF/WAVE file in milliseconds from its header; -1 when it is not one.
    static qint64 wavDurationMs(const QString& path);

    // The system beep of the running program, as the default beeper gives it.
    static void systemBeep();

private:
    std::function<void()> m_beeper;
    std::unique_ptr<QObject> m_owner; // parent of the effects still playing
    int m_marginMs = kDefaultMarginMs;
};
