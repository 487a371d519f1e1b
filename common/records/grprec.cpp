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

bool GrpFile::initialise(const QString& dataPath, FileError* error)
{
    for (int n = 1; n <= GrpRec::Count; ++n) {
        if (!writeGroup(dataPath, n, n == 1 ? QStringLiteral("All Users") : QString(), error))
            return false;
    }
    return true;
}

bool GrpFile::writeGroup(const QString& dataPath, int n, const QString& name, FileError* error)
{
    GrpRec rec;
    rec.grpName = name;
    return RecordFile(path(dataPath), GrpRec::Length).write(n, rec.toBytes(n), error);
}

QStringList GrpFile::GrpRecLst(const QString& dataPath, bool* created, FileError* error)
{
    FileError err;
    const int count = RecordFile(path(dataPath), GrpRec::Length).count(&err);
    const bool made = err.ok() && count == 0 && initialise(dataPath, &err);
    if (created)
        *created = made;
    QStringList out = err.ok() ? names(dataPath, &err) : QStringList();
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
    if (error)
        *error = {};
    for (int i = 0; i < GrpRec::Count; ++i) {
        const QString name = typed.value(i).trimmed();
        if (name != stored.value(i) && !writeGroup(dataPath, i + 1, name, error))
            return false;
    }
    return true;
}
