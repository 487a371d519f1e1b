#pragma once
// What a receiving PC takes of the datagrams it hears, when it trusts signing keys (see signingkeys.h).
//
// A PC with no trusted key takes every datagram as it is: a signed datagram is then of an unknown kind
// and ignored like any other. A PC with trusted keys takes a signed datagram only when it verifies, and
// then handles the plain datagram it wraps as it always would; it takes a plain control datagram never,
// and a plain message datagram not when messages must be signed. Everything it refuses is logged, at
// most a few lines a second, so that a flood cannot fill the log.
#include "common/security/signeddatagram.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

class ReceiveGuard
{
public:
    // Reads the trust settings of the local settings file; only the first call reads, so the settings
    // are those of the program's start. program names it in the log ("Tidings").
    void load(const QString& localSettingsFile, const QString& program);
    bool loaded() const { return m_loaded; }
    // Sets the trust directly (tests), as load() would have.
    void setTrust(const QList<QByteArray>& keys, bool signedMessages);

    // Some key is trusted: the guard has work.
    bool active() const { return m_verifier.trustedKeyCount() > 0; }
    bool signedMessages() const { return m_signedMessages; }

    // Whether the datagram is to be handled; when it is, bytes holds the plain datagram to handle (the
    // wrapped text of a signed one). now: the receiver's clock, seconds since 1970 UTC.
    bool admit(QByteArray& bytes, qint64 now);

    SignedDatagram::Verifier& verifier() { return m_verifier; }
    // Datagrams refused since the start.
    qint64 refused() const { return m_refused; }

private:
    void refuse(const QString& why, const QByteArray& bytes);

    bool m_loaded = false;
    bool m_signedMessages = false;
    QString m_program = QStringLiteral("Tidings");
    SignedDatagram::Verifier m_verifier;
    qint64 m_refused = 0;
    QElapsedTimer m_logWindow;
    int m_loggedInWindow = 0;
    qint64 m_unlogged = 0;
};
