#pragma once
// Fixed-length record files of the shared folder: no header, record n (from 1) at (n - 1) x length,
// every field blank-padded 8-bit text, the last byte of a record a carriage return. Each call opens the
// file, reads or writes whole records and closes it again; nothing stays open between calls. Every call
// holds the file under a lock while it works (lockedfile.h): readers share it, a writer has it alone, so
// that no program on any PC reads a record half written or writes between another's read and write.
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
    // Another program kept the file locked longer than a routine ever holds it.
    static FileError locked(const QString& path);
    // A record holds this key already (added by another console since the key was checked).
    static constexpr int DuplicateKey = 457;
    static FileError duplicateKey(const QString& key, int n);
    // Record n no longer holds what the routine was asked to change: another console deleted it, or
    // deleted it and gave the record to another key, since it was shown.
    static constexpr int ChangedElsewhere = 17;
    static FileError changedElsewhere(const QString& path, int n);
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

class LockedFile;

class RecordFile
{
public:
    // The file while a routine holds it locked: whole records read and written through the lock.
    class Session
    {
    public:
        int count(FileError* error) const;
        QVector<QByteArray> readAll(FileError* error) const;
        QByteArray read(int n, FileError* error) const;
        bool write(int n, const QByteArray& record, FileError* error);

    private:
        friend class RecordFile;
        Session(const RecordFile& file, LockedFile& lock) : m_file(file), m_lock(lock) {}
        const RecordFile& m_file;
        LockedFile& m_lock;
    };
    using Work = std::function<bool(Session& file, FileError* error)>;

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
    // Runs work with the file locked for reading (shared with other readers; a missing file is not
    // created and holds no records). False when the file cannot be opened or locked or work fails.
    bool reading(const Work& work, FileError* error) const;
    // Runs work with the file locked for writing (no other program reads or writes it meanwhile; created
    // when missing), so that what work reads is still so when it writes: finding a free record and
    // taking it, or reading a record and writing it back changed, is one step for every other PC.
    bool updating(const Work& work, FileError* error) const;

private:
    bool locked(bool exclusive, const Work& work, FileError* error) const;

    QString m_path;
    int m_length;
};
