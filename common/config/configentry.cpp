#include "common/config/configentry.h"

#include "common/config/profilefile.h"

#include <QFile>
#include <QThread>

namespace ConfigEntries
{
const ConfigEntry DataPath{"DataPath", "Path", 128, nullptr};
const ConfigEntry WinSockPort{"WinSock", "Port", 6, "5891"};
const ConfigEntry MessagesShowRecent{"Messages", "ShowRecent", 5, "False"};
const ConfigEntry MessagesMissed{"Messages", "Missed", 5, "True"};
const ConfigEntry MsgRetentionDays{"MsgRetention", "Days", 3, "7"};
const ConfigEntry TimeFormat{"Time", "Format", 4, "12hr"};
const ConfigEntry SignatureType{"Signature", "Type", 8, "login"};
const ConfigEntry ProfileType{"Profile", "Type", 8, "login"};
const ConfigEntry SchedulerPcName{"Scheduler", "PcName", 24, nullptr};
const ConfigEntry MainBackup{"Main", "Backup", 3, nullptr};
} // namespace ConfigEntries

namespace
{
// A file that a share client replaces by deleting it and renaming a new one into place is missing, or
// seen empty, for a moment; the share's caches can make that moment last a few hundred milliseconds.
// The waits before each new look, about a second in all.
constexpr int kGoneForAMomentMs[] = {50, 100, 200, 300, 400};

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

QString Config::get(const QString& file, const ConfigEntry& entry)
{
    QByteArray contents = contentsOf(file);
    const auto entryOf = [&entry](const QByteArray& bytes) {
        return ProfileFile::readFrom(bytes, QLatin1String(entry.section), QLatin1String(entry.key),
                                     entry.width);
    };
    QString value = entryOf(contents);
    // A file gone or empty for a moment is not "no settings": look again before writing the default
    // over it. Only a file that stays so, or an entry really empty in a file that holds something, gets
    // the default.
    for (const int wait : kGoneForAMomentMs) {
        if (!value.isEmpty() || !entry.defaultValue || !contents.isEmpty())
            break;
        QThread::msleep(static_cast<unsigned long>(wait));
        contents = contentsOf(file);
        value = entryOf(contents);
    }
    if (value.isEmpty() && entry.defaultValue) {
        value = QLatin1String(entry.defaultValue);
        // Written only when the entry still reads empty once the file is locked: a value another PC
        // wrote meanwhile stays, and is the one read.
        const int width = entry.width;
        ProfileFile::update(file, QLatin1String(entry.section), QLatin1String(entry.key),
                            [&value, width](const QString& stored) -> std::optional<QString> {
                                if (stored.left(width).isEmpty())
                                    return value;
                                value = stored.left(width);
                                return std::nullopt;
                            });
    }
    return value;
}

bool Config::set(const QString& file, const ConfigEntry& entry, const QString& value, QString* error)
{
    return ProfileFile::write(file, QLatin1String(entry.section), QLatin1String(entry.key), value, error);
}
