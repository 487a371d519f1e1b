// The schedule file: byte-exact records of each schedule type on both clocks, the listing, free slots,
// the record numbers' limit and damaged files.
#include "common/records/schrec.h"
#include "common/timetext.h"
#include "tests/mock/readonlyfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace
{
// A used record as another PC would have written it: RecNo, then the text of bytes 3..34 written out
// whole, then sender, recipient and file.
QByteArray schFixture(int n, const char* typeToNo, const char* by, const char* to, const char* file)
{
    QByteArray r = QByteArray::number(n).rightJustified(3, '0');
    r += typeToNo;
    r += QByteArray(by).leftJustified(24, ' ', true);
    r += QByteArray(to).leftJustified(24, ' ', true);
    r += QByteArray(file).leftJustified(128, ' ', true);
    r += '\r';
    if (r.size() != SchRec::Length)
        qFatal("fixture of %d bytes", int(r.size()));
    return r;
}
QByteArray freeRecord(int n)
{
    return QByteArray::number(n).rightJustified(3, '0') + QByteArray(208, ' ') + "\r";
}
// A file of records 1..count, used but for the numbers in freed.
QByteArray schFile(int count, const QVector<int>& freed = {})
{
    QByteArray all;
    for (int n = 1; n <= count; ++n) {
        const QByteArray file = "2026070" + QByteArray::number(n % 10) + "090000.rtf";
        all += freed.contains(n)
                   ? freeRecord(n)
                   : schFixture(n, "Daily              09:00   Grp01", "anna", "All Users", file);
    }
    return all;
}

SchRec schedule(const char* type, const char* date, const char* day, const QString& time, const char* file)
{
    SchRec s;
    s.schType = QLatin1String(type);
    s.schDate = QLatin1String(date);
    s.schDay = QLatin1String(day);
    s.schTime = time;
    s.rcptType = QStringLiteral("Grp");
    s.rcptNo = SchRec::recipientNumber(2);
    s.sentBy = QStringLiteral("maria");
    s.sendTo = QStringLiteral("Accounts");
    s.msgFile = QLatin1String(file);
    return s;
}

} // namespace

class TestSchRec : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    QString file() const { return SchFile::path(dir.path()); }
    void put(const QByteArray& bytes)
    {
        QFile f(file());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray get() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QVector<int> add(const QVector<SchRec>& recs, FileError* error = nullptr)
    {
        QVector<int> written;
        SchFile::SchRecAdd(dir.path(), recs, &written, error);
        return written;
    }

private slots:
    void initTestCase() { ::chmod(QFile::encodeName(dir.path()).constData(), 0755); }
    void init() { QFile::remove(file()); }

    // Each type on each clock, with the time the editor's boxes give: byte for byte, and read back.
    void recordLayout_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("date");
        QTest::addColumn<QByteArray>("day");
        QTest::addColumn<QByteArray>("bytes3to34");
        const QByteArray typeToNo12[] = {"Once  07/04/2026   09:05 PMGrp02",
                                         "Day             Mon09:05 PMGrp02",
                                         "Daily              09:05 PMGrp02"};
        const QByteArray typeToNo24[] = {"Once  07/04/2026   21:05   Grp02",
                                         "Day             Mon21:05   Grp02",
                                         "Daily              21:05   Grp02"};
        const char* types[] = {"Once", "Day", "Daily"};
        const char* dates[] = {"07/04/2026", "", ""};
        const char* days[] = {"", "Mon", ""};
        for (int i = 0; i < 3; ++i) {
            QTest::addRow("%s 12hr", types[i]) << "12hr" << QByteArray(types[i]) << QByteArray(dates[i])
                                               << QByteArray(days[i]) << typeToNo12[i];
            QTest::addRow("%s 24hr", types[i]) << "24hr" << QByteArray(types[i]) << QByteArray(dates[i])
                                               << QByteArray(days[i]) << typeToNo24[i];
        }
    }
    void recordLayout()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, date);
        QFETCH(QByteArray, day);
        QFETCH(QByteArray, bytes3to34);
        // The editor's boxes hold the two-digit hour and minute and, on the 12-hour clock, AM or PM.
        const QString t = TimeText::clock(QTime(21, 5), format, TimeText::Form::Schedule);
        const QString time = SchRec::timeText(t.left(2), t.mid(3, 2), t.mid(6, 2));
        const SchRec s = schedule(type, date, day, time, "20260704090500.rtf");
        const QByteArray expected = schFixture(2, bytes3to34, "maria", "Accounts", "20260704090500.rtf");
        QCOMPARE(expected.size(), SchRec::Length);
        QCOMPARE(s.toBytes(2), expected);

        put(expected);
        const QVector<SchRec> listed = SchFile::SchRecLst(dir.path(), nullptr);
        QCOMPARE(listed.size(), 1);
        const SchRec& back = listed.first();
        QCOMPARE(back.recNo, QStringLiteral("002"));
        QCOMPARE(back.number(), 2);
        QCOMPARE(back.schType, QString::fromLatin1(type));
        QCOMPARE(back.schDate, QString::fromLatin1(date));
        QCOMPARE(back.schDay, QString::fromLatin1(day));
        QCOMPARE(back.schTime,
                 format == QLatin1String("12hr") ? QStringLiteral("09:05 PM") : QStringLiteral("21:05"));
        QCOMPARE(back.msgFile, QStringLiteral("20260704090500.rtf"));
        // The scheduler reads the time back on the clock it was written for.
        QCOMPARE(TimeText::parse(back.schTime), QTime(21, 5));
    }

    void fieldsCutAtWidth()
    {
        SchRec s = schedule("Once", "07/04/2026", "", QStringLiteral("09:05 AM"), "");
        s.sendTo = QString(30, QLatin1Char('k'));
        s.msgFile = QString(140, QLatin1Char('f'));
        s.rcptNo = SchRec::recipientNumber(123);
        const QByteArray r = s.toBytes(999);
        QCOMPARE(r.size(), SchRec::Length);
        QCOMPARE(r.left(3), QByteArray("999"));
        QCOMPARE(r.mid(33, 2), QByteArray("12"));
        QCOMPARE(r.mid(59, 24), QByteArray(24, 'k'));
        QCOMPARE(r.mid(83, 128), QByteArray(128, 'f'));
        QCOMPARE(r.at(211), '\r');
        QCOMPARE(SchRec::recipientNumber(7), QStringLiteral("07"));
    }

    // The listing skips free slots, keeps the stored RecNo and creates a missing file empty.
    void listing()
    {
        QVERIFY(SchFile::SchRecLst(dir.path(), nullptr).isEmpty());
        QVERIFY(QFile::exists(file()));
        QCOMPARE(QFile(file()).size(), 0);

        put(schFile(4, {1, 3}));
        FileError e;
        const QVector<SchRec> listed = SchFile::SchRecLst(dir.path(), &e);
        QVERIFY(e.ok());
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed.at(0).recNo, QStringLiteral("002"));
        QCOMPARE(listed.at(1).recNo, QStringLiteral("004"));
        QCOMPARE(listed.at(1).sendTo, QStringLiteral("All Users"));
        QCOMPARE(listed.at(1).schType, QStringLiteral("Daily"));
        QVERIFY(listed.at(1).schDate.isEmpty());

        // Each listed schedule with the number of the record that holds it, whatever its RecNo says.
        QByteArray bytes = schFile(3, {1});
        bytes.replace(212, 3, "007");
        bytes.replace(424, 3, "   ");
        put(bytes);
        QVector<int> numbers;
        const QVector<SchRec> odd = SchFile::SchRecLst(dir.path(), &e, &numbers);
        QCOMPARE(odd.size(), 2);
        QCOMPARE(odd.at(0).recNo, QStringLiteral("007"));
        QCOMPARE(numbers, (QVector<int>{2, 3}));
    }

    // Deleting record 2 of 5 and adding one schedule writes record 2 again; several records added in
    // one call count the ones written before them.
    void freeSlotsReused()
    {
        put(schFile(5));
        QVERIFY(SchFile::SchRecDel(dir.path(), {2}, nullptr));
        QByteArray expected = schFile(5, {2});
        QCOMPARE(get(), expected);

        const SchRec s = schedule("Day", "", "Wed", QStringLiteral("08:30 AM"), "20260301080000.rtf");
        QCOMPARE(add({s}), QVector<int>{2});
        expected.replace(212, 212, s.toBytes(2));
        QCOMPARE(get(), expected);
        QCOMPARE(get().mid(212, 3), QByteArray("002"));

        QVERIFY(SchFile::SchRecDel(dir.path(), {4, 1}, nullptr));
        QCOMPARE(add({s, s, s}), (QVector<int>{1, 4, 6}));
        QCOMPARE(get().size(), 6 * SchRec::Length);
        QCOMPARE(get().mid(5 * 212, 3), QByteArray("006"));
    }

    // Record numbers run to 999: an addition beyond them is refused whole, with a clear message.
    void fileFull_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<QVector<int>>("freed");
        QTest::addColumn<int>("adding");
        QTest::addColumn<QVector<int>>("written"); // empty: refused
        QTest::newRow("999th") << 998 << QVector<int>{} << 1 << QVector<int>{999};
        QTest::newRow("1000th") << 999 << QVector<int>{} << 1 << QVector<int>{};
        QTest::newRow("two with room for one") << 998 << QVector<int>{} << 2 << QVector<int>{};
        QTest::newRow("full but a freed slot") << 999 << QVector<int>{500} << 1 << QVector<int>{500};
        QTest::newRow("two freed, three added") << 999 << QVector<int>{7, 8} << 3 << QVector<int>{};
    }
    void fileFull()
    {
        QFETCH(int, records);
        QFETCH(QVector<int>, freed);
        QFETCH(int, adding);
        QFETCH(QVector<int>, written);
        put(schFile(records, freed));
        const QByteArray before = get();
        const QVector<SchRec> recs(adding, schedule("Daily", "", "", QStringLiteral("10:00"), "x.rtf"));
        FileError e;
        QCOMPARE(add(recs, &e), written);
        if (written.isEmpty()) {
            QCOMPARE(e.number, 6);
            QVERIFY2(e.description.startsWith(QLatin1String("The schedule file is full (999 schedules)")),
                     qPrintable(e.description));
            QCOMPARE(get(), before);
        } else {
            QVERIFY(e.ok());
            QCOMPARE(get().mid((written.last() - 1) * 212, 3),
                     QByteArray::number(written.last()).rightJustified(3, '0'));
            QCOMPARE(get().size(), before.size() + (freed.isEmpty() ? 212 : 0));
        }
    }

    // Damaged files: shown as far as they go, written without disturbing the records around.
    void damagedFile()
    {
        QByteArray bytes = schFile(2);
        bytes += schFixture(3, "                                ", "", "", "blank type.rtf");
        bytes += schFixture(4, "Weekly07/35/2026xyz9:5     Zzz  ", "", "", "odd fields.rtf");
        bytes += QByteArray(100, 'z'); // a cut-off tail: less than half a record
        put(bytes);
        const QVector<SchRec> listed = SchFile::SchRecLst(dir.path(), nullptr);
        QCOMPARE(listed.size(), 4);
        QVERIFY(listed.at(2).schType.isEmpty());
        QCOMPARE(listed.at(3).schType, QStringLiteral("Weekly"));
        QCOMPARE(listed.at(3).schDate, QStringLiteral("07/35/2026"));

        // The next record starts at 4 x 212, over the cut-off tail.
        QCOMPARE(add({schedule("Daily", "", "", QStringLiteral("10:00"), "y.rtf")}), QVector<int>{5});
        QCOMPARE(get().size(), 5 * 212);
        QCOMPARE(get().left(4 * 212), bytes.left(4 * 212));

        // Freeing a number the file does not hold writes nothing.
        QVERIFY(SchFile::SchRecDel(dir.path(), {9}, nullptr));
        QCOMPARE(get().size(), 5 * 212);
    }

    // A cut-off last record of more than half a record counts as a record: listed as far as it goes, and
    // the next addition comes after it, completing it with blanks and its carriage return.
    void cutOffRecordCounted()
    {
        QByteArray bytes = schFile(2);
        bytes += schFixture(3, "Daily              10:00   Grp02", "x", "Accounts", "cut.rtf").left(150);
        put(bytes);
        const QVector<SchRec> listed = SchFile::SchRecLst(dir.path(), nullptr);
        QCOMPARE(listed.size(), 3);
        QCOMPARE(listed.at(2).recNo, QStringLiteral("003"));
        QCOMPARE(listed.at(2).msgFile, QStringLiteral("cut.rtf"));
        const SchRec s = schedule("Daily", "", "", QStringLiteral("11:00"), "z.rtf");
        QCOMPARE(add({s}), QVector<int>{4});
        QCOMPARE(get(), bytes + QByteArray(3 * 212 - bytes.size() - 1, ' ') + '\r' + s.toBytes(4));
    }

    void updateRewritesWhole()
    {
        put(schFile(3));
        SchRec s = schedule("Once", "12/24/2026", "Thu", QStringLiteral("06:00 PM"), "20261224.rtf");
        QVERIFY(SchFile::SchRecUpd(dir.path(), 2, s, nullptr));
        QByteArray expected = schFile(3);
        expected.replace(
            212, 212, schFixture(2, "Once  12/24/2026Thu06:00 PMGrp02", "maria", "Accounts", "20261224.rtf"));
        QCOMPARE(get(), expected);
        QCOMPARE(SchFile::SchRecDsp(dir.path(), 2, nullptr).schDay, QStringLiteral("Thu"));
    }

    // The editor's update and delete act on the schedule it shows, never on one another PC put into the
    // record meanwhile.
    void changedOnAnotherPc_data()
    {
        QTest::addColumn<QString>("meanwhile"); // what another PC did to record 2
        QTest::addColumn<bool>("update");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("written");
        QTest::newRow("update, unchanged") << "" << true << 0 << true;
        QTest::newRow("update, freed") << "freed" << true << 17 << false;
        QTest::newRow("update, replaced") << "replaced" << true << 17 << false;
        QTest::newRow("update, only blanks differ") << "padded" << true << 0 << true;
        QTest::newRow("delete, unchanged") << "" << false << 0 << true;
        QTest::newRow("delete, freed already") << "freed" << false << 0 << false;
        QTest::newRow("delete, replaced") << "replaced" << false << 17 << false;
    }
    void changedOnAnotherPc()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, update);
        QFETCH(int, error);
        QFETCH(bool, written);
        put(schFile(3));
        const SchRec shown = SchFile::SchRecLst(dir.path(), nullptr).at(1);
        QByteArray bytes = schFile(3);
        if (meanwhile == QLatin1String("freed"))
            bytes.replace(212, 212, freeRecord(2));
        else if (meanwhile == QLatin1String("replaced"))
            bytes.replace(212, 212,
                          schFixture(2, "Once  08/01/2026   10:00 AMGrp01", "ben", "All Users", "new.rtf"));
        else if (meanwhile == QLatin1String("padded"))
            bytes.replace(212 + 35, 5, "anna "); // the same sender, written with its blanks
        put(bytes);
        const SchRec rec = schedule("Day", "", "Tue", QStringLiteral("07:00 AM"), "tuesday.rtf");
        FileError e;
        const bool ok = update ? SchFile::SchRecUpd(dir.path(), 2, rec, shown, &e)
                               : SchFile::SchRecDel(dir.path(), 2, shown, &e);
        QCOMPARE(ok, error == 0);
        QCOMPARE(e.number, error);
        QByteArray expected = bytes;
        if (written)
            expected.replace(212, 212, update ? rec.toBytes(2) : freeRecord(2));
        QCOMPARE(get(), expected);
    }

    // A shared folder that cannot be written: listed still, every write refused and nothing changed.
    void readOnlyFolder()
    {
        put(schFile(2, {1}));
        const QByteArray before = get();
        ReadOnlyFiles guard(dir.path(), file());
        QCOMPARE(SchFile::SchRecLst(dir.path(), nullptr).size(), 1);
        FileError e;
        QVERIFY(add({schedule("Daily", "", "", QStringLiteral("10:00"), "y.rtf")}, &e).isEmpty());
        QCOMPARE(e.number, 75);
        QVERIFY(!SchFile::SchRecDel(dir.path(), {2}, &e));
        QCOMPARE(e.number, 75);
        QVERIFY(!SchFile::SchRecUpd(dir.path(), 2, SchRec{}, &e));
        QCOMPARE(get(), before);
    }
};

QTEST_GUILESS_MAIN(TestSchRec)
#include "tst_schrec.moc"
