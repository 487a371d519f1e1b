// Time and date texts on the 12- and 24-hour clocks, and reading them back.
#include "common/timetext.h"

#include <QtTest>

// Registering TimeText::Form as a metatype lets QTest::addColumn and QFETCH carry the enum as a
// column value.
Q_DECLARE_METATYPE(TimeText::Form)

class TestTimeText : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs one time and one form with its expected text on both clocks. The times are
    // chosen to cover midnight, the 1 am hour, noon, just after noon and the last second of the
    // day.
    void clock_data()
    {
        using F = TimeText::Form;
        QTest::addColumn<QTime>("time");
        QTest::addColumn<TimeText::Form>("form");
        QTest::addColumn<QStringList>("texts"); // on the 12-hour clock, on the 24-hour clock
        // Midnight carries 7 seconds and 1 am carries 30, so every form except Seconds must drop
        // them: 1:05:30 in Signature form shows as "1:05".
        const QTime midnight(0, 0, 7), oneAm(1, 5, 30), noon(12, 0), afterNoon(12, 34, 56),
            evening(23, 59, 59);
        // Signature uses a lower-case marker and never pads the hour, so midnight is "12:00 am" on
        // the 12-hour clock and "0:00" on the 24-hour clock.
        QTest::newRow("signature midnight") << midnight << F::Signature << QStringList{"12:00 am", "0:00"};
        QTest::newRow("signature 1 am") << oneAm << F::Signature << QStringList{"1:05 am", "1:05"};
        QTest::newRow("signature noon") << noon << F::Signature << QStringList{"12:00 pm", "12:00"};
        QTest::newRow("signature 12:34 pm") << afterNoon << F::Signature << QStringList{"12:34 pm", "12:34"};
        QTest::newRow("signature 23:59") << evening << F::Signature << QStringList{"11:59 pm", "23:59"};
        // Heading pads the 24-hour hour to two digits ("01:05"), while its 12-hour text stays
        // unpadded ("1:05 am").
        QTest::newRow("heading midnight") << midnight << F::Heading << QStringList{"12:00 am", "00:00"};
        QTest::newRow("heading 1 am") << oneAm << F::Heading << QStringList{"1:05 am", "01:05"};
        QTest::newRow("heading 23:59") << evening << F::Heading << QStringList{"11:59 pm", "23:59"};
        // Schedule pads the hour on both clocks and writes the marker in capitals: "01:05 AM".
        QTest::newRow("schedule midnight") << midnight << F::Schedule << QStringList{"12:00 AM", "00:00"};
        QTest::newRow("schedule 1 am") << oneAm << F::Schedule << QStringList{"01:05 AM", "01:05"};
        QTest::newRow("schedule noon") << noon << F::Schedule << QStringList{"12:00 PM", "12:00"};
        QTest::newRow("schedule 12:34 pm") << afterNoon << F::Schedule << QStringList{"12:34 PM", "12:34"};
        QTest::newRow("schedule 23:59") << evening << F::Schedule << QStringList{"11:59 PM", "23:59"};
        // Seconds is Schedule with the seconds added: 0:00:07 becomes "12:00:07 AM" and
        // "00:00:07".
        QTest::newRow("seconds midnight") << midnight << F::Seconds << QStringList{"12:00:07 AM", "00:00:07"};
        QTest::newRow("seconds 1 am") << oneAm << F::Seconds << QStringList{"01:05:30 AM", "01:05:30"};
        QTest::newRow("seconds 23:59") << evening << F::Seconds << QStringList{"11:59:59 PM", "23:59:59"};
    }
    // Each row is checked three ways: the text on both clocks, the fallback to 24 hours for any
    // other clock name, and the reading back of both texts.
    void clock()
    {
        QFETCH(QTime, time);
        QFETCH(TimeText::Form, form);
        QFETCH(QStringList, texts);
        const QString text12 = texts.at(0), text24 = texts.at(1);
        QCOMPARE(TimeText::clock(time, QStringLiteral("12hr"), form), text12);
        QCOMPARE(TimeText::clock(time, QStringLiteral("24hr"), form), text24);
        // Only "12hr" itself selects the 12-hour clock.
        for (const char* other : {"", "12HR", " 12hr", "12"})
            QCOMPARE(TimeText::clock(time, QLatin1String(other), form), text24);
        // Each text reads back as the time it shows.
        const QTime shown = form == TimeText::Form::Seconds ? time : QTime(time.hour(), time.minute());
        // parse must accept every form's output, including lower-case markers and unpadded hours
        // such as "0:00".
        QCOMPARE(TimeText::parse(text12), shown);
        QCOMPARE(TimeText::parse(text24), shown);
    }

    // An invalid QTime gives an empty string, whatever the clock or form.
    void invalidTimeHasNoText()
    {
        QCOMPARE(TimeText::clock(QTime(), QStringLiteral("12hr"), TimeText::Form::Schedule), QString());
        QCOMPARE(TimeText::clock(QTime(), QStringLiteral("24hr"), TimeText::Form::Signature), QString());
    }

    // The accepted texts come first. Every rejected text must read as an invalid QTime, not as a
    // nearby valid one.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("time");
        // Trailing blanks from a fixed-width stored field are ignored.
        QTest::newRow("stored 24-hour time with its blanks") << "17:05   " << QTime(17, 5);
        QTest::newRow("stored 12-hour time") << "09:05 PM" << QTime(21, 5);
        QTest::newRow("marker without blank") << "9:05pm" << QTime(21, 5);
        QTest::newRow("marker in mixed case") << "9:05 Am" << QTime(9, 5);
        // On the 12-hour clock, 12 AM maps to hour 0 and 12 PM stays 12, so "12:30 AM" reads as
        // 0:30.
        QTest::newRow("12 am is midnight") << "12:30 AM" << QTime(0, 30);
        QTest::newRow("12 pm is noon") << "12:30 PM" << QTime(12, 30);
        // With a marker, the hour must lie from 1 to 12, so 0 and 13 fail. Without a marker, the
        // hour runs from 0 to 23, so 24 fails.
        QTest::newRow("hour 0 with a marker") << "0:30 AM" << QTime();
        QTest::newRow("hour 13 with a marker") << "13:00 PM" << QTime();
        QTest::newRow("hour 24") << "24:00" << QTime();
        QTest::newRow("minute 60") << "10:60" << QTime();
        QTest::newRow("second 60") << "10:00:60" << QTime();
        // The minute needs exactly two digits, and the hour may have at most two.
        QTest::newRow("one-digit minute") << "9:5" << QTime();
        QTest::newRow("three-digit hour") << "009:05" << QTime();
        QTest::newRow("unknown marker") << "9:05 XM" << QTime();
        // At most one blank may stand before the marker, even though trailing blanks after the
        // time pass.
        QTest::newRow("two blanks before the marker") << "9:05  PM" << QTime();
        QTest::newRow("empty") << "" << QTime();
        QTest::newRow("blank field") << "        " << QTime();
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QTime, time);
        QCOMPARE(TimeText::parse(text), time);
    }

    // The message date is m/d/yy without padding. The schedule date is mm/dd/yyyy with padding.
    void dates_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("schedule");
        QTest::newRow("one-digit month and day") << "7/4/26" << QDate(2026, 7, 4) << "07/04/2026";
        QTest::newRow("two-digit month and day") << "12/31/31" << QDate(2031, 12, 31) << "12/31/2031";
        QTest::newRow("year 2000") << "1/9/00" << QDate(2000, 1, 9) << "01/09/2000";
    }
    void dates()
    {
        QFETCH(QString, message);
        QFETCH(QDate, date);
        QFETCH(QString, schedule);
        QCOMPARE(TimeText::messageDate(date), message);
        QCOMPARE(TimeText::scheduleDate(date), schedule);
        // Only the schedule text is read back, because parseDate rejects a two-digit year such as
        // "7/4/26".
        QCOMPARE(TimeText::parseDate(schedule), date);
    }

    // parseDate needs slashes and a four-digit year. It trims surrounding blanks, allows unpadded
    // month and day, and checks the real calendar, so 2/29 is valid in 2028 but not in 2027.
    void parseDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("as typed") << "7/4/2026" << QDate(2026, 7, 4);
        QTest::newRow("stored with its blanks") << " 07/04/2026 " << QDate(2026, 7, 4);
        QTest::newRow("leap day") << "2/29/2028" << QDate(2028, 2, 29);
        QTest::newRow("no such day") << "2/29/2027" << QDate();
        QTest::newRow("month 13") << "13/01/2026" << QDate();
        QTest::newRow("two-digit year") << "7/4/26" << QDate();
        QTest::newRow("other separator") << "07-04-2026" << QDate();
        QTest::newRow("blank field") << "          " << QDate();
    }
    void parseDate()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(TimeText::parseDate(text), date);
    }
};

// No QApplication is created, since the tests only handle strings, times and dates.
QTEST_APPLESS_MAIN(TestTimeText)
#include "tst_timetext.moc"
