#pragma once
// Message files in the shared folder: names, and the purge of old files by the date in their names.
#include "recordfile.h"

#include <QDate>
#include <QString>

namespace MessageStore {
struct PurgeResult {
    int deleted = 0;
    bool skipped = false; // the retention was not a usable number of days
    FileError error;
};

// Deletes the ".rtf" files of msgPath whose names begin with eight digits forming a date on or before
// `today` minus `retentionDays` days. Only the names count, not the files' own time stamps. A failed
// delete is passed over. A retention that is not a whole number of days of at least 0 purges nothing.
PurgeResult Purge(const QString& msgPath, const QString& retentionDays, const QDate& today);
} // namespace MessageStore
