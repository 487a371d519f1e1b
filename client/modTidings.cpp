#include "client/modTidings.h"

#include "common/config/configentry.h"
#include "common/identity.h"
#include "common/installlayout.h"
#include "common/records/grprec.h"
#include "common/records/userprofile.h"
#include "common/records/usrrec.h"
#include "common/ui/pointer.h"

#include <QApplication>
#include <QFileInfo>

modTidings::modTidings() : userSource(&Identity::GetUser), computerSource(&Identity::GetComputer)
{
    for (int i = 0; i < GrpRec::Count; ++i)
        gsGroupNames.append(QString());
}

QString modTidings::localIniPath() const
{
    return InstallLayout::forProgram(gsAppPath).settings + QStringLiteral("Tidings.ini");
}

QString modTidings::systemIniPath() const
{
    return Text::joinPath(gsDataPath, QStringLiteral("TidingsSys.ini"));
}

void modTidings::access(const QString& op, const ConfigEntry& entry, QString& value, const QString& file)
{
    if (op == QLatin1String("get")) {
        value = Config::get(file, entry);
        glResult = value.size();
    } else if (op == QLatin1String("set")) {
        glResult = Config::set(file, entry, value) ? 1 : 0;
    }
}

void modTidings::IniDataPath(const QString& op)
{
    // The local settings file is never written by the program.
    if (op == QLatin1String("get"))
        access(op, ConfigEntries::DataPath, gsDataPath, localIniPath());
}

void modTidings::IniWinSock(const QString& op)
{
    access(op, ConfigEntries::WinSockPort, gsPort, systemIniPath());
}
void modTidings::IniMessages(const QString& op)
{
    access(op, ConfigEntries::MessagesShowRecent, gsShowRecent, systemIniPath());
}
void modTidings::IniMsgRetention(const QString& op)
{
    access(op, ConfigEntries::MsgRetentionDays, gsRetentionDays, systemIniPath());
}
void modTidings::IniTime(const QString& op)
{
    access(op, ConfigEntries::TimeFormat, gsTimeFormat, systemIniPath());
}
void modTidings::IniSignature(const QString& op)
{
    access(op, ConfigEntries::SignatureType, gsSignatureType, systemIniPath());
}
void modTidings::IniProfile(const QString& op)
{
    access(op, ConfigEntries::ProfileType, gsProfileType, systemIniPath());
}
void modTidings::IniScheduler(const QString& op)
{
    access(op, ConfigEntries::SchedulerPcName, gsSchedulerPc, systemIniPath());
}

void modTidings::IniMissed(const QString& op)
{
    access(op, ConfigEntries::MessagesMissed, gsMissed, systemIniPath());
}

bool modTidings::missedOn() const
{
    return gsMissed.trimmed().compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;
}

void modTidings::gsUserData(const QString& op)
{
    if (op != QLatin1String("get") && op != QLatin1String("set"))
        return;
    UserProfileValues v{gsUserMode,     gsNotifyType, gsUserGroups, gsUserSndType, gsUserWav,
                        gsUserFontSize, gsUserColor,  gsUserBold,   gsUserItalic};
    const QString path = UsrFile::path(gsDataPath);
    const UserProfile::Result r = op == QLatin1String("get") ? UserProfile::get(path, gsUserId, v)
                                                             : UserProfile::set(path, gsUserId, v);
    // A file that cannot be read keeps the values received so far. Before any were received (start-up)
    // an empty mode would make the user an administrator: a fault gets the values of no profile instead.
    if (!r.error.ok() && gsUserMode.isEmpty())
        v = UserProfileValues::noRecord();
    gsUserMode = v.mode;
    gsNotifyType = v.notify;
    gsUserGroups = v.groups;
    gsUserSndType = v.sndType;
    gsUserWav = v.wav;
    gsUserFontSize = v.fontSize;
    gsUserColor = v.color;
    gsUserBold = v.bold;
    gsUserItalic = v.italic;
    if (!r.error.ok())
        reportError(QStringLiteral("gsUserData Path"), r.error);
}

void modTidings::userIdentity()
{
    IniProfile(QStringLiteral("get"));
    gsUserId = (gsProfileType == QLatin1String("login") ? gsLoginName : gsComputerName).toLower();
    gsUserData(QStringLiteral("get"));
    if (gsUserMode.isEmpty())
        gsUserMode = QStringLiteral("a");
    IniSignature(QStringLiteral("get"));
    gsSignature = (gsSignatureType == QLatin1String("login") ? gsLoginName : gsComputerName).toLower();
    IniMessages(QStringLiteral("get"));
    IniTime(QStringLiteral("get"));
}

void modTidings::readGroupNames()
{
    FileError error;
    gsGroupNames = GrpFile::names(gsDataPath, &error);
    if (!error.ok())
        reportError(QStringLiteral("GrpRecLst"), error);
}

int modTidings::showMsgBox()
{
    QWidget* over = nullptr;
    if (gMsgBox.Position == QLatin1String("openfile"))
        over = frmTidingsOpenFile;
    else if (gMsgBox.Position == QLatin1String("popup"))
        over = frmTidings;
    else if (gMsgBox.Position == QLatin1String("system"))
        over = frmTidingsSystem;
    else if (gMsgBox.Position == QLatin1String("schedule"))
        over = frmTidingsSchedule;
    if (msgBoxWindow)
        return msgBoxWindow(gMsgBox, over);
    // Only a button answers: an earlier box's answer never counts for this one.
    gMsgBox.Result = 0;
    if (MsgBox::Seam::answering()) {
        const QWidget* owner = MsgBox::ownerWindow(over);
        MsgBox::Seam::answer(gMsgBox, QStringLiteral("Tidings"), owner ? owner->objectName() : QString(),
                             MsgBox::programOnTop());
    }
    gMsgBox.clearFields();
    return gMsgBox.Result;
}

bool modTidings::ask(const QString& position, const QString& text, qint16 kind)
{
    gMsgBox.Position = position;
    gMsgBox.Kind = kind;
    gMsgBox.Text = text;
    gMsgBox.Button1 = QStringLiteral("&No");
    gMsgBox.Button2 = QStringLiteral("&Yes");
    gMsgBox.Button3.clear();
    return showMsgBox() == 2;
}

void modTidings::tell(const QString& position, const QString& text, qint16 kind)
{
    gMsgBox.Position = position;
    gMsgBox.Kind = kind;
    gMsgBox.Text = text;
    gMsgBox.Button1 = QStringLiteral("&OK");
    gMsgBox.Button2.clear();
    gMsgBox.Button3.clear();
    showMsgBox();
}

void modTidings::reportError(const QString& routine, int number, const QString& description)
{
    Pointer::normal();
    MsgBox::fillErrorReport(gMsgBox, 3, routine, number, description);
    showMsgBox();
}

void modTidings::reportError(const QString& routine, const FileError& error)
{
    reportError(routine, error.number, error.description);
}

void modTidings::ShellLogoff()
{
    if (platform.power)
        glResult = platform.power->logOff() ? 1 : 0;
}

void modTidings::ShellReboot()
{
    if (platform.power)
        glResult = platform.power->reboot() ? 1 : 0;
}

void modTidings::ShellShutdown()
{
    if (platform.power)
        glResult = platform.power->powerOff() ? 1 : 0;
}

void modTidings::PlayWav(const QString& name, const QString& mode)
{
    if ((mode != QLatin1String("sync") && mode != QLatin1String("async")) || !platform.sound ||
        name.isEmpty())
        return;
    QString path = name + QStringLiteral(".wav");
    if (QFileInfo(path).isRelative())
        path = InstallLayout::soundFile(InstallLayout::forProgram(gsAppPath), path);
    platform.sound->play(path, mode == QLatin1String("sync"));
}

void modTidings::beep()
{
    if (platform.sound)
        platform.sound->beep();
}
