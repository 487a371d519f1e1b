#include "common/records/grprec.h"

#include "common/identity.h"
#include "common/records/recordtable.h"

namespace
{
const TextField<GrpRec> kFields[] = {
    {GrpRec::GrpNo, &GrpRec::grpNo},
    {GrpRec::GrpName, &GrpRec::grpName},
};
} // namespace

GrpRec GrpRec::fromBytes(const QByteArray& r)
{
    return Record::decode<GrpRec>(r, kFields);
}

QByteArray GrpRec::toBytes(int n) const
{
    QByteArray r = Record::encode(*this, kFields, Length);
    Record::setField(r, GrpNo, Record::number(n, GrpNo.width));
    return r;
}

bool GrpRec::isFree(const QByteArray& record)
{
    return Record::field(record, GrpName).trimmed().isEmpty();
}

QString GrpFile::path(const QString& dataPath)
{
    return Text::joinPath(dataPath, QStringLiteral("TidingsGrp.dat"));
}

QVector<GrpRec> GrpFile::used(const QString& dataPath, FileError* error)
{
    return RecordTable<GrpRec>(path(dataPath)).list(error);
}

QStringList GrpFile::names(const QString& dataPath, FileError* error)
{
    QStringList out;
    const QVector<QByteArray> records = RecordFile(path(dataPath), GrpRec::Length).readAll(error);
    for (int i = 0; i < GrpRec::Count; ++i)
        out.append(i < records.size() ? GrpRec::fromBytes(records.at(i)).grpName.trimmed() : QString());
    return out;
}

namespace
{
// Writes the initial table: group 1 "All Users", groups 2..16 unnamed.
bool writeInitialTable(RecordFile::Session& f, FileError* e)
{
    for (int n = 1; n <= GrpRec::Count; ++n) {
        GrpRec rec;
        rec.grpName = n == 1 ? QStringLiteral("All Users") : QString();
        if (!f.write(n, rec.toBytes(n), e))
            return false;
    }
    return true;
}
} // namespace

bool GrpFile::initialise(const QString& dataPath, FileError* error)
{
    return RecordFile(path(dataPath), GrpRec::Length).updating(writeInitialTable, error);
}

bool GrpFile::writeGroup(const QString& dataPath, int n, const QString& name, FileError* error)
{
    GrpRec rec;
    rec.grpName = name;
    return RecordFile(path(dataPath), GrpRec::Length).write(n, rec.toBytes(n), error);
}

QStringList GrpFile::GrpRecLst(const QString& dataPath, bool* created, FileError* error)
{
    // Counted again and created under the lock: two consoles opening at the same moment on a new shared
    // folder write the table once, and never over a name the first one saved meanwhile.
    const RecordFile file(path(dataPath), GrpRec::Length);
    FileError err;
    bool made = false;
    if (file.count(&err) == 0 && err.ok()) {
        file.updating(
            [&made](RecordFile::Session& f, FileError* e) {
                made = f.count(e) == 0 && e->ok() && writeInitialTable(f, e);
                return e->ok();
            },
            &err);
    }
    if (created)
        *created = made;
    QStringList out = err.ok() ? names(dataPath, &err) : QStringList();
    const int count = err.ok() ? file.count(&err) : 0;
    if (err.ok() && count > GrpRec::Count)
        err = {9, QStringLiteral("Subscript out of range: %1 holds %2 group records")
                      .arg(path(dataPath))
                      .arg(count)};
    if (error)
        *error = err;
    return out;
}

bool GrpFile::GrpRecUpd(const QString& dataPath, const QStringList& stored, const QStringList& typed,
                        FileError* error)
{
    // Only the changed records, each written whole at its place: a group another console renamed
    // meanwhile keeps its new name unless it was changed here too.
    return RecordFile(path(dataPath), GrpRec::Length)
        .updating(
            [&stored, &typed](RecordFile::Session& f, FileError* e) {
                for (int i = 0; i < GrpRec::Count; ++i) {
                    const QString name = typed.value(i).trimmed();
                    if (name == stored.value(i))
                        continue;
                    GrpRec rec;
                    rec.grpName = name;
                    if (!f.write(i + 1, rec.toBytes(i + 1), e))
                        return false;
                }
                return true;
            },
            error);
}
