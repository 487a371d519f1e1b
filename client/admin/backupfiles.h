#pragma once
// Backups of the shared configuration: the user profiles, the groups and the global settings copied
// into the folder Backup of the shared folder under their base names with a three-digit generation
// number as extension ("TidingsUsr.010"). The generation counts up in [Main] Backup of TidingsSys.ini
// and wraps after 999. No windows here: the console reports what came back.
#include "common/records/recordfile.h"

#include <QString>
#include <QStringList>

namespace Backup
{
struct Result {
    QString generation;  // the generation written into [Main] Backup; empty when the counter failed
    FileError error;     // an error before the copies (the counter, the folder): nothing was copied
    FileError copyError; // the first copy of an existing file that failed; the other copies were still made
    QStringList copied;  // the copies made, by file name
};

// The generation after a stored counter, three digits: an empty counter, "999" or one that is no
// whole number from 0 to 998 starts again at "001". Only the first three characters count.
QString nextGeneration(const QString& stored);

// The folder of the copies inside the shared folder.
QString folder(const QString& dataPath);

// Counts the generation up (written before the copies, so that the copy of the settings file holds its
// own number; read and written under the settings file's lock, so two consoles never take one number),
// creates the folder when missing, then copies each existing file. A copy is whole or absent: it is
// written under a temporary name in the folder and renamed over any copy of the same name.
Result run(const QString& dataPath);
} // namespace Backup
