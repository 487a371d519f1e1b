// Fixed-record files: byte-exact layouts, record counting, free slots and whole-record writes.
#include "grprec.h"
#include "usrrec.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A user record written field by field, as another PC would have written it.
QByteArray usrFixture(const char* no, char mode, char notify, const char* mask, char list, const char* login,
                      const char* desc, char snd, const char* wav, const char* size, const char* color, char bold,
                      char italic)
{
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
} // namespace

class TestRecords : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    void put(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray get(const QString& name)
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        QFile::remove(dir.filePath(QStringLiteral("TidingsUsr.dat")));
        QFile::remove(dir.filePath(QStringLiteral("TidingsGrp.dat")));
    }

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
                                               "Mar\xed" "a Pe\xf1" "a, Accounts", 'u', "chimes.wav", "12", "255",
                                               't', 'f');
        QCOMPARE(expected.size(), UsrRec::Length);
        QCOMPARE(u.toBytes(7), expected);
        const UsrRec back = UsrRec::fromBytes(expected);
        QCOMPARE(back.login, QStringLiteral("maria").leftJustified(24));
        QCOMPARE(back.desc.trimmed(), u.desc);
        QCOMPARE(back.recNo, QStringLiteral("007"));
    }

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
        QVERIFY(GrpFile::initialise(dir.path(), nullptr));
        QByteArray expected = "01" + QByteArray("All Users").leftJustified(20) + "\r";
        for (int i = 2; i <= 16; ++i)
            expected += QByteArray::number(i).rightJustified(2, '0') + QByteArray(20, ' ') + "\r";
        QCOMPARE(get(QStringLiteral("TidingsGrp.dat")), expected);
        const QStringList names = GrpFile::names(dir.path(), nullptr);
        QCOMPARE(names.size(), 16);
        QCOMPARE(names.first(), QStringLiteral("All Users"));
        QVERIFY(names.at(1).isEmpty());
    }

    void recordCountRounds_data()
    {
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
        QCOMPARE(UsrFile::add(d, user("anna"), nullptr), 1);
        QCOMPARE(UsrFile::add(d, user("ben"), nullptr), 2);
        QCOMPARE(UsrFile::add(d, user("carl"), nullptr), 3);
        QVERIFY(UsrFile::remove(d, 2, nullptr));
        const QByteArray blanked = get(QStringLiteral("TidingsUsr.dat")).mid(147, 147);
        QCOMPARE(blanked, QByteArray("002") + QByteArray(143, ' ') + "\r");
        QCOMPARE(get(QStringLiteral("TidingsUsr.dat")).size(), 3 * 147);
        // The next profile takes the freed record number; the one after goes to the end.
        QCOMPARE(UsrFile::add(d, user("dora"), nullptr), 2);
        QCOMPARE(UsrFile::add(d, user("emil"), nullptr), 4);
        const QByteArray all = get(QStringLiteral("TidingsUsr.dat"));
        QCOMPARE(all.size(), 4 * 147);
        QCOMPARE(all.mid(147 + 23, 4), QByteArray("dora"));
        QCOMPARE(all.mid(147, 3), QByteArray("002"));
    }

    void writeAfterShortTailKeepsEarlierRecords()
    {
        // Two good records and a torn third one, as a crash on another PC may leave it.
        const QByteArray good = usrFixture("001", 'c', 'p', "xooooooooooooooo", 'y', "anna", "Anna", 'g', "None",
                                           "10", "0", 'f', 'f') +
                                usrFixture("002", 'c', 'p', "xooooooooooooooo", 'y', "ben", "Ben", 'g', "None",
                                           "10", "0", 'f', 'f');
        put(QStringLiteral("TidingsUsr.dat"), good + QByteArray("003c"));
        UsrRec u;
        u.login = QStringLiteral("carl");
        QCOMPARE(UsrFile::add(dir.path(), u, nullptr), 3);
        const QByteArray all = get(QStringLiteral("TidingsUsr.dat"));
        QCOMPARE(all.left(2 * 147), good);
        QCOMPARE(all.size(), 3 * 147);
    }

    void writeIntoVanishedFolderReportsError()
    {
        FileError e;
        QCOMPARE(UsrFile::add(dir.filePath(QStringLiteral("gone")), UsrRec{}, &e), 0);
        QVERIFY(!e.ok());
        QCOMPARE(e.number, 75);
    }

    void readingMissingFileCreatesNothing()
    {
        FileError e;
        QVERIFY(RecordFile(dir.filePath(QStringLiteral("TidingsUsr.dat")), UsrRec::Length).readAll(&e).isEmpty());
        QVERIFY(e.ok());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("TidingsUsr.dat"))));
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
