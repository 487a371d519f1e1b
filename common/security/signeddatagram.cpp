/*
 * Builds and checks datagrams of the form sig|id|time|nonce|signature|text using libsodium's
 * Ed25519. sign() builds the head, signs the head followed by the text, and puts the base64
 * signature between the two. split() takes the same fields apart again and records where the
 * signature starts, so verify() can rebuild exactly the signed bytes. Verifier holds the trusted
 * keys and the accepted nonces, kept both in a hash set and in a multimap ordered by time that
 * drops them after WindowSeconds. It also holds a budget of signature checks per second.
 */
#include "common/security/signeddatagram.h"

#include "common/protocol/datagram.h"

#include <sodium.h>

#include <algorithm>
#include <cstdlib>

namespace SignedDatagram
{
namespace
{
const QByteArray kPrefix = QByteArrayLiteral("sig|");
// Base64 gives 4 characters for every started 3 bytes. So 6 id bytes give 8 characters, 16 nonce
// bytes give 24 (with "=="), and 64 signature bytes give 88 (with "="). Different keys may share
// an id.
constexpr int KeyIdBytes = 6;
constexpr int KeyIdChars = 8;
constexpr int NonceChars = 24;
constexpr int SignatureBytes = 64;
constexpr int SignatureChars = 88;
// The longest time field: 64-bit seconds with a sign.
constexpr int TimeCharsMax = 20;

void ensureSodium()
{
    // Only fails when the system gives no random source at all; nothing can be signed then.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        std::abort();
}

// Strict base64: only the standard alphabet with its padding, and exactly the expected size.
bool fromBase64(const QByteArray& text, int bytes, QByteArray* out)
{
    const auto result = QByteArray::fromBase64Encoding(text, QByteArray::Base64Encoding |
                                                                 QByteArray::AbortOnBase64DecodingErrors);
    // The re-encoding comparison rejects any text that decodes but is not the standard encoding of
    // its bytes, so each value has exactly one accepted spelling.
    if (!result || result.decoded.size() != bytes || result.decoded.toBase64() != text)
        return false;
    *out = result.decoded;
    return true;
}

// The fields of a signed datagram, split but not judged. False when it has not the shape.
struct Fields {
    QByteArray keyId, time, nonce, signature, text;
    qsizetype signedEnd = 0; // where the signature field starts: the bytes before it are signed
};
bool split(const QByteArray& bytes, Fields* f)
{
    if (!bytes.startsWith(kPrefix))
        return false;
    qsizetype at = kPrefix.size();
    // Each of the four fields ends at a bar. The text is everything after the fourth bar and may
    // contain bars itself.
    QByteArray* parts[] = {&f->keyId, &f->time, &f->nonce, &f->signature};
    for (QByteArray* part : parts) {
        const qsizetype bar = bytes.indexOf('|', at);
        if (bar < 0)
            return false;
        // signedEnd is the offset just past the bar that ends the nonce, so bytes.left(signedEnd)
        // is the head that sign() signed.
        if (part == &f->signature)
            f->signedEnd = at;
        *part = bytes.mid(at, bar - at);
        at = bar + 1;
    }
    f->text = bytes.mid(at);
    // Here the time only gets a length bound, and verify() checks that it is a number. The text
    // may be empty.
    return f->keyId.size() == KeyIdChars && f->nonce.size() == NonceChars &&
           f->signature.size() == SignatureChars && !f->time.isEmpty() && f->time.size() <= TimeCharsMax;
}

std::string key(const QByteArray& nonce)
{
    // verify() passes the decoded 16 nonce bytes, which may contain zero bytes. The explicit
    // length keeps all 16.
    return std::string(nonce.constData(), static_cast<size_t>(nonce.size()));
}
} // namespace

KeyPair makeKeyPair()
{
    ensureSodium();
    KeyPair pair;
    pair.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    pair.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(pair.publicKey.data()),
                        reinterpret_cast<unsigned char*>(pair.secretKey.data()));
    return pair;
}

QByteArray publicKeyOf(const QByteArray& secretKey)
{
    ensureSodium();
    if (secretKey.size() != SecretKeyBytes)
        return {};
    QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, '\0');
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char*>(publicKey.data()),
                                 reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return publicKey;
}

QString keyText(const QByteArray& publicKey)
{
    return QString::fromLatin1(publicKey.toBase64());
}

QByteArray keyFromText(const QString& text)
{
    QByteArray key;
    const QByteArray latin = text.trimmed().toLatin1();
    return fromBase64(latin, PublicKeyBytes, &key) ? key : QByteArray();
}

QByteArray keyId(const QByteArray& publicKey)
{
    return publicKey.left(KeyIdBytes).toBase64();
}

QByteArray randomNonce()
{
    ensureSodium();
    QByteArray nonce(NonceBytes, '\0');
    randombytes_buf(nonce.data(), static_cast<size_t>(nonce.size()));
    return nonce;
}

QByteArray sign(const QByteArray& text, const QByteArray& secretKey, qint64 unixTime, const QByteArray& nonce)
{
    ensureSodium();
    // The key id comes from the secret key itself, so it always names the key that makes the
    // signature.
    if (secretKey.size() != SecretKeyBytes || nonce.size() != NonceBytes)
        return {};
    QByteArray head = kPrefix + keyId(publicKeyOf(secretKey)) + '|' + QByteArray::number(unixTime) + '|' +
                      nonce.toBase64() + '|';
    const QByteArray message = head + text;
    QByteArray signature(SignatureBytes, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.constData()),
                         static_cast<unsigned long long>(message.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    QByteArray out = head + signature.toBase64() + '|' + text;
    // The size limit applies to the finished signed form. Signer::forms sends the plain datagram
    // when the result is empty.
    return out.size() <= Datagram::MaxBytes ? out : QByteArray();
}

bool isSigned(const QByteArray& bytes)
{
    return bytes.startsWith(kPrefix);
}

QByteArray wrappedText(const QByteArray& bytes)
{
    Fields f;
    return split(bytes, &f) ? f.text : QByteArray();
}

QString verdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Good:
        return QStringLiteral("good");
    case Verdict::NotSigned:
        return QStringLiteral("not signed");
    case Verdict::Malformed:
        return QStringLiteral("malformed");
    case Verdict::UnknownKey:
        return QStringLiteral("unknown key");
    case Verdict::BadSignature:
        return QStringLiteral("bad signature");
    case Verdict::TooOld:
        return QStringLiteral("too old");
    case Verdict::TooNew:
        return QStringLiteral("too far ahead");
    case Verdict::Replayed:
        return QStringLiteral("replayed");
    case Verdict::Overloaded:
        return QStringLiteral("too many recent nonces");
    case Verdict::Busy:
        return QStringLiteral("too many to check this second");
    }
    return QString();
}

void Verifier::setTrustedKeys(const QList<QByteArray>& publicKeys)
{
    ensureSodium();
    m_keys.clear();
    // Duplicates are dropped, so trustedKeyCount() counts distinct keys.
    for (const QByteArray& k : publicKeys) {
        if (k.size() == PublicKeyBytes && !m_keys.contains(k))
            m_keys.append(k);
    }
}

void Verifier::forget(qint64 now)
{
    // m_byTime is ordered by signing time, so removal stops at the first nonce still inside the
    // window. With now = 1000, nonces signed before 700 are dropped. verify() refuses such times
    // as TooOld anyway.
    while (!m_byTime.empty() && m_byTime.begin()->first < now - WindowSeconds) {
        m_seen.erase(m_byTime.begin()->second);
        m_byTime.erase(m_byTime.begin());
    }
}

bool Verifier::mayCheck()
{
    // A limit of zero or less turns the budget off.
    if (m_checksPerSecond <= 0)
        return true;
    // The second begins at the first check after the previous second ran out, not on clock
    // boundaries.
    if (!m_second.isValid() || m_second.elapsed() >= 1000) {
        m_second.start();
        m_checksThisSecond = 0;
    }
    if (m_checksThisSecond >= m_checksPerSecond)
        return false;
    ++m_checksThisSecond;
    return true;
}

Verdict Verifier::verify(const QByteArray& bytes, qint64 now, QByteArray* text)
{
    if (!isSigned(bytes))
        return Verdict::NotSigned;
    Fields f;
    QByteArray nonce, signature;
    if (!split(bytes, &f) || !fromBase64(f.nonce, NonceBytes, &nonce) ||
        !fromBase64(f.signature, SignatureBytes, &signature))
        return Verdict::Malformed;
    bool number = false;
    const qint64 signedAt = f.time.toLongLong(&number);
    // Only the plain decimal form: "+5", " 5" or "05" would give one time several spellings.
    if (!number || QByteArray::number(signedAt) != f.time)
        return Verdict::Malformed;
    // Ids are matched before any time or nonce test, so a datagram that names no trusted key never
    // touches the nonce memory.
    QList<const QByteArray*> candidates;
    for (const QByteArray& k : m_keys) {
        if (keyId(k) == f.keyId)
            candidates.append(&k);
    }
    if (candidates.isEmpty())
        return Verdict::UnknownKey;
    // Forgetting old nonces first keeps the memory bounded by the window and frees room before the
    // Overloaded test below.
    forget(now);
    if (signedAt < now - WindowSeconds)
        return Verdict::TooOld;
    if (signedAt > now + WindowSeconds)
        return Verdict::TooNew;
    // The replay test comes before mayCheck(), so a repeated datagram is refused without using up
    // a check.
    if (m_seen.count(key(nonce)) > 0)
        return Verdict::Replayed;
    if (!mayCheck())
        return Verdict::Busy;
    // Rebuilds the head followed by the text, as sign() joined them: the received bytes with the
    // signature field and its bar cut out.
    const QByteArray message = bytes.left(f.signedEnd) + f.text;
    // Trusted keys that share an id are each tried.
    const auto holds = [&](const QByteArray* k) {
        return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                           reinterpret_cast<const unsigned char*>(message.constData()),
                                           static_cast<unsigned long long>(message.size()),
                                           reinterpret_cast<const unsigned char*>(k->constData())) == 0;
    };
    if (std::none_of(candidates.cbegin(), candidates.cend(), holds))
        return Verdict::BadSignature;
    // This is tested only after the signature held, so forged datagrams never reach the limit.
    // When it is reached, even a good datagram is refused and its nonce is not stored.
    if (static_cast<int>(m_seen.size()) >= MaxRemembered)
        return Verdict::Overloaded;
    m_seen.insert(key(nonce));
    // Both containers get the nonce: the set serves the replay test, and the multimap lets
    // forget() find the nonce by time.
    m_byTime.emplace(signedAt, key(nonce));
    *text = f.text;
    return Verdict::Good;
}
} // namespace SignedDatagram
