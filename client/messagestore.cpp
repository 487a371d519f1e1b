#include "messagestore.h"

#include "identity.h"

#include <QDir>
#include <QFile>

MessageStore::PurgeResult MessageStore::Purge(const QString& msgPath, const QString& retentionDays, const QDate& today)
{
    PurgeResult result;
    bool ok = false;
    const int days = retentionDays.trimmed().toInt(&ok);
    if (!ok || days < 0) {
        result.skipped = true;
        return result;
    }
    const QDir dir(msgPath);
    if (!dir.exists()) {
        result.error = FileError::pathNotFound(msgPath);
        return result;
    }
    const qint64 cutoff = today.addDays(-days).toString(QStringLiteral("yyyyMMdd")).toLongLong();
    const QStringList names =
        dir.entryList({QStringLiteral("*.rtf")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QString stamp = Identity::StripNull(name).left(8);
        if (stamp.size() != 8 || !std::all_of(stamp.begin(), stamp.end(), [](QChar c) { return c.isDigit(); }))
            continue;
        const qint64 n = stamp.toLongLong();
        if (n != 0 && n <= cutoff && QFile::remove(dir.filePath(name)))
            ++result.deleted;
    }
    return result;
}
