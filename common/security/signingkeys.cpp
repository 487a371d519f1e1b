/*
 * Manages signing key files and the Security section of settings files, and builds Signer objects
 * from them. Key files live in a tidings folder under the generic config location, one per
 * program, each holding a base64 secret key. ensureSecretKey() loads an existing key or makes a
 * new one and publishes it through writeNewKey(), which links a finished temporary file into
 * place. readTrust() turns the TrustedKeys list into public keys. Signer::forms() then chooses,
 * for each datagram, whether to send it signed, plain or both.
 */
#include "common/security/signingkeys.h"

#include "common/config/profilefile.h"
#include "common/security/signeddatagram.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SigningKeys
{
namespace
{
const QString kSection = QStringLiteral("Security");
// Room for many keys of 44 characters each.
constexpr int kListChars = 16384;

bool isTrue(const QString& path, const QString& key)
{
    // Only the word True, in any letter case, counts. Anything else, such as 1 or yes, is false.
    return ProfileFile::read(path, kSection, key, 16).compare(QLatin1String("True"), Qt::CaseInsensitive) ==
           0;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Writes the whole key line into a new file of mode 0600 and links it to path; false when path exists
// or anything fails (*error says what, empty when path simply exists).
bool writeNewKey(const QString& path, const QByteArray& line, QString* error)
{
    const QByteArray target = QFile::encodeName(path);
    // The temporary name carries the process id, so two programs making the key at once write
    // separate files.
    const QByteArray temp = target + ".new-" + QByteArray::number(::getpid());
    // The umask may narrow the mode given here, and the fchmod below sets 0600 exactly.
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(path, systemError());
        return false;
    }
    ::fchmod(fd, 0600);
    // A short write counts as a failure. fsync makes the key durable before it appears under path.
    const bool written =
        ::write(fd, line.constData(), static_cast<size_t>(line.size())) == line.size() && ::fsync(fd) == 0;
    // errno is saved because close() may change it before the message is built.
    const int savedErrno = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temp.constData());
        errno = savedErrno;
        *error = QStringLiteral("%1 cannot be written: %2").arg(path, systemError());
        return false;
    }
    // link() fails with EEXIST rather than replacing a file, so a key another program made
    // meanwhile is kept. The temporary file is removed either way.
    const bool linked = ::link(temp.constData(), target.constData()) == 0;
    const int linkErrno = errno;
    ::unlink(temp.constData());
    // On EEXIST the error stays empty, which ensureSecretKey() takes as the sign to load the
    // existing key.
    if (!linked && linkErrno != EEXIST) {
        errno = linkErrno;
        *error = QStringLiteral("%1 cannot be written: %2").arg(path, systemError());
    }
    return linked;
}
} // namespace

QString configFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/tidings");
}

QString keyFile(const QString& program)
{
    return configFolder() + QLatin1Char('/') + program + QStringLiteral(".key");
}

QString consoleSettingsFile()
{
    return configFolder() + QStringLiteral("/console.ini");
}

QByteArray loadSecretKey(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.exists()) {
        if (error)
            *error = QStringLiteral("There is no signing key in %1.").arg(path);
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString());
        return {};
    }
    // At most 1024 bytes are read. A 64-byte key is 88 base64 characters, and trimming removes the
    // newline that writeNewKey() appends.
    const QByteArray line = file.read(1024).trimmed();
    const auto decoded = QByteArray::fromBase64Encoding(line, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != SignedDatagram::SecretKeyBytes) {
        if (error)
            *error = QStringLiteral("%1 holds no signing key.").arg(path);
        return {};
    }
    // A key that group or others may access is still returned; only a warning is logged.
    if (QFileInfo(path).permissions() &
        (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther))
        qWarning().noquote()
            << QStringLiteral("The signing key %1 may be read by others: chmod 600 it.").arg(path);
    return decoded.decoded;
}

QByteArray ensureSecretKey(const QString& path, QString* error)
{
    QString problem;
    QByteArray key = loadSecretKey(path, &problem);
    // A file that exists but holds no valid key is never replaced. Its error is returned instead
    // of making a new key.
    if (!key.isEmpty() || QFile::exists(path)) {
        if (error && key.isEmpty())
            *error = problem;
        return key;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder)) {
            if (error)
                *error = QStringLiteral("The folder %1 cannot be made.").arg(folder);
            return {};
        }
        // Only a folder made here is restricted to its owner. An existing folder keeps its
        // permissions.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const SignedDatagram::KeyPair pair = SignedDatagram::makeKeyPair();
    QString failure;
    if (writeNewKey(path, pair.secretKey.toBase64() + '\n', &failure)) {
        qInfo().noquote() << QStringLiteral("A signing key was made in %1, public key %2")
                                 .arg(path, SignedDatagram::keyText(pair.publicKey));
        return pair.secretKey;
    }
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return {};
    }
    // Another program made it meanwhile: that key is the one.
    return loadSecretKey(path, error);
}

bool alsoSendUnsigned()
{
    return isTrue(consoleSettingsFile(), QStringLiteral("AlsoSendUnsigned"));
}

bool setAlsoSendUnsigned(bool on, QString* error)
{
    // The folder is made first so that the settings file can be created inside it.
    QDir().mkpath(configFolder());
    return ProfileFile::write(consoleSettingsFile(), kSection, QStringLiteral("AlsoSendUnsigned"),
                              on ? QStringLiteral("True") : QStringLiteral("False"), error);
}

Trust readTrust(const QString& localSettingsFile)
{
    Trust trust;
    const QString list =
        ProfileFile::read(localSettingsFile, kSection, QStringLiteral("TrustedKeys"), kListChars);
    // Commas, semicolons and whitespace may be mixed, so "A, B;C" gives three entries.
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    for (const QString& entry : list.split(separators, Qt::SkipEmptyParts)) {
        const QByteArray key = SignedDatagram::keyFromText(entry);
        // Unreadable entries are kept so that load() can warn about them. Duplicate keys are
        // dropped silently.
        if (key.isEmpty())
            trust.rejected.append(entry);
        else if (!trust.keys.contains(key))
            trust.keys.append(key);
    }
    trust.signedMessages = isTrue(localSettingsFile, QStringLiteral("SignedMessages"));
    trust.alsoUnsigned = isTrue(localSettingsFile, QStringLiteral("AlsoSendUnsigned"));
    return trust;
}
} // namespace SigningKeys

// A secret key of the wrong length becomes empty, so this Signer holds no key.
Signer::Signer(const QByteArray& secretKey, bool signMessages, bool alsoUnsigned)
    : m_secretKey(secretKey.size() == SignedDatagram::SecretKeyBytes ? secretKey : QByteArray()),
      m_signMessages(signMessages), m_alsoUnsigned(alsoUnsigned)
{
}

Signer Signer::forConsole(const QString& localSettingsFile)
{
    const QString path = SigningKeys::keyFile(QStringLiteral("console"));
    // A missing key file gives no key, without the error loadSecretKey would report. Neither
    // factory makes a key.
    const QByteArray key = QFile::exists(path) ? SigningKeys::loadSecretKey(path) : QByteArray();
    // The console takes SignedMessages from the local settings but AlsoSendUnsigned from
    // console.ini. The scheduler takes both from the local settings.
    return Signer(key, SigningKeys::readTrust(localSettingsFile).signedMessages,
                  SigningKeys::alsoSendUnsigned());
}

Signer Signer::forScheduler(const QString& localSettingsFile)
{
    const QString path = SigningKeys::keyFile(QStringLiteral("scheduler"));
    const QByteArray key = QFile::exists(path) ? SigningKeys::loadSecretKey(path) : QByteArray();
    const SigningKeys::Trust trust = SigningKeys::readTrust(localSettingsFile);
    return Signer(key, trust.signedMessages, trust.alsoUnsigned);
}

QList<QByteArray> Signer::forms(const QByteArray& datagram, qint64 unixTime) const
{
    const QByteArray kind = datagram.left(3);
    const bool control = kind == "ctu" || kind == "ctg";
    const bool message = kind == "usr" || kind == "grp";
    // Anything that is not a control datagram, and not a message datagram while message signing is
    // on, goes out plain. For example, a usr datagram is sent unchanged when m_signMessages is
    // false.
    if (!hasKey() || !(control || (message && m_signMessages)))
        return {datagram};
    const QByteArray signedForm = SignedDatagram::sign(datagram, m_secretKey, unixTime);
    if (signedForm.isEmpty())
        return {datagram}; // too long to sign: no receiver could have taken it signed either
    // With m_alsoUnsigned set, the signed form goes first and then the plain one, which receivers
    // that trust no key still take.
    if (m_alsoUnsigned)
        return {signedForm, datagram};
    return {signedForm};
}
