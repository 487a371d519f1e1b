#pragma once
// The signing keys and the settings that turn signed datagrams on.
//
// The secret key. A program that signs (the console, the scheduler) keeps its secret key in a file of its
// own in the user's own configuration folder, $XDG_CONFIG_HOME/tidings (~/.config/tidings): one line, the
// libsodium secret key in base64, the file readable by its owner only (mode 0600) in a folder of mode
// 0700. Never in the shared folder: whoever could read it there could give every command.
//
// The trusted keys. Each PC trusts the public keys listed in its local settings file (Tidings.ini, under
// /etc/tidings once installed, which only root writes):
//   [Security]
//   TrustedKeys=<base64 public key>, <base64 public key>   ; one per administrator or scheduler
//   SignedMessages=True                                    ; messages ("usr"/"grp") only signed too
// A PC with no trusted key behaves as if signing did not exist. With a trusted key it obeys control
// datagrams only in the signed form; with SignedMessages=True it takes messages only in that form as
// well. The same SignedMessages entry in the sending PC's local settings file (TidingsSch.ini for the
// scheduler) makes that PC sign the messages it sends.
//
// While some PCs are not keyed yet, a signing program can send every protected datagram twice: signed
// and plain ("also send unsigned": the console's choice in its own console.ini beside the key, the
// scheduler's [Security] AlsoSendUnsigned=True in TidingsSch.ini).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace SigningKeys
{
// The user's own Tidings configuration folder, without a trailing separator.
QString configFolder();
// The secret key file of a signing program ("console", "scheduler").
QString keyFile(const QString& program);
// The console's own settings file beside its key.
QString consoleSettingsFile();

// The secret key in the file; empty, with the reason in *error, when there is none or it is unusable.
// A file others may read is still used, with a warning in the log.
QByteArray loadSecretKey(const QString& path, QString* error = nullptr);
// The secret key in the file, made first when there is none: the file is written whole (a temporary
// file of mode 0600 linked into place), so that two programs making it at once end up with one key.
// Empty, with the reason in *error, when it can be neither read nor made.
QByteArray ensureSecretKey(const QString& path, QString* error = nullptr);

// The console's "also send unsigned" choice.
bool alsoSendUnsigned();
bool setAlsoSendUnsigned(bool on, QString* error = nullptr);

// The [Security] entries of a PC's local settings file.
struct Trust {
    QList<QByteArray> keys;      // the trusted public keys, each once
    QStringList rejected;        // the entries of TrustedKeys that are no public key
    bool signedMessages = false; // SignedMessages=True
    bool alsoUnsigned = false;   // AlsoSendUnsigned=True
};
Trust readTrust(const QString& localSettingsFile);
} // namespace SigningKeys

// What a signing program puts on the wire for one datagram.
class Signer
{
public:
    Signer() = default;
    Signer(const QByteArray& secretKey, bool signMessages, bool alsoUnsigned);
    // The console: its key, the local settings' SignedMessages, its own also-unsigned choice.
    static Signer forConsole(const QString& localSettingsFile);
    // The scheduler: its key, SignedMessages and AlsoSendUnsigned of its local settings file.
    static Signer forScheduler(const QString& localSettingsFile);

    bool hasKey() const { return !m_secretKey.isEmpty(); }
    bool signsMessages() const { return m_signMessages; }
    bool alsoUnsigned() const { return m_alsoUnsigned; }

    // The datagrams that carry one plain datagram, in the order they go out. A control datagram ("ctu",
    // "ctg"), and a message ("usr", "grp") when messages are signed, goes signed when there is a key,
    // followed by the plain form when also unsigned; without a key, and for every other kind, the plain
    // datagram alone.
    QList<QByteArray> forms(const QByteArray& datagram, qint64 unixTime) const;
    // How many datagrams forms() gives for a control datagram.
    int controlForms() const { return hasKey() && m_alsoUnsigned ? 2 : 1; }

private:
    QByteArray m_secretKey;
    bool m_signMessages = false;
    bool m_alsoUnsigned = false;
};
