// The scheduler's due rule and its minute watch, under a time zone with summer time.
// - A schedule stored with a minute's own texts (blank-padded as the record stores them) is due in that
//   minute, and not in a minute whose texts differ; the texts read back as the minute.
// - Any schedule file lists in the list's order without failing.
// - The minute watch, fed any series of clock readings (forward and backward jumps of any size),
//   hands out each minute at most once until the clock goes back further than it holds for, always in
//   order, never a minute after the reading, at most the minutes it makes up and the reading's own,
//   and the reading's own minute once it is past the last one handled.
//
// Input: a time format (one byte), two minutes (eight bytes each), the shape of the schedule (one
// byte), a schedule file (a length byte and its bytes), then clock steps of three bytes each.
#include "common/records/schrec.h"
#include "common/timetext.h"
#include "scheduler/dispatch.h"
#include "tests/fuzz/fuzzcheck.h"

#include <QFile>

#include <cstdlib>
#include <ctime>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Local time with summer time: the wall clock has a gap in spring and a repeated hour in autumn.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    return 0;
}

namespace
{
// A wall-clock time from eight bytes: a day within some centuries of 2000, and a second of that day.
QDateTime timeFrom(Fuzz::Input& in)
{
    qint64 day = 0;
    for (int i = 0; i < 4; ++i)
        day = day * 256 + in.byte();
    qint64 second = 0;
    for (int i = 0; i < 4; ++i)
        second = second * 256 + in.byte();
    const QDate date = QDate(2000, 1, 1).addDays(day % (400 * 366) - 200 * 366);
    return QDateTime(date, QTime(0, 0).addSecs(int(second % 86400)));
}

QString padded(const QString& text, FieldDef f)
{
    return text.leftJustified(f.width, QLatin1Char(' '), true);
}

void checkDueRule(const QDateTime& minute, const QDateTime& other, int shape, const QString& format)
{
    if (!minute.isValid())
        return;
    const SchDispatch::MinuteTexts texts = SchDispatch::minuteTexts(minute, format);
    Fuzz::check(!texts.time.isEmpty() && !texts.date.isEmpty() && !texts.day.isEmpty(),
                "a minute without texts");
    Fuzz::check(TimeText::parse(texts.time) == QTime(minute.time().hour(), minute.time().minute()),
                "the minute's time does not read back", texts.time);
    Fuzz::check(TimeText::parseDate(texts.date) == minute.date(), "the minute's date does not read back",
                texts.date);
    SchEntry entry;
    entry.schTime = padded(texts.time, SchRec::SchTime);
    if (shape == 1)
        entry.schDate = padded(texts.date, SchRec::SchDate);
    if (shape == 2)
        entry.schDay = padded(texts.day, SchRec::SchDay);
    Fuzz::check(SchDispatch::isDue(entry, texts), "a schedule is not due in its own minute",
                texts.date + QLatin1Char(' ') + texts.time);
    if (!other.isValid())
        return;
    const SchDispatch::MinuteTexts later = SchDispatch::minuteTexts(other, format);
    const bool same = later.time == texts.time && (shape == 0 || (shape == 1 && later.date == texts.date) ||
                                                   (shape == 2 && later.day == texts.day));
    Fuzz::check(SchDispatch::isDue(entry, later) == same, "a schedule due in another minute");
}

void checkList(const QByteArray& file)
{
    const QString dataPath = Fuzz::folder();
    {
        QFile f(SchFile::path(dataPath));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            Fuzz::fail("cannot write the schedule file");
        f.write(file);
    }
    FileError e;
    const QVector<SchEntry> entries = SchDispatch::loadEntries(dataPath, &e);
    Fuzz::check(e.ok(), "the schedule file does not list", e.description);
    for (int i = 1; i < entries.size(); ++i)
        Fuzz::check(entries.at(i - 1).schDate >= entries.at(i).schDate, "the list is out of order");
}

qint64 minuteOf(const QDateTime& t)
{
    return t.date().toJulianDay() * 1440 + t.time().hour() * 60 + t.time().minute();
}

void checkWatch(QDateTime now, Fuzz::Input& in)
{
    MinuteWatch watch;
    bool started = false;
    qint64 last = 0; // the last minute handled
    while (!in.atEnd() && now.isValid()) {
        // A step: mostly a second or so, sometimes a jump of minutes or hours either way.
        const int kind = in.byte();
        const int amount = in.byte() * 256 + in.byte();
        const qint64 step = kind < 200   ? amount % 3
                            : kind < 240 ? (amount % 600 - 300) * 60
                                         : (amount - 32768) * 60;
        now = now.addSecs(step);
        if (!now.isValid())
            break;
        const qint64 current = minuteOf(now);
        const bool reset = !started || current < last - MinuteWatch::HoldMinutes;
        const QVector<QDateTime> minutes = watch.advance(now);
        Fuzz::check(minutes.size() <= MinuteWatch::CatchUpMinutes + 1, "too many minutes at once");
        qint64 previous = reset ? std::numeric_limits<qint64>::min() : last;
        for (const QDateTime& m : minutes) {
            const qint64 n = minuteOf(m);
            Fuzz::check(m.time().second() == 0, "a minute not at its second 0");
            Fuzz::check(n > previous, "a minute handled twice or out of order",
                        m.toString(Qt::ISODate) + QLatin1String(" at ") + now.toString(Qt::ISODate));
            Fuzz::check(n <= current, "a minute after the clock");
            previous = n;
        }
        if (!minutes.isEmpty()) {
            Fuzz::check(minuteOf(minutes.last()) == current,
                        "the clock's own minute is not the last handled");
            last = current;
        } else if (!reset) {
            Fuzz::check(current <= last, "the clock's own minute is not handled");
        } else {
            last = now.time().second() == 0 ? current - 1 : current;
        }
        started = true;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input in(data, size);
    const QString format = in.byte() % 2 ? QStringLiteral("12hr") : QStringLiteral("24hr");
    const QDateTime minute = timeFrom(in);
    const QDateTime other = timeFrom(in);
    checkDueRule(minute, other, in.pick(3), format);
    checkList(in.bytes(255));
    checkWatch(minute, in);
    return 0;
}
