/*
 * Reads and writes the profile file: records map through one field table, a blank Login marks a
 * free record, and a profile is found by its Login, trimmed and compared without regard to case.
 * Listing, reading, plain rewriting and plain freeing go straight to RecordTable. Adding checks
 * for a duplicate key, and the update and delete of a shown profile check that the record still
 * holds the key shown; each check runs inside the file's write lock. Editor updates keep the
 * personal defaults the file holds at that moment.
 */
#include "common/records/usrrec.h"

#include "common/identity.h"
#include "common/records/recordtable.h"

namespace
{
// Fields missing from this table, such as Reserved2, are left blank by toBytes whatever the file
// held.
const TextField<UsrRec> kFields[] = {
    {UsrRec::RecNo, &UsrRec::recNo},
    {UsrRec::Mode, &UsrRec::mode},
    {UsrRec::Notify, &UsrRec::notify},
    {UsrRec::GrpMask, &UsrRec::grpMask},
    {UsrRec::InSendList, &UsrRec::inSendList},
    {UsrRec::Login, &UsrRec::login},
    {UsrRec::Desc, &UsrRec::desc},
    {UsrRec::SndType, &UsrRec::sndType},
    {UsrRec::WavFile, &UsrRec::wavFile},
    {UsrRec::FontSize, &UsrRec::fontSize},
    {UsrRec::Color, &UsrRec::color},
    {UsrRec::Bold, &UsrRec::bold},
    {UsrRec::Italic, &UsrRec::italic},
};

RecordTable<UsrRec> table(const QString& dataPath)
{
    return RecordTable<UsrRec>(UsrFile::path(dataPath));
}
} // namespace

UsrRec UsrRec::fromBytes(const QByteArray& r)
{
    return Record::decode<UsrRec>(r, kFields);
}

QByteArray UsrRec::toBytes(int n) const
{
    QByteArray r = Record::encode(*this, kFields, Length);
    Record::setField(r, RecNo, Record::number(n, RecNo.width));
    // Login is stored without surrounding blanks. findKey trims as well, so " ann" and "ann" are
    // the same key.
    Record::setField(r, Login, login.trimmed());
    return r;
}

UsrRec UsrRec::withDefaultsOf(const UsrRec& other) const
{
    // Everything comes from this record except the six personal defaults, which come from other.
    UsrRec r = *this;
    r.sndType = other.sndType;
    r.wavFile = other.wavFile;
    r.fontSize = other.fontSize;
    r.color = other.color;
    r.bold = other.bold;
    r.italic = other.italic;
    return r;
}

bool UsrRec::isFree(const QByteArray& record)
{
    return Record::field(record, Login).trimmed().isEmpty();
}

QString UsrFile::path(const QString& dataPath)
{
    return Text::joinPath(dataPath, QStringLiteral("TidingsUsr.dat"));
}

int UsrFile::findKey(const QVector<QByteArray>& records, const QString& key)
{
    // An empty key returns 0 at once, so the blank Login of a free record is never matched. " Ann
    // " finds a record holding "ann".
    const QString wanted = key.trimmed().toLower();
    if (wanted.isEmpty())
        return 0;
    for (int i = 0; i < records.size(); ++i) {
        // The first match wins, given as a 1-based record number.
        if (Record::field(records.at(i), UsrRec::Login).trimmed().toLower() == wanted)
            return i + 1;
    }
    return 0;
}

QVector<UsrRec> UsrFile::UsrRecLst(const QString& dataPath, FileError* error)
{
    return table(dataPath).list(error);
}

UsrRec UsrFile::UsrRecDsp(const QString& dataPath, int n, FileError* error)
{
    return table(dataPath).read(n, error);
}

int UsrFile::UsrRecChkExist(const QString& dataPath, const QString& key, FileError* error)
{
    // This check runs outside any write lock. UsrRecAdd repeats it under the lock, where an add
    // made by another console in the meantime is caught.
    return findKey(RecordFile(path(dataPath), UsrRec::Length).readAll(error), key);
}

int UsrFile::UsrRecAdd(const QString& dataPath, const UsrRec& rec, FileError* error)
{
    // The user's personal defaults start empty and read as the defaults of a profile.
    const UsrRec added = rec.withDefaultsOf(UsrRec{});
    // The key is trimmed so that the duplicate check and the stored Login agree.
    const QString key = rec.login.trimmed();
    return table(dataPath).add(added, error, [&key](const QVector<QByteArray>& records) {
        const int existing = findKey(records, key);
        return existing ? FileError::duplicateKey(key, existing) : FileError::none();
    });
}

bool UsrFile::UsrRecUpd(const QString& dataPath, int n, const UsrRec& rec, FileError* error)
{
    return table(dataPath).rewrite(n, rec, error);
}

namespace
{
// Rewrites record n under the lock when it still holds shownKey; make gives the new record from the one
// the file holds now. A record freed meanwhile is left as it is when leaveFree.
bool rewriteShown(const QString& dataPath, int n, const QString& shownKey, bool leaveFree,
                  const std::function<UsrRec(const UsrRec& now)>& make, FileError* error)
{
    const RecordFile file(UsrFile::path(dataPath), UsrRec::Length);
    return file.updating(
        [&](RecordFile::Session& f, FileError* e) {
            // Beyond the end of the file this reads as blank, which is free: a delete counts as
            // done, while an update finds the record changed.
            const QByteArray now = f.read(n, e);
            if (!e->ok())
                return false;
            if (leaveFree && UsrRec::isFree(now))
                return true;
            // On a one-record list, findKey returns 1 only when this record holds shownKey, and an
            // empty shownKey never matches.
            if (UsrFile::findKey({now}, shownKey) != 1) {
                *e = FileError::changedElsewhere(file.path(), n);
                return false;
            }
            // make sees the record as it is now, so an update keeps personal defaults that were
            // written after the editor showed the record.
            return f.write(n, make(UsrRec::fromBytes(now)).toBytes(n), e);
        },
        error);
}
} // namespace

bool UsrFile::UsrRecUpd(const QString& dataPath, int n, const UsrRec& rec, const QString& shownKey,
                        FileError* error)
{
    return rewriteShown(
        dataPath, n, shownKey, false, [&rec](const UsrRec& now) { return rec.withDefaultsOf(now); }, error);
}

bool UsrFile::UsrRecDel(const QString& dataPath, int n, FileError* error)
{
    // Nothing checks what the record holds: RecNo is written from n and every other field is left
    // blank.
    return table(dataPath).free(n, error);
}

bool UsrFile::UsrRecDel(const QString& dataPath, int n, const QString& shownKey, FileError* error)
{
    return rewriteShown(
        dataPath, n, shownKey, true, [](const UsrRec&) { return UsrRec{}; }, error);
}
