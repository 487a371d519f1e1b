#include "common/records/recordfile.h"

#include "common/codepage.h"

#include <QFile>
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
    return static_cast<int>(std::floor(static_cast<double>(info.size()) / m_length + 0.5));
}

QVector<QByteArray> RecordFile::readAll(FileError* error) const
{
    QVector<QByteArray> records;
    FileError err;
    const int n = count(&err);
    if (!err.ok() || n == 0) {
        if (error)
            *error = err;
        return records;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = FileError::accessError(m_path, file.errorString());
        return records;
    }
    const QByteArray all = file.readAll();
    records.reserve(n);
    for (int i = 0; i < n; ++i) {
        QByteArray rec = all.mid(i * m_length, m_length);
        if (rec.size() < m_length)
            rec = rec.leftJustified(m_length, ' ');
        records.append(rec);
    }
    if (error)
        *error = {};
    return records;
}

QByteArray RecordFile::read(int n, FileError* error) const
{
    if (n < 1) {
        if (error)
            *error = FileError::badRecordNumber(n);
        return {};
    }
    if (error)
        *error = {};
    QFile file(m_path);
    if (!file.exists())
        return Record::blank(m_length);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = FileError::accessError(m_path, file.errorString());
        return {};
    }
    QByteArray rec;
    if (file.seek(static_cast<qint64>(n - 1) * m_length))
        rec = file.read(m_length);
    if (rec.isEmpty())
        return Record::blank(m_length);
    return rec.leftJustified(m_length, ' ');
}

bool RecordFile::write(int n, const QByteArray& record, FileError* error) const
{
    if (error)
        *error = {};
    if (n < 1 || record.size() != m_length) {
        if (error)
            *error = {5, QStringLiteral("Invalid procedure call or argument")};
        return false;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadWrite)) {
        if (error)
            *error = FileError::accessError(m_path, file.errorString());
        return false;
    }
    const qint64 at = static_cast<qint64>(n - 1) * m_length;
    const qint64 size = file.size();
    QByteArray bytes = record;
    qint64 start = at;
    if (size < at) {
        // Complete a short last record (or a gap) with blanks rather than leave NUL bytes in it.
        bytes.prepend(QByteArray(static_cast<int>(at - size), ' '));
        start = size;
    }
    if (!file.seek(start) || file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = FileError::accessError(m_path, file.errorString());
        return false;
    }
    return true;
}

int RecordFile::firstFree(const std::function<bool(const QByteArray&)>& isFree, FileError* error) const
{
    FileError err;
    const QVector<QByteArray> records = readAll(&err);
    if (error)
        *error = err;
    if (!err.ok())
        return 0;
    for (int i = 0; i < records.size(); ++i) {
        if (isFree(records.at(i)))
            return i + 1;
    }
    return records.size() + 1;
}
