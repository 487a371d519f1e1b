#include "grprec.h"

#include "identity.h"

GrpRec GrpRec::fromBytes(const QByteArray& r)
{
    return {Record::field(r, GrpNo), Record::field(r, GrpName)};
}

QByteArray GrpRec::toBytes(int n) const
{
    QByteArray r = Record::blank(Length);
    Record::setField(r, GrpNo, Record::number(n, GrpNo.width));
    Record::setField(r, GrpName, grpName);
    return r;
}

QString GrpFile::path(const QString& dataPath)
{
    return Text::JoinPath(dataPath, QStringLiteral("TidingsGrp.dat"));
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
        if (!update(dataPath, n, n == 1 ? QStringLiteral("All Users") : QString(), error))
            return false;
    }
    return true;
}

bool GrpFile::update(const QString& dataPath, int n, const QString& name, FileError* error)
{
    GrpRec rec;
    rec.grpName = name;
    return RecordFile(path(dataPath), GrpRec::Length).write(n, rec.toBytes(n), error);
}
