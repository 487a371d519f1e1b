#include "usrrec.h"

#include "identity.h"

UsrRec UsrRec::fromBytes(const QByteArray& r)
{
    UsrRec u;
    u.recNo = Record::field(r, RecNo);
    u.mode = Record::field(r, Mode);
    u.notify = Record::field(r, Notify);
    u.grpMask = Record::field(r, GrpMask);
    u.inSendList = Record::field(r, InSendList);
    u.login = Record::field(r, Login);
    u.desc = Record::field(r, Desc);
    u.sndType = Record::field(r, SndType);
    u.wavFile = Record::field(r, WavFile);
    u.fontSize = Record::field(r, FontSize);
    u.color = Record::field(r, Color);
    u.bold = Record::field(r, Bold);
    u.italic = Record::field(r, Italic);
    return u;
}

QByteArray UsrRec::toBytes(int n) const
{
    QByteArray r = Record::blank(Length);
    Record::setField(r, RecNo, Record::number(n, RecNo.width));
    Record::setField(r, Mode, mode);
    Record::setField(r, Notify, notify);
    Record::setField(r, GrpMask, grpMask);
    Record::setField(r, InSendList, inSendList);
    Record::setField(r, Login, login.trimmed());
    Record::setField(r, Desc, desc);
    Record::setField(r, SndType, sndType);
    Record::setField(r, WavFile, wavFile);
    Record::setField(r, FontSize, fontSize);
    Record::setField(r, Color, color);
    Record::setField(r, Bold, bold);
    Record::setField(r, Italic, italic);
    return r;
}

bool UsrRec::isFree(const QByteArray& record)
{
    return Record::field(record, Login).trimmed().isEmpty();
}

QString UsrFile::path(const QString& dataPath)
{
    return Text::JoinPath(dataPath, QStringLiteral("TidingsUsr.dat"));
}

int UsrFile::add(const QString& dataPath, UsrRec rec, FileError* error)
{
    const RecordFile file(path(dataPath), UsrRec::Length);
    FileError err;
    const int n = file.firstFree(&UsrRec::isFree, &err);
    if (err.ok() && file.write(n, rec.toBytes(n), &err)) {
        if (error)
            *error = {};
        return n;
    }
    if (error)
        *error = err;
    return 0;
}

bool UsrFile::update(const QString& dataPath, int n, const UsrRec& rec, FileError* error)
{
    return RecordFile(path(dataPath), UsrRec::Length).write(n, rec.toBytes(n), error);
}

bool UsrFile::remove(const QString& dataPath, int n, FileError* error)
{
    return update(dataPath, n, UsrRec{}, error);
}
