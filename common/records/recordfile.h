#pragma once
// Fixed-length record files of the shared folder: no header, record n (from 1) at (n - 1) x length,
// every field blank-padded 8-bit text, the last byte of a record a carriage return. Each call opens the
// file, reads or writes whole records and closes it again; nothing stays open between calls.
#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>

struct FieldDef {
    int offset;
    int width;
};

// A text field of a record type: where it lies, and the member of Rec that holds its value.
template <class Rec> struct TextField {
    FieldDef def;
    QString Rec::*value;
};

// The outcome of a file operation, with the error numbers the programs report.
struct FileError {
    int number = 0;
    QString description;
    bool ok() const { return number == 0; }
    static FileError none() { return {}; }
    static FileError fileNotFound(const QString& path);
    static FileError pathNotFound(const QString& path);
    static FileError accessError(const QString& path, const QString& reason);
    static FileError badRecordNumber(int n);
    // The file holds as many records as its record numbers can count.
    static FileError full(const QString& path, int records);
};

namespace Record
{
// A record of the given length filled with blanks and ending with a carriage return.
QByteArray blank(int length);
// The field's text as stored (trailing blanks kept).
QString field(const QByteArray& record, FieldDef f);
// Stores text left-aligned, blank-padded and cut at the field width.
void setField(QByteArray& record, FieldDef f, const QString& text);
// The field's text, zero-padded on the left to its width (record numbers).
QString number(int value, int width);

// Every field of a table read into a record, as stored (trailing blanks kept).
template <class Rec, class Fields> Rec decode(const QByteArray& record, const Fields& fields)
{
    Rec rec;
    for (const TextField<Rec>& f : fields)
        rec.*f.value = field(record, f.def);
    return rec;
}
// A blank record of the given length with every field of a table set from rec.
template <class Rec, class Fields> QByteArray encode(const Rec& rec, const Fields& fields, int length)
{
    QByteArray record = blank(length);
    for (const TextField<Rec>& f : fields)
        setField(record, f.def, rec.*f.value);
    return record;
}
} // namespace Record

class RecordFile
{
public:
    RecordFile(QString path, int recordLength);

    const QString& path() const { return m_path; }
    int recordLength() const { return m_length; }

    // Number of records: the file length divided by the record length, rounded to the nearest whole
    // number. A missing file has none.
    int count(FileError* error = nullptr) const;
    // All records in file order. A short last record is completed with blanks.
    QVector<QByteArray> readAll(FileError* error) const;
    // Record n (from 1); beyond the end of the file it reads as a blank record. A number below 1 is an
    // error.
    QByteArray read(int n, FileError* error) const;
    // Writes record n whole, creating the file when missing. A gap before it is filled with blanks.
    bool write(int n, const QByteArray& record, FileError* error) const;
    // First record for which isFree holds, else count + 1.
    int firstFree(const std::function<bool(const QByteArray&)>& isFree, FileError* error) const;

private:
    QString m_path;
    int m_length;
};
