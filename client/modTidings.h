#pragma once
// Program-wide state and shared routines of the client. One object per running program; the windows
// are given it, so that a test can build a fresh one.
#include "common/clock.h"
#include "common/net/lantransport.h"
#include "common/platform/platform.h"
#include "common/records/recordfile.h"
#include "common/security/receiveguard.h"
#include "common/ui/msgbox.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class modTidings
{
public:
    modTidings();

    // Paths.
    QString gsAppPath;  // program folder, with a trailing separator
    QString gsDataPath; // shared data folder
    QString gsMsgPath;  // gsDataPath + "/Messages"

    // Configuration entries.
    QString gsPort, gsShowRecent, gsRetentionDays, gsTimeFormat, gsSignatureType, gsProfileType,
        gsSchedulerPc;
    // [Messages] Missed: "False" turns off the addressing files and the listing of missed messages.
    QString gsMissed;

    // Identity.
    QString gsLoginName, gsComputerName, gsUserId, gsSignature;

    // The user's profile values.
    QString gsUserMode, gsNotifyType, gsUserGroups, gsUserSndType, gsUserWav, gsUserFontSize, gsUserColor,
        gsUserBold, gsUserItalic;

    // Send and receive state.
    QString gsMsgKind, gsMsgFile, gsGroupMask, gsCtlCommand;
    QStringList gsSendList;
    qint16 giSendCount = 0;
    bool gbSendPending = false;
    bool gbSkipOwnControl = false;
    // With gbSkipOwnControl: how many datagrams of the console's own burst (one per user) this PC still
    // ignores; 0 or 1 ignores just the next one.
    qint16 ownControlsToSkip = 0;
    bool gbMsgNotSent = false;
    QString gsSockData, gsMsgTo, gsMsgFrom;
    // The program's one LAN transport: the main window hears and broadcasts through it, and so will the
    // console and the schedule editor.
    LanTransport transport;

    // Presentation and editor state.
    // What the receiver takes of the datagrams it hears: all of them, unless this PC trusts signing keys.
    ReceiveGuard receiveGuard;
    qint16 giMsgIndex = 0;
    qint16 giMsgCount = 0;
    bool gbLoadingFile = false;
    QString gsFocusBox;
    qint32 glUserColor = 0;

    // Program life.
    bool gbFirstActivate = true;
    bool gbExitApp = false;
    bool gbReloadUser = false;
    QString gsHelpFile;
    QStringList gsGroupNames; // names of groups 1..16, trimmed
    qint64 glResult = 0;      // result of the last platform call; nothing depends on it

    MsgBoxRequest gMsgBox;
    // Shows a request in the program's message-box window over a window (nullptr: the screen) and returns
    // Result; main installs it. Without it no window is built: while the test seam answers, the seam
    // records and answers the box, else the box closes at once without a button (Result 0).
    std::function<int(MsgBoxRequest& request, QWidget* over)> msgBoxWindow;

    // Windows other windows reach through the program state.
    QPointer<QWidget> frmTidings, frmTidingsSystem, frmTidingsSchedule, frmTidingsOpenFile;

    // Operating-system services (tests give recording fakes).
    Platform platform;
    // The date and time every window of the program reads (tests give a clock of their own).
    std::shared_ptr<Clock> clock = std::make_shared<Clock>();
    // The schedule editor's answer hook: set while the editor is open ("Scheduler is active...").
    std::function<void()> onSchedulerAnswer;

    // Where the login and computer names come from (tests give their own).
    std::function<QString()> userSource;
    std::function<QString()> computerSource;

    // Configuration accessors: op "get" reads (default written back when empty), "set" writes;
    // any other op does nothing.
    void IniDataPath(const QString& op);
    void IniWinSock(const QString& op);
    void IniMessages(const QString& op);
    void IniMsgRetention(const QString& op);
    void IniTime(const QString& op);
    void IniSignature(const QString& op);
    void IniProfile(const QString& op);
    void IniScheduler(const QString& op);
    void IniMissed(const QString& op);
    // Whether messages missed while the PC was off are to be found (gsMissed is not "False").
    bool missedOn() const;

    QString localIniPath() const;  // Tidings.ini beside the program
    QString systemIniPath() const; // TidingsSys.ini in the shared folder

    // The user's own profile record: "get" or "set".
    void gsUserData(const QString& op);
    // Works out gsUserId, the profile, the mode and the signature name, and labels the user.
    void userIdentity();
    // Reads the sixteen group names.
    void readGroupNames();

    // Remote actions.
    void ShellLogoff();
    void ShellReboot();
    void ShellShutdown();
    // Plays name + ".wav" (a name without folder is looked for in the program folder); mode "sync"
    // waits, "async" returns at once, anything else does nothing.
    void PlayWav(const QString& name, const QString& mode);
    void beep();

    // Shows gMsgBox modally over the window its Position names and returns Result.
    int showMsgBox();
    // A question with the buttons "&No" and "&Yes" (Kind 1, a question, unless given); true on "&Yes".
    bool ask(const QString& position, const QString& text, qint16 kind = 1);
    // A notice with the button "&OK" (Kind 2, a notice, unless given).
    void tell(const QString& position, const QString& text, qint16 kind = 2);
    // The error report of the client: Kind 3 over the screen, "&OK".
    void reportError(const QString& routine, int number, const QString& description);
    void reportError(const QString& routine, const FileError& error);

private:
    void access(const QString& op, const struct ConfigEntry& entry, QString& value, const QString& file);
};
