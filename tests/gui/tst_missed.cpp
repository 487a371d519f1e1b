// Messages that arrived while the PC was off: listed from the addressing files at start and on waking,
// marked, told once, the newest presented; never listed twice, whether heard while running or found by
// an earlier scan; nothing with the setting off.
#include "client/frmTidings.h"
#include "client/modTidings.h"
#include "common/missed/addressingfile.h"
#include "common/platform/sessionwake.h"
#include "tests/mock/mockclock.h"
#include "tests/mock/recordingplatform.h"

#include <QGroupBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

// Each test gets a fresh temporary folder, program state and window from init, and cleanup tears
// them down again; the record of what was already listed lives in that folder, so it survives a
// restart but never reaches the next test.
class TestMissed : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // The recorder is a member that outlives single tests, so init clears its calls before making
    // a platform for the new program state.
    RecordingPlatform recorder;
    std::unique_ptr<modTidings> mod;
    // The window is built over *mod, so it has to go before mod; cleanup resets them in that
    // order.
    std::unique_ptr<frmTidings> w;
    // Every text handed to missedNotice lands here, which lets the tests count how often the user
    // was told and check the wording.
    QStringList notices;
    // Shared with mod, so moving it with set() changes the "now" that the scan, the purge and the
    // wake logic see.
    std::shared_ptr<MockClock> clock;

    QString msgPath() const { return dir->filePath(QStringLiteral("Messages")); }
    // The body is a small RTF document whose text reads "Text of " plus the file name;
    // listsWhatWasAddressed looks for that text in the message pane.
    void writeMessage(const QString& name)
    {
        QFile f(QDir(msgPath()).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Text of " + name.toLatin1() + "\\par}");
    }
    // A message sent while this PC was off: its file and its addressing.
    void sent(const QString& stamp, const QString& datagramHead)
    {
        // The datagram head ends in a separator, so the file name becomes its last field, as in
        // the rows of neverListedTwice_data.
        const QString file = stamp + QStringLiteral(".rtf");
        writeMessage(file);
        QVERIFY(AddressingFile::write(msgPath(), file, {datagramHead + file}));
    }
    // A schedule the scheduler sent while this PC was off.
    void scheduled(const QDateTime& at, const QString& datagram)
    {
        // A journal entry carries its own moment; listsWhatWasAddressed expects that moment, not a
        // file stamp, in the time column and the frame title.
        QVERIFY(AddressingFile::appendJournal(msgPath(), at, datagram));
    }
    // The program started again: a fresh window with the same user and the same record.
    void restart()
    {
        // Only the window is new: the same mod keeps the user, the settings and the clock, as a
        // second start of the program would.
        w = std::make_unique<frmTidings>(*mod);
        w->loadRetryMs = 1;
        // The lambda gives the same file on every restart, so what one window marked as listed is
        // still known to the next; settingOffListsNothing checks that the file exists only when
        // something was listed.
        w->missedStatePath = [this] {
            return dir->filePath(QStringLiteral("config/missed-pc-accounts-maria.txt"));
        };
        w->missedNotice = [this](const QString& text) { notices << text; };
    }
    // Returns column c of every top-level row in list order; the tests read 0 as the time, 1 as
    // the file, 2 as the sender, 3 as the user and 4 as the group.
    QStringList column(int c) const
    {
        QStringList out;
        for (int i = 0; i < w->lvMsg->topLevelItemCount(); ++i)
            out << w->lvMsg->topLevelItem(i)->text(c);
        return out;
    }
    void writeIni(const QByteArray& bytes)
    {
        // gsAppPath is the temporary folder plus a slash, so the ini lands where the program reads
        // it; the bytes are written exactly as given, CRLF included.
        QFile f(dir->filePath(QStringLiteral("TidingsSys.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        // The Messages folder has to exist before sent or writeMessage put files into it.
        QDir(dir->path()).mkpath(QStringLiteral("Messages"));
        recorder.calls.clear();
        notices.clear();
        mod = std::make_unique<modTidings>();
        mod->platform = recorder.make();
        mod->gsAppPath = dir->path() + QLatin1Char('/');
        mod->gsDataPath = dir->path();
        mod->gsMsgPath = msgPath();
        mod->gsUserId = QStringLiteral("maria");
        mod->gsComputerName = QStringLiteral("pc-accounts");
        mod->gsUserGroups = QStringLiteral("xoxooooooooooooo");
        mod->gsUserMode = QStringLiteral("c");
        mod->gsNotifyType = QStringLiteral("p");
        mod->gsUserWav = QStringLiteral("None");
        mod->gsShowRecent = QStringLiteral("False");
        mod->gsTimeFormat = QStringLiteral("12hr");
        // The clock starts at 9:00 on the day the test messages are stamped, so each of them lies
        // between half an hour and two hours in the past.
        clock = std::make_shared<MockClock>(QDateTime(QDate(2026, 7, 4), QTime(9, 0)));
        mod->clock = clock;
        // Builds the first window; the tests call restart again to model a later start.
        restart();
    }
    void cleanup()
    {
        w.reset();
        mod.reset();
        dir.reset();
    }

    // Of the eight messages set up, the test expects exactly three to be listed: the ones whose
    // addressing names this user or one of this user's groups.
    void listsWhatWasAddressed()
    {
        sent("20260704073000", "usr|anna|peter|");
        // The addressing file of the first message is rewritten with a second line naming maria,
        // so that message is found through its second line and shows "maria" in the user column.
        QVERIFY(AddressingFile::write(
            msgPath(), "20260704073000.rtf",
            {"usr|anna|peter|20260704073000.rtf", "usr|maria|peter|20260704073000.rtf"}));
        sent("20260704074000", "grp|ooxooooooooooooo|peter|");
        sent("20260704075000", "usr|anna|peter|");
        // The group datagrams at 7:40 and 7:55 differ only in their masks; the test expects the
        // first listed and the second not, against the user groups set in init.
        sent("20260704075500", "grp|oxoooooooooooooo|peter|");
        writeMessage("weekly.rtf");
        // weekly.rtf is scheduled twice, once to a group and once to anna, but only the group
        // entry reaches this user, so it yields a single row.
        scheduled(QDateTime(QDate(2026, 7, 4), QTime(8, 0)), "grp|xooooooooooooooo|admin|weekly.rtf");
        scheduled(QDateTime(QDate(2026, 7, 4), QTime(8, 1)), "usr|anna|admin|weekly.rtf");
        // Half-written: never read.
        writeMessage("20260704081000.rtf");
        // The addressing is written straight to a file ending in .to instead of going through
        // AddressingFile::write, and the three expected rows leave this message out.
        QFile half(QDir(msgPath()).filePath("20260704081000.to"));
        QVERIFY(half.open(QIODevice::WriteOnly));
        half.write("usr|maria|peter|20260704081000.rtf");
        half.close();
        // Older than the retention: the purge takes it.
        writeIni("[MsgRetention]\r\nDays=7\r\n");
        // Stamped more than seven days before the clock, so with Days=7 in the ini the purge
        // removes it before the scan can list it.
        sent("20260627120000", "usr|maria|peter|");

        // The rows come in time order: 7:30, 7:40 and the scheduled entry at 8:00; the 7:50
        // message is addressed only to anna.
        QCOMPARE(w->listMissedMessages(), 3);
        QCOMPARE(column(1), (QStringList{"20260704073000.rtf", "20260704074000.rtf", "weekly.rtf"}));
        QCOMPARE(column(0), (QStringList{"20260704073000", "20260704074000", "20260704080000"}));
        QCOMPARE(column(2), (QStringList{"peter (while away)", "peter (while away)", "admin (while away)"}));
        QCOMPARE(column(3), (QStringList{"maria", "", ""}));
        QCOMPARE(column(4), (QStringList{"", "ooxooooooooooooo", "xooooooooooooooo"}));
        QCOMPARE(notices, QStringList{"3 messages arrived while this PC was off"});
        // The newest is shown, by its own moment, and popped up.
        QVERIFY(w->lvMsg->topLevelItem(2)->isSelected());
        // gsTimeFormat is "12hr", so the journal moment appears as "8:00 am" after the date.
        QCOMPARE(w->fraIncMsg->title(),
                 QStringLiteral("Incoming Message from admin (while away), 7/4/26 @ 8:00 am"));
        // Polled, since the text of the message is only in place after the event loop has run.
        QTRY_VERIFY(w->txtMsgIn->toPlainText().contains(QStringLiteral("Text of weekly.rtf")));
        QVERIFY(w->isVisible());
        // The program's message count matches the three rows listed.
        QCOMPARE(mod->giMsgCount, qint16(3));

        // A second look finds nothing new and says nothing.
        QCOMPARE(w->listMissedMessages(), 0);
        QCOMPARE(notices.size(), 1);
        // Nor does the next start.
        restart();
        QCOMPARE(w->listMissedMessages(), 0);
        // The new window starts with an empty list and the scan adds nothing, so nothing at all is
        // shown.
        QCOMPARE(w->lvMsg->topLevelItemCount(), 0);
        QVERIFY(notices.size() == 1);
    }

    void oneMessageIsToldInTheSingular()
    {
        // With the notify type changed, the notice still comes exactly once, now in the singular.
        mod->gsNotifyType = QStringLiteral("f");
        sent("20260704073000", "usr|maria|peter|");
        QCOMPARE(w->listMissedMessages(), 1);
        QCOMPARE(notices, QStringList{"1 message arrived while this PC was off"});
    }

    // Heard while running, or found by a scan of this run: never listed twice, also after a restart.
    void neverListedTwice_data()
    {
        QTest::addColumn<QByteArray>("heard");  // the datagram heard while running ("" none)
        QTest::addColumn<bool>("restartFirst"); // the program starts again before the scan
        QTest::addColumn<bool>("scanFirst");    // a scan runs before the datagram is heard
        QTest::newRow("heard, then a scan")
            << QByteArray("usr|maria|peter|20260704073000.rtf") << false << false;
        QTest::newRow("heard, then a restart")
            << QByteArray("usr|maria|peter|20260704073000.rtf") << true << false;
        QTest::newRow("found, then heard again")
            << QByteArray("usr|maria|peter|20260704073000.rtf") << false << true;
        QTest::newRow("scheduled heard at its minute, then a restart")
            << QByteArray("grp|xooooooooooooooo|admin|weekly.rtf") << true << false;
    }
    // Sets up the same two candidate messages in every row: one sent directly and one scheduled
    // for 8:00; what was heard decides which of them is new.
    void neverListedTwice()
    {
        QFETCH(QByteArray, heard);
        QFETCH(bool, restartFirst);
        QFETCH(bool, scanFirst);
        sent("20260704073000", "usr|maria|peter|");
        writeMessage("weekly.rtf");
        scheduled(QDateTime(QDate(2026, 7, 4), QTime(8, 0)), "grp|xooooooooooooooo|admin|weekly.rtf");
        // Twenty seconds into the scheduled minute, so hearing the scheduled datagram now counts
        // as its own scheduled send.
        clock->set(QDateTime(QDate(2026, 7, 4), QTime(8, 0, 20)));
        if (scanFirst) {
            // A scan before anything is heard finds both messages; the notice it makes is dropped
            // so it does not count later.
            QCOMPARE(w->listMissedMessages(), 2);
            notices.clear();
        }
        // The heard datagram is listed at once; when a scan already listed it, the row count does
        // not grow.
        w->handleDatagram(heard);
        const int listedBefore = w->lvMsg->topLevelItemCount();
        QCOMPARE(listedBefore, scanFirst ? 2 : 1);
        // A restart empties the list but keeps the record of what was already listed.
        if (restartFirst)
            restart();
        // An hour later, so the scan runs at a later moment than the datagram was heard.
        clock->set(QDateTime(QDate(2026, 7, 4), QTime(9, 0)));
        const int found = w->listMissedMessages();
        // Only the other message is new.
        QCOMPARE(found, scanFirst ? 0 : 1);
        const QStringList files = column(1);
        // Turning the file names into a set and comparing sizes proves that no file shows up in
        // two rows.
        QCOMPARE(QSet<QString>(files.begin(), files.end()).size(), files.size());
        // After a restart only the newly found row is in the list; otherwise the heard row and the
        // found row stand side by side.
        QCOMPARE(files.size(), restartFirst ? 1 : 2);
    }

    void settingOffListsNothing_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("listed");
        // With no ini at all, the setting is taken as on and written back as "Missed=True", as the
        // last comparison of the test checks.
        QTest::newRow("missing: written back on") << QByteArray() << 1;
        QTest::newRow("True") << QByteArray("[Messages]\r\nMissed=True\r\n") << 1;
        QTest::newRow("False") << QByteArray("[Messages]\r\nMissed=False\r\n") << 0;
        // The lowercase value also turns the scan off, so the value is read without regard to
        // case.
        QTest::newRow("false") << QByteArray("[Messages]\r\nMissed=false\r\n") << 0;
    }
    void settingOffListsNothing()
    {
        QFETCH(QByteArray, ini);
        QFETCH(int, listed);
        writeIni(ini);
        sent("20260704073000", "usr|maria|peter|");
        QCOMPARE(w->listMissedMessages(), listed);
        QCOMPARE(QFile::exists(w->missedStatePath()), listed > 0);
        QFile f(dir->filePath(QStringLiteral("TidingsSys.ini")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // An ini that already exists is left byte for byte as it was.
        QCOMPARE(f.readAll(), ini.isEmpty() ? QByteArray("[Messages]\r\nMissed=True\r\n") : ini);
    }

    // After start-up the scan runs by itself; waking from sleep runs it again.
    void startAndWake()
    {
        sent("20260704073000", "usr|maria|peter|");
        // Starting the watch runs a first scan without any further call, hence the polling
        // compare.
        w->watchMissedMessages();
        QTRY_COMPARE(w->lvMsg->topLevelItemCount(), 1);
        // The wake watcher only exists once the watch has started.
        QVERIFY(w->sessionWake);
        w->sessionWake->settleMs = 10;
        clock->set(QDateTime(QDate(2026, 7, 4), QTime(10, 0)));
        // A second message arrives after the clock moved to 10:00, while the PC sleeps.
        sent("20260704093000", "usr|maria|peter|");
        // Going to sleep runs no scan: after 50 ms, well past the 10 ms settle time, the list
        // still holds one row.
        w->sessionWake->prepareForSleep(true);
        QTest::qWait(50);
        QCOMPARE(w->lvMsg->topLevelItemCount(), 1);
        w->sessionWake->prepareForSleep(false);
        // Waking runs the scan after the settle time, adding the second row and telling the user a
        // second time.
        QTRY_COMPARE(w->lvMsg->topLevelItemCount(), 2);
        QCOMPARE(notices.size(), 2);
    }

    // Several reports come out as one; a wall clock that ran ahead of the program is a sleep.
    void wakeReports()
    {
        QDateTime wall(QDate(2026, 7, 4), QTime(9, 0));
        // The lambda reads wall by reference, so the test moves the wall clock simply by changing
        // the variable.
        SessionWake wake([&wall] { return wall; });
        wake.settleMs = 20;
        wake.clockCheckMs = 30;
        QSignalSpy woke(&wake, &SessionWake::woke);
        // Both reports fall within the 20 ms settle time and come out as one woke signal carrying
        // the first reason given, "network".
        wake.report(QStringLiteral("network"));
        wake.prepareForSleep(false);
        QTRY_COMPARE(woke.size(), 1);
        QCOMPARE(woke.at(0).at(0).toString(), QStringLiteral("network"));
        // 100 ms spans more than three clock checks of 30 ms; since the wall clock did not move,
        // no further signal comes.
        QTest::qWait(100);
        QCOMPARE(woke.size(), 1);
        // Moving the wall clock ten minutes ahead, with the program's own time barely moving, is
        // seen as a sleep and reported with the reason "clock".
        wall = wall.addSecs(600);
        QTRY_COMPARE(woke.size(), 2);
        QCOMPARE(woke.at(1).at(0).toString(), QStringLiteral("clock"));
    }
};

QTEST_MAIN(TestMissed)
#include "tst_missed.moc"
