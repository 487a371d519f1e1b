#pragma once
// Message files in the shared folder: names, and the purge of old files by the date in their names.
#include "common/records/recordfile.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace MessageStore
{
struct PurgeResult {
    int deleted = 0;
    bool skipped = false; // the retention was not a usable number of days
    FileError error;
};

// Deletes the ".rtf" files of msgPath, and the ".to" files that hold their addressing and the
// scheduler's journals, whose names begin with eight digits forming a date on or before
// `today` minus `retentionDays` days. Only the names count, not the files' own time stamps. A failed
// delete is passed over. A retention that is not a whole number of days of at least 0 purges nothing.
PurgeResult purge(const QString& msgPath, const QString& retentionDays, const QDate& today);

// A plain file name inside the message folder: not empty, no folder separators, not "." or "..".
bool isMessageFileName(const QString& name);

// The list's time stamp of a moment: "yyyymmddhhmmss".
QString Stamp(const QDateTime& when);
// Creates a new, empty message file named by the moment ("yyyymmddhhmmss.rtf"). When another message
// of the same second already has that name, "-2", "-3", ... follow the stamp, so the name keeps its
// time-stamp prefix and no message replaces another. The file is created exclusively, so two PCs
// saving in the same second cannot take the same name. Returns the name, empty on failure.
QString reserveFileName(const QString& msgPath, const QDateTime& when, FileError* error = nullptr);

// "Incoming Message from " + sender + ", " + date + " @ " + time, the date and time read from the
// stamp: the date as "m/d/yy", the time as "h:mm am/pm" for "12hr", else the stamp's own "hh:mm". A
// stamp too short for a part gives an empty part; a time the stamp does not hold is shown as it stands.
QString heading(const QString& sender, const QString& stamp, const QString& timeFormat);
} // namespace MessageStore
