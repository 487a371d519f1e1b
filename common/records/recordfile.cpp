#include "common/records/recordfile.h"

#include "common/codepage.h"
#include "common/records/lockedfile.h"

#include <QFileInfo>

#include <cmath>

FileError FileError::fileNotFound(const QString& path)
{
    return {53, QStringLiteral("File not found: %1").arg(path)};
}

FileError FileError::pathNotFound(const QString& path)
{
    return {76, QStringLiteral("Path not found: %1").arg(path)};
}

FileError FileError::accessError(const QString& path, const QString& reason)
{
    return {75, QStringLiteral("Path/File access error: %1 (%2)").arg(path, reason)};
}

FileError FileError::locked(const QString& path)
{
    return {70, QStringLiteral("Permission denied: %1 stays locked by another program").arg(path)};
}

FileError FileError::duplicateKey(const QString& key, int n)
{
    return {DuplicateKey, QStringLiteral("Duplicate key: %1 is already record %2").arg(key).arg(n)};
}

FileError FileError::changedElsewhere(const QString& path, int n)
{
    return {ChangedElsewhere,
            QStringLiteral("Can't perform requested operation: record %1 of %2 was changed on another PC")
                .arg(n)
                .arg(path)};
}

FileError FileError::badRecordNumber(int n)
{
    return {63, QStringLiteral("Bad record number: %1").arg(n)};
}

FileError FileError::full(const QString& path, int records)
{
    return {6, QStringLiteral("Overflow: %1 already holds %2 records").arg(path).arg(records)};
}

QByteArray Record::blank(int length)
{
    QByteArray r(length, ' ');
    if (length > 0)
        r[length - 1] = '\r';
    return r;
}

QString Record::field(const QByteArray& record, FieldDef f)
{
    return CodePage::toUnicode(record.mid(f.offset, f.width));
}

void Record::setField(QByteArray& record, FieldDef f, const QString& text)
{
    QByteArray bytes = CodePage::fromUnicode(text.left(f.width));
    bytes = bytes.leftJustified(f.width, ' ', true);
    if (record.size() < f.offset + f.width)
        record = record.leftJustified(f.offset + f.width, ' ');
    record.replace(f.offset, f.width, bytes);
}

QString Record::number(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')).right(width);
}

RecordFile::RecordFile(QString path, int recordLength) : m_path(std::move(path)), m_length(recordLength) {}

namespace
{
// The file length divided by the record length, rounded to the nearest whole number.
int recordsIn(qint64 bytes, int length)
{
    return static_cast<int>(std::floor(static_cast<double>(bytes) / length + 0.5));
}
} // namespace

int RecordFile::count(FileError* error) const
{
    if (error)
        *error = {};
    const QFileInfo info(m_path);
    if (!info.exists())
        return 0;
    if (!info.isFile()) {
        if (error)
            *error = FileError::accessError(m_path, QStringLiteral("not a file"));
        return 0;
    }
    return recordsIn(info.size(), m_length);
}

bool RecordFile::locked(bool exclusive, const Work& work, FileError* error) const
{
    FileError err;
    LockedFile lock(m_path, exclusive ? LockedFile::Mode::Exclusive : LockedFile::Mode::Shared);
    bool ok = lock.open(&err);
    if (ok) {
        Session session(*this, lock);
        ok = work(session, &err);
        if (!ok && err.ok())
            err = FileError::accessError(m_path, QStringLiteral("not done"));
    }
    if (error)
        *error = err;
    return ok;
}

bool RecordFile::reading(const Work& work, FileError* error) const
{
    return locked(false, work, error);
}

bool RecordFile::updating(const Work& work, FileError* error) const
{
    return locked(true, work, error);
}

QVector<QByteArray> RecordFile::readAll(FileError* error) const
{
    QVector<QByteArray> records;
    reading(
        [&records](Session& f, FileError* e) {
            records = f.readAll(e);
            return e->ok();
        },
        error);
    return records;
}

QByteArray RecordFile::read(int n, FileError* error) const
{
    QByteArray record;
    reading(
        [&record, n](Session& f, FileError* e) {
            record = f.read(n, e);
            return e->ok();
        },
        error);
    return record;
}

bool RecordFile::write(int n, const QByteArray& record, FileError* error) const
{
    if (n < 1 || record.size() != m_length) {
        // Refused before the file is opened, so that nothing is created for it.
        if (error)
            *error = {5, QStringLiteral("Invalid procedure call or argument")};
        return false;
    }
    return updating([n, &record](Session& f, FileError* e) { return f.write(n, record, e); }, error);
}

// ---- the locked file --------------------------------------------------------------------------------

int RecordFile::Session::count(FileError* error) const
{
    return recordsIn(m_lock.size(error), m_file.m_length);
}

QVector<QByteArray> RecordFile::Session::readAll(FileError* error) const
{
    QVector<QByteArray> records;
    const int length = m_file.m_length;
    FileError err;
    const int n = count(&err);
    const QByteArray all = err.ok() ? m_lock.readAt(0, static_cast<qint64>(n) * length, &err) : QByteArray();
    if (err.ok()) {
        records.reserve(n);
        for (int i = 0; i < n; ++i) {
            QByteArray rec = all.mid(i * length, length);
            // A short last record is completed with blanks.
            if (rec.size() < length)
                rec = rec.leftJustified(length, ' ');
            records.append(rec);
        }
    }
    if (error)
        *error = err;
    return records;
}

QByteArray RecordFile::Session::read(int n, FileError* error) const
{
    const int length = m_file.m_length;
    FileError err;
    QByteArray rec;
    if (n < 1)
        err = FileError::badRecordNumber(n);
    else
        rec = m_lock.readAt(static_cast<qint64>(n - 1) * length, length, &err);
    if (error)
        *error = err;
    if (!err.ok())
        return {};
    // Beyond the end of the file a record reads as blank.
    return rec.isEmpty() ? Record::blank(length) : rec.leftJustified(length, ' ');
}

bool RecordFile::Session::write(int n, const QByteArray& record, FileError* error)
{
    const int length = m_file.m_length;
    FileError err;
    if (n < 1 || record.size() != length)
        err = {5, QStringLiteral("Invalid procedure call or argument")};
    const qint64 at = static_cast<qint64>(n - 1) * length;
    const qint64 size = err.ok() ? m_lock.size(&err) : 0;
    if (err.ok()) {
        QByteArray bytes = record;
        qint64 start = at;
        if (size < at) {
            // Records before this one that the file does not hold yet are written blank, rather than
            // left as NUL bytes: a short last record is completed (blanks, then its carriage return),
            // a piece of less than half a record, which counts as none, is written over.
            const qint64 counted = static_cast<qint64>(recordsIn(size, length)) * length;
            QByteArray fill =
                counted > size ? QByteArray(static_cast<int>(counted - size - 1), ' ') + '\r' : QByteArray();
            for (qint64 r = counted; r < at; r += length)
                fill += Record::blank(length);
            bytes.prepend(fill);
            start = qMin(size, counted);
        }
        m_lock.writeAt(start, bytes, &err);
    }
    if (error)
        *error = err;
    return err.ok();
}
