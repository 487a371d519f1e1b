#pragma once
// "Schedule Message Delivery": the administrator's editor of the scheduled messages in TidingsSch.dat.
// It lists every schedule, composes one from a message file of the Messages folder, one or more
// recipients, a schedule type (once on a date, on weekdays, daily) and a time, and adds, updates or
// deletes schedules after a question. When it opens, and when it closes after a change, it sends the
// scheduler the reload request ("schupd" + computer name to port P + 1); the scheduler's echo turns the
// status line to "Scheduler is active...".
//
// Use from the main window:  frmTidingsSchedule::Run(mod, mainWindow);
// Closing after a change leaves gbSendPending set with gsMsgKind "sch", so that the main window's next
// activation only resets its send state.
//
// The window's routines are split over three files: the window, its recipients and message files in
// frmTidingsSchedule.cpp; the schedule list and the actions on the file in frmTidingsScheduleRecords.cpp;
// the schedule type, weekdays, date and time entry in frmTidingsScheduleEntry.cpp.
#include "common/records/schrec.h"
#include "common/ui/positioneddialog.h"

#include <functional>

class modTidings;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTreeWidget;
class QTreeWidgetItem;

class frmTidingsSchedule : public PositionedDialog
{
    Q_OBJECT
public:
    // Builds the window and runs Form_Load (lists filled, reload request sent).
    frmTidingsSchedule(modTidings& mod, QWidget* owner);
    ~frmTidingsSchedule() override;

    // Shows the editor modally over owner until it is closed.
    static void Run(modTidings& mod, QWidget* owner);

    // ---- the window and its lists --------------------------------------------------------------------
    void Form_Load();
    // Back to composing a new schedule: every box, option and choice empty.
    void ClearEntry();
    // Enables Add (composing) or Update (a schedule shown) when the entry is complete.
    void CheckReady();
    // True when the entry would make whole schedules: what CheckReady tests.
    bool entryReady() const;
    // The reload request: an empty datagram, then "schupd" + computer name, to port P + 1.
    void ProbeScheduler();
    // The scheduler answered the reload request.
    void schedulerAnswered();

    void SchRecLst();
    void SchRecDsp();
    void SchRecAdd();
    void SchRecUpd();
    void SchRecDel();

    void lvSchedule_Click();
    void lvSchedule_ColumnClick(int column);
    void lvSend_Click();
    void lvSend_ColumnClick(int column);
    void txtFind_Change();
    void txtFind_KeyDown();
    // 0: groups, 1: users (or computers).
    void optSndType_Click(int index);
    void filMsgFile_Click();
    void cmdSchAdd_Click();
    void cmdSchUpdate_Click();
    void cmdSchDelete_Click();
    void cmdSchCancel_Click();

    // ---- schedule type, weekdays, date and time -----------------------------------------------------
    // Checks the box of a weekday name ("Sun" .. "Sat", blanks ignored); any other text changes nothing.
    // While a schedule is shown the boxes are one choice: the box checked before is unchecked.
    void CheckDayBox(const QString& dayName);
    void ClearDayBoxes();
    void EnableDayBoxes(bool on);
    // 0: once, 1: on weekdays, 2: daily.
    void optSchTyp_Click(int index);
    void chkDay_Click(int index);
    void cmdCalendar_Click();
    void txtDate_Change();
    // Leaving the date box: a date is written "mm/dd/yyyy"; other text stays as typed.
    void txtDate_Validate();
    // The date picker's answer: the date box gets the text (its change handler runs).
    void putDate(const QString& date);

    void txtHour_GotFocus();
    void txtMin_GotFocus();
    void txtAmPm_GotFocus();
    // Up and Down step the box within its range and are swallowed (true); other keys pass (false).
    bool txtHour_KeyDown(int key);
    bool txtMin_KeyDown(int key);
    bool txtAmPm_KeyDown(int key);
    void txtHour_LostFocus();
    void txtMin_LostFocus();
    void txtAmPm_LostFocus();
    void txtHour_Change();
    void txtMin_Change();
    void vsSetTime_Change();

    // The spin shows values top-down as the design counts them: its up arrow raises the value.
    int spinValue() const;
    void setSpinRange(int top, int bottom);
    void setSpinValue(int value);

    // Runs the date picker (tests give their own).
    std::function<void()> runCalendar;

    // ---- state ---------------------------------------------------------------------------------------
    const QString& mode() const { return mMode; }
    const QString& schType() const { return mSchType; }
    const QString& msgFile() const { return mMsgFile; }
    const QString& rcptType() const { return mRcptType; }
    qint16 recNo() const { return mRecNo; }
    qint16 selCount() const { return mSelCount; }
    bool changed() const { return mChanged; }
    const QString& timeField() const { return mTimeField; }
    qint16 hour() const { return mHour; }
    qint16 minute() const { return mMinute; }
    const QString& savedDate() const { return mSavedDate; }
    bool twelveHour() const;

    // ---- controls ------------------------------------------------------------------------------------
    QTreeWidget* lvSchedule = nullptr;
    QRadioButton* optSchTyp[3] = {};
    QCheckBox* chkDay[7] = {};
    QLineEdit* txtDate = nullptr;
    QPushButton* cmdCalendar = nullptr;
    QWidget* picTime = nullptr;
    QLineEdit* txtHour = nullptr;
    QLabel* lblCol = nullptr;
    QLineEdit* txtMin = nullptr;
    QLineEdit* txtAmPm = nullptr;
    QScrollBar* vsSetTime = nullptr;
    QGroupBox* fraUserType = nullptr;
    QRadioButton* optSndType[2] = {};
    QTreeWidget* lvSend = nullptr;
    QLineEdit* txtFind = nullptr;
    QListWidget* filMsgFile = nullptr;
    QPushButton* cmdSchAdd = nullptr;
    QPushButton* cmdSchUpdate = nullptr;
    QPushButton* cmdSchDelete = nullptr;
    QPushButton* cmdSchCancel = nullptr;
    QLabel* lblSchMsg = nullptr;
    QLabel* lblSchedule[4] = {};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Form_Activate.
    void afterShow() override;
    // The window's part of Form_Unload: the reload request after a change.
    void unloading() override;

public slots:
    // Every way out (Escape, Alt+F4, the close box) passes here: Form_Unload.
    void done(int result) override;

private:
    void buildControls();
    void buildEntryControls();
    void buildTimeControls();
    void connectEntry();
    // Fills the message file list from the Messages folder, hidden files left out.
    void listMessageFiles();
    // The chosen message file is in the Messages folder (listed, or hidden from the list).
    bool messageFileExists() const;
    // True while the chosen message file is in the Messages folder; otherwise the error is reported
    // under routine's name and the folder listed afresh.
    bool messageFileThere(const QString& routine);
    // The weekday names of the checked boxes, Sunday first.
    QStringList checkedDays() const;
    // Chooses a type option and runs its click handler even when it was chosen already.
    void chooseType(int index);
    void chooseSndType(int index);
    // One record from the entry for a recipient item and a weekday name.
    SchRec entryRecord(const QTreeWidgetItem* recipient, const QString& dayName) const;
    // A list item's eight columns and tag from a record.
    static void showRecord(QTreeWidgetItem* item, const SchRec& rec, int number);
    QTreeWidgetItem* scheduleItem(int number) const;
    // The schedule a list item shows.
    static SchRec listedRecord(const QTreeWidgetItem* item);
    // Lists the file afresh after another PC changed a schedule shown here.
    void relist();
    QList<QTreeWidgetItem*> selectedRecipients() const;
    // Sorts a list by its sort column, as text in any case.
    static void sortList(QTreeWidget* list, int column, Qt::SortOrder order);
    void columnClick(QTreeWidget* list, int column, int& sortColumn, Qt::SortOrder& order);
    // The time boxes' field and hour/minute text as written, two digits each.
    QString entryTime() const;
    QString entryDate() const;
    // Shows value in a time box, two digits, all selected.
    static void showTwoDigits(QLineEdit* box, int value);

    modTidings& m;

    // Editor state.
    QString mMode;
    QString mSchType;
    QString mMsgFile;
    QString mRcptType;
    qint16 mRecNo = 0;
    QString mDayName;
    qint16 mSelCount = 0;
    bool mFirstActivate = true;
    bool mChanged = false;
    // Time entry and recurrence.
    QString mSavedDate;
    qint16 mDayIndex = 0;
    QString mTimeField;
    qint16 mHour = -1;
    qint16 mMinute = -1;
    QString mAmPm;

    // Changes made by the window itself run no click handlers.
    int m_quiet = 0;
    int m_scheduleSortColumn = 1;
    Qt::SortOrder m_scheduleSortOrder = Qt::AscendingOrder;
    int m_sendSortColumn = 0;
    Qt::SortOrder m_sendSortOrder = Qt::AscendingOrder;
};
