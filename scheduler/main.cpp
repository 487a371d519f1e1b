// TidingsSch: the scheduler. It runs on the one PC that the global configuration names as scheduler
// PC and broadcasts the notification datagram of each schedule when it falls due.
#include "common/identity.h"
#include "common/net/singleinstance.h"
#include "scheduler/frmTidingsSch.h"
#include "scheduler/frmTidingsSchMsgBox.h"
#include "scheduler/modTidingsSch.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TidingsSch"));
    QApplication::setApplicationVersion(QStringLiteral(TIDINGS_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);

    modTidingsSch mod;
    mod.msgBoxWindow = [](MsgBoxRequest& request) {
        frmTidingsSchMsgBox box(request);
        return box.run();
    };
    frmTidingsSch window(mod);
    SingleInstance instance(QStringLiteral("tidingssch"), Identity::GetUser(), mod.computerSource());
    bool secondCopy = false;
    window.otherCopyRunning = [&instance, &secondCopy] {
        secondCopy = !instance.acquire();
        return secondCopy;
    };
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, &frmTidingsSch::trayClicked);

    if (window.Form_Load() == frmTidingsSch::LoadResult::Exit) {
        // A second copy brings the running copy's window up once its message is read.
        if (secondCopy)
            instance.activateRunningCopy();
        return 0;
    }
    return app.exec();
}
