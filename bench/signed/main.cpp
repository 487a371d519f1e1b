// How fast a receiver that trusts a key gets through signed datagrams: forged ones (the trusted key's
// id, a fresh nonce and a time within the window, but a signature of another key: one signature check
// each), ones refused before any check (unknown key id, a time outside the window, a remembered nonce),
// and good ones (a check, then the nonce remembered). Prints one line per kind.
#include "common/security/receiveguard.h"
#include "common/security/signeddatagram.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>

#include <cstdio>
#include <functional>

using namespace SignedDatagram;

namespace
{
constexpr qint64 kNow = 1796000000;
const QByteArray kCommand = "ctg|xxxxxxxxxxxxxxxx|shtdwn|";

// The trusted key's id in place of the signer's own.
QByteArray withKeyId(const QByteArray& bytes, const QByteArray& id)
{
    return QByteArray(bytes).replace(4, 8, id);
}

void measure(const char* label, const QList<QByteArray>& datagrams,
             const std::function<bool(const QByteArray&)>& take)
{
    QElapsedTimer timer;
    timer.start();
    int taken = 0;
    for (const QByteArray& d : datagrams)
        taken += take(d) ? 1 : 0;
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%-44s %8lld datagrams %10.0f per second %8.2f us each (%d taken)\n", label,
                static_cast<long long>(datagrams.size()), datagrams.size() / seconds,
                seconds * 1e6 / datagrams.size(), taken);
}
} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 20000;
    const KeyPair admin = makeKeyPair();
    const KeyPair stranger = makeKeyPair();
    const QByteArray id = keyId(admin.publicKey);
    QList<QByteArray> forged, unknownKey, old, good;
    for (int i = 0; i < count; ++i) {
        forged.append(withKeyId(sign(kCommand, stranger.secretKey, kNow), id));
        unknownKey.append(sign(kCommand, stranger.secretKey, kNow));
        old.append(withKeyId(sign(kCommand, stranger.secretKey, kNow - 3600), id));
        good.append(sign(kCommand, admin.secretKey, kNow));
    }
    std::printf("Signed datagrams, %d of each kind, one trusted key\n", count);
    // Every signature checked: what one check costs.
    Verifier verifier;
    verifier.setTrustedKeys({admin.publicKey});
    verifier.setChecksPerSecond(0);
    QByteArray text;
    const auto verify = [&](const QByteArray& d) { return verifier.verify(d, kNow, &text) == Verdict::Good; };
    measure("forged (one signature check each)", forged, verify);
    measure("unknown key id (no check)", unknownKey, verify);
    measure("outside the window (no check)", old, verify);
    measure("good (check, nonce remembered)", good, verify);
    measure("good again: replayed (no check)", good, verify);

    // The receiver's whole guard, with its rate-limited log (to standard error): without a limit on the
    // checks, and with the receiver's limit (checks beyond it in a second are refused unchecked).
    for (const int limit : {0, DefaultChecksPerSecond}) {
        ReceiveGuard guard;
        guard.setTrust({admin.publicKey}, false);
        guard.verifier().setChecksPerSecond(limit);
        const QByteArray label =
            limit == 0 ? QByteArray("forged through the receive guard, no limit")
                       : "forged through the receive guard, " + QByteArray::number(limit) + "/s";
        measure(label.constData(), forged, [&](const QByteArray& d) {
            QByteArray bytes = d;
            return guard.admit(bytes, kNow);
        });
    }
    QList<KeyPair> keys;
    QList<QByteArray> publicKeys;
    for (int i = 0; i < 9; ++i) {
        keys.append(makeKeyPair());
        publicKeys.append(keys.last().publicKey);
    }
    publicKeys.append(admin.publicKey);
    Verifier many;
    many.setTrustedKeys(publicKeys);
    many.setChecksPerSecond(0);
    measure("forged, ten trusted keys", forged,
            [&](const QByteArray& d) { return many.verify(d, kNow, &text) == Verdict::Good; });
    return 0;
}
