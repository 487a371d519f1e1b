/*
 * Backs up the shared configuration. run first counts the generation up in TidingsSys.ini under
 * ProfileFile::update and keeps it in the result. It then creates the Backup folder when missing
 * and copies each existing source file as base name plus generation. A failure in the counter or
 * the folder stops before any copy; a failed copy is recorded while the remaining files are still
 * tried.
 */
#include "client/admin/backupfiles.h"

#include "common/config/configentry.h"
#include "common/config/profilefile.h"
#include "common/identity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace
{
// The settings file comes last, after its counter has already been written.
const char* const kSources[] = {"TidingsUsr.dat", "TidingsGrp.dat", "TidingsSys.ini"};

// Copies source to target whole: a temporary file beside the target, renamed over it at the end.
FileError copyWhole(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return FileError::accessError(source, in.errorString());
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return FileError::accessError(source, in.errorString());
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return FileError::accessError(target, out.errorString());
    if (out.write(bytes) != bytes.size() || !out.commit())
        return FileError::accessError(target, out.errorString());
    return {};
}
} // namespace

QString Backup::nextGeneration(const QString& stored)
{
    const QString counter = stored.left(ConfigEntries::MainBackup.width).trimmed();
    int last = 0;
    // "998" gives 999; "999", an empty counter or a value outside 0 to 998 gives 1. A fraction
    // such as 5.5 is cut to 5.
    if (!counter.isEmpty() && counter != QLatin1String("999")) {
        const double value = Text::val(counter);
        if (value >= 0 && value < 999)
            last = static_cast<int>(value);
    }
    return Record::number(last + 1, 3);
}

QString Backup::folder(const QString& dataPath)
{
    return Text::joinPath(dataPath, QStringLiteral("Backup"));
}

Backup::Result Backup::run(const QString& dataPath)
{
    Result r;
    const QString settings = Text::joinPath(dataPath, QStringLiteral("TidingsSys.ini"));
    QString reason;
    QString generation;
    const bool counted = ProfileFile::update(
        settings, QLatin1String(ConfigEntries::MainBackup.section),
        QLatin1String(ConfigEntries::MainBackup.key),
        [&generation](const QString& stored) {
            generation = nextGeneration(stored);
            return std::optional<QString>(generation);
        },
        &reason);
    if (!counted) {
        r.error = FileError::accessError(settings, reason);
        return r;
    }
    r.generation = generation;

    const QString target = folder(dataPath);
    // mkdir makes one level only, so a missing data folder ends here as pathNotFound.
    if (!Identity::FolderExists(target) && !QDir().mkdir(target)) {
        r.error = FileError::pathNotFound(target);
        return r;
    }

    for (const char* name : kSources) {
        const QString source = Text::joinPath(dataPath, QLatin1String(name));
        // A missing source file is skipped, not reported.
        if (!QFileInfo(source).isFile())
            continue; // nothing to back up yet
        const QString copyName = QFileInfo(source).completeBaseName() + QLatin1Char('.') + generation;
        const FileError e = copyWhole(source, Text::joinPath(target, copyName));
        if (e.ok())
            r.copied.append(copyName);
        else if (r.copyError.ok())
            r.copyError = e;
    }
    return r;
}
