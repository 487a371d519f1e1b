/*
 * Reads and writes the schedule file as fixed 212-byte records, mapping fields through one table
 * that fromBytes, toBytes and trimmed all walk. A record with a blank MsgFile is free. Adding
 * fills the first free record before growing the file, and deleting blanks a record in place so
 * record numbers stay put. Adding a batch, the list delete and the update or delete of a shown
 * schedule each read and write inside one RecordFile::updating call, so another PC's editor cannot
 * act between the read and the write.
 */
#include "common/records/schrec.h"

#include "common/identity.h"
#include "common/records/recordtable.h"

#include <QFile>

#include <functional>

namespace
{
// Fields in record order. RecEnd has no member, so encode leaves the carriage return that blank()
// put there.
const TextField<SchRec> kFields[] = {
    {SchRec::RecNo, &SchRec::recNo},     {SchRec::SchType, &SchRec::schType},
    {SchRec::SchDate, &SchRec::schDate}, {SchRec::SchDay, &SchRec::schDay},
    {SchRec::SchTime, &SchRec::schTime}, {SchRec::RcptType, &SchRec::rcptType},
    {SchRec::RcptNo, &SchRec::rcptNo},   {SchRec::SentBy, &SchRec::sentBy},
    {SchRec::SendTo, &SchRec::sendTo},   {SchRec::MsgFile, &SchRec::msgFile},
};

RecordTable<SchRec> table(const QString& dataPath)
{
    return RecordTable<SchRec>(SchFile::path(dataPath));
}

// Error 6 with the schedule editor's own wording, returned when the room check finds too few
// records for a batch.
FileError fileFull(int records)
{
    return {6, QStringLiteral("The schedule file is full (%1 schedules): delete schedules before adding "
                              "more. Nothing was added.")
                   .arg(records)};
}
} // namespace

SchRec SchRec::fromBytes(const QByteArray& r)
{
    return Record::decode<SchRec>(r, kFields);
}

QByteArray SchRec::toBytes(int n) const
{
    QByteArray r = Record::encode(*this, kFields, Length);
    // RecNo always comes from the record's position, not the stored recNo: n = 7 gives "007".
    Record::setField(r, RecNo, Record::number(n, RecNo.width));
    return r;
}

bool SchRec::isFree(const QByteArray& record)
{
    return Record::field(record, MsgFile).trimmed().isEmpty();
}

SchRec SchRec::trimmed() const
{
    SchRec t = *this;
    for (const TextField<SchRec>& f : kFields) {
        // recNo is kept as stored, three zero-padded characters.
        if (f.value != &SchRec::recNo)
            t.*f.value = (t.*f.value).trimmed();
    }
    return t;
}

bool SchRec::sameAs(const SchRec& other) const
{
    const SchRec a = trimmed(), b = other.trimmed();
    return a.schType == b.schType && a.schDate == b.schDate && a.schDay == b.schDay &&
           a.schTime == b.schTime && a.rcptType == b.rcptType && a.sentBy == b.sentBy &&
           a.sendTo == b.sendTo && a.msgFile == b.msgFile;
}

int SchRec::number() const
{
    bool ok = false;
    // "012" gives 12, while a blank field, "0" or text that is no number gives 0.
    const int n = recNo.trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

QString SchRec::recipientNumber(int n)
{
    // 7 gives "07", and 123 stays "123" because the width is only a minimum.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString SchRec::timeText(const QString& hour, const QString& minute, const QString& amPm)
{
    // "09", "05" and "PM" give "09:05 PM", exactly the 8 characters of SchTime.
    return hour + QLatin1Char(':') + minute + QLatin1Char(' ') + amPm;
}

QString SchFile::path(const QString& dataPath)
{
    return Text::joinPath(dataPath, QStringLiteral("TidingsSch.dat"));
}

namespace
{
// The record a new schedule takes: the first free one, else the one after the last.
int firstFree(const QVector<QByteArray>& records)
{
    for (int i = 0; i < records.size(); ++i) {
        if (SchRec::isFree(records.at(i)))
            return i + 1;
    }
    // Records 1 to 4 with record 3 free give 3; with none free they give 5.
    return static_cast<int>(records.size()) + 1;
}

int roomIn(const QVector<QByteArray>& records)
{
    const int max = RecordTable<SchRec>::maxRecords();
    int free = 0;
    // Only the first maxRecords (999) records count, since a record past them has no number RecNo
    // can hold. Five records with two free leave 2 + (999 - 5) = 996, and qMax keeps an overlong
    // file from going negative.
    for (int i = 0; i < records.size() && i < max; ++i) {
        if (SchRec::isFree(records.at(i)))
            ++free;
    }
    return free + qMax(0, max - static_cast<int>(records.size()));
}
} // namespace

int SchFile::room(const QString& dataPath, FileError* error)
{
    // The read takes and releases its own lock, so the answer can be out of date by the time of an
    // add, which checks room again under its own lock.
    return roomIn(RecordFile(path(dataPath), SchRec::Length).readAll(error));
}

QVector<SchRec> SchFile::SchRecLst(const QString& dataPath, FileError* error, QVector<int>* numbers)
{
    QFile file(path(dataPath));
    // Creates the missing file empty. A failed open is passed over and the list then comes back
    // empty.
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.close();
    QVector<SchRec> used;
    const QVector<QByteArray> records = RecordFile(path(dataPath), SchRec::Length).readAll(error);
    for (int i = 0; i < records.size(); ++i) {
        if (SchRec::isFree(records.at(i)))
            continue;
        used.append(SchRec::fromBytes(records.at(i)).trimmed());
        // numbers get the record's position, which is the number the other routines take, not its
        // stored RecNo.
        if (numbers)
            numbers->append(i + 1);
    }
    return used;
}

SchRec SchFile::SchRecDsp(const QString& dataPath, int n, FileError* error)
{
    return table(dataPath).read(n, error);
}

bool SchFile::SchRecAdd(const QString& dataPath, const QVector<SchRec>& recs, QVector<int>* written,
                        FileError* error)
{
    // One step under the file's lock: another editor adding at the same moment neither takes the same
    // records nor fills the file halfway through.
    QVector<int> taken;
    const bool ok = RecordFile(path(dataPath), SchRec::Length)
                        .updating(
                            [&](RecordFile::Session& f, FileError* e) {
                                // Checked before any write, so a batch that does not fit writes
                                // nothing. e->ok() keeps a failed read's error from being replaced
                                // by "full".
                                if (roomIn(f.readAll(e)) < recs.size() && e->ok())
                                    *e = fileFull(RecordTable<SchRec>::maxRecords());
                                for (int i = 0; e->ok() && i < recs.size(); ++i) {
                                    // The records are counted afresh for each one.
                                    const int n = firstFree(f.readAll(e));
                                    if (e->ok() && f.write(n, recs.at(i).toBytes(n), e))
                                        taken.append(n);
                                }
                                return e->ok();
                            },
                            error);
    // Appended even when the add stopped partway, so the caller learns which records were written
    // before the error.
    if (written)
        *written += taken;
    return ok;
}

bool SchFile::SchRecUpd(const QString& dataPath, int n, const SchRec& rec, FileError* error)
{
    return table(dataPath).rewrite(n, rec, error);
}

bool SchFile::SchRecDel(const QString& dataPath, const QVector<int>& numbers, FileError* error)
{
    return RecordFile(path(dataPath), SchRec::Length)
        .updating(
            [&numbers](RecordFile::Session& f, FileError* e) {
                // Counted once under the lock. Numbers beyond it are skipped so that a delete
                // never grows the file.
                const int count = f.count(e);
                for (int i = 0; e->ok() && i < numbers.size(); ++i) {
                    const int n = numbers.at(i);
                    if (n <= count)
                        f.write(n, SchRec{}.toBytes(n), e);
                }
                return e->ok();
            },
            error);
}

namespace
{
// Rewrites record n with what make gives for it, while the record still holds the schedule shown; a
// free record is left free when leaveFree.
bool whileShown(const QString& dataPath, int n, const SchRec& shown, bool leaveFree,
                const std::function<SchRec()>& make, FileError* error)
{
    const RecordFile file(SchFile::path(dataPath), SchRec::Length);
    return file.updating(
        [&](RecordFile::Session& f, FileError* e) {
            // A failing count sets e and the check below stops the work. Beyond the end the record
            // is blank, which is free: a delete then counts as done, while an update finds it
            // changed.
            const QByteArray now = n <= f.count(e) ? f.read(n, e) : Record::blank(SchRec::Length);
            if (!e->ok())
                return false;
            if (leaveFree && SchRec::isFree(now))
                return true;
            // Compared through sameAs, so a difference in RecNo or RcptNo alone does not count as
            // a change.
            if (!SchRec::fromBytes(now).sameAs(shown)) {
                *e = FileError::changedElsewhere(file.path(), n);
                return false;
            }
            // make runs only after the record is confirmed, still under the lock.
            return f.write(n, make().toBytes(n), e);
        },
        error);
}
} // namespace

bool SchFile::SchRecUpd(const QString& dataPath, int n, const SchRec& rec, const SchRec& shown,
                        FileError* error)
{
    // leaveFree is false, so a schedule freed on another PC is reported as changed rather than
    // written again.
    return whileShown(
        dataPath, n, shown, false, [&rec] { return rec; }, error);
}

bool SchFile::SchRecDel(const QString& dataPath, int n, const SchRec& shown, FileError* error)
{
    // SchRec{} writes blank fields with RecNo from n, the same free record that the list delete
    // writes.
    return whileShown(
        dataPath, n, shown, true, [] { return SchRec{}; }, error);
}
