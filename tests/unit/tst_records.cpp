// Fixed-record files: byte-exact layouts, record counting, free slots and whole-record writes.
#include "common/records/grprec.h"
#include "common/records/usrrec.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// A user record written field by field, as another PC would have written it.
QByteArray usrFixture(const char* no, char mode, char notify, const char* mask, char list, const char* login,
                      const char* desc, char snd, const char* wav, const char* size, const char* color,
                      char bold, char italic)
{
    // The layout is 147 bytes. Number at 0 (3 bytes), mode, notify, mask at 5 (16), list flag, one
    // blank byte, login at 23 (24), description at 47 (40), sound flag, wav at 88 (16), size at
    // 104 (2), colour at 106 (8), bold, italic, 30 blanks, and CR at 146. leftJustified with
    // truncate both pads short values and cuts long ones, so every field keeps its width.
    QByteArray r;
    r += QByteArray(no).leftJustified(3, ' ', true);
    r += mode;
    r += notify;
    r += QByteArray(mask).leftJustified(16, ' ', true);
    r += list;
    r += ' ';
    r += QByteArray(login).leftJustified(24, ' ', true);
    r += QByteArray(desc).leftJustified(40, ' ', true);
    r += snd;
    r += QByteArray(wav).leftJustified(16, ' ', true);
    r += QByteArray(size).leftJustified(2, ' ', true);
    r += QByteArray(color).leftJustified(8, ' ', true);
    r += bold;
    r += italic;
    r += QByteArray(30, ' ');
    r += '\r';
    return r;
}
// A user file of profiles with these keys, record i numbered i; an empty key is a freed record.
QByteArray usrFile(const QStringList& keys)
{
    QByteArray all;
    for (int i = 0; i < keys.size(); ++i) {
        // The record number is zero-padded to three digits: record 7 becomes "007".
        const QByteArray no = QByteArray::number(i + 1).rightJustified(3, '0');
        // A freed record keeps its number and blanks the other 143 bytes before the CR, which is
        // still 147 bytes in all. Used records get fixed values, with only the login changing.
        all += keys.at(i).isEmpty() ? no + QByteArray(143, ' ') + "\r"
                                    : usrFixture(no, 'c', 'p', "xooooooooooooooo", 'y', keys.at(i).toLatin1(),
                                                 "Desc", 'u', "chimes.wav", "12", "255", 't', 'f');
    }
    return all;
}

// The record of group n.
QByteArray grpRecord(int n, const QString& name)
{
    // The record is two digits, then the name padded to 20, then CR: 23 bytes. leftJustified
    // without truncate does not cut, so the names passed here must be at most 20 characters.
    return QByteArray::number(n).rightJustified(2, '0') + name.toLatin1().leftJustified(20) + "\r";
}

// A group file of these names, record i for group i.
QByteArray grpFile(const QStringList& names)
{
    QByteArray all;
    for (int i = 0; i < names.size(); ++i)
        all += grpRecord(i + 1, names.at(i));
    return all;
}

// Every field is filled, including the personal ones (sound, wav, size, colour, bold, italic). A
// test can then see which fields a write keeps or blanks.
UsrRec profile(const char* login, const char* desc)
{
    UsrRec u;
    u.mode = QStringLiteral("a");
    u.notify = QStringLiteral("f");
    u.grpMask = QStringLiteral("xxoooooooooooooo");
    u.inSendList = QStringLiteral("y");
    u.login = QLatin1String(login);
    u.desc = QLatin1String(desc);
    u.sndType = QStringLiteral("u");
    u.wavFile = QStringLiteral("bell.wav");
    u.fontSize = QStringLiteral("14");
    u.color = QStringLiteral("16711680");
    u.bold = QStringLiteral("t");
    u.italic = QStringLiteral("t");
    return u;
}
} // namespace

// Both data files live in one temporary folder. init() deletes them before each test, so each test
// starts without them.
class TestRecords : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    void put(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A missing file reads as empty here, just like a zero-byte file. Tests that must tell the two
    // apart check QFile::exists.
    QByteArray get(const QString& name)
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    // QtTest calls init before each test function and before each of its data rows, so rows never
    // see each other's files.
    void init()
    {
        QFile::remove(dir.filePath(QStringLiteral("TidingsUsr.dat")));
        QFile::remove(dir.filePath(QStringLiteral("TidingsGrp.dat")));
    }

    // The login "  maria  " is stored trimmed, and í and ñ become single 8-bit bytes, as the
    // fixture's \xed and \xf1 show. Record number 7 is written as "007". fromBytes keeps the
    // padding, so login comes back padded to 24 and the description has to be trimmed before
    // comparing.
    void usrRecordLayout()
    {
        UsrRec u;
        u.mode = QStringLiteral("a");
        u.notify = QStringLiteral("p");
        u.grpMask = QStringLiteral("xoxooooooooooooo");
        u.inSendList = QStringLiteral("y");
        u.login = QStringLiteral("  maria  ");
        u.desc = QString::fromUtf8("María Peña, Accounts");
        u.sndType = QStringLiteral("u");
        u.wavFile = QStringLiteral("chimes.wav");
        u.fontSize = QStringLiteral("12");
        u.color = QStringLiteral("255");
        u.bold = QStringLiteral("t");
        u.italic = QStringLiteral("f");
        const QByteArray expected = usrFixture("007", 'a', 'p', "xoxooooooooooooo", 'y', "maria",
                                               "Mar\xed"
                                               "a Pe\xf1"
                                               "a, Accounts",
                                               'u', "chimes.wav", "12", "255", 't', 'f');
        // This checks the fixture itself is one record long before it is used to judge toBytes.
        QCOMPARE(expected.size(), UsrRec::Length);
        QCOMPARE(u.toBytes(7), expected);
        const UsrRec back = UsrRec::fromBytes(expected);
        QCOMPARE(back.login, QStringLiteral("maria").leftJustified(24));
        QCOMPARE(back.desc.trimmed(), u.desc);
        QCOMPARE(back.recNo, QStringLiteral("007"));
    }

    // Thirty k's are cut to the login's 24, and fifty d's to the description's 40. The record
    // still ends with CR at 146. A 29-character group name keeps its first 20 characters, after
    // the number "16".
    void fieldsCutAtWidth()
    {
        UsrRec u;
        u.login = QString(30, QLatin1Char('k'));
        u.desc = QString(50, QLatin1Char('d'));
        const QByteArray r = u.toBytes(1);
        QCOMPARE(r.size(), UsrRec::Length);
        QCOMPARE(r.mid(23, 24), QByteArray(24, 'k'));
        QCOMPARE(r.mid(47, 40), QByteArray(40, 'd'));
        QCOMPARE(r.at(146), '\r');

        GrpRec g;
        g.grpName = QStringLiteral("A very long group name indeed");
        QCOMPARE(g.toBytes(16), QByteArray("16A very long group na\r"));
    }

    void groupFileInitialTable()
    {
        // The table has 16 records. Record 1 is "All Users"; records 2 to 16 are numbered with
        // blank names.
        QVERIFY(GrpFile::initialise(dir.path(), nullptr));
        QByteArray expected = "01" + QByteArray("All Users").leftJustified(20) + "\r";
        for (int i = 2; i <= 16; ++i)
            expected += QByteArray::number(i).rightJustified(2, '0') + QByteArray(20, ' ') + "\r";
        QCOMPARE(get(QStringLiteral("TidingsGrp.dat")), expected);
        // names trims the blank names to empty strings and gives one entry for every record.
        const QStringList names = GrpFile::names(dir.path(), nullptr);
        QCOMPARE(names.size(), 16);
        QCOMPARE(names.first(), QStringLiteral("All Users"));
        QVERIFY(names.at(1).isEmpty());
    }

    void recordCountRounds_data()
    {
        // A trailing piece counts as a record only when it is more than half of 147 bytes. For
        // example, 294 + 100 bytes gives 3 records, 294 + 60 gives 2, 74 gives 1 and 73 gives 0.
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("exact") << 2 * 147 << 2;
        QTest::newRow("short tail rounds down") << 2 * 147 + 60 << 2;
        QTest::newRow("long tail rounds up") << 2 * 147 + 100 << 3;
        QTest::newRow("half a record") << 73 << 0;
        QTest::newRow("more than half") << 74 << 1;
    }
    void recordCountRounds()
    {
        QFETCH(int, bytes);
        QFETCH(int, count);
        put(QStringLiteral("TidingsUsr.dat"), QByteArray(bytes, ' '));
        const RecordFile file(dir.filePath(QStringLiteral("TidingsUsr.dat")), UsrRec::Length);
        // count and readAll agree, and every record readAll returns is a full 147 bytes. A counted
        // short tail is therefore padded out to full length.
        QCOMPARE(file.count(), count);
        FileError e;
        QCOMPARE(file.readAll(&e).size(), count);
        QVERIFY(e.ok());
        for (const QByteArray& r : file.readAll(&e))
            QCOMPARE(r.size(), UsrRec::Length);
    }

    void freeSlotReused()
    {
        const QString d = dir.path();
        auto user = [](const char* login) {
            UsrRec u;
            u.login = QLatin1String(login);
            u.inSendList = QStringLiteral("y");
            return u;
        };
        // Each add returns the number of the record it took, starting at 1 in a new file.
        QCOMPARE(UsrFile::UsrRecAdd(d, user("anna"), nullptr), 1);
        QCOMPARE(UsrFile::UsrRecAdd(d, user("ben"), nullptr), 2);
        QCOMPARE(UsrFile::UsrRecAdd(d, user("carl"), nullptr), 3);
        QVERIFY(UsrFile::UsrRecDel(d, 2, nullptr));
        // Deleting record 2 blanks it in place and keeps its number "002", so the file keeps its
        // three-record length.
        const QByteArray blanked = get(QStringLiteral("TidingsUsr.dat")).mid(147, 147);
        QCOMPARE(blanked, QByteArray("002") + QByteArray(143, ' ') + "\r");
        QCOMPARE(get(QStringLiteral("TidingsUsr.dat")).size(), 3 * 147);
        // The next profile takes the freed record number; the one after goes to the end.
        QCOMPARE(UsrFile::UsrRecAdd(d, user("dora"), nullptr), 2);
        QCOMPARE(UsrFile::UsrRecAdd(d, user("emil"), nullptr), 4);
        const QByteArray all = get(QStringLiteral("TidingsUsr.dat"));
        QCOMPARE(all.size(), 4 * 147);
        // Offset 147 + 23 is the login of record 2, where "dora" now sits.
        QCOMPARE(all.mid(147 + 23, 4), QByteArray("dora"));
        QCOMPARE(all.mid(147, 3), QByteArray("002"));
    }

    void writeAfterShortTailKeepsEarlierRecords()
    {
        // Two good records and a torn third one, as a crash on another PC may leave it.
        const QByteArray good = usrFixture("001", 'c', 'p', "xooooooooooooooo", 'y', "anna", "Anna", 'g',
                                           "None", "10", "0", 'f', 'f') +
                                usrFixture("002", 'c', 'p', "xooooooooooooooo", 'y', "ben", "Ben", 'g',
                                           "None", "10", "0", 'f', 'f');
        // The 4-byte torn tail is less than half a record, so the count sees 2 records. The add
        // writes record 3 at byte 294, over the tail, and leaves the first 294 bytes untouched.
        put(QStringLiteral("TidingsUsr.dat"), good + QByteArray("003c"));
        UsrRec u;
        u.login = QStringLiteral("carl");
        QCOMPARE(UsrFile::UsrRecAdd(dir.path(), u, nullptr), 3);
        const QByteArray all = get(QStringLiteral("TidingsUsr.dat"));
        QCOMPARE(all.left(2 * 147), good);
        QCOMPARE(all.size(), 3 * 147);
    }

    // A record written beyond the end: the records before it that the file does not hold are written
    // blank, each with its carriage return; a short last record is completed, a piece of less than
    // half a record (which the count does not see) is written over.
    void writeBeyondTheEndFillsBlankRecords_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QByteArray>("filled");
        // A filled record is 22 blanks and CR, number field included, so it differs from the
        // numbered blank records that initialise writes.
        const QByteArray blank = QByteArray(22, ' ') + "\r";
        // One whole record, so n is 2 + 23/23 = 3. Record 2 is written blank and record 3 holds
        // Office.
        QTest::newRow("whole records") << QByteArray() << blank;
        // The 12-byte tail is more than half of 23, so it counts as record 2 and is padded to full
        // length. Then n is 2 + 46/23 = 4, record 3 is blank and record 4 is Office.
        QTest::newRow("short last record")
            << QByteArray("02Sales     ") << QByteArray("02Sales") + QByteArray(15, ' ') + "\r" + blank;
        // "\r\n" is less than half a record, so it is not counted and is written over. Records 2
        // and 3 are blank, and record 4 is Office.
        QTest::newRow("piece of less than half a record") << QByteArray("\r\n") << blank + blank;
    }
    void writeBeyondTheEndFillsBlankRecords()
    {
        QFETCH(QByteArray, tail);
        QFETCH(QByteArray, filled);
        const QByteArray first = "01All Users           \r";
        put(QStringLiteral("TidingsGrp.dat"), first + tail);
        // n places Office right after the filled part, so n - 1 is the number of records before
        // it.
        const int n = 2 + (filled.size() / GrpRec::Length);
        QVERIFY(GrpFile::writeGroup(dir.path(), n, QStringLiteral("Office"), nullptr));
        GrpRec office;
        office.grpName = QStringLiteral("Office");
        QCOMPARE(get(QStringLiteral("TidingsGrp.dat")), first + filled + office.toBytes(n));
    }

    void writeIntoVanishedFolderReportsError()
    {
        FileError e;
        // The folder does not exist, so the add returns 0 and fills e instead of creating the
        // folder.
        QCOMPARE(UsrFile::UsrRecAdd(dir.filePath(QStringLiteral("gone")), UsrRec{}, &e), 0);
        QVERIFY(!e.ok());
        QCOMPARE(e.number, 75);
    }

    void usrRecAddTakesFirstFreeRecord_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("recNo");
        // Missing and empty files both give record 1. With no freed record, the new one is
        // appended. Otherwise the lowest freed number wins: with freed 2 and 4, record 2 is taken.
        QTest::newRow("missing file") << false << QStringList() << 1;
        QTest::newRow("empty file") << true << QStringList() << 1;
        QTest::newRow("none free: appended") << true << QStringList{"anna", "ben"} << 3;
        QTest::newRow("first of two freed") << true << QStringList{"anna", "", "carl", ""} << 2;
        QTest::newRow("freed last record") << true << QStringList{"anna", "ben", ""} << 3;
        QTest::newRow("freed first record") << true << QStringList{"", "ben"} << 1;
    }
    void usrRecAddTakesFirstFreeRecord()
    {
        QFETCH(bool, fileExists);
        QFETCH(QStringList, keys);
        QFETCH(int, recNo);
        const QByteArray before = usrFile(keys);
        if (fileExists)
            put(QStringLiteral("TidingsUsr.dat"), before);
        UsrRec u = profile("  Greta  ", "Greta Lind");
        // The record is written with the number of the slot it takes; the number set on the record
        // beforehand is ignored.
        u.recNo = QStringLiteral("777"); // the record's own number is what counts
        FileError e;
        QCOMPARE(UsrFile::UsrRecAdd(dir.path(), u, &e), recNo);
        QVERIFY(e.ok());
        // Written whole: its number, the administrator's fields, the key trimmed, no personal defaults.
        const QByteArray expected =
            usrFixture(QByteArray::number(recNo).rightJustified(3, '0'), 'a', 'f', "xxoooooooooooooo", 'y',
                       "Greta", "Greta Lind", ' ', "", "", "", ' ', ' ');
        // before is padded with blanks to recNo records, so that replace can also write a record
        // appended after the end. For example, two records and recNo 3 pad 294 bytes to 441, then
        // bytes 294 to 440 are replaced.
        QByteArray after = before.leftJustified(qMax(before.size(), recNo * UsrRec::Length), ' ');
        after.replace((recNo - 1) * UsrRec::Length, UsrRec::Length, expected);
        QCOMPARE(get(QStringLiteral("TidingsUsr.dat")), after);
    }

    // Unlike add, an update writes the personal fields as given. Records 1 and 3 stay
    // byte-identical, and the file keeps its length.
    void usrRecUpdRewritesOneRecordWhole()
    {
        const QByteArray before = usrFile({"anna", "ben", "carl"});
        put(QStringLiteral("TidingsUsr.dat"), before);
        // The login " Bert " is stored trimmed as "Bert".
        UsrRec u = profile(" Bert ", "");
        u.desc = QString(45, QLatin1Char('d'));
        FileError e;
        QVERIFY(UsrFile::UsrRecUpd(dir.path(), 2, u, &e));
        QVERIFY(e.ok());
        const QByteArray all = get(QStringLiteral("TidingsUsr.dat"));
        QCOMPARE(all.size(), before.size());
        QCOMPARE(all.left(UsrRec::Length), before.left(UsrRec::Length));
        QCOMPARE(all.mid(2 * UsrRec::Length), before.mid(2 * UsrRec::Length));
        // The personal defaults are written as given; the description is cut at its 40 characters.
        QCOMPARE(all.mid(UsrRec::Length, UsrRec::Length),
                 usrFixture("002", 'a', 'f', "xxoooooooooooooo", 'y', "Bert", QByteArray(40, 'd'), 'u',
                            "bell.wav", "14", "16711680", 't', 't'));
        // The wav field comes back padded to its 16 bytes, so it is trimmed before comparing.
        QCOMPARE(UsrFile::UsrRecDsp(dir.path(), 2, &e).wavFile.trimmed(), QStringLiteral("bell.wav"));
    }

    void usrRecDelBlanksInPlace_data()
    {
        QTest::addColumn<int>("recNo");
        QTest::newRow("first") << 1;
        QTest::newRow("middle") << 2;
        QTest::newRow("last: the file keeps its length") << 3;
    }
    // Deleting any record, the last one included, blanks it in place and never shortens the file.
    // Clearing the same key in the fixture must give identical bytes.
    void usrRecDelBlanksInPlace()
    {
        QFETCH(int, recNo);
        QStringList keys{"anna", "ben", "carl"};
        put(QStringLiteral("TidingsUsr.dat"), usrFile(keys));
        FileError e;
        QVERIFY(UsrFile::UsrRecDel(dir.path(), recNo, &e));
        QVERIFY(e.ok());
        keys[recNo - 1].clear();
        QCOMPARE(get(QStringLiteral("TidingsUsr.dat")), usrFile(keys));
        // "ben" is still found as record 2 unless record 2 was the one deleted, in which case the
        // result is 0.
        QCOMPARE(UsrFile::UsrRecChkExist(dir.path(), QStringLiteral("ben"), &e), recNo == 2 ? 0 : 2);
    }

    // Whether a record is free depends on the login alone. Record 4 has a blank login but a filled
    // description and flags, and the listing still skips it.
    void usrRecLstSkipsFreeRecords()
    {
        // A record whose key is blank is free even when other fields hold something.
        const QByteArray stray = usrFixture("004", 'a', 'p', "xooooooooooooooo", 'y', "", "Left over", 'g',
                                            "None", "10", "0", 'f', 'f');
        put(QStringLiteral("TidingsUsr.dat"),
            usrFile({"anna", "", "  Carl", "", "e"}).replace(3 * UsrRec::Length, UsrRec::Length, stray));
        FileError e;
        const QVector<UsrRec> listed = UsrFile::UsrRecLst(dir.path(), &e);
        QVERIFY(e.ok());
        QStringList seen;
        for (const UsrRec& u : listed)
            seen << u.recNo + QLatin1Char('=') + u.login;
        // Fields as stored: the caller trims them for its list.
        QCOMPARE(seen, (QStringList{"001=" + QString("anna").leftJustified(24),
                                    "003=" + QString("  Carl").leftJustified(24),
                                    "005=" + QString("e").leftJustified(24)}));
        // A missing folder or file lists nothing and is not an error.
        QVERIFY(UsrFile::UsrRecLst(dir.filePath(QStringLiteral("none")), &e).isEmpty());
        QVERIFY(e.ok());
    }

    // Matching ignores case and surrounding blanks on both the key and the stored login. Of "anna"
    // and "Anna", the lower record number wins. A prefix does not match, and an empty or blank key
    // never matches the freed record 4.
    void usrRecChkExist_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("recNo");
        QTest::newRow("exact") << "ben" << 2;
        QTest::newRow("other case and blanks") << "  BEN " << 2;
        QTest::newRow("stored with blanks and capitals") << "carl" << 3;
        QTest::newRow("the lower-numbered of two") << "anna" << 1;
        QTest::newRow("a prefix is another key") << "an" << 0;
        QTest::newRow("empty key matches no free record") << "" << 0;
        QTest::newRow("blank key") << "   " << 0;
    }
    void usrRecChkExist()
    {
        QFETCH(QString, key);
        QFETCH(int, recNo);
        put(QStringLiteral("TidingsUsr.dat"), usrFile({"anna", "ben", "  CARL", "", "Anna"}));
        FileError e;
        QCOMPARE(UsrFile::UsrRecChkExist(dir.path(), key, &e), recNo);
        QVERIFY(e.ok());
    }

    void usrRecDspReadsByNumber()
    {
        put(QStringLiteral("TidingsUsr.dat"), usrFile({"anna", "ben"}));
        FileError e;
        // Records are read by number, so record 2 is "ben" whatever the other records hold.
        QCOMPARE(UsrFile::UsrRecDsp(dir.path(), 2, &e).login.trimmed(), QStringLiteral("ben"));
        QVERIFY(e.ok());
        // Beyond the end: a blank record. Record 0 does not exist.
        QVERIFY(UsrFile::UsrRecDsp(dir.path(), 3, &e).login.trimmed().isEmpty());
        QVERIFY(e.ok());
        UsrFile::UsrRecDsp(dir.path(), 0, &e);
        QCOMPARE(e.number, 63);
    }

    // 999 records use every three-digit record number. An add that needs a new number is refused
    // with 0 and the file is left unchanged, but a freed number inside the range is still taken.
    void usrRecAddRefusesARecordNumberTooWide()
    {
        QStringList keys;
        for (int i = 1; i <= 999; ++i)
            keys << QStringLiteral("u%1").arg(i);
        const QByteArray full = usrFile(keys);
        put(QStringLiteral("TidingsUsr.dat"), full);
        FileError e;
        QCOMPARE(UsrFile::UsrRecAdd(dir.path(), profile("one-too-many", ""), &e), 0);
        QCOMPARE(e.number, 6);
        QCOMPARE(get(QStringLiteral("TidingsUsr.dat")), full);
        // A freed record is still taken.
        QVERIFY(UsrFile::UsrRecDel(dir.path(), 500, &e));
        QCOMPARE(UsrFile::UsrRecAdd(dir.path(), profile("one-too-many", ""), &e), 500);
    }

    void grpRecLstCreatesTheTableOnce_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::newRow("missing file") << false;
        QTest::newRow("empty file") << true;
    }
    // A missing or empty group file gets the 16-record starting table, and created reports that it
    // was written. A second call finds the table, sets created to false and writes nothing.
    void grpRecLstCreatesTheTableOnce()
    {
        QFETCH(bool, fileExists);
        if (fileExists)
            put(QStringLiteral("TidingsGrp.dat"), QByteArray());
        bool created = false;
        FileError e;
        QStringList names = GrpFile::GrpRecLst(dir.path(), &created, &e);
        QVERIFY(created);
        QVERIFY(e.ok());
        QStringList initial{"All Users"};
        while (initial.size() < 16)
            initial << QString();
        QCOMPARE(names, initial);
        QCOMPARE(get(QStringLiteral("TidingsGrp.dat")), grpFile(initial));
        // The second reading finds the table and writes nothing.
        names = GrpFile::GrpRecLst(dir.path(), &created, &e);
        QVERIFY(!created);
        QCOMPARE(names, initial);
        QCOMPARE(get(QStringLiteral("TidingsGrp.dat")), grpFile(initial));
    }

    // With 17 records, only the first 16 names come back, and e is set even though a list is
    // returned. created was set to true beforehand, so its false value must come from the call.
    void grpRecLstOfMoreThanSixteenRecords()
    {
        QStringList sixteen;
        for (int i = 1; i <= 16; ++i)
            sixteen << QStringLiteral("G%1").arg(i);
        put(QStringLiteral("TidingsGrp.dat"), grpFile(sixteen + QStringList{"Extra"}));
        bool created = true;
        FileError e;
        QCOMPARE(GrpFile::GrpRecLst(dir.path(), &created, &e), sixteen);
        QVERIFY(!created);
        QCOMPARE(e.number, 9);
    }

    // Typed names are compared with the stored ones after trimming. Only real changes are written,
    // and they are written trimmed. A name over 20 characters keeps its first 20: "Accounts and
    // Finance".
    void grpRecUpdWritesChangedGroupsOnly_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("after");
        const QStringList stored{"All Users", "", "Accounts", "Sales"};
        QTest::newRow("nothing changed") << stored << stored;
        QTest::newRow("group 3 renamed") << QStringList{"All Users", "", "Finance", "Sales"}
                                         << QStringList{"All Users", "", "Finance", "Sales"};
        QTest::newRow("blanks around a name are not a change")
            << QStringList{" All Users ", "  ", "Accounts", "Sales"} << stored;
        QTest::newRow("a new name stored trimmed")
            << QStringList{"All Users", "  Night shift ", "Accounts", "Sales"}
            << QStringList{"All Users", "Night shift", "Accounts", "Sales"};
        QTest::newRow("name cleared")
            << QStringList{"All Users", "", "Accounts", ""} << QStringList{"All Users", "", "Accounts", ""};
        QTest::newRow("long name cut") << QStringList{"All Users", "", "Accounts and Finance Dept", "Sales"}
                                       << QStringList{"All Users", "", "Accounts and Finance", "Sales"};
    }
    // Only the first four records differ in stored content; the other twelve are blank and absent
    // from both typed lists.
    void grpRecUpdWritesChangedGroupsOnly()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, after);
        QStringList stored{"All Users", "", "Accounts", "Sales"};
        QStringList file = stored;
        while (file.size() < 16)
            file << QString();
        QByteArray before = grpFile(file);
        // Every group number spoilt ("0x"), as no write leaves it: a record rewritten without need shows.
        for (int i = 0; i < 16; ++i)
            before[i * GrpRec::Length + 1] = 'x';
        put(QStringLiteral("TidingsGrp.dat"), before);
        FileError e;
        QVERIFY(GrpFile::GrpRecUpd(dir.path(), stored, typed, &e));
        QVERIFY(e.ok());
        QByteArray expected = before;
        // Only the records whose name changed are written, with a proper two-digit number. Every
        // other record keeps its spoilt number, which proves it was not touched.
        for (int i = 0; i < after.size(); ++i) {
            if (after.at(i) != stored.at(i))
                expected.replace(i * GrpRec::Length, GrpRec::Length, grpRecord(i + 1, after.at(i)));
        }
        QCOMPARE(get(QStringLiteral("TidingsGrp.dat")), expected);
        // names returns the names trimmed, so the first four must equal the expected list.
        QCOMPARE(GrpFile::names(dir.path(), &e).mid(0, 4), after);
    }

    // Reading a missing file returns no records, reports no error and does not create the file.
    void readingMissingFileCreatesNothing()
    {
        FileError e;
        QVERIFY(
            RecordFile(dir.filePath(QStringLiteral("TidingsUsr.dat")), UsrRec::Length).readAll(&e).isEmpty());
        QVERIFY(e.ok());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("TidingsUsr.dat"))));
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
