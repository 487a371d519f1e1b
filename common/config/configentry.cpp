#include "common/config/configentry.h"

#include "common/config/profilefile.h"

namespace ConfigEntries
{
const ConfigEntry DataPath{"DataPath", "Path", 128, nullptr};
const ConfigEntry WinSockPort{"WinSock", "Port", 6, "5891"};
const ConfigEntry MessagesShowRecent{"Messages", "ShowRecent", 5, "False"};
const ConfigEntry MsgRetentionDays{"MsgRetention", "Days", 3, "7"};
const ConfigEntry TimeFormat{"Time", "Format", 4, "12hr"};
const ConfigEntry SignatureType{"Signature", "Type", 8, "login"};
const ConfigEntry ProfileType{"Profile", "Type", 8, "login"};
const ConfigEntry SchedulerPcName{"Scheduler", "PcName", 24, nullptr};
const ConfigEntry MainBackup{"Main", "Backup", 3, nullptr};
} // namespace ConfigEntries

QString Config::get(const QString& file, const ConfigEntry& entry)
{
    QString value =
        ProfileFile::read(file, QLatin1String(entry.section), QLatin1String(entry.key), entry.width);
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
