// Tidings: the office messaging client. It lives in the notification area and pops up the messages
// that other PCs address to its user.
#include "client/dialogs/frmTidingsMsgBox.h"
#include "client/frmTidings.h"
#include "client/modTidings.h"
#include "common/net/singleinstance.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tidings"));
    QApplication::setApplicationVersion(QStringLiteral(TIDINGS_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);

    modTidings mod;
    mod.platform = Platform::system([] { QApplication::beep(); });
    mod.msgBoxWindow = &frmTidingsMsgBox::Run;
    frmTidings window(mod);
    SingleInstance instance(QStringLiteral("tidings"), mod.userSource(), mod.computerSource());
    bool secondCopy = false;
    window.otherCopyRunning = [&instance, &secondCopy] {
        secondCopy = !instance.acquire();
        return secondCopy;
    };
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, &frmTidings::ShowMainWindow);

    if (window.Form_Load() == frmTidings::LoadResult::Exit) {
        // A second copy brings the running copy's window up once its message is read.
        if (secondCopy)
            instance.activateRunningCopy();
        return 0;
    }
    return app.exec();
}
