#include "common/records/userprofile.h"

#include "common/records/usrrec.h"

#include <QFileInfo>

UserProfileValues UserProfileValues::noRecord()
{
    return {QStringLiteral("c"), QStringLiteral("p"),    QStringLiteral("xooooooooooooooo"),
            QStringLiteral("g"), QStringLiteral("None"), QStringLiteral("10"),
            QStringLiteral("0"), QStringLiteral("f"),    QStringLiteral("f")};
}

bool UserProfileValues::operator==(const UserProfileValues& o) const
{
    return mode == o.mode && notify == o.notify && groups == o.groups && sndType == o.sndType &&
           wav == o.wav && fontSize == o.fontSize && color == o.color && bold == o.bold && italic == o.italic;
}

namespace
{
QString orDefault(const QString& stored, const char* fallback)
{
    return stored.trimmed().isEmpty() ? QLatin1String(fallback) : stored;
}

// A profile file not made yet means no profile; a shared folder that is not there (gone while the
// program runs) means the profile cannot be read, not that there is none.
FileError folderGone(const QString& usrFilePath)
{
    const QString folder = QFileInfo(usrFilePath).absolutePath();
    return QFileInfo(folder).isDir() ? FileError::none() : FileError::pathNotFound(folder);
}
} // namespace

UserProfile::Result UserProfile::get(const QString& usrFilePath, const QString& userId, UserProfileValues& v)
{
    Result r;
    r.error = folderGone(usrFilePath);
    if (!r.error.ok())
        return r;
    const QVector<QByteArray> records = RecordFile(usrFilePath, UsrRec::Length).readAll(&r.error);
    if (!r.error.ok())
        return r;
    r.recNo = UsrFile::findKey(records, userId);
    if (r.recNo == 0) {
        v = UserProfileValues::noRecord();
        return r;
    }
    const UsrRec u = UsrRec::fromBytes(records.at(r.recNo - 1));
    v.mode = orDefault(u.mode, "a");
    v.notify = orDefault(u.notify, "f");
    v.groups = orDefault(u.grpMask, "oooooooooooooooo");
    v.sndType = orDefault(u.sndType, "g");
    v.wav = orDefault(u.wavFile.trimmed(), "Tidings.wav");
    v.fontSize = orDefault(u.fontSize, "10");
    v.color = orDefault(u.color.trimmed(), "0");
    v.bold = orDefault(u.bold, "n");
    v.italic = orDefault(u.italic, "n");
    return r;
}

UserProfile::Result UserProfile::set(const QString& usrFilePath, const QString& userId, UserProfileValues& v)
{
    Result r;
    r.error = folderGone(usrFilePath);
    if (!r.error.ok())
        return r;
    const RecordFile file(usrFilePath, UsrRec::Length);
    // Looked for first without writing, so that a user without a profile never creates or locks the
    // file for writing.
    r.recNo = UsrFile::findKey(file.readAll(&r.error), userId);
    if (!r.error.ok())
        return r;
    if (r.recNo != 0) {
        // Read again and written back as one step: a console's change to the other fields in between
        // is kept.
        file.updating(
            [&r, &userId, &v](RecordFile::Session& f, FileError* e) {
                const QVector<QByteArray> records = f.readAll(e);
                r.recNo = e->ok() ? UsrFile::findKey(records, userId) : 0;
                if (r.recNo == 0)
                    return e->ok();
                QByteArray rec = records.at(r.recNo - 1);
                Record::setField(rec, UsrRec::Mode, v.mode);
                Record::setField(rec, UsrRec::Notify, v.notify);
                Record::setField(rec, UsrRec::GrpMask, v.groups);
                Record::setField(rec, UsrRec::SndType, v.sndType);
                Record::setField(rec, UsrRec::WavFile, v.wav);
                Record::setField(rec, UsrRec::FontSize, v.fontSize);
                Record::setField(rec, UsrRec::Color, v.color);
                Record::setField(rec, UsrRec::Bold, v.bold);
                Record::setField(rec, UsrRec::Italic, v.italic);
                Record::setField(rec, UsrRec::Reserved2, QString());
                rec[UsrRec::RecEnd.offset] = '\r';
                return f.write(r.recNo, rec, e);
            },
            &r.error);
    }
    // Deleted on another PC meanwhile: the user has no profile now.
    if (r.error.ok() && r.recNo == 0)
        v = UserProfileValues::noRecord();
    return r;
}
