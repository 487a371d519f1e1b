#include "client/admin/consolepassword.h"

#include "client/admin/passwordchangedialog.h"
#include "common/config/profilefile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <algorithm>
#include <cctype>

namespace
{
const QString kSection = QStringLiteral("Console");
const QString kSalt = QStringLiteral("Salt");
const QString kIterations = QStringLiteral("Iterations");
const QString kHash = QStringLiteral("Hash");
constexpr int kSaltBytes = 16, kKeyBytes = 32;
// Bounds of the round count: a slow PC keeps a useful count, a stored count cannot stall the console.
constexpr int kMinIterations = 10000, kMaxIterations = 10000000;
// Read widths of the entries.
constexpr int kWidth = 128;
// Used only to give a check without a stored password the same cost as one with it.
const QByteArray kNoSalt = QByteArrayLiteral("Tidings console.");

struct Stored {
    QByteArray salt;    // empty when missing or not a salt
    int iterations = 0; // 0 when missing or out of bounds
    QByteArray hash;    // empty when missing
    bool hashPresent = false;
};

QByteArray fromHex(const QString& text, int bytes)
{
    const QByteArray raw = text.toLatin1();
    const bool hex = std::all_of(raw.begin(), raw.end(),
                                 [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    return hex && raw.size() == 2 * bytes ? QByteArray::fromHex(raw) : QByteArray();
}

QString entry(const QString& path, const QString& key)
{
    return ProfileFile::read(path, kSection, key, kWidth);
}

// The stored entries; false with the reason when the file cannot be read.
bool readStored(const QString& path, Stored& s, FileError* error)
{
    FileError e;
    if (!QFileInfo::exists(path)) {
        e = FileError::fileNotFound(path);
    } else {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            e = FileError::accessError(path, f.errorString());
    }
    if (error)
        *error = e;
    if (!e.ok())
        return false;
    s.salt = fromHex(entry(path, kSalt), kSaltBytes);
    bool ok = false;
    const int n = entry(path, kIterations).toInt(&ok);
    s.iterations = ok && n >= kMinIterations && n <= kMaxIterations ? n : 0;
    const QString hash = entry(path, kHash);
    s.hashPresent = !hash.isEmpty();
    s.hash = fromHex(hash, kKeyBytes);
    return true;
}

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    // Every byte is compared, whatever the first difference.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

bool writeEntry(const QString& path, const QString& key, const QString& value, FileError* error)
{
    QString why;
    if (ProfileFile::write(path, kSection, key, value, &why))
        return true;
    if (error)
        *error = FileError::accessError(path, why);
    return false;
}
} // namespace

QString ConsolePassword::firstPassword()
{
    return QStringLiteral("tidings");
}

QByteArray ConsolePassword::derive(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kKeyBytes);
}

int ConsolePassword::calibratedIterations()
{
    static const int measured = [] {
        // The fastest of a few short runs, scaled to the target time.
        constexpr int probe = 2000;
        qint64 best = -1;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer t;
            t.start();
            derive(QStringLiteral("calibration"), kNoSalt, probe);
            const qint64 ns = t.nsecsElapsed();
            if (best < 0 || ns < best)
                best = ns;
        }
        const double perMs = probe / (qMax<qint64>(best, 1) / 1e6);
        return static_cast<int>(qBound<double>(kMinIterations, perMs * TargetMs, kMaxIterations));
    }();
    return measured;
}

bool ConsolePassword::isSet(const QString& iniPath)
{
    return !entry(iniPath, kHash).isEmpty();
}

ConsolePassword::Check ConsolePassword::verify(const QString& iniPath, const QString& typed, FileError* error)
{
    Stored s;
    if (!readStored(iniPath, s, error))
        return Check::Unreadable;
    // The derivation runs in every case, so that no answer comes sooner than another.
    const QByteArray key = derive(typed, s.salt.isEmpty() ? kNoSalt : s.salt,
                                  s.iterations > 0 ? s.iterations : calibratedIterations());
    if (!s.hashPresent)
        return typed == firstPassword() ? Check::FirstPassword : Check::Wrong;
    if (s.salt.isEmpty() || s.iterations == 0 || s.hash.isEmpty()) {
        if (error)
            *error = {13,
                      QStringLiteral("The console password in %1 ([%2]) is damaged. Remove the [%2] section "
                                     "to open the console with the first password again.")
                          .arg(iniPath, kSection)};
        return Check::Damaged;
    }
    return sameBytes(key, s.hash) ? Check::Accepted : Check::Wrong;
}

bool ConsolePassword::store(const QString& iniPath, const QString& password, FileError* error)
{
    Stored s;
    if (!readStored(iniPath, s, error))
        return false;
    // The installation's salt and round count are made once, while no password is kept.
    if (s.salt.isEmpty()) {
        QByteArray salt(kSaltBytes, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
        if (!writeEntry(iniPath, kSalt, QString::fromLatin1(salt.toHex()), error))
            return false;
    }
    if (s.iterations == 0 &&
        !writeEntry(iniPath, kIterations, QString::number(calibratedIterations()), error))
        return false;
    // The hash is taken with what the file holds now, so that it matches what the next check reads.
    if (!readStored(iniPath, s, error))
        return false;
    if (s.salt.isEmpty() || s.iterations == 0) {
        if (error)
            *error = FileError::accessError(iniPath, QStringLiteral("the salt was not kept"));
        return false;
    }
    return writeEntry(iniPath, kHash, QString::fromLatin1(derive(password, s.salt, s.iterations).toHex()),
                      error);
}

bool ConsolePassword::change(modTidings& mod, QWidget* parent)
{
    return PasswordChangeDialog::Run(mod, parent, true);
}

bool ConsolePassword::chooseFirst(modTidings& mod, QWidget* parent)
{
    return PasswordChangeDialog::Run(mod, parent, false);
}
