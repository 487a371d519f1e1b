// The user's own profile: matching the record, defaults for blank fields and for a missing record,
// and "set" writing only the user's fields.
#include "common/records/userprofile.h"
#include "common/records/usrrec.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// Builds one 147-byte record: a 3-byte number, an 18-byte mode field, "y ", a 24-byte login, a
// 40-byte description, a 29-byte personal field, 30 reserved blanks and "\r". Each argument is
// padded with blanks or cut to its width.
QByteArray record(const QByteArray& no, const QByteArray& modeNotifyMask, const QByteArray& login,
                  const QByteArray& personal)
{
    QByteArray r = no + modeNotifyMask.leftJustified(18, ' ', true) + "y " +
                   login.leftJustified(24, ' ', true) + QByteArray("Description").leftJustified(40, ' ') +
                   personal.leftJustified(29, ' ', true) + QByteArray(30, ' ') + "\r";
    return r;
}
} // namespace

class TestUserProfile : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // The user file lies inside a temporary folder owned by the test object, so it is removed when
    // the object goes.
    QString path() const { return dir.filePath(QStringLiteral("TidingsUsr.dat")); }
    // Replaces the file with exactly these bytes. A failing QVERIFY here returns only from put,
    // not from the calling test.
    void put(const QByteArray& bytes)
    {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private slots:
    void get_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<int>("recNo");
        // In the mode field, mode and notify take one byte each, and groups takes the next 16. In
        // the personal field, sndType takes 1 byte, wav 16, size 2, color 8, and bold and italic 1
        // each.
        QTest::addColumn<QStringList>("values"); // mode notify groups sndType wav size color bold italic

        const QByteArray full = record("001", "afxoxooooooooooooo", "maria", "uchimes.wav      12255     tt");
        const QByteArray blank = record("001", "", "maria", "");
        // With no matching record, recNo is 0 and the values fall back to the defaults for a user
        // without a profile, such as wav "None" and bold "f".
        QTest::newRow("no record") << full << "peter" << 0
                                   << QStringList{"c", "p", "xooooooooooooooo", "g", "None", "10", "0",
                                                  "f", "f"};
        QTest::newRow("empty file") << QByteArray() << "maria" << 0
                                    << QStringList{"c", "p", "xooooooooooooooo", "g", "None", "10", "0",
                                                   "f", "f"};
        QTest::newRow("all fields") << full << "maria" << 1
                                    << QStringList{"a",   "f",          "xoxooooooooooooo",
                                                   "u",   "chimes.wav", "12",
                                                   "255", "t",          "t"};
        // A found record with blank fields gets different defaults from a missing record: mode
        // "a", notify "f", all groups "o", wav "Tidings.wav", and bold and italic "n".
        QTest::newRow("blank fields")
            << blank << "maria" << 1
            << QStringList{"a", "f", "oooooooooooooooo", "g", "Tidings.wav", "10", "0", "n", "n"};
        // The stored login is compared after trimming its blanks and without regard to case.
        QTest::newRow("stored key in mixed case, padded")
            << record("001",
                      "cp"
                      "xooooooooooooooo",
                      "  MaRiA", "")
            << "maria" << 1
            << QStringList{"c", "p", "xooooooooooooooo", "g", "Tidings.wav", "10", "0", "n", "n"};
        QTest::newRow("user id in capitals")
            << full << "MARIA" << 1
            << QStringList{"a", "f", "xoxooooooooooooo", "u", "chimes.wav", "12", "255", "t", "t"};
        // Two records hold "maria": the second in the file and the third. The earlier one is
        // returned, with recNo 2 and its own groups.
        QTest::newRow("duplicate keys: lower record wins")
            << record("001", "", "", "") +
                   record("002",
                          "cp"
                          "ooxooooooooooooo",
                          "maria", "") +
                   full
            << "maria" << 2
            << QStringList{"c", "p", "ooxooooooooooooo", "g", "Tidings.wav", "10", "0", "n", "n"};
        // An empty user id does not match a record whose login is blank.
        QTest::newRow("free slot never matches an empty id")
            << record("001", "ap", "", "") << "" << 0
            << QStringList{"c", "p", "xooooooooooooooo", "g", "None", "10", "0", "f", "f"};
    }
    // Every row expects a successful read. Only the record number and the nine values differ from
    // row to row.
    void get()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, userId);
        QFETCH(int, recNo);
        QFETCH(QStringList, values);
        put(file);
        UserProfileValues v;
        const UserProfile::Result r = UserProfile::get(path(), userId, v);
        QVERIFY(r.error.ok());
        QCOMPARE(r.recNo, recNo);
        QCOMPARE((QStringList{v.mode, v.notify, v.groups, v.sndType, v.wav, v.fontSize, v.color, v.bold,
                              v.italic}),
                 values);
    }

    // The record for "maria" is second in the file, and its reserved field is filled with junk
    // before set is called.
    void setWritesOnlyTheUsersFields()
    {
        const QByteArray other = record("001",
                                        "ap"
                                        "xooooooooooooooo",
                                        "anna", "gNone            100       ff");
        QByteArray mine = record("002",
                                 "cp"
                                 "xooooooooooooooo",
                                 "Maria", "gNone            100       ff");
        // Offset 116 is 3+18+2+24+40+29, the start of the 30-byte reserved field.
        mine.replace(116, 30, QByteArray(30, 'z')); // reserved field with junk: blanked by "set"
        put(other + mine);
        UserProfileValues v;
        // get loads the current values first, because set writes whatever values it is given.
        QVERIFY(UserProfile::get(path(), QStringLiteral("maria"), v).error.ok());
        v.sndType = QStringLiteral("u");
        v.wav = QStringLiteral("bell.wav");
        v.fontSize = QStringLiteral("14");
        v.color = QStringLiteral("16711680");
        v.bold = QStringLiteral("t");
        const UserProfile::Result r = UserProfile::set(path(), QStringLiteral("maria"), v);
        QCOMPARE(r.recNo, 2);
        QFile f(path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        // The file keeps its length of two 147-byte records, so set rewrites in place rather than
        // appending.
        QCOMPARE(all.size(), 2 * 147);
        QCOMPARE(all.left(147), other);
        // The expected record keeps the stored login "Maria" and the mode field, and has a new
        // personal field and a blank reserved field again.
        QByteArray expected = record("002",
                                     "cp"
                                     "xooooooooooooooo",
                                     "Maria", "ubell.wav        1416711680tf");
        QCOMPARE(all.mid(147), expected);
    }

    // When no record matches, set returns recNo 0, resets the caller's values to the no-record
    // defaults and leaves the file byte for byte as it was.
    void setWithoutRecordChangesNothing()
    {
        const QByteArray file = record("001", "ap", "anna", "");
        put(file);
        UserProfileValues v{QStringLiteral("a"), QStringLiteral("f"),     QStringLiteral("xxxxxxxxxxxxxxxx"),
                            QStringLiteral("u"), QStringLiteral("x.wav"), QStringLiteral("24"),
                            QStringLiteral("1"), QStringLiteral("t"),     QStringLiteral("t")};
        QCOMPARE(UserProfile::set(path(), QStringLiteral("nobody"), v).recNo, 0);
        QCOMPARE(v, UserProfileValues::noRecord());
        QFile f(path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), file);
    }

    // What "get" leaves in values that a running user received before: a file that cannot be read keeps
    // them (the caller reports the error); a file that reads, but has no record for the user, gives the
    // values of a user without a profile.
    void getOverPreviousValues_data()
    {
        QTest::addColumn<int>("file"); // 0 missing, 1 empty, 2 other users only, 3 a folder in its place
        QTest::addColumn<bool>("received");
        QTest::addColumn<bool>("ok"); // the file read: values of no profile; else the values kept
        QTest::newRow("unreadable keeps an administrator") << 3 << true << false;
        QTest::newRow("unreadable keeps nothing received") << 3 << false << false;
        QTest::newRow("missing file") << 0 << true << true;
        QTest::newRow("empty file") << 1 << true << true;
        QTest::newRow("no record") << 2 << true << true;
    }
    void getOverPreviousValues()
    {
        QFETCH(int, file);
        QFETCH(bool, received);
        QFETCH(bool, ok);
        // Removing the file first keeps one row's file from leaking into the next. For case 3, a
        // folder under the file's name makes the open fail.
        QFile::remove(path());
        if (file == 1)
            put(QByteArray());
        else if (file == 2)
            put(record("001",
                       "ap"
                       "xooooooooooooooo",
                       "anna", ""));
        else if (file == 3)
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("TidingsUsr.dat")));
        UserProfileValues before;
        if (received)
            before = {QStringLiteral("a"),   QStringLiteral("f"),        QStringLiteral("xxoooooooooooooo"),
                      QStringLiteral("u"),   QStringLiteral("bell.wav"), QStringLiteral("14"),
                      QStringLiteral("255"), QStringLiteral("t"),        QStringLiteral("t")};
        UserProfileValues v = before;
        const UserProfile::Result r = UserProfile::get(path(), QStringLiteral("maria"), v);
        // The folder is removed right after get, so it does not linger into the next row. For the
        // other cases, rmdir has nothing to remove.
        QDir(dir.path()).rmdir(QStringLiteral("TidingsUsr.dat"));
        QCOMPARE(r.error.ok(), ok);
        // recNo is 0 in every row, whether or not the file could be read.
        QCOMPARE(r.recNo, 0);
        QCOMPARE(v, ok ? UserProfileValues::noRecord() : before);
        if (!ok)
            QCOMPARE(r.error.number, 75);
    }
};

// Only a QCoreApplication is needed, since the tests work on files alone.
QTEST_GUILESS_MAIN(TestUserProfile)
#include "tst_userprofile.moc"
