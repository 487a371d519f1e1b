#include "client/messagestore.h"

#include "common/hiddenfiles.h"
#include "common/identity.h"
#include "common/missed/addressingfile.h"
#include "common/timetext.h"

#include <QDir>
#include <QFile>

MessageStore::PurgeResult MessageStore::purge(const QString& msgPath, const QString& retentionDays,
                                              const QDate& today)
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
        dir.entryList({QStringLiteral("*.rtf"), QStringLiteral("*") + AddressingFile::extension()},
                      QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QString stamp = Identity::StripNull(name).left(8);
        if (stamp.size() != 8 ||
            !std::all_of(stamp.begin(), stamp.end(), [](QChar c) { return c.isDigit(); }))
            continue;
        const qint64 n = stamp.toLongLong();
        if (n != 0 && n <= cutoff && QFile::remove(dir.filePath(name))) {
            ++result.deleted;
            // The list of hidden names must not keep growing with files long gone.
            HiddenFiles::setHidden(dir.path(), name, false);
        }
    }
    return result;
}

QString MessageStore::Stamp(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString MessageStore::reserveFileName(const QString& msgPath, const QDateTime& when, FileError* error)
{
    const QString stamp = Stamp(when);
    for (int n = 1; n < 1000; ++n) {
        const QString name =
            n == 1 ? stamp + QStringLiteral(".rtf") : QStringLiteral("%1-%2.rtf").arg(stamp).arg(n);
        QFile file(QDir(msgPath).filePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (error)
                *error = {};
            return name;
        }
        if (!file.exists()) {
            if (error)
                *error = FileError::accessError(file.fileName(), file.errorString());
            return {};
        }
    }
    if (error)
        *error = FileError::accessError(msgPath, QStringLiteral("no free name"));
    return {};
}

namespace
{
QString headingDate(const QString& stamp)
{
    const QDate d = QDate::fromString(stamp.left(8), QStringLiteral("yyyyMMdd"));
    return d.isValid() ? TimeText::messageDate(d) : QString();
}

QString headingTime(const QString& stamp, const QString& timeFormat)
{
    if (stamp.size() < 12)
        return {};
    const QString hhmm = stamp.mid(8, 2) + QLatin1Char(':') + stamp.mid(10, 2);
    const QTime t = QTime::fromString(hhmm, QStringLiteral("HH:mm"));
    return t.isValid() ? TimeText::clock(t, timeFormat, TimeText::Form::Heading) : hhmm;
}
} // namespace

QString MessageStore::heading(const QString& sender, const QString& stamp, const QString& timeFormat)
{
    return QStringLiteral("Incoming Message from ") + sender + QStringLiteral(", ") + headingDate(stamp) +
           QStringLiteral(" @ ") + headingTime(stamp, timeFormat);
}

bool MessageStore::isMessageFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}
