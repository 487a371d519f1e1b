#pragma once
// Program-wide state and shared routines of the scheduler. One object per running program; the window
// is given it, so that a test can build a fresh one.
#include "common/clock.h"
#include "common/net/lantransport.h"
#include "common/ui/msgbox.h"
#include "scheduler/dispatch.h"

#include <QStringList>

#include <functional>
#include <memory>

class modTidingsSch
{
public:
    modTidingsSch();

    // Paths and settings.
    QString gsAppPath;  // program folder, with a trailing separator
    QString gsDataPath; // shared data folder, from TidingsSch.ini
    QString gsComputerName;
    QString gsSchedulerPc; // "None" when not assigned
    QString gsPort;        // no default: empty when missing
    QString gsTimeFormat;  // no default: empty (the 24-hour clock) when missing

    // The group table, slots 0..15 for groups 1..16 (GrpNo as stored, GrpName trimmed).
    QStringList GroupNumbers, GroupNames;

    // Set by Ctrl+Alt+X: the window may really close.
    bool ExitRequested = false;

    MsgBoxRequest gMsgBox;
    // Shows a request in the scheduler's message-box window and returns Result; main installs it.
    // Without it no window is built: while the test seam answers, the seam records and answers the box,
    // else the box closes at once without a button (Result 0).
    std::function<int(MsgBoxRequest& request)> msgBoxWindow;

    // The scheduler's one LAN transport (winSchedule): bound to port P + 1, broadcasting to port P.
    LanTransport transport;
    // Puts one datagram on the wire (the broadcast address, port); -1 on failure. Tests give their own.
    std::function<qint64(const QByteArray&, quint16)> broadcastDatagram;
    // The date and time the scheduler reads (tests give a clock of their own).
    std::shared_ptr<Clock> clock = std::make_shared<Clock>();
    // Where the computer name comes from (tests give their own).
    std::function<QString()> computerSource;

    // Configuration accessors, "get" only: the scheduler writes no settings file.
    void IniDataPath(const QString& op);  // [DataPath] Path of the local TidingsSch.ini
    void IniScheduler(const QString& op); // [Scheduler] PcName; "None" when blank
    void IniWinSock(const QString& op);   // [WinSock] Port
    void IniTime(const QString& op);      // [Time] Format
    QString localIniPath() const;         // TidingsSch.ini beside the program (installed: /etc/tidings)
    QString systemIniPath() const;        // TidingsSys.ini in the shared folder
    QString msgPath() const;              // the Messages folder of the shared folder

    // Fills GroupNumbers and GroupNames from TidingsGrp.dat. A table of more than sixteen records fills
    // sixteen slots and reports the subscript error.
    void BuildGroups();

    // The ports of the datagrams: P from the settings, 0 when it is not a usable port number; the
    // scheduler is bound to P + 1.
    quint16 remotePort() const;
    quint16 localPort() const;
    // Socket preparation before a burst of sends: binds P + 1 unless bound already, then broadcasts an
    // empty datagram. False, and the reason in *error, when the port cannot be bound.
    bool prepareSocket(QString* error = nullptr);
    // Broadcasts one datagram to port P. A full send buffer (a burst of many schedules) is waited for
    // briefly; false when the datagram did not go out.
    bool broadcast(const QString& text);
    // Sends one schedule: its file must be in the Messages folder, its datagram is built and broadcast.
    // Returns the status the list shows for it.
    QString sendSchedule(const SchEntry& entry);

    // The system message box of the scheduler (no Position: it is always centred on the screen).
    int showMsgBox();
    // A question with "&No" and "&Yes" (Kind 1); true on "&Yes".
    bool ask(const QString& text);
    // A message with "&OK" (Kind 4: the scheduler's errors and fatal start-up messages).
    void tell(const QString& text, qint16 kind = 4);
    // The scheduler's error handler: Kind 4, routine + " Error # " + the number (a blank before a
    // non-negative one) + CR + description, "&OK".
    void reportError(const QString& routine, int number, const QString& description);
    void reportError(const QString& routine, const FileError& error);

private:
    // Fills the request (no third button) and shows it; Result.
    int request(qint16 kind, const QString& text, const QString& button1, const QString& button2);

    bool m_sendRefused = false; // the last datagram did not go out
    SchJournal m_journal;       // the sent schedules, for the PCs that were off
};
