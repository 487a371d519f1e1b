// Messages a PC missed: the addressing files, the scheduler's journal, the scan with the receiver's
// addressing rules, and the record of what was listed.
#include "common/missed/addressingfile.h"
#include "common/missed/missedscan.h"
#include "common/records/userprofile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using MissedScan::Entry;

namespace
{
// Each of the 16 positions is one group and 'x' marks membership; a grp line reaches maria only
// when its mask has 'x' at a position where hers does, as the rows "by group mask" and "another
// group" show.
const char* const kMaria2 = "oxoooooooooooooo"; // maria's groups: group 2

// QVERIFY here returns from this helper only, but a failed open is still recorded against the
// running test; the file is closed when f goes out of scope.
void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A missing or unreadable file reads as an empty array, so a file that was never written compares
// equal to empty contents.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "stamp file sender to mask s" (s: scheduled), one text per entry.
QStringList describe(const QVector<Entry>& entries)
{
    QStringList out;
    for (const Entry& e : entries)
        out << QStringLiteral("%1 %2 %3 %4 %5%6")
                   .arg(e.stamp, e.file, e.sender, e.to, e.mask,
                        e.scheduled ? QStringLiteral(" s") : QString());
    return out;
}
} // namespace

// Each row writes its files into a fresh temporary folder, and the state tests work on a
// MissedScan::State of their own, so no row depends on another.
class TestMissedScan : public QObject
{
    Q_OBJECT
private slots:
    void names_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("addressing");
        // A message name maps to an addressing name with the same base and ".to". A name that is
        // not ".rtf", or that is nothing but the extension, maps to an empty name.
        QTest::newRow("stamp") << "20261213073000.rtf"
                               << "20261213073000.to";
        QTest::newRow("second of the same second") << "20261213073000-2.rtf"
                                                   << "20261213073000-2.to";
        QTest::newRow("own name") << "weekly.rtf"
                                  << "weekly.to";
        QTest::newRow("not a message file") << "notes.txt"
                                            << "";
        QTest::newRow("only the extension") << ".rtf"
                                            << "";
    }
    void names()
    {
        QFETCH(QString, message);
        QFETCH(QString, addressing);
        QCOMPARE(AddressingFile::nameFor(message), addressing);
        // The reverse mapping is checked only where an addressing name exists.
        if (!addressing.isEmpty())
            QCOMPARE(AddressingFile::messageFileOf(addressing), message);
        QVERIFY(AddressingFile::isJournalName(AddressingFile::journalName(QDate(2026, 12, 13))));
        QCOMPARE(AddressingFile::journalName(QDate(2026, 12, 13)), QStringLiteral("20261213.sch.to"));
        // A journal name does not map back to a message file, so a scan cannot take the journal
        // for one message's addressing file.
        QVERIFY(AddressingFile::messageFileOf(QStringLiteral("20261213.sch.to")).isEmpty());
    }

    // The file holds exactly the broadcast texts, CR LF ended, in the code page of the wire; the empty
    // entries of a user send (recipients not chosen) are left out.
    void writeWhole()
    {
        QTemporaryDir dir;
        const QString f = QStringLiteral("20261213073000.rtf");
        QVERIFY(AddressingFile::write(
            dir.path(), f, {QString(), "usr|jos\u00e9|peter|" + f, QString(), "usr|anna|peter|" + f}));
        QCOMPARE(contents(dir.filePath("20261213073000.to")),
                 QByteArray("usr|jos\xe9|peter|20261213073000.rtf\r\nusr|anna|peter|20261213073000.rtf\r\n"));
        // Nothing but the file itself is left in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"20261213073000.to"});
        QStringList read;
        QVERIFY(AddressingFile::parse(contents(dir.filePath("20261213073000.to")), f, &read));
        QCOMPARE(read, (QStringList{"usr|jos\u00e9|peter|" + f, "usr|anna|peter|" + f}));
        // A list holding only empty entries gives nothing to write, so write reports failure.
        QVERIFY(!AddressingFile::write(dir.path(), f, {QString()}));
        QVERIFY(!AddressingFile::write(QStringLiteral("/nonexistent/Messages"), f, {"usr|a|b|" + f}));
    }

    // A line cut short by an earlier failure is ended before the next one, so only it is lost.
    void journalAppends()
    {
        QTemporaryDir dir;
        bool created = false;
        const QDateTime at(QDate(2026, 12, 13), QTime(7, 30, 0));
        // The journal line starts with the moment as yyyyMMddhhmmss. created reports that this
        // call made the day's file.
        QVERIFY(
            AddressingFile::appendJournal(dir.path(), at, "grp|xooooooooooooooo|admin|weekly.rtf", &created));
        QVERIFY(created);
        const QString path = dir.filePath("20261213.sch.to");
        QFile f(path);
        QVERIFY(f.open(QIODevice::Append));
        // Appending without a line end copies what a write cut short by an earlier failure leaves
        // behind.
        f.write("20261213073100 usr|maria|adm");
        f.close();
        QVERIFY(
            AddressingFile::appendJournal(dir.path(), at.addSecs(120), "usr|maria|admin|a.rtf", &created));
        QVERIFY(!created);
        QCOMPARE(contents(path), QByteArray("20261213073000 grp|xooooooooooooooo|admin|weekly.rtf\r\n"
                                            "20261213073100 usr|maria|adm\r\n"
                                            "20261213073200 usr|maria|admin|a.rtf\r\n"));
        const QVector<AddressingFile::JournalLine> lines = AddressingFile::parseJournal(contents(path));
        // The cut line is not parsed as an entry, so only the two whole lines remain.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(1).stamp, QStringLiteral("20261213073200"));
        QVERIFY(!AddressingFile::appendJournal(QStringLiteral("/nonexistent/Messages"), at, "usr|a|b|c.rtf"));
    }

    void scan_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("groups");
        QTest::addColumn<QString>("name");     // the addressing file or journal
        QTest::addColumn<QByteArray>("bytes"); // its contents
        QTest::addColumn<QString>("fromStamp");
        QTest::addColumn<QStringList>("expected");
        // The number of addressing files the scan found unusable.
        QTest::addColumn<int>("broken");
        const QString to = QStringLiteral("20261213073000.to");
        const QString f = QStringLiteral("20261213073000.rtf");
        // Every expected entry for the message file starts with this text, followed by the
        // recipient, a space and the mask.
        const QString by = QStringLiteral("20261213073000 ") + f + QStringLiteral(" peter ");
        const QString journal = QStringLiteral("20261213.sch.to");
        const QString g2 = QLatin1String(kMaria2);

        QTest::newRow("addressed by user")
            << "maria" << g2 << to << QByteArray("usr|maria|peter|" + f.toLatin1() + "\r\n") << ""
            << QStringList{by + "maria "} << 0;
        QTest::newRow("one of several users")
            << "maria" << g2 << to
            << QByteArray("usr|anna|peter|" + f.toLatin1() + "\r\nusr|maria|peter|" + f.toLatin1() + "\r\n")
            << "" << QStringList{by + "maria "} << 0;
        QTest::newRow("addressed by computer")
            << "pc-accounts" << g2 << to << QByteArray("usr|pc-accounts|peter|" + f.toLatin1() + "\r\n") << ""
            << QStringList{by + "pc-accounts "} << 0;
        QTest::newRow("by group mask")
            << "maria" << g2 << to << QByteArray("grp|xxoooooooooooooo|peter|" + f.toLatin1() + "\r\n") << ""
            << QStringList{by + " xxoooooooooooooo"} << 0;
        // A receiver with no profile record is taken as a member of group 1, so a mask with 'x' in
        // the first position reaches it.
        QTest::newRow("group 1 for no profile")
            << "maria" << UserProfileValues::noRecord().groups << to
            << QByteArray("grp|xooooooooooooooo|peter|" + f.toLatin1() + "\r\n") << ""
            << QStringList{by + " xooooooooooooooo"} << 0;
        QTest::newRow("another user")
            << "maria" << g2 << to << QByteArray("usr|anna|peter|" + f.toLatin1() + "\r\n") << ""
            << QStringList{} << 0;
        // User names match case-sensitively, so "Maria" does not reach "maria".
        QTest::newRow("the name in another case")
            << "maria" << g2 << to << QByteArray("usr|Maria|peter|" + f.toLatin1() + "\r\n") << ""
            << QStringList{} << 0;
        QTest::newRow("another group")
            << "maria" << g2 << to << QByteArray("grp|xooooooooooooooo|peter|" + f.toLatin1() + "\r\n") << ""
            << QStringList{} << 0;
        // A file whose stamp is one second older than the last-seen moment is skipped, while one
        // with an equal stamp (next row) is listed.
        QTest::newRow("older than last seen")
            << "maria" << g2 << to << QByteArray("usr|maria|peter|" + f.toLatin1() + "\r\n")
            << "20261213073001" << QStringList{} << 0;
        QTest::newRow("as old as last seen")
            << "maria" << g2 << to << QByteArray("usr|maria|peter|" + f.toLatin1() + "\r\n")
            << "20261213073000" << QStringList{by + "maria "} << 0;
        // With 7 days of retention counted back from 2026-12-13, the limit is 2026-12-06, so a
        // file from that day is skipped even though its message file exists.
        QTest::newRow("outside retention")
            << "maria" << g2 << "20261206235959.to" << QByteArray("usr|maria|peter|20261206235959.rtf\r\n")
            << "" << QStringList{} << 0;
        // Each unusable file counts once in broken and yields no entry: junk, a last line without
        // CR LF, an empty file, a line naming another message, or a control line.
        QTest::newRow("broken file") << "maria" << g2 << to << QByteArray("junk\r\n") << "" << QStringList{}
                                     << 1;
        QTest::newRow("half-written file")
            << "maria" << g2 << to << QByteArray("usr|maria|peter|" + f.toLatin1()) << "" << QStringList{}
            << 1;
        QTest::newRow("empty file") << "maria" << g2 << to << QByteArray() << "" << QStringList{} << 1;
        QTest::newRow("a line naming another message")
            << "maria" << g2 << to << QByteArray("usr|maria|peter|20261213070000.rtf\r\n") << ""
            << QStringList{} << 1;
        QTest::newRow("a control datagram")
            << "maria" << g2 << to << QByteArray("ctu|maria|dwnapp|\r\n") << "" << QStringList{} << 1;
        // No message file is made for this stamp in scan(), so the entry is left out without
        // counting the file as broken.
        QTest::newRow("message file gone")
            << "maria" << g2 << "20261213080000.to" << QByteArray("usr|maria|peter|20261213080000.rtf\r\n")
            << "" << QStringList{} << 0;
        // Only the 073000 line matches. The 060000 line is for anna, the ctg line is a control
        // line, junk is skipped, and the 080000 line has no line end. None of these makes the
        // journal count as broken.
        QTest::newRow("scheduled") << "maria" << g2 << journal
                                   << QByteArray("20261213060000 usr|anna|admin|weekly.rtf\r\n"
                                                 "20261213073000 grp|oxoooooooooooooo|admin|weekly.rtf\r\n"
                                                 "20261213073100 ctg|oxoooooooooooooo|dwnapp|\r\n"
                                                 "junk\r\n"
                                                 "20261213080000 usr|maria|admin|weekly.rtf")
                                   << "" << QStringList{"20261213073000 weekly.rtf admin  oxoooooooooooooo s"}
                                   << 0;
        // The last-seen moment of 080000 drops the 073000 line but keeps the 093000 one from the
        // same journal.
        QTest::newRow("scheduled before last seen")
            << "maria" << g2 << journal
            << QByteArray("20261213073000 usr|maria|admin|weekly.rtf\r\n20261213093000 "
                          "usr|maria|admin|weekly.rtf\r\n")
            << "20261213080000" << QStringList{"20261213093000 weekly.rtf admin maria  s"} << 0;
        // The journal is skipped because its name's day lies before the last-seen moment, even
        // though its only line carries a later stamp.
        QTest::newRow("journal of a day before last seen")
            << "maria" << g2 << "20261212.sch.to"
            << QByteArray("20261213093000 usr|maria|admin|weekly.rtf\r\n") << "20261213000000"
            << QStringList{} << 0;
    }
    void scan()
    {
        QFETCH(QString, userId);
        QFETCH(QString, groups);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fromStamp);
        QFETCH(QStringList, expected);
        QFETCH(int, broken);
        QTemporaryDir dir;
        for (const char* message :
             {"20261213073000.rtf", "20261206235959.rtf", "20261213070000.rtf", "weekly.rtf"})
            put(dir.filePath(QLatin1String(message)), "{\\rtf1 x}");
        put(dir.filePath(name), bytes);
        // Files of other kinds are never read as addressing.
        put(dir.filePath("20261213090000.rtf"), "usr|maria|peter|20261213090000.rtf\r\n");
        // A ".rtf" file holding addressing text and a ".to" name with a suffix after it must both
        // be ignored, and neither may count as broken.
        put(dir.filePath("20261213090000.to.Ab12Cd"), "usr|maria|peter|20261213090000.rtf\r\n");
        const MissedScan::Result r = MissedScan::scan(dir.path(), {userId, groups}, fromStamp,
                                                      MissedScan::purgedThrough("7", QDate(2026, 12, 13)));
        QVERIFY(r.reachable);
        QCOMPARE(describe(r.entries), expected);
        QCOMPARE(r.broken, broken);
    }

    // Several files: oldest first, whatever order the folder lists them in.
    void scanOrdersByMoment()
    {
        QTemporaryDir dir;
        // The stamps are made out of time order, so the result cannot simply follow the order of
        // creation.
        for (const char* stamp : {"20261213090000", "20261212100000", "20261213073000"}) {
            const QString f = QLatin1String(stamp) + QStringLiteral(".rtf");
            put(dir.filePath(f), "{\\rtf1 x}");
            QVERIFY(AddressingFile::write(dir.path(), f, {"usr|maria|peter|" + f}));
        }
        put(dir.filePath("weekly.rtf"), "{\\rtf1 x}");
        // The scheduled send at 080000 falls between the 073000 and 090000 files, so entries from
        // the journal and from addressing files are ordered together.
        put(dir.filePath("20261213.sch.to"), "20261213080000 usr|maria|admin|weekly.rtf\r\n");
        // An empty last-seen moment and a null purge date leave nothing out by age.
        const MissedScan::Result r = MissedScan::scan(dir.path(), {"maria", kMaria2}, {}, {});
        QStringList files;
        for (const Entry& e : r.entries)
            files << e.file;
        QCOMPARE(files, (QStringList{"20261212100000.rtf", "20261213073000.rtf", "weekly.rtf",
                                     "20261213090000.rtf"}));
        // Three addressing files and one journal were read.
        QCOMPARE(r.filesRead, 4);
        // A folder that does not exist makes the result unreachable.
        QVERIFY(!MissedScan::scan(dir.filePath("gone"), {"maria", kMaria2}, {}, {}).reachable);
    }

    void purgedThrough_data()
    {
        QTest::addColumn<QString>("retention");
        QTest::addColumn<QDate>("through");
        QTest::newRow("7 days") << "7" << QDate(2026, 12, 6);
        // Surrounding blanks are ignored, and 0 days gives the scan's own day.
        QTest::newRow("0 days") << " 0 " << QDate(2026, 12, 13);
        // Text that is not a number, or a negative count, gives a null date.
        QTest::newRow("not a number") << "x" << QDate();
        QTest::newRow("negative") << "-1" << QDate();
    }
    void purgedThrough()
    {
        QFETCH(QString, retention);
        QFETCH(QDate, through);
        QCOMPARE(MissedScan::purgedThrough(retention, QDate(2026, 12, 13)), through);
    }

    // Already listed: a message file of its own by name; a scheduled send by its file near the moment.
    void listed_data()
    {
        QTest::addColumn<QString>("listedFile");
        QTest::addColumn<QString>("listedAt");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<bool>("scheduled");
        QTest::addColumn<bool>("listed");
        const QString f = QStringLiteral("20261213073000.rtf");
        QTest::newRow("heard while running")
            << f << "20261213073002" << f << "20261213073000" << false << true;
        QTest::newRow("heard long after it was written")
            << f << "20261213113000" << f << "20261213073000" << false << true;
        QTest::newRow("another message of the same second") << f << "20261213073002"
                                                            << "20261213073000-2.rtf"
                                                            << "20261213073000" << false << false;
        QTest::newRow("scheduled, heard at its minute") << "weekly.rtf"
                                                        << "20261213073004"
                                                        << "weekly.rtf"
                                                        << "20261213073000" << true << true;
        // A scheduled send counts as listed when it was heard within ten minutes of its stamp, but
        // not an hour away (next row).
        QTest::newRow("scheduled, the clocks 10 minutes apart") << "weekly.rtf"
                                                                << "20261213072000"
                                                                << "weekly.rtf"
                                                                << "20261213073000" << true << true;
        QTest::newRow("scheduled again an hour later") << "weekly.rtf"
                                                       << "20261213063000"
                                                       << "weekly.rtf"
                                                       << "20261213073000" << true << false;
        QTest::newRow("scheduled, another file") << "daily.rtf"
                                                 << "20261213073000"
                                                 << "weekly.rtf"
                                                 << "20261213073000" << true << false;
    }
    void listed()
    {
        QFETCH(QString, listedFile);
        QFETCH(QString, listedAt);
        QFETCH(QString, file);
        QFETCH(QString, stamp);
        QFETCH(bool, scheduled);
        QFETCH(bool, listed);
        MissedScan::State state;
        state.noteListed(listedFile, listedAt);
        Entry e;
        e.file = file;
        e.stamp = stamp;
        e.scheduled = scheduled;
        QCOMPARE(state.isListed(e), listed);
        // unlisted drops exactly the entries that isListed reports as listed.
        QCOMPARE(state.unlisted({e}).isEmpty(), listed);
    }

    // Saved and loaded again; the scan's moment moves the next start back by the margin, and names too
    // old to be found again are dropped, except those named by a later moment than they were heard.
    void stateKeepsWhatCounts()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("config/Tidings/" + MissedScan::State::fileName("pc-1", "maria"));
        MissedScan::State state;
        // Loading a file that does not exist yet succeeds and leaves the state empty.
        QVERIFY(state.load(path));
        QVERIFY(state.seen.isEmpty());
        QVERIFY(state.scanFrom().isEmpty());
        state.noteListed("20261210080000.rtf", "20261210080000");
        state.noteListed("weekly notes.rtf", "20261213070000");
        // The name's stamp lies a week after the moment it was heard. After loading, the entry
        // carries the name's stamp, so it is kept.
        state.noteListed("20261220080000.rtf", "20261213070500"); // a sender's clock a week ahead
        // The same name heard twice at the same moment must be kept only once.
        state.noteListed("weekly notes.rtf", "20261213070000");
        state.scanned(QDateTime(QDate(2026, 12, 13), QTime(8, 0)));
        QCOMPARE(state.seen, QStringLiteral("20261213080000"));
        // Scanning at 2026-12-13 08:00 gives the start 2026-12-12 20:00, 12 hours earlier.
        QCOMPARE(state.scanFrom(), QStringLiteral("20261212200000"));
        QVERIFY(state.save(path));
        MissedScan::State again;
        QVERIFY(again.load(path));
        QCOMPARE(again.seen, state.seen);
        // 20261210080000.rtf, heard before the start 20261212200000, is dropped. The weekly notes,
        // heard after it, and the entry whose name is stamped ahead both stay.
        QCOMPARE(again.listed.size(), 2);
        QCOMPARE(again.listed.at(0).file, QStringLiteral("weekly notes.rtf"));
        QCOMPARE(again.listed.at(1).stamp, QStringLiteral("20261220080000"));
        QVERIFY(MissedScan::State::fileName("pc-1", "maria") != MissedScan::State::fileName("pc-2", "maria"));
    }
};

QTEST_MAIN(TestMissedScan)
#include "tst_missedscan.moc"
