/*
 * Builds the real services: power actions on the system bus with QProcess as the fallback runner,
 * QSoundEffect sounds with the given beeper, and detached program starts.
 */
#include "common/platform/platform.h"

#include "common/platform/effectsoundplayer.h"
#include "common/platform/loginmanagerpower.h"
#include "common/platform/processshellrunner.h"

#include <QDBusConnection>

Platform Platform::system(std::function<void()> beeper)
{
    Platform p;
    // When the system bus is not connected, every power action goes straight to the fallback.
    p.power =
        std::make_unique<LoginManagerPower>(QDBusConnection::systemBus(), &LoginManagerPower::runProgram);
    p.sound = std::make_unique<EffectSoundPlayer>(std::move(beeper));
    p.shell = std::make_unique<ProcessShellRunner>();
    return p;
}
