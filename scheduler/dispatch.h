#pragma once
// The scheduler's dispatch rules without windows: which schedules are due in a minute, the datagram of a
// schedule, and which minutes of the clock the scheduler handles.
//
// Once a minute the scheduler compares every schedule with the minute's texts: the date "mm/dd/yyyy",
// the weekday "Sun" .. "Sat" and the time "hh:mm AM/PM" under the setting "12hr", else "hh:mm" (the
// forms the schedule editor writes under the same setting). A schedule with a date is due on that date
// at its time, one with a weekday on that weekday, one with neither every day. The texts are compared
// trimmed and exactly, so a schedule stored in the 12-hour form fires only under the 12-hour setting.
#include "common/records/recordfile.h"

#include <QDateTime>
#include <QStringList>
#include <QVector>

// One schedule as the scheduler lists it: the fields of its record, trimmed (RecNo as stored), and the
// outcome of the last send ("File Status").
struct SchEntry {
    QString recNo, schType, schDate, schDay, schTime, sentBy, rcptType, sendTo, msgFile;
    QString status;
};

namespace SchDispatch
{
// The texts of one minute that the schedules are compared with (ClockDate, ClockTime, ClockDay).
struct MinuteTexts {
    QString date, time, day;
};
MinuteTexts minuteTexts(const QDateTime& minute, const QString& timeFormat);
// The clock as the window shows it: "hh:mm:ss AM/PM" under "12hr", else "hh:mm:ss".
QString clockText(const QDateTime& now, const QString& timeFormat);
// "Sun" .. "Sat".
QString dayName(const QDate& date);

bool isDue(const SchEntry& entry, const MinuteTexts& minute);

// The list's order: by the date text, descending; schedules of equal date keep the file's order.
void sortForList(QVector<SchEntry>& entries);
// The used schedules of TidingsSch.dat in the list's order, fields trimmed (RecNo as stored), status
// empty. Only reads: a missing file lists nothing and is not created.
QVector<SchEntry> loadEntries(const QString& dataPath, FileError* error);

// The mask with "x" at the first of the sixteen groups whose trimmed name equals name exactly; empty
// when no group has that name (an empty name matches no unused group).
QString groupMask(const QStringList& groupNames, const QString& name);

// What sending a schedule comes to, as "File Status" shows it.
namespace Status
{
extern const char* const Sent;         // the datagram went out
extern const char* const Unavailable;  // the message file is not in the Messages folder
extern const char* const UnknownGroup; // no group has the schedule's group name: nothing is sent
extern const char* const UnknownType;  // neither "usr" nor "grp": nothing is sent
extern const char* const NotSent;      // the network refused the datagram
} // namespace Status

// The datagram of a schedule by its lower-cased recipient type: "usr|sendTo|sentBy|file" or
// "grp|mask|sentBy|file". Empty, with the status saying why, when nothing is to be sent.
QString datagram(const SchEntry& entry, const QStringList& groupNames, QString* status);
} // namespace SchDispatch

// The scheduler's journal of the messages it sent, for the PCs that were off at the time (see
// common/missed/addressingfile.h). The scheduler writes it only while [Messages] Missed is not "False";
// it reads that setting (without writing a default) at most once a minute. A journal that cannot be
// written is logged and the schedules are sent all the same.
class SchJournal
{
public:
    // Appends the datagram of a schedule sent at `now` to the day's journal in the Messages folder of
    // dataPath, hiding a journal it creates. True when written, or when the setting turns it off.
    bool record(const QString& dataPath, const QDateTime& now, const QString& datagram);
    // Whether the last reading of the setting turned the journal on.
    bool on() const { return m_on; }

private:
    qint64 m_minute = -1; // the minute of the last reading of the setting
    bool m_on = true;
};

// Which minutes of the wall clock the scheduler handles, each exactly once.
//
// The scheduler reads the clock once a second and handles a minute at the first reading that falls in
// it (normally its second 00). A minute that has been handled is never handled again, so a second scan
// in the same minute cannot send a schedule twice. The clock may jump:
// - forward (a suspended PC waking up, a time server stepping the clock): the minutes jumped over are
//   handled one by one, oldest first, when there are at most CatchUpMinutes of them, so no schedule of a
//   short gap is lost; a longer gap is not made up (messages hours late would mislead), only the
//   minute the clock now reads is handled, and the gap is reported;
// - backward by at most HoldMinutes (a time server stepping back, the end of summer time): the minutes
//   already handled are not handled again; the scheduler waits until the clock passes the last one;
// - backward by more (a clock that was far ahead set right): the watch starts afresh as at start-up.
// Minutes are counted on the wall clock (local date and time), so the repeated hour at the end of summer
// time does not send its schedules a second time.
class MinuteWatch
{
public:
    static constexpr int CatchUpMinutes = 5;
    static constexpr int HoldMinutes = 120;

    // The minutes to handle at this reading, oldest first (as wall-clock times at second 0); they count
    // as handled from now on. The first reading handles its own minute only when it falls in second 00
    // (the scheduler started at the minute boundary).
    QVector<QDateTime> advance(const QDateTime& now);
    // Minutes jumped over and not handled at the last reading (0 when none).
    qint64 lastSkipped() const { return m_skipped; }

private:
    static qint64 minuteNumber(const QDateTime& t);
    static QDateTime minuteAt(qint64 number);

    bool m_started = false;
    qint64 m_last = 0; // the last minute handled
    qint64 m_skipped = 0;
};
