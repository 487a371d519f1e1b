#pragma once
// The scheduler's window: the clock, the scheduler's state and the schedule list with the outcome of
// the last send; pause and run, sending one chosen schedule at once. It lives in the notification area
// and closing it only hides it; Ctrl+Alt+X (confirmed) or the reassignment of the scheduler PC end the
// program.
#include "scheduler/dispatch.h"

#include <QWidget>

#include <functional>

class modTidingsSch;
class LanTransport;
class QLabel;
class QPushButton;
class QSystemTrayIcon;
class QTimer;
class QTreeWidget;

class frmTidingsSch : public QWidget
{
    Q_OBJECT
public:
    enum class LoadResult { Resident, Exit };
    // Columns of the list: the schedule's fields and the outcome of the last send.
    enum Column { ColSchedule, ColDate, ColDay, ColTime, ColSentBy, ColType, ColSendTo, ColFile, ColStatus };

    explicit frmTidingsSch(modTidingsSch& mod, QWidget* parent = nullptr);
    ~frmTidingsSch() override;

    // Test seam: when set, decides whether another copy already runs (main sets it up).
    std::function<bool()> otherCopyRunning;
    // True when the desktop has a notification area; without one the window stays minimised instead of
    // hidden so that it remains reachable. trayProbe, when set, answers instead of the desktop.
    bool trayAvailable() const;
    std::function<bool()> trayProbe;

    // Start-up, in the documented order. Exit: the program must end now.
    LoadResult Form_Load();
    // (Re)loads the schedule list from TidingsSch.dat.
    void LoadSchRec();

    // The clock: the label every second and, at each minute not handled yet, a scan of the list.
    void timClock_Timer();
    // One slice of the running scan.
    void timSend_Timer();
    // Sends the chosen schedule (the Send button).
    void SendMessage();
    // Handles every datagram the transport has received, in arrival order.
    void winSchedule_DataArrival();
    void handleDatagram(const QByteArray& bytes);

    void PauseScheduler();
    void ResumeScheduler();
    void cmdPause_Click();
    void lvSchedule_Click();
    void cmdSend_Click();
    void cmdCancel_Click();
    // A left click on the notification-area icon: the window comes up in front.
    void trayClicked();
    // Ctrl+Alt+X: the program is to end (after its question).
    void exitKey();
    // Closing the window: it hides (asking to restart a paused scheduler); after Ctrl+Alt+X it asks and
    // ends the program; after a reassignment it ends the program without asking.
    void Form_Unload();

    // True while a scan runs.
    bool scanning() const;
    // True once the program has torn itself down (the process then ends).
    bool hasEnded() const { return m_ended; }
    // The schedules as listed, with their status.
    const QVector<SchEntry>& entries() const { return m_entries; }

    // Controls, named as the rest of the program knows them.
    QLabel *lblTimeLabel = nullptr, *lblTime = nullptr, *lblMsg = nullptr, *imgClock = nullptr;
    QTreeWidget* lvSchedule = nullptr;
    QPushButton *cmdPause = nullptr, *cmdSend = nullptr, *cmdCancel = nullptr;
    QTimer *timClock = nullptr, *timSend = nullptr;
    LanTransport* winSchedule = nullptr; // the program's transport (modTidingsSch::transport)
    QSystemTrayIcon* trayIcon = nullptr;

    // Dispatch state.
    int ScanIndex = 0;
    bool Paused = false;
    QString ClockText, ClockDate, ClockTime, ClockDay;
    int PendingIndex = 0;
    QString PendingSentBy, PendingType, PendingSendTo, PendingFile;
    bool Reassigned = false;

protected:
    // The close box: Form_Unload.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void prepareList();
    // Places the list (at least as wide as its columns) and the buttons, and sizes the window.
    void placeControls(int columnsWidth);
    // Arms the clock for the next second boundary.
    void armClock();
    // The list shows its selection only while it has the focus (hide) or always (show).
    void hideSelection(bool hide);
    void startScan();
    void endScan();
    // Reloads the list and echoes the "schupd" datagrams to the clients.
    void reloadAndEcho(const QStringList& texts);
    void setStatus(int row, const QString& status);
    // The row of a schedule chosen before the list may have been reloaded: -1 when it is gone.
    int rowOf(int hint, const QString& recNo, const QString& file) const;
    void showMainWindow();
    void hideMainWindow();
    void addNotifyIcon();
    void terminate();

    modTidingsSch& m;
    QVector<SchEntry> m_entries;
    MinuteWatch m_watch;
    // Minutes whose scan is still to run, oldest first.
    QVector<SchDispatch::MinuteTexts> m_scanQueue;
    // "schupd" requests heard during a scan: handled when it ends, so the list does not change under it.
    QStringList m_pendingReloads;
    int m_scanSent = 0;
    QString PendingRecNo;
    class KeepMinimised* m_keepMinimised = nullptr;
    bool m_ended = false;
};
