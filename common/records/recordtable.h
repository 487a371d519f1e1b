#pragma once
// The routines of a record file whose records carry their own number and can be freed: listing the
// used records, reading one, adding into the first free slot, rewriting one whole and freeing one.
// Rec describes the record: Length, its RecNo field, fromBytes, toBytes(n) (RecNo written from n, the
// last byte a carriage return) and isFree. Each call opens the file, works on whole records and closes
// it again; nothing stays open between calls.
#include "common/records/recordfile.h"

template <class Rec> class RecordTable
{
public:
    explicit RecordTable(QString path) : m_file(std::move(path), Rec::Length) {}

    // The highest record number the RecNo field can hold.
    static constexpr int maxRecords()
    {
        int max = 1;
        for (int i = 0; i < Rec::RecNo.width; ++i)
            max *= 10;
        return max - 1;
    }

    // The used records in file order, fields as stored; free slots are skipped.
    QVector<Rec> list(FileError* error) const
    {
        QVector<Rec> used;
        for (const QByteArray& record : m_file.readAll(error)) {
            if (!Rec::isFree(record))
                used.append(Rec::fromBytes(record));
        }
        return used;
    }

    // Record n as stored; beyond the end of the file a blank record.
    Rec read(int n, FileError* error) const { return Rec::fromBytes(m_file.read(n, error)); }

    // What add checks, under the lock, in the records as they are when it takes its record; an error it
    // returns stops the add (a profile another console added meanwhile under the same key).
    using Check = std::function<FileError(const QVector<QByteArray>& records)>;

    // Writes rec whole into the first free record or, with none free, after the last one. Finding the
    // record and writing it is one step under the file's lock: two programs adding at the same moment
    // never take the same record, and records added just before count. Returns the record number, 0 on
    // error. A number wider than RecNo is refused: its cut digits would name another record.
    int add(const Rec& rec, FileError* error, const Check& check = {}) const
    {
        int n = 0;
        const bool ok = m_file.updating(
            [&](RecordFile::Session& f, FileError* e) {
                const QVector<QByteArray> records = f.readAll(e);
                if (!e->ok())
                    return false;
                if (check)
                    *e = check(records);
                if (!e->ok())
                    return false;
                n = records.size() + 1;
                for (int i = 0; i < records.size(); ++i) {
                    if (Rec::isFree(records.at(i))) {
                        n = i + 1;
                        break;
                    }
                }
                if (n > maxRecords()) {
                    *e = FileError::full(m_file.path(), maxRecords());
                    return false;
                }
                return f.write(n, rec.toBytes(n), e);
            },
            error);
        return ok ? n : 0;
    }

    // Writes record n whole from rec, RecNo from n.
    bool rewrite(int n, const Rec& rec, FileError* error) const
    {
        return m_file.write(n, rec.toBytes(n), error);
    }

    // Frees record n in place: RecNo rewritten from n, every other field blank. The file never
    // shrinks, so record numbers stay stable.
    bool free(int n, FileError* error) const { return rewrite(n, Rec{}, error); }

private:
    RecordFile m_file;
};
