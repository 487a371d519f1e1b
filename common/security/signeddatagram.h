#pragma once
// Signed datagrams: the form in which a datagram can only have come from the holder of a secret key.
//
// A signed datagram is a kind of its own, "sig", that wraps the plain datagram unchanged:
//   sig|<key id>|<time>|<nonce>|<signature>|<text>
//   key id     the first 6 bytes of the signer's Ed25519 public key, base64 (8 characters): the receiver
//              tries only the trusted key it names
//   time       when it was signed, seconds since 1970-01-01 00:00 UTC, in decimal
//   nonce      16 random bytes, base64 (24 characters): no two signed datagrams carry the same one
//   signature  Ed25519 over "sig|<key id>|<time>|<nonce>|" followed by the text, base64 (88 characters)
//   text       the plain datagram's bytes ("ctg|xooo...|reboot|"), to the end of the datagram
// A receiver that does not know the kind ignores it, as it ignores every kind it does not know, and so
// never mistakes it for a command. A receiver that trusts the key takes the text only when the signature
// holds, the time lies within WindowSeconds of its own clock either way, and it has not seen the nonce
// within that window.
//
// Qt Core only; the cryptography is libsodium's.
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <map>
#include <string>
#include <unordered_set>

namespace SignedDatagram
{
constexpr int PublicKeyBytes = 32;
constexpr int SecretKeyBytes = 64;
constexpr int NonceBytes = 16;
// How far the signing time may lie from the receiver's clock, either way.
constexpr qint64 WindowSeconds = 300;
// The most nonces a receiver remembers at once; a receiver that holds this many within the window takes
// no further signed datagram until the oldest leave it.
constexpr int MaxRemembered = 100000;
// The most signatures a receiver checks in one second by default. A check costs some tens of
// microseconds; beyond this a flood of forged datagrams would take the processor from everything else
// the program does (the messages it lists meanwhile), so the rest of that second's signed datagrams are
// refused unchecked.
constexpr int DefaultChecksPerSecond = 2000;

struct KeyPair {
    QByteArray publicKey; // PublicKeyBytes
    QByteArray secretKey; // SecretKeyBytes (seed and public key, as libsodium keeps them)
};
// A new key pair from the system's random source.
KeyPair makeKeyPair();
// The public key inside a secret key; empty when it is not SecretKeyBytes long.
QByteArray publicKeyOf(const QByteArray& secretKey);
// The public key written out (base64) and read back; reading gives empty for anything that is not
// exactly a base64 public key.
QString keyText(const QByteArray& publicKey);
QByteArray keyFromText(const QString& text);
// The key id the wire carries for a public key.
QByteArray keyId(const QByteArray& publicKey);
QByteArray randomNonce();

// The signed form of a plain datagram (its bytes as they go on the wire). Empty when the secret key or
// the nonce has the wrong length or the result would not fit in one datagram.
QByteArray sign(const QByteArray& text, const QByteArray& secretKey, qint64 unixTime,
                const QByteArray& nonce = randomNonce());

// Whether the bytes are of the signed kind (they start with "sig|").
bool isSigned(const QByteArray& bytes);
// The wrapped text of a signed datagram, unverified: what it would come to if it were good. Empty when
// the bytes are not a signed datagram of the right shape.
QByteArray wrappedText(const QByteArray& bytes);

enum class Verdict {
    Good,
    NotSigned,    // not of the signed kind
    Malformed,    // missing fields, fields of the wrong length, not base64, a time that is no number
    UnknownKey,   // signed by a key this receiver does not trust
    BadSignature, // the signature does not hold for these bytes (altered, or forged)
    TooOld,       // signed more than the window before the receiver's clock
    TooNew,       // signed more than the window after it
    Replayed,     // its nonce was seen within the window
    Overloaded,   // MaxRemembered nonces within the window: taken by nothing until some leave it
    Busy          // the checks of this second are used up (a flood): refused unchecked
};
// A short English name of a verdict, for the log.
QString verdictText(Verdict verdict);

// Verifies signed datagrams against trusted public keys and remembers the nonces of those it took.
// The cheap tests (shape, key id, time, nonce) come before the signature is checked, and a nonce is
// remembered only once its datagram verified: forged datagrams cost one signature check each and fill
// no memory.
class Verifier
{
public:
    // Keys of the wrong length are left out.
    void setTrustedKeys(const QList<QByteArray>& publicKeys);
    int trustedKeyCount() const { return static_cast<int>(m_keys.size()); }

    // Good puts the wrapped text into *text; every other verdict leaves it as it was.
    Verdict verify(const QByteArray& bytes, qint64 now, QByteArray* text);
    // Nonces remembered now.
    int remembered() const { return static_cast<int>(m_seen.size()); }
    // At most this many signature checks a second (measured on the monotonic clock); 0: no limit.
    void setChecksPerSecond(int checks) { m_checksPerSecond = checks; }

private:
    void forget(qint64 now);
    // Whether one more signature may be checked in the current second.
    bool mayCheck();

    QList<QByteArray> m_keys;
    // Remembered nonces, and the same by the time they were signed (the oldest leave first).
    std::unordered_set<std::string> m_seen;
    std::multimap<qint64, std::string> m_byTime;
    int m_checksPerSecond = DefaultChecksPerSecond;
    QElapsedTimer m_second;
    int m_checksThisSecond = 0;
};
} // namespace SignedDatagram
