// The texts a send leaves behind: the datagrams for users and groups, and the "From:" signature line.
#include "client/send/sendlist.h"

#include <QtTest>

using SendList::Candidate;
// Registers the candidate list with Qt's meta-type system so that QTest::addColumn and QFETCH can
// carry it as a column of the data-driven tests.
Q_DECLARE_METATYPE(QList<SendList::Candidate>)

class TestSendList : public QObject
{
    Q_OBJECT

private slots:
    void users_data()
    {
        // Each row gives the candidates, the entries forUsers must return (one per candidate, in
        // the same order) and whether anything was left to send.
        QTest::addColumn<QList<Candidate>>("items");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("pending");
        const QString f = QStringLiteral("20260704092905.rtf");
        QTest::newRow("one of one") << QList<Candidate>{{"anna", "001", true}}
                                    << QStringList{"usr|anna|maria|" + f} << true;
        // Unselected candidates still hold their place as an empty string, so entry i always
        // belongs to candidate i: here only places 1 and 3 are filled.
        QTest::newRow("unselected keep empty places")
            << QList<Candidate>{{"anna", "001", false},
                                {"ben", "002", true},
                                {"carl", "003", false},
                                {"dora", "004", true}}
            << QStringList{"", "usr|ben|maria|" + f, "", "usr|dora|maria|" + f} << true;
        QTest::newRow("blanks around the name removed")
            << QList<Candidate>{{"  emil ", "005", true}} << QStringList{"usr|emil|maria|" + f} << true;
        // PCs know themselves by their name in lower case: a key typed with capitals still reaches its PC.
        QTest::newRow("key typed with capitals")
            << QList<Candidate>{{"Emil ", "005", true}} << QStringList{"usr|emil|maria|" + f} << true;
        // With nothing selected, the entries keep one empty string per candidate and pending is
        // false; an empty candidate list gives no entries at all.
        QTest::newRow("nothing selected") << QList<Candidate>{{"anna", "001", false}, {"ben", "002", false}}
                                          << QStringList{"", ""} << false;
        QTest::newRow("empty list") << QList<Candidate>{} << QStringList{} << false;
    }
    void users()
    {
        QFETCH(QList<Candidate>, items);
        QFETCH(QStringList, entries);
        QFETCH(bool, pending);
        const SendList::Built b =
            SendList::forUsers(items, QStringLiteral("maria"), QStringLiteral("20260704092905.rtf"));
        QCOMPARE(b.entries, entries);
        // count must equal the number of candidates given, selected or not, not the number of
        // filled entries.
        QCOMPARE(int(b.count), int(items.size()));
        QCOMPARE(b.pending, pending);
    }

    void groups_data()
    {
        // The mask has sixteen characters, one for each group tag 01 to 16, holding 'x' where that
        // group is selected and 'o' otherwise.
        QTest::addColumn<QList<Candidate>>("items");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("entry");
        const QString tail = QStringLiteral("|maria|20260704092905.rtf");
        // Group 01 is listed but unselected, so only the second and sixteenth characters of the
        // mask become 'x'.
        QTest::newRow("groups 2 and 16")
            << QList<Candidate>{{"All Users", "01", false}, {"Accounts", "02", true}, {"Night", "16", true}}
            << "oxooooooooooooox"
            << "grp|oxooooooooooooox" + tail;
        QTest::newRow("group 1") << QList<Candidate>{{"All Users", "01", true}} << "xooooooooooooooo"
                                 << "grp|xooooooooooooooo" + tail;
        // Tags 17, 00 and one that is not a number are all skipped, so the mask stays all 'o' and
        // the entry is empty.
        QTest::newRow("tag outside 1..16 ignored")
            << QList<Candidate>{{"Odd", "17", true}, {"Zero", "00", true}, {"Junk", "x", true}}
            << "oooooooooooooooo" << QString();
        QTest::newRow("nothing selected")
            << QList<Candidate>{{"All Users", "01", false}} << "oooooooooooooooo" << QString();
    }
    void groups()
    {
        QFETCH(QList<Candidate>, items);
        QFETCH(QString, mask);
        QFETCH(QString, entry);
        const SendList::Built b =
            SendList::forGroups(items, QStringLiteral("maria"), QStringLiteral("20260704092905.rtf"));
        QCOMPARE(b.mask, mask);
        // A group send gives a single entry; when nothing counts, that entry is an empty string,
        // so the list is {""} rather than empty.
        QCOMPARE(b.entries, QStringList{entry});
        // pending must follow whether that single entry has any text.
        QCOMPARE(b.pending, !entry.isEmpty());
    }

    void signature_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("timeFormat");
        QTest::addColumn<QString>("line");
        const QDate d(2026, 7, 4);
        // The date is month/day/two-digit year without leading zeros; the 12-hour form adds am or
        // pm and keeps the minutes at two digits.
        QTest::newRow("12hr morning") << QDateTime(d, QTime(9, 29, 5)) << "12hr"
                                      << "From: maria, 7/4/26 @ 9:29 am";
        QTest::newRow("12hr afternoon") << QDateTime(d, QTime(17, 5)) << "12hr"
                                        << "From: maria, 7/4/26 @ 5:05 pm";
        // Hour 0 is shown as 12 am, and noon (next row) as 12 pm.
        QTest::newRow("12hr midnight") << QDateTime(d, QTime(0, 7)) << "12hr"
                                       << "From: maria, 7/4/26 @ 12:07 am";
        QTest::newRow("12hr noon") << QDateTime(d, QTime(12, 0)) << "12hr"
                                   << "From: maria, 7/4/26 @ 12:00 pm";
        QTest::newRow("24hr afternoon") << QDateTime(d, QTime(17, 5)) << "24hr"
                                        << "From: maria, 7/4/26 @ 17:05";
        QTest::newRow("24hr morning") << QDateTime(d, QTime(9, 29)) << "24hr"
                                      << "From: maria, 7/4/26 @ 9:29";
        // Any format other than "12hr", even an empty one, falls to the 24-hour form, where
        // midnight shows as 0:07.
        QTest::newRow("other format is 24hr") << QDateTime(d, QTime(0, 7)) << ""
                                              << "From: maria, 7/4/26 @ 0:07";
        // Two-digit months and days stay whole, the year becomes 31, and 23:59 turns into 11:59
        // pm.
        QTest::newRow("two-digit month and day") << QDateTime(QDate(2031, 12, 31), QTime(23, 59)) << "12hr"
                                                 << "From: maria, 12/31/31 @ 11:59 pm";
    }
    void signature()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, timeFormat);
        QFETCH(QString, line);
        QCOMPARE(SendList::signatureLine(QStringLiteral("maria"), when, timeFormat), line);
    }
};

// Runs without a QApplication, since only SendList's plain functions are called here.
QTEST_APPLESS_MAIN(TestSendList)
#include "tst_send_list.moc"
