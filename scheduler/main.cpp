// TidingsSch: the scheduler. It runs on the one PC that the global configuration names as scheduler
// PC and broadcasts the notification datagram of each schedule when it falls due.
#include "common/identity.h"
#include "common/net/singleinstance.h"
#include "common/security/signeddatagram.h"
#include "common/security/signingkeys.h"
#include "scheduler/frmTidingsSch.h"
#include "scheduler/frmTidingsSchMsgBox.h"
#include "scheduler/modTidingsSch.h"

#include <QApplication>

#include <cstdio>
#include <optional>

namespace
{
// TidingsSch --make-key: makes the scheduler's signing key when it has none and prints its public key,
// to be listed in [Security] TrustedKeys of the PCs' local settings files.
int makeKey()
{
    QString error;
    const QByteArray secretKey =
        SigningKeys::ensureSecretKey(SigningKeys::keyFile(QStringLiteral("scheduler")), &error);
    if (secretKey.isEmpty()) {
        std::fprintf(stderr, "TidingsSch: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s\n", qPrintable(SignedDatagram::keyText(SignedDatagram::publicKeyOf(secretKey))));
    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--make-key") == 0)
            return makeKey();
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TidingsSch"));
    QApplication::setApplicationVersion(QStringLiteral(TIDINGS_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);

    modTidingsSch mod;
    mod.msgBoxWindow = [](MsgBoxRequest& request) {
        frmTidingsSchMsgBox box(request);
        return box.run();
    };
    // The schedules' messages go signed when TidingsSch.ini asks for signed messages and the scheduler
    // has a key; the settings are those of the first send.
    std::optional<Signer> signer;
    mod.broadcastDatagram = [&mod, &signer, plain = mod.broadcastDatagram](const QByteArray& bytes,
                                                                           quint16 port) {
        if (!signer)
            signer = Signer::forScheduler(mod.localIniPath());
        qint64 result = -1;
        for (const QByteArray& form : signer->forms(bytes, mod.clock->now().toSecsSinceEpoch())) {
            result = plain(form, port);
            if (result < 0)
                break;
        }
        return result;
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
