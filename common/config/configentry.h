#pragma once
// The configuration entries of the programs and the "get"/"set" semantics every accessor shares.
#include <QString>

struct ConfigEntry {
    const char* section;
    const char* key;
    int width;                // largest number of characters read
    const char* defaultValue; // written back when the entry reads empty; nullptr: none
};

namespace ConfigEntries
{
// Tidings.ini / TidingsSch.ini beside the program: never written by the programs.
extern const ConfigEntry DataPath;
// TidingsSys.ini in the shared folder.
extern const ConfigEntry WinSockPort;
extern const ConfigEntry MessagesShowRecent;
// "False" turns off the listing of messages a PC missed while it was off (and the files it needs).
extern const ConfigEntry MessagesMissed;
extern const ConfigEntry MsgRetentionDays;
extern const ConfigEntry TimeFormat;
extern const ConfigEntry SignatureType;
extern const ConfigEntry ProfileType;
extern const ConfigEntry SchedulerPcName;
extern const ConfigEntry MainBackup;
} // namespace ConfigEntries

namespace Config
{
// "get": the stored value cut at the entry's width; when it is empty and the entry has a default,
// the default is returned and written into the file (a failed write leaves the file as it was).
QString get(const QString& file, const ConfigEntry& entry);
// "set": writes value into the entry. Returns false (and the reason in *error) when the file could not
// be written.
bool set(const QString& file, const ConfigEntry& entry, const QString& value, QString* error = nullptr);
} // namespace Config
