// The scheduler's dispatch rules: which schedule is due in a minute, the datagram each one gives, the
// list read from the schedule file, and the minutes of a clock that runs, stands or jumps.
#include "common/hiddenfiles.h"
#include "common/records/schrec.h"
#include "scheduler/dispatch.h"

#include <QTemporaryDir>
#include <QtTest>

namespace
{
// Parses text of the form yyyy-MM-dd hh:mm:ss into a local QDateTime; text in any other form gives
// an invalid QDateTime, so every call here passes a full date and time.
QDateTime at(const char* text)
{
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Fills only the date, weekday and time of a schedule and leaves every other field at its default,
// since the rows that use it vary only these three.
SchEntry schedule(const QString& date, const QString& day, const QString& time)
{
    SchEntry e;
    e.schDate = date;
    e.schDay = day;
    e.schTime = time;
    return e;
}

// Turns each handled minute into hh:mm so that a row can state its expectation as one space-joined
// string; an empty vector joins to "", the marker the minuteWatch rows use for a reading that
// handles no minute.
QStringList minutesText(const QVector<QDateTime>& minutes)
{
    QStringList out;
    for (const QDateTime& m : minutes)
        out << m.toString(QStringLiteral("hh:mm"));
    return out;
}
} // namespace

class TestSchDispatch : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a schedule with a minute and its clock format. On the 12-hour clock, Saturday
    // 09:30 gives the texts 07/04/2026, 09:30 AM and Sat. The rows expect a schedule to be due
    // only when its fields equal those texts: a given date is matched as text and the weekday is
    // then ignored, a weekday without a date is matched with its case, and a schedule with neither
    // is daily.
    void dueRule_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QDateTime>("minute");
        QTest::addColumn<bool>("due");
        // 2026-07-04 is a Saturday.
        const QDateTime morning = at("2026-07-04 09:30:00");
        const QDateTime evening = at("2026-07-04 17:00:00");
        QTest::newRow("once, its day and time, 12-hour") << "07/04/2026"
                                                         << ""
                                                         << "09:30 AM"
                                                         << "12hr" << morning << true;
        QTest::newRow("once, another day") << "07/05/2026"
                                           << ""
                                           << "09:30 AM"
                                           << "12hr" << morning << false;
        QTest::newRow("once, another minute") << "07/04/2026"
                                              << ""
                                              << "09:31 AM"
                                              << "12hr" << morning << false;
        QTest::newRow("once, the day is not looked at") << "07/04/2026"
                                                        << "Mon"
                                                        << "09:30 AM"
                                                        << "12hr" << morning << true;
        // An impossible date raises no error; it simply never equals the minute's date text, just
        // as 7/4/2026 without its leading zeros never equals 07/04/2026.
        QTest::newRow("once, a date that is no date") << "13/45/2026"
                                                      << ""
                                                      << "09:30 AM"
                                                      << "12hr" << morning << false;
        QTest::newRow("once, a date without leading zeros") << "7/4/2026"
                                                            << ""
                                                            << "09:30 AM"
                                                            << "12hr" << morning << false;
        QTest::newRow("weekly, its weekday") << ""
                                             << "Sat"
                                             << "17:00"
                                             << "24hr" << evening << true;
        QTest::newRow("weekly, another weekday") << ""
                                                 << "Mon"
                                                 << "17:00"
                                                 << "24hr" << evening << false;
        // SAT differs from the Sat that minuteTexts gives, so the weekday has to match with its
        // case.
        QTest::newRow("weekly, weekday in capitals") << ""
                                                     << "SAT"
                                                     << "17:00"
                                                     << "24hr" << evening << false;
        QTest::newRow("daily") << ""
                               << ""
                               << "05:00 PM"
                               << "12hr" << evening << true;
        QTest::newRow("daily, another minute") << ""
                                               << ""
                                               << "05:01 PM"
                                               << "12hr" << evening << false;
        QTest::newRow("daily, AM for PM") << ""
                                          << ""
                                          << "05:00 AM"
                                          << "12hr" << evening << false;
        // The time is compared as text on the chosen clock, so 5 PM written in the other clock's
        // form is never due.
        QTest::newRow("12-hour text under the 24-hour clock") << ""
                                                              << ""
                                                              << "05:00 PM"
                                                              << "24hr" << evening << false;
        QTest::newRow("24-hour text under the 12-hour clock") << ""
                                                              << ""
                                                              << "17:00"
                                                              << "12hr" << evening << false;
        // An empty format setting gives the 24-hour text 17:00, just as clockText gives 21:05:09
        // for an empty format further down.
        QTest::newRow("24-hour, missing setting") << ""
                                                  << ""
                                                  << "17:00"
                                                  << "" << evening << true;
        // Blanks are trimmed before the comparison, so a blank date and day count as empty and the
        // schedule acts as daily.
        QTest::newRow("blanks around the fields") << "  "
                                                  << " "
                                                  << " 17:00   "
                                                  << "24hr" << evening << true;
        // On the 12-hour clock midnight is 12:00 AM and noon is 12:00 PM, which are the texts
        // minuteTexts gives for hours 0 and 12.
        QTest::newRow("midnight, 12-hour") << ""
                                           << ""
                                           << "12:00 AM"
                                           << "12hr" << at("2026-07-04 00:00:00") << true;
        QTest::newRow("noon, 12-hour") << ""
                                       << ""
                                       << "12:00 PM"
                                       << "12hr" << at("2026-07-04 12:00:00") << true;
        QTest::newRow("midnight, 24-hour") << ""
                                           << ""
                                           << "00:00"
                                           << "24hr" << at("2026-07-04 00:00:00") << true;
        // A daily schedule with no time never equals any minute's time text, so it is never due.
        QTest::newRow("empty time") << ""
                                    << ""
                                    << ""
                                    << "24hr" << evening << false;
    }
    // isDue receives the schedule and the texts that minuteTexts builds from the minute, so each
    // row checks both functions together.
    void dueRule()
    {
        QFETCH(QString, date);
        QFETCH(QString, day);
        QFETCH(QString, time);
        QFETCH(QString, format);
        QFETCH(QDateTime, minute);
        QFETCH(bool, due);
        QCOMPARE(SchDispatch::isDue(schedule(date, day, time), SchDispatch::minuteTexts(minute, format)),
                 due);
    }

    // Worked example: 21:05:09 is 09:05:09 PM on the 12-hour clock and stays 21:05:09 with no
    // format; minuteTexts drops the seconds and adds the month-first date and the weekday's
    // three-letter name.
    void clockTexts()
    {
        const QDateTime t = at("2026-07-04 21:05:09");
        QCOMPARE(SchDispatch::clockText(t, QStringLiteral("12hr")), QStringLiteral("09:05:09 PM"));
        QCOMPARE(SchDispatch::clockText(t, QString()), QStringLiteral("21:05:09"));
        const SchDispatch::MinuteTexts m = SchDispatch::minuteTexts(t, QStringLiteral("12hr"));
        QCOMPARE(m.date, QStringLiteral("07/04/2026"));
        QCOMPARE(m.time, QStringLiteral("09:05 PM"));
        QCOMPARE(m.day, QStringLiteral("Sat"));
    }

    // A datagram is the lowercased type, the recipient, the sender and the message file, joined by
    // bars. For a group the recipient becomes a 16-character mask with x at the slot whose name
    // equals sendTo and o everywhere else: Night Shift in slot 16 gives fifteen o followed by one
    // x. A refused entry gives an empty datagram and the reason.
    void datagrams_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("sendTo");
        QTest::addColumn<QString>("datagram");
        QTest::addColumn<QString>("status");
        // The USR row shows the type is matched without regard to case; it is written lowercase,
        // and a user's name goes into the datagram as it stands.
        QTest::newRow("user") << "Usr"
                              << "maria"
                              << "usr|maria|peter|20260704093000.rtf"
                              << "Sent";
        QTest::newRow("type in capitals") << "USR"
                                          << "maria"
                                          << "usr|maria|peter|20260704093000.rtf"
                                          << "Sent";
        // All Users sits in the first slot, index 0, so the mask starts with x.
        QTest::newRow("group 1") << "Grp"
                                 << "All Users"
                                 << "grp|xooooooooooooooo|peter|20260704093000.rtf"
                                 << "Sent";
        QTest::newRow("group 16") << "grp"
                                  << "Night Shift"
                                  << "grp|ooooooooooooooox|peter|20260704093000.rtf"
                                  << "Sent";
        // Sales fills slots 3 and 6 (indexes 2 and 5); only the first match is marked, so the mask
        // carries a single x.
        QTest::newRow("first of two equal names") << "Grp"
                                                  << "Sales"
                                                  << "grp|ooxooooooooooooo|peter|20260704093000.rtf"
                                                  << "Sent";
        // Group names are matched exactly: nothing is sent, and the list says why.
        QTest::newRow("group name in other case") << "Grp"
                                                  << "sales"
                                                  << ""
                                                  << "Unknown group";
        QTest::newRow("group that no longer exists") << "Grp"
                                                     << "Warehouse"
                                                     << ""
                                                     << "Unknown group";
        // An empty sendTo would equal the name of each empty slot, yet it is refused as an unknown
        // group.
        QTest::newRow("empty group name matches no unused slot") << "Grp"
                                                                 << ""
                                                                 << ""
                                                                 << "Unknown group";
        // Pc is neither a user nor a group type: it is refused with its own reason and gives no
        // datagram.
        QTest::newRow("unknown type") << "Pc"
                                      << "maria"
                                      << ""
                                      << "Unknown type";
    }
    void datagrams()
    {
        QFETCH(QString, type);
        QFETCH(QString, sendTo);
        QFETCH(QString, datagram);
        QFETCH(QString, status);
        // There are sixteen group slots, four with names and the rest empty; every row uses this
        // same list, so the mask positions in the rows follow these indexes.
        QStringList groups(16);
        groups[0] = QStringLiteral("All Users");
        groups[2] = QStringLiteral("Sales");
        groups[5] = QStringLiteral("Sales");
        groups[15] = QStringLiteral("Night Shift");
        SchEntry e;
        e.rcptType = type;
        e.sendTo = sendTo;
        e.sentBy = QStringLiteral("peter");
        e.msgFile = QStringLiteral("20260704093000.rtf");
        QString why;
        // why receives Sent when a datagram is built and the reason otherwise, so each row checks
        // both the return value and the status.
        QCOMPARE(SchDispatch::datagram(e, groups, &why), datagram);
        QCOMPARE(why, status);
    }

    // The list from the file: used records only, trimmed, RecNo as stored, sorted on the date descending
    // with the file's order kept among equal dates; reading never creates the file.
    void loadEntries()
    {
        QTemporaryDir dir;
        FileError error;
        // SchFile::SchRecLst creates a missing file empty, but loadEntries on an empty folder
        // returns an empty list with no error.
        QVERIFY(SchDispatch::loadEntries(dir.path(), &error).isEmpty());
        QVERIFY(error.ok());
        QVERIFY(!QFile::exists(SchFile::path(dir.path())));

        // Every record shares the time, recipient type, sender and recipient, and only the type,
        // date, weekday and message file differ, so the message file identifies each record in the
        // result.
        auto rec = [](const char* type, const char* date, const char* day, const char* file) {
            SchRec r;
            r.schType = QLatin1String(type);
            r.schDate = QLatin1String(date);
            r.schDay = QLatin1String(day);
            r.schTime = QStringLiteral("09:30 AM");
            r.rcptType = QStringLiteral("Usr");
            r.sentBy = QStringLiteral("peter");
            r.sendTo = QStringLiteral("maria");
            r.msgFile = QLatin1String(file);
            return r;
        };
        QVERIFY(SchFile::SchRecAdd(dir.path(),
                                   {rec("Daily", "", "", "a.rtf"), rec("Once", "07/04/2026", "", "b.rtf"),
                                    rec("Day", "", "Mon", "c.rtf"), rec("Once", "12/24/2026", "", "d.rtf"),
                                    rec("Once", "01/02/2027", "", "e.rtf")},
                                   nullptr, &error));
        // The five records were written in order as 001 to 005; deleting record 2 frees the slot
        // of b.rtf and leaves four used records.
        QVERIFY(SchFile::SchRecDel(dir.path(), {2}, &error));
        const QVector<SchEntry> list = SchDispatch::loadEntries(dir.path(), &error);
        QVERIFY(error.ok());
        QStringList files, numbers;
        for (const SchEntry& e : list) {
            files << e.msgFile;
            numbers << e.recNo;
        }
        // The expected order puts 12/24/2026 above 01/02/2027, which is the descending order of
        // the texts rather than of the dates; the two empty dates come last, with a before c as in
        // the file.
        QCOMPARE(files, (QStringList{"d.rtf", "e.rtf", "a.rtf", "c.rtf"}));
        // recNo keeps the stored three-digit text, so the freed 002 leaves a gap and nothing is
        // renumbered.
        QCOMPARE(numbers, (QStringList{"004", "005", "001", "003"}));
        QCOMPARE(list.at(0).schType, QStringLiteral("Once"));
        QCOMPARE(list.at(0).schTime, QStringLiteral("09:30 AM"));
        // A loaded entry carries no status yet.
        QVERIFY(list.at(0).status.isEmpty());
    }

    // A damaged file: a length that is no multiple of 212 and a record of junk list what they hold and
    // never make a junk record due.
    void damagedFile()
    {
        QTemporaryDir dir;
        QFile f(SchFile::path(dir.path()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 362 bytes: one whole record of 212 bytes and a tail of 150, which is more than half a
        // record and so counts as a second record, giving two entries.
        QByteArray junk(212 + 150, '\x7f');
        f.write(junk);
        f.close();
        FileError error;
        const QVector<SchEntry> list = SchDispatch::loadEntries(dir.path(), &error);
        QVERIFY(error.ok());
        QCOMPARE(list.size(), 2);
        for (const SchEntry& e : list)
            QVERIFY(!SchDispatch::isDue(e, SchDispatch::minuteTexts(at("2026-07-04 09:30:00"), "12hr")));
    }

    // Readings of the clock on one day and the minutes each reading handles ("" none).
    void minuteWatch_data()
    {
        // Each reading is a time on 2026-07-04, fed to one watch in turn. The rows expect a minute
        // to be handled once, when a reading reaches or passes its boundary, and every minute of a
        // forward jump to be made up as long as it is no more than six minutes (09:30 to 09:35).
        QTest::addColumn<QStringList>("readings");
        QTest::addColumn<QStringList>("handled");
        QTest::addColumn<qint64>("skipped");
        QTest::newRow("started inside a minute: its boundary is past")
            << QStringList{"09:29:31", "09:29:59"} << QStringList{"", ""} << qint64(0);
        QTest::newRow("started at the boundary")
            << QStringList{"09:30:00"} << QStringList{"09:30"} << qint64(0);
        QTest::newRow("every reading of the boundary second counts once")
            << QStringList{"09:29:59", "09:30:00", "09:30:00", "09:30:00", "09:30:01"}
            << QStringList{"", "09:30", "", "", ""} << qint64(0);
        QTest::newRow("a late first reading in a minute still handles it")
            << QStringList{"09:29:59", "09:30:02"} << QStringList{"", "09:30"} << qint64(0);
        QTest::newRow("forward jump of three minutes: each minute once")
            << QStringList{"09:29:59", "09:33:10", "09:33:11"}
            << QStringList{"", "09:30 09:31 09:32 09:33", ""} << qint64(0);
        QTest::newRow("forward jump over five minutes: all made up")
            << QStringList{"09:29:59", "09:35:00"} << QStringList{"", "09:30 09:31 09:32 09:33 09:34 09:35"}
            << qint64(0);
        // Starting from 09:29:59, the reading at 09:36:00 has seven minutes due, one more than the
        // six made up at 09:35:00, so only 09:36 is handled and the other six are reported as
        // skipped.
        QTest::newRow("forward jump over six minutes: only the current one")
            << QStringList{"09:29:59", "09:36:00"} << QStringList{"", "09:36"} << qint64(6);
        // After a step back, readings up to the latest minute already seen handle nothing, so
        // 09:30 is not repeated and 09:31 is the next minute handled.
        QTest::newRow("back by seconds across the boundary: no second time")
            << QStringList{"09:30:00", "09:29:58", "09:29:59", "09:30:00", "09:30:59", "09:31:00"}
            << QStringList{"09:30", "", "", "", "", "09:31"} << qint64(0);
        QTest::newRow("back by an hour (end of summer time): the hour is not repeated")
            << QStringList{"02:59:59", "02:00:00", "02:30:00", "02:59:59", "03:00:00"}
            << QStringList{"", "", "", "", "03:00"} << qint64(0);
        // Going from 12:00 back to 09:00, the watch does not wait three hours for 12:01; it
        // handles 09:00 at once and carries on from there, unlike the one-hour step above.
        QTest::newRow("back by three hours: a clock set right starts afresh")
            << QStringList{"12:00:00", "09:00:00", "09:01:00"} << QStringList{"12:00", "09:00", "09:01"}
            << qint64(0);
    }
    void minuteWatch()
    {
        QFETCH(QStringList, readings);
        QFETCH(QStringList, handled);
        QFETCH(qint64, skipped);
        MinuteWatch watch;
        // mostSkipped keeps the largest lastSkipped of any reading in the row; rows without a long
        // forward jump expect 0.
        qint64 mostSkipped = 0;
        for (int i = 0; i < readings.size(); ++i) {
            const QDateTime now(QDate(2026, 7, 4), QTime::fromString(readings.at(i), "hh:mm:ss"));
            QCOMPARE(minutesText(watch.advance(now)).join(QLatin1Char(' ')), handled.at(i));
            mostSkipped = qMax(mostSkipped, watch.lastSkipped());
        }
        QCOMPARE(mostSkipped, skipped);
    }

    // Across midnight the minutes carry their own date, so a once-schedule of the new day is due.
    void minuteWatchAcrossMidnight()
    {
        MinuteWatch watch;
        // The first reading falls inside 23:58 and handles nothing; the second, at 00:01:05 on the
        // next day, makes up 23:59, 00:00 and 00:01. The middle one, 00:00 on 07/05/2026, gives
        // that date and, with an empty format, the time 00:00.
        watch.advance(at("2026-07-04 23:58:30"));
        const QVector<QDateTime> minutes = watch.advance(at("2026-07-05 00:01:05"));
        QCOMPARE(minutes.size(), 3);
        QCOMPARE(minutes.first(), at("2026-07-04 23:59:00"));
        QCOMPARE(minutes.last(), at("2026-07-05 00:01:00"));
        QVERIFY(SchDispatch::isDue(schedule("07/05/2026", "", "00:00"),
                                   SchDispatch::minuteTexts(minutes.at(1), QString())));
    }

    // The journal of sent schedules: one line a send in the day's hidden journal while [Messages]
    // Missed is not "False" (read again at the next minute, never written back); a Messages folder
    // that cannot take it reports the failure.
    void journal_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("written");
        // The ini bytes become TidingsSys.ini in the temporary folder; an empty array leaves the
        // file empty, with no Missed setting, and the journal stays on.
        QTest::newRow("no setting") << QByteArray() << true;
        QTest::newRow("True") << QByteArray("[Messages]\r\nMissed=True\r\n") << true;
        QTest::newRow("False") << QByteArray("[Messages]\r\nMissed=False\r\n") << false;
    }
    void journal()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, written);
        QTemporaryDir dir;
        QFile settings(dir.filePath("TidingsSys.ini"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(ini);
        settings.close();
        SchJournal journal;
        // No Messages folder: nothing can be written, which matters only while the journal is on.
        QCOMPARE(journal.record(dir.path(), at("2026-07-04 09:30:00"), "usr|ann|boss|once.rtf"), !written);
        // Once Messages exists, record returns true whether the journal is on or off.
        QVERIFY(QDir(dir.path()).mkdir("Messages"));
        QVERIFY(
            journal.record(dir.path(), at("2026-07-04 09:30:01"), "grp|xooooooooooooooo|boss|weekly.rtf"));
        // on() follows the Missed setting read during record: False turns it off, while True and
        // no setting leave it on.
        QCOMPARE(journal.on(), written);
        // The journal file is named after the day of the send as yyyyMMdd, followed by .sch.to,
        // inside Messages.
        const QString path = dir.filePath("Messages/20260704.sch.to");
        QCOMPARE(QFile::exists(path), written);
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QCOMPARE(settings.readAll(), ini);
        if (!written)
            return;
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Only the second send appears, because the first had no folder to write to. Each line is
        // the send time to the second as yyyyMMddhhmmss, a blank, the datagram and CR LF.
        QCOMPARE(f.readAll(), QByteArray("20260704093001 grp|xooooooooooooooo|boss|weekly.rtf\r\n"));
        // hiddenNames lists the journal, so the file is marked hidden inside Messages.
        QCOMPARE(HiddenFiles::hiddenNames(dir.filePath("Messages")), QStringList{"20260704.sch.to"});
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestSchDispatch)
#include "tst_schdispatch.moc"
