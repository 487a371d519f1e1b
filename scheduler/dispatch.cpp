/*
 * Turns stored schedule records into entries, decides which entries are due in a given minute by
 * comparing trimmed time, date and weekday texts, and builds the group or user datagram for an
 * entry along with a status text. SchJournal appends datagrams to a daily journal and rereads the
 * Missed setting at most once per minute. MinuteWatch turns clock readings into the list of whole
 * minutes to handle since its last call. After a jump forward it catches up a bounded number of
 * minutes and skips the rest.
 */
#include "scheduler/dispatch.h"

#include "common/config/configentry.h"
#include "common/hiddenfiles.h"
#include "common/identity.h"
#include "common/missed/addressingfile.h"
#include "common/protocol/datagram.h"
#include "common/records/recordtable.h"
#include "common/records/schrec.h"
#include "common/timetext.h"

#include <QDebug>

#include <algorithm>

namespace SchDispatch
{
namespace Status
{
const char* const Sent = "Sent";
const char* const Unavailable = "Unavailable";
const char* const UnknownGroup = "Unknown group";
const char* const UnknownType = "Unknown type";
const char* const NotSent = "Not sent";
} // namespace Status

QString dayName(const QDate& date)
{
    static const char* const names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // dayOfWeek gives Monday 1 through Sunday 7, and % 7 turns Sunday's 7 into 0 to match this
    // Sunday-first table; for example, Wednesday (3) gives "Wed".
    return date.isValid() ? QLatin1String(names[date.dayOfWeek() % 7]) : QString();
}

MinuteTexts minuteTexts(const QDateTime& minute, const QString& timeFormat)
{
    return {TimeText::scheduleDate(minute.date()),
            TimeText::clock(minute.time(), timeFormat, TimeText::Form::Schedule), dayName(minute.date())};
}

QString clockText(const QDateTime& now, const QString& timeFormat)
{
    return TimeText::clock(now.time(), timeFormat, TimeText::Form::Seconds);
}

bool isDue(const SchEntry& entry, const MinuteTexts& minute)
{
    // The time must match exactly after trimming. A date, when set, then decides alone; the
    // weekday is checked only when the date is blank, and a blank weekday means every day.
    if (entry.schTime.trimmed() != minute.time)
        return false;
    const QString date = entry.schDate.trimmed();
    if (!date.isEmpty())
        return date == minute.date;
    const QString day = entry.schDay.trimmed();
    return day.isEmpty() || day == minute.day;
}

void sortForList(QVector<SchEntry>& entries)
{
    // Sorts by the date text, descending; the sort is stable, so entries with equal dates keep
    // their file order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SchEntry& a, const SchEntry& b) { return a.schDate > b.schDate; });
}

QVector<SchEntry> loadEntries(const QString& dataPath, FileError* error)
{
    QVector<SchEntry> entries;
    for (const SchRec& stored : RecordTable<SchRec>(SchFile::path(dataPath)).list(error)) {
        const SchRec r = stored.trimmed();
        entries.append({r.recNo, r.schType, r.schDate, r.schDay, r.schTime, r.sentBy, r.rcptType, r.sendTo,
                        r.msgFile, QString()});
    }
    sortForList(entries);
    return entries;
}

QString groupMask(const QStringList& groupNames, const QString& name)
{
    // An unused group has no name: an empty name addresses nobody.
    if (name.trimmed().isEmpty())
        return {};
    // Only as many names count as the datagram has groups, and they are compared after trimming.
    // The first match at index i is group i+1, so the third name is group 3.
    const int n = std::min<int>(groupNames.size(), Datagram::GroupCount);
    for (int i = 0; i < n; ++i) {
        if (groupNames.at(i).trimmed() == name)
            return Datagram::groupMask({i + 1});
    }
    return {};
}

QString datagram(const SchEntry& entry, const QStringList& groupNames, QString* status)
{
    // The type ignores case, so "GRP" and "Grp" both address a group.
    const QString type = entry.rcptType.toLower();
    QString text;
    QString outcome = QLatin1String(Status::Sent);
    if (type == QLatin1String("grp")) {
        const QString mask = groupMask(groupNames, entry.sendTo);
        // A name that matches no group gives no datagram and the Unknown group status.
        if (mask.isEmpty())
            outcome = QLatin1String(Status::UnknownGroup);
        else
            text = Datagram::grp(mask, entry.sentBy, entry.msgFile);
    } else if (type == QLatin1String("usr")) {
        text = Datagram::usr(entry.sendTo, entry.sentBy, entry.msgFile);
    } else {
        outcome = QLatin1String(Status::UnknownType);
    }
    // status is optional; with nullptr only the text is returned.
    if (status)
        *status = outcome;
    return text;
}
} // namespace SchDispatch

bool SchJournal::record(const QString& dataPath, const QDateTime& now, const QString& datagram)
{
    // Whole minutes since the epoch; the setting is reread only when this number changes.
    const qint64 minute = now.toSecsSinceEpoch() / 60;
    if (minute != m_minute) {
        m_minute = minute;
        static const ConfigEntry kMissed{"Messages", "Missed", 5, nullptr};
        const QString value =
            Config::get(Text::joinPath(dataPath, QStringLiteral("TidingsSys.ini")), kMissed);
        // Any value except "False" (ignoring case and spaces), including an empty one, keeps the
        // journal on.
        m_on = value.trimmed().compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;
    }
    // A journal that is switched off counts as success.
    if (!m_on)
        return true;
    const QString msgPath = Text::joinPath(dataPath, QStringLiteral("Messages"));
    bool created = false;
    QString why;
    if (!AddressingFile::appendJournal(msgPath, now, datagram, &created, &why)) {
        qWarning().noquote()
            << QStringLiteral("TidingsSch could not write %1 in %2: %3; the schedule is sent all the same")
                   .arg(AddressingFile::journalName(now.date()), msgPath, why);
        return false;
    }
    // A journal file that has just been created is marked hidden.
    if (created)
        HiddenFiles::setHidden(msgPath, AddressingFile::journalName(now.date()), true);
    return true;
}

qint64 MinuteWatch::minuteNumber(const QDateTime& t)
{
    // Gives each minute one number across days; for example, Julian day J at 10:05 is J*1440 +
    // 605.
    return t.date().toJulianDay() * 1440 + t.time().hour() * 60 + t.time().minute();
}

QDateTime MinuteWatch::minuteAt(qint64 number)
{
    const qint64 day = number / 1440;
    const int minute = static_cast<int>(number % 1440);
    // The inverse of minuteNumber, with the seconds set to zero.
    return QDateTime(QDate::fromJulianDay(day), QTime(minute / 60, minute % 60));
}

QVector<QDateTime> MinuteWatch::advance(const QDateTime& now)
{
    // m_skipped describes only the latest call.
    m_skipped = 0;
    QVector<QDateTime> minutes;
    if (!now.isValid())
        return minutes;
    const qint64 current = minuteNumber(now);
    // A start, or a clock set far back: only a reading at the minute boundary handles its minute.
    if (!m_started || current < m_last - HoldMinutes) {
        m_started = true;
        // At second 0 the current minute is still to be handled, so m_last is set one lower. Later
        // in the minute, that minute counts as already past: a start at 10:05:30 returns nothing
        // until 10:06.
        m_last = now.time().second() == 0 ? current - 1 : current;
    }
    // The same minute, or a step back of up to HoldMinutes: nothing is due.
    if (current <= m_last)
        return minutes;
    qint64 first = m_last + 1;
    // A gap larger than CatchUpMinutes + 1 is not replayed; only the current minute runs. For
    // example, with m_last 100, current 200 and CatchUpMinutes 5, minutes 101 to 199 are dropped
    // and m_skipped is 99.
    if (current - m_last > CatchUpMinutes + 1) {
        m_skipped = current - first;
        first = current;
    }
    for (qint64 n = first; n <= current; ++n)
        minutes.append(minuteAt(n));
    m_last = current;
    return minutes;
}
