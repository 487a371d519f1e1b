// The record files of the shared folder (users, groups, schedules): any bytes listed and read as
// records, then one record rewritten and one added. Reading whole and record by record agree; a rewrite
// changes only its own record; an add takes the first free record, or the one after the last.
//
// Input: the table (one byte), which record to rewrite (one byte), the record to rewrite and the one to add
// (each a length byte and its bytes), then the file.
#include "common/records/grprec.h"
#include "common/records/recordtable.h"
#include "common/records/schrec.h"
#include "common/records/userprofile.h"
#include "common/records/usrrec.h"
#include "tests/fuzz/fuzzcheck.h"

#include <QFile>

namespace
{
void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        Fuzz::fail("cannot write the record file");
}

QVector<QByteArray> records(const RecordFile& file)
{
    FileError e;
    const QVector<QByteArray> all = file.readAll(&e);
    Fuzz::check(e.ok(), "reading the records failed", e.description);
    return all;
}

template <class Rec> Rec recordFrom(const QByteArray& bytes)
{
    return Rec::fromBytes(bytes.leftJustified(Rec::Length, ' ', true));
}

// Reading, rewriting and adding on any file of the table.
template <class Rec> void checkTable(const QString& path, int choice, const QByteArray& rewritten)
{
    const RecordFile file(path, Rec::Length);
    const QVector<QByteArray> all = records(file);
    Fuzz::check(all.size() == file.count(), "count and records differ");
    int used = 0;
    for (int n = 1; n <= all.size(); ++n) {
        Fuzz::check(all.at(n - 1).size() == Rec::Length, "record of the wrong length");
        FileError e;
        Fuzz::check(file.read(n, &e) == all.at(n - 1) && e.ok(), "a record read alone differs");
        used += Rec::isFree(all.at(n - 1)) ? 0 : 1;
    }
    const RecordTable<Rec> table(path);
    FileError e;
    const QVector<Rec> listed = table.list(&e);
    Fuzz::check(e.ok() && listed.size() == used, "the used records listed");
    // (A piece after the last record, shorter than half a record, is no record for the count but reads
    // as one: so the record after it.)
    Fuzz::check(table.read(all.size() + 2, &e).toBytes(all.size() + 2) == Rec{}.toBytes(all.size() + 2),
                "a record beyond the end is not blank");

    const int n = choice % (all.size() + 2) + 1;
    const Rec rec = recordFrom<Rec>(rewritten);
    Fuzz::check(table.rewrite(n, rec, &e), "rewrite failed", e.description);
    const QVector<QByteArray> after = records(file);
    Fuzz::check(after.size() == qMax<qsizetype>(all.size(), n), "rewrite changed the number of records");
    for (int i = 0; i < all.size(); ++i) {
        // A short last record (read completed with blanks) gets its carriage return when a record after
        // it is written.
        const bool completed =
            i + 1 == all.size() && n > all.size() && after.at(i) == all.at(i).left(Rec::Length - 1) + '\r';
        if (i != n - 1 && !completed)
            Fuzz::check(after.at(i) == all.at(i), "rewrite changed another record", Fuzz::shown(all.at(i)));
    }
    Fuzz::check(after.at(n - 1) == rec.toBytes(n), "the record rewritten reads otherwise");
    for (int i = all.size(); i < n - 1; ++i)
        Fuzz::check(after.at(i) == Record::blank(Rec::Length), "a gap is not blank records");
}

// Adding into any file of the table (users and schedules; the sixteen groups are written by number).
template <class Rec> void checkAdd(const QString& path, const QByteArray& added)
{
    const RecordFile file(path, Rec::Length);
    const RecordTable<Rec> table(path);
    const QVector<QByteArray> after = records(file);
    FileError e;
    int free = after.size() + 1;
    for (int i = 0; i < after.size(); ++i) {
        if (Rec::isFree(after.at(i))) {
            free = i + 1;
            break;
        }
    }
    const int taken = table.add(recordFrom<Rec>(added), &e);
    if (free > RecordTable<Rec>::maxRecords())
        Fuzz::check(taken == 0 && !e.ok(), "a record added beyond the last number");
    else
        Fuzz::check(taken == free && e.ok(), "add did not take the first free record", e.description);
}

void checkUsers(const QString& dataPath)
{
    FileError e;
    const QVector<QByteArray> all = records(RecordFile(UsrFile::path(dataPath), UsrRec::Length));
    for (const UsrRec& u : UsrFile::UsrRecLst(dataPath, &e)) {
        const int n = UsrFile::UsrRecChkExist(dataPath, u.login, &e);
        Fuzz::check(n >= 1 && n <= all.size() && e.ok(), "a listed user is not found");
        Fuzz::check(UsrFile::findKey(all, u.login) == n, "find and check differ");
        UserProfileValues values;
        Fuzz::check(UserProfile::get(UsrFile::path(dataPath), u.login, values).recNo == n,
                    "the profile of a listed user");
    }
}

void checkGroups(const QString& dataPath)
{
    FileError e;
    const QStringList names = GrpFile::names(dataPath, &e);
    Fuzz::check(names.size() == GrpRec::Count, "not sixteen group names");
    const QVector<QByteArray> all = records(RecordFile(GrpFile::path(dataPath), GrpRec::Length));
    for (int i = 0; i < GrpRec::Count; ++i)
        Fuzz::check(names.at(i) ==
                        (i < all.size() ? GrpRec::fromBytes(all.at(i)).grpName.trimmed() : QString()),
                    "group name");
}

void checkSchedules(const QString& dataPath)
{
    FileError e;
    const QVector<SchRec> listed = SchFile::SchRecLst(dataPath, &e);
    for (const SchRec& r : listed)
        Fuzz::check(r.msgFile == r.msgFile.trimmed() && !r.msgFile.isEmpty(), "a listed schedule");
    Fuzz::check(SchFile::room(dataPath, &e) >= 0, "room");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input in(data, size);
    const int kind = in.pick(3);
    const int choice = in.byte(); // the record rewritten
    const QByteArray rewritten = in.bytes(255);
    const QByteArray added = in.bytes(255);
    const QByteArray bytes = in.rest();
    const QString dataPath = Fuzz::folder();
    switch (kind) {
    case 0:
        put(UsrFile::path(dataPath), bytes);
        checkUsers(dataPath);
        checkTable<UsrRec>(UsrFile::path(dataPath), choice, rewritten);
        checkAdd<UsrRec>(UsrFile::path(dataPath), added);
        break;
    case 1:
        put(GrpFile::path(dataPath), bytes);
        checkGroups(dataPath);
        checkTable<GrpRec>(GrpFile::path(dataPath), choice, rewritten);
        break;
    default:
        put(SchFile::path(dataPath), bytes);
        checkSchedules(dataPath);
        checkTable<SchRec>(SchFile::path(dataPath), choice, rewritten);
        checkAdd<SchRec>(SchFile::path(dataPath), added);
        break;
    }
    return 0;
}
