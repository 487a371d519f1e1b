/*
 * Decides for each received datagram whether it is handled, and logs refusals under a cap per
 * second. load() reads the trust settings once and hands them to the verifier through setTrust().
 * admit() then passes signed datagrams to that verifier and refuses unsigned control datagrams,
 * and also unsigned message datagrams when messages must be signed. Each refusal goes through
 * refuse(), which counts it and shares one rolling window with the log counters.
 */
#include "common/security/receiveguard.h"

#include "common/security/signingkeys.h"

#include <QDebug>

namespace
{
// Lines of refusals a second; the rest are counted into the next line.
constexpr int kLinesPerSecond = 10;

// The start of a datagram as the log shows it: printable ASCII, the rest as ".".
QString shown(const QByteArray& bytes)
{
    // Only the first 80 bytes are shown. Each byte outside 0x20..0x7e becomes a dot, so a datagram
    // of 100 bytes shows as 80 characters and "...".
    QString text;
    for (const char c : bytes.left(80))
        text += c >= 0x20 && c < 0x7f ? QLatin1Char(c) : QLatin1Char('.');
    return bytes.size() > 80 ? text + QStringLiteral("...") : text;
}
} // namespace

void ReceiveGuard::load(const QString& localSettingsFile, const QString& program)
{
    // setTrust() also sets m_loaded, so after trust was set directly, load() reads nothing.
    if (m_loaded)
        return;
    m_program = program;
    const SigningKeys::Trust trust = SigningKeys::readTrust(localSettingsFile);
    for (const QString& entry : trust.rejected)
        qWarning().noquote() << QStringLiteral(
                                    "%1: [Security] TrustedKeys of %2 holds \"%3\", which is no public key")
                                    .arg(program, localSettingsFile, entry);
    setTrust(trust.keys, trust.signedMessages);
    if (active())
        qInfo().noquote() << QStringLiteral(
                                 "%1 trusts %2 signing key(s): control commands%3 only when signed")
                                 .arg(program)
                                 .arg(trust.keys.size())
                                 .arg(trust.signedMessages ? QStringLiteral(" and messages") : QString());
    else if (trust.signedMessages)
        qWarning().noquote()
            << QStringLiteral("%1: SignedMessages=True has no effect without TrustedKeys").arg(program);
}

void ReceiveGuard::setTrust(const QList<QByteArray>& keys, bool signedMessages)
{
    m_loaded = true;
    m_verifier.setTrustedKeys(keys);
    m_signedMessages = signedMessages;
}

bool ReceiveGuard::admit(QByteArray& bytes, qint64 now)
{
    if (!active())
        return true;
    if (SignedDatagram::isSigned(bytes)) {
        // Passing &bytes as the output replaces bytes with the wrapped text only on Good. On any
        // other verdict the signed form stays, and the refusal log shows that form.
        const SignedDatagram::Verdict verdict = m_verifier.verify(bytes, now, &bytes);
        if (verdict == SignedDatagram::Verdict::Good)
            return true;
        refuse(QStringLiteral("a signed datagram (%1)").arg(SignedDatagram::verdictText(verdict)), bytes);
        return false;
    }
    // The kind is the first three characters, whatever follows them.
    const QByteArray kind = bytes.left(3);
    // A datagram shorter than three bytes gives a shorter kind, which matches none of these and is
    // admitted.
    if (kind == "ctu" || kind == "ctg") {
        refuse(QStringLiteral("a control datagram that is not signed"), bytes);
        return false;
    }
    if (m_signedMessages && (kind == "usr" || kind == "grp")) {
        refuse(QStringLiteral("a message datagram that is not signed"), bytes);
        return false;
    }
    return true;
}

void ReceiveGuard::refuse(const QString& why, const QByteArray& bytes)
{
    ++m_refused;
    // The window restarts at the first refusal after a second has passed. For example, 15 refusals
    // within one second write 10 lines, and the next line written adds "(and 5 more not logged)".
    if (!m_logWindow.isValid() || m_logWindow.elapsed() >= 1000) {
        m_logWindow.start();
        m_loggedInWindow = 0;
    }
    if (m_loggedInWindow >= kLinesPerSecond) {
        ++m_unlogged;
        return;
    }
    ++m_loggedInWindow;
    QString line = QStringLiteral("%1 ignored %2: %3").arg(m_program, why, shown(bytes));
    if (m_unlogged > 0)
        line += QStringLiteral(" (and %1 more not logged)").arg(m_unlogged);
    // The count is reset only once a line is written, so it carries over any number of silent
    // windows.
    m_unlogged = 0;
    qWarning().noquote() << line;
}
