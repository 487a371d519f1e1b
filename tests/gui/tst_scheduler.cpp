// The scheduler program: start-up with its fatal messages, the dispatch at the minute boundary (every
// due schedule of a long list sent within its minute, once), clock jumps, the reload request and its
// echo, the reassignment of the scheduler PC, and the window (pause, choose and send, close, exit key).
// Datagrams are recorded instead of broadcast.
#include "common/records/grprec.h"
#include "common/records/schrec.h"
#include "scheduler/frmTidingsSch.h"
#include "scheduler/modTidingsSch.h"
#include "tests/mock/mockclock.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace
{
QDateTime at(const char* time)
{
    return QDateTime(QDate(2026, 7, 4),
                     QTime::fromString(QLatin1String(time), QStringLiteral("hh:mm:ss.zzz")));
}

// A clock that runs in real time from a given moment, for the real timers of the window.
class RunningClock : public Clock
{
public:
    explicit RunningClock(const QDateTime& start) : m_start(start) { m_elapsed.start(); }
    QDateTime now() const override { return m_start.addMSecs(m_elapsed.elapsed()); }

private:
    QDateTime m_start;
    QElapsedTimer m_elapsed;
};

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

SchRec rec(const QString& type, const QString& date, const QString& day, const QString& time,
           const QString& rcptType, const QString& sendTo, const QString& file)
{
    SchRec r;
    r.schType = type;
    r.schDate = date;
    r.schDay = day;
    r.schTime = time;
    r.rcptType = rcptType;
    r.rcptNo = QStringLiteral("01");
    r.sentBy = QStringLiteral("peter");
    r.sendTo = sendTo;
    r.msgFile = file;
    return r;
}

struct Sent {
    QByteArray bytes;
    quint16 port;
    QDateTime when; // the scheduler's clock when it went out
};
} // namespace

class TestScheduler : public QObject
{
    Q_OBJECT

    QTemporaryDir root;
    QString appDir, dataDir;
    quint16 port = 0;
    std::unique_ptr<modTidingsSch> mod;
    std::unique_ptr<frmTidingsSch> w;
    std::shared_ptr<MockClock> clock;
    QVector<Sent> sent;
    int m_count = 0;

    QString sysIni() const { return dataDir + QStringLiteral("/TidingsSys.ini"); }
    QString msgFile(const QString& name) const { return dataDir + QStringLiteral("/Messages/") + name; }

    // A fresh PC "pc-sched" configured as the scheduler PC, with groups and without schedules.
    void fresh(const QByteArray& sys = QByteArray())
    {
        w.reset();
        mod = std::make_unique<modTidingsSch>();
        ++m_count;
        appDir = root.filePath(QStringLiteral("pc%1").arg(m_count));
        dataDir = root.filePath(QStringLiteral("shared%1").arg(m_count));
        QDir().mkpath(appDir);
        QDir().mkpath(dataDir + QStringLiteral("/Messages"));
        write(appDir + QStringLiteral("/TidingsSch.ini"), "[DataPath]\r\nPath=" + dataDir.toUtf8() + "\r\n");
        port = static_cast<quint16>(40000 + (QCoreApplication::applicationPid() * 7 + m_count * 2) % 20000);
        write(sysIni(), sys.isNull() ? "[WinSock]\r\nPort=" + QByteArray::number(port) +
                                           "\r\n[Time]\r\nFormat=12hr\r\n[Scheduler]\r\nPcName=pc-sched\r\n"
                                     : sys);
        QVERIFY(GrpFile::initialise(dataDir, nullptr));
        QVERIFY(GrpFile::writeGroup(dataDir, 2, QStringLiteral("Sales"), nullptr));
        mod->gsAppPath = appDir + QLatin1Char('/');
        mod->computerSource = [] { return QStringLiteral("pc-sched"); };
        clock = std::make_shared<MockClock>(at("09:29:58.500"));
        mod->clock = clock;
        sent.clear();
        mod->broadcastDatagram = [this](const QByteArray& bytes, quint16 to) {
            sent.append({bytes, to, mod->clock->now()});
            return static_cast<qint64>(bytes.size());
        };
        w = std::make_unique<frmTidingsSch>(*mod);
        w->trayProbe = [] { return true; };
        MsgBox::Seam::clear();
    }
    void addSchedules(const QVector<SchRec>& recs)
    {
        FileError error;
        QVERIFY2(SchFile::SchRecAdd(dataDir, recs, nullptr, &error), qPrintable(error.description));
    }
    void addMessage(const QString& name) { write(msgFile(name), "{\\rtf1 Scheduled.\\par}"); }
    // Starts the scheduler and stops its own clock timer: the test reads the clock itself.
    void start()
    {
        QCOMPARE(w->Form_Load(), frmTidingsSch::LoadResult::Resident);
        w->timClock->stop();
        sent.clear();
    }
    // One reading of the clock at the given moment, then the scan it starts runs to its end.
    void tick(const char* time)
    {
        clock->set(at(time));
        w->timClock_Timer();
        w->timClock->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!w->scanning(), 60000);
    }
    QStringList texts() const
    {
        QStringList out;
        for (const Sent& s : sent)
            out << QString::fromLatin1(s.bytes);
        return out;
    }
    QStringList messages() const
    {
        QStringList out = texts();
        out.removeAll(QString());
        return out;
    }
    QString status(int row) const { return w->lvSchedule->topLevelItem(row)->text(8); }
    QString onlyBox() const
    {
        const auto shown = MsgBox::Seam::shown();
        return shown.size() == 1 ? shown.first().text : QStringLiteral("<%1 boxes>").arg(shown.size());
    }

private slots:
    void initTestCase() { MsgBox::Seam::setAnswering(true); }
    void cleanup()
    {
        w.reset();
        MsgBox::Seam::clear();
    }

    // ---- start-up ---------------------------------------------------------------------------------------

    void fatalStartup_data()
    {
        QTest::addColumn<QByteArray>("local");
        QTest::addColumn<QByteArray>("sys");
        QTest::addColumn<QString>("message");
        const QByteArray ok = "[WinSock]\r\nPort=5891\r\n";
        const QString noPath = "The DataPath is not defined, or contains an invalid entry. Check the local "
                               "TidingsSch.ini file.  The program will exit.";
        const QString unassigned =
            "The Tidings Scheduler computer has not been assigned in the Tidings System "
            "Configuration. The program will exit.";
        QTest::newRow("no TidingsSch.ini") << QByteArray() << ok + "[Scheduler]\r\nPcName=pc-sched\r\n"
                                           << noPath;
        QTest::newRow("blank DataPath")
            << QByteArray("[DataPath]\r\nPath=   \r\n") << ok + "[Scheduler]\r\nPcName=pc-sched\r\n"
            << noPath;
        QTest::newRow("DataPath not a folder")
            << QByteArray("[DataPath]\r\nPath=/nonexistent/tidings\r\n") << ok
            << "Unable to access the Tidings shared folder. The program will exit.";
        QTest::newRow("PcName missing") << QByteArray("ok") << ok << unassigned;
        QTest::newRow("PcName blank") << QByteArray("ok") << ok + "[Scheduler]\r\nPcName=  \r\n"
                                      << unassigned;
        QTest::newRow("PcName None") << QByteArray("ok") << ok + "[Scheduler]\r\nPcName=None\r\n"
                                     << unassigned;
        QTest::newRow("another PC")
            << QByteArray("ok") << ok + "[Scheduler]\r\nPcName=pc-front\r\n"
            << "The Tidings Scheduler is configured to only run on the computer named "
               "'pc-front', The program will exit.";
        QTest::newRow("this PC in capitals never matches")
            << QByteArray("ok") << ok + "[Scheduler]\r\nPcName=PC-SCHED\r\n"
            << "The Tidings Scheduler is configured to only run on the computer named 'PC-SCHED', The "
               "program will "
               "exit.";
        // Without a port the scheduler could send nothing at all: it says so and ends.
        QTest::newRow("no port")
            << QByteArray("ok") << QByteArray("[Scheduler]\r\nPcName=pc-sched\r\n")
            << "The Winsock port is not defined, or contains an invalid entry.  Check the "
               "global TidingsSys.ini file.  The program will exit.";
    }
    void fatalStartup()
    {
        QFETCH(QByteArray, local);
        QFETCH(QByteArray, sys);
        QFETCH(QString, message);
        fresh(sys);
        const QString localIni = appDir + QStringLiteral("/TidingsSch.ini");
        if (local.isNull())
            QFile::remove(localIni);
        else if (local != "ok")
            write(localIni, local);
        QCOMPARE(w->Form_Load(), frmTidingsSch::LoadResult::Exit);
        QCOMPARE(onlyBox(), QString(message).replace(QStringLiteral("\r"), QString()));
        const ShownMsgBox box = MsgBox::Seam::shown().first();
        QCOMPARE(box.kind, qint16(4));
        QCOMPARE(box.title, QStringLiteral("Tidings Scheduler"));
        QCOMPARE(box.button1, QStringLiteral("&OK"));
        QVERIFY(box.button2.isEmpty());
        QVERIFY(sent.isEmpty());
        QVERIFY(!mod->transport.isBound());
        // The scheduler writes no settings file.
        QCOMPARE(read(sysIni()), sys);
    }

    void secondCopy_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::addColumn<QString>("message");
        QTest::newRow("with a notification area")
            << true
            << "Tidings Scheduler is already loaded...\r\rClick the Tidings "
               "Scheduler icon in your system tray.";
        QTest::newRow("without one")
            << false
            << "Tidings Scheduler is already loaded...\r\rIts window will be brought up when you press OK.";
    }
    void secondCopy()
    {
        QFETCH(bool, tray);
        QFETCH(QString, message);
        fresh();
        w->trayProbe = [tray] { return tray; };
        w->otherCopyRunning = [] { return true; };
        QCOMPARE(w->Form_Load(), frmTidingsSch::LoadResult::Exit);
        QCOMPARE(onlyBox(), message);
        QCOMPARE(MsgBox::Seam::shown().first().position, QStringLiteral("standard"));
        QVERIFY(sent.isEmpty());
    }

    void resident()
    {
        fresh("[WinSock]\r\nPort=" + QByteArray::number(40001 + QCoreApplication::applicationPid() % 20000) +
              "\r\n[Scheduler]\r\nPcName=pc-sched\r\n");
        addSchedules({rec("Daily", "", "", "17:00", "Usr", "maria", "a.rtf"),
                      rec("Once", "07/04/2026", "", "09:30", "Usr", "maria", "b.rtf"),
                      rec("Once", "12/24/2026", "", "08:00", "Grp", "Sales", "c.rtf")});
        const QByteArray sysBefore = read(sysIni());
        QCOMPARE(w->Form_Load(), frmTidingsSch::LoadResult::Resident);
        QVERIFY(MsgBox::Seam::shown().isEmpty());
        // Bound to P + 1; an empty datagram and the computer name went to P.
        const quint16 p = mod->remotePort();
        QCOMPARE(mod->transport.localPort(), quint16(p + 1));
        QCOMPARE(texts(), (QStringList{QString(), "pc-sched"}));
        QCOMPARE(sent.at(1).port, p);
        // The list: nine columns, sorted on the date descending.
        QCOMPARE(w->lvSchedule->columnCount(), 9);
        QCOMPARE(w->lvSchedule->headerItem()->text(4), QStringLiteral("Sent By"));
        QCOMPARE(w->lvSchedule->headerItem()->text(8), QStringLiteral("File Status"));
        QCOMPARE(w->lvSchedule->topLevelItemCount(), 3);
        QCOMPARE(w->lvSchedule->topLevelItem(0)->text(7), QStringLiteral("c.rtf"));
        QCOMPARE(w->lvSchedule->topLevelItem(2)->text(0), QStringLiteral("Daily"));
        QCOMPARE(w->lvSchedule->topLevelItem(0)->data(0, Qt::UserRole).toString(), QStringLiteral("003"));
        QCOMPARE(w->lblMsg->text(), QStringLiteral("Scheduler is active..."));
        QCOMPARE(w->cmdPause->text(), QStringLiteral("&Pause"));
        QVERIFY(!w->cmdSend->isEnabled());
        QVERIFY(!w->cmdCancel->isEnabled());
        QVERIFY(w->timClock->isActive());
        QVERIFY(!w->scanning());
        QVERIFY(w->isMinimized());
        QCOMPARE(w->windowTitle(), QStringLiteral("Tidings Scheduler"));
        QCOMPARE(w->trayIcon->toolTip(), QStringLiteral("Tidings Scheduler"));
        // No [Time] Format: the 24-hour clock, and nothing written back.
        QCOMPARE(w->lblTime->text(), QStringLiteral("09:29:58 "));
        QCOMPARE(read(sysIni()), sysBefore);
        // The clock waits for the next second boundary instead of polling.
        QVERIFY(w->timClock->remainingTime() > 400);
        QCOMPARE(mod->GroupNames.at(1), QStringLiteral("Sales"));
        QCOMPARE(mod->GroupNumbers.at(1), QStringLiteral("02"));
    }

    void groupTableTooLong()
    {
        fresh();
        for (int n = 17; n <= 18; ++n)
            write(GrpFile::path(dataDir),
                  read(GrpFile::path(dataDir)) + QByteArray::number(n) + QByteArray(20, ' ') + "\r");
        start();
        QCOMPARE(onlyBox(), QStringLiteral("BuildGroups Error #  9\rSubscript out of range"));
        QCOMPARE(MsgBox::Seam::shown().first().kind, qint16(4));
        QCOMPARE(mod->GroupNames.at(0), QStringLiteral("All Users"));
    }

    void unreadableScheduleFile()
    {
        fresh();
        QDir().mkpath(SchFile::path(dataDir));
        start();
        QVERIFY2(onlyBox().startsWith(QStringLiteral("LoadSchRec Error #  75\r")), qPrintable(onlyBox()));
        QCOMPARE(w->lvSchedule->topLevelItemCount(), 0);
    }

    // ---- dispatch ---------------------------------------------------------------------------------------

    // What each schedule of a minute comes to, and the datagrams that go out for it.
    void dispatchOutcomes()
    {
        fresh();
        addSchedules({
            rec("Once", "07/04/2026", "", "09:30 AM", "Usr", "maria", "m1.rtf"),
            rec("Day", "", "Sat", "09:30 AM", "GRP", "Sales", "m2.rtf"),
            rec("Daily", "", "", "09:30 AM", "Grp", "Warehouse", "m3.rtf"),
            rec("Daily", "", "", "09:30 AM", "Usr", "maria", "gone.rtf"),
            rec("Daily", "", "", "09:31 AM", "Usr", "maria", "m1.rtf"),
            rec("Day", "", "Mon", "09:30 AM", "Usr", "maria", "m1.rtf"),
            rec("Daily", "", "", "09:30 AM", "Pc", "maria", "m1.rtf"),
        });
        for (const char* name : {"m1.rtf", "m2.rtf", "m3.rtf"})
            addMessage(QLatin1String(name));
        start();
        tick("09:29:59.900");
        QVERIFY(sent.isEmpty());
        tick("09:30:00.004");
        QCOMPARE(messages(), (QStringList{"usr|maria|peter|m1.rtf", "grp|oxoooooooooooooo|peter|m2.rtf"}));
        // One empty datagram before the burst, all to port P.
        QCOMPARE(texts().count(QString()), 1);
        for (const Sent& s : sent)
            QCOMPARE(s.port, port);
        QStringList statuses;
        for (int row = 0; row < w->lvSchedule->topLevelItemCount(); ++row)
            statuses << w->lvSchedule->topLevelItem(row)->text(7) + QLatin1Char('=') + status(row);
        QCOMPARE(statuses,
                 (QStringList{"m1.rtf=Sent", "m2.rtf=Sent", "m3.rtf=Unknown group", "gone.rtf=Unavailable",
                              "m1.rtf=", "m1.rtf=", "m1.rtf=Unknown type"}));
        // Further readings of the same minute send nothing again.
        for (const char* t : {"09:30:00.100", "09:30:00.200", "09:30:00.900", "09:30:30.000", "09:30:59.999"})
            tick(t);
        QCOMPARE(messages().size(), 2);
        tick("09:31:00.000");
        QCOMPARE(messages().size(), 3);
        QCOMPARE(messages().last(), QStringLiteral("usr|maria|peter|m1.rtf"));
    }

    // The fault of a scan of one schedule per 250 ms: a list of 999 schedules all due in one minute is
    // sent whole within that minute, each schedule once, on the window's own timers and a clock that
    // runs on while the list is scanned.
    void longListWithinTheMinute()
    {
        fresh();
        QVector<SchRec> recs;
        for (int i = 1; i <= 999; ++i) {
            const QString file = QStringLiteral("f%1.rtf").arg(i, 3, 10, QLatin1Char('0'));
            recs.append(i % 3 == 0 ? rec("Daily", "", "", "09:30 AM", "Grp", "Sales", file)
                                   : rec("Once", "07/04/2026", "", "09:30 AM", "Usr",
                                         QStringLiteral("user%1").arg(i), file));
            addMessage(file);
        }
        addSchedules(recs);
        mod->clock = std::make_shared<RunningClock>(at("09:29:59.000"));
        QCOMPARE(w->Form_Load(), frmTidingsSch::LoadResult::Resident);
        sent.clear();
        QTRY_COMPARE_WITH_TIMEOUT(messages().size(), 999, 60000);
        QTRY_VERIFY(!w->scanning());
        const QStringList all = messages();
        QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 999);
        for (const Sent& s : sent)
            QVERIFY2(s.when < at("09:31:00.000"), qPrintable(s.when.toString()));
        for (int row = 0; row < 999; ++row)
            QCOMPARE(status(row), QStringLiteral("Sent"));
        // The clock goes on ticking through the rest of the second: nothing is sent again.
        QTest::qWait(1500);
        QCOMPARE(messages().size(), 999);
    }

    // Ten readings of the boundary second with a list of one: the scan ends within the second, and the
    // schedule still goes out once.
    void shortListOnceInItsSecond()
    {
        fresh();
        addSchedules({rec("Daily", "", "", "09:30 AM", "Usr", "maria", "m1.rtf")});
        addMessage(QStringLiteral("m1.rtf"));
        start();
        for (int i = 0; i < 10; ++i) {
            const QByteArray t = "09:30:00." + QByteArray::number(i * 100).rightJustified(3, '0');
            tick(t.constData());
        }
        QCOMPARE(messages(), QStringList{"usr|maria|peter|m1.rtf"});
    }

    void clockJumps()
    {
        fresh();
        addSchedules({rec("Daily", "", "", "09:30 AM", "Usr", "maria", "m1.rtf"),
                      rec("Daily", "", "", "09:31 AM", "Usr", "maria", "m2.rtf"),
                      rec("Daily", "", "", "09:33 AM", "Usr", "maria", "m3.rtf"),
                      rec("Daily", "", "", "09:40 AM", "Usr", "maria", "m4.rtf")});
        for (const char* name : {"m1.rtf", "m2.rtf", "m3.rtf", "m4.rtf"})
            addMessage(QLatin1String(name));
        start();
        tick("09:29:59.000");
        // A suspended PC wakes up four minutes later: the minutes it slept through are made up, in order.
        tick("09:33:20.000");
        QCOMPARE(messages(),
                 (QStringList{"usr|maria|peter|m1.rtf", "usr|maria|peter|m2.rtf", "usr|maria|peter|m3.rtf"}));
        // A time server steps the clock back: the minutes are not sent again.
        tick("09:29:55.000");
        tick("09:30:00.000");
        tick("09:31:00.000");
        tick("09:33:00.000");
        QCOMPARE(messages().size(), 3);
        // A jump of more than five minutes is not made up.
        tick("09:39:00.000");
        tick("09:50:10.000");
        QCOMPARE(messages().size(), 3);
    }

    // ---- reload and echo --------------------------------------------------------------------------------

    void reloadAndEcho()
    {
        fresh();
        addSchedules({rec("Daily", "", "", "09:30 AM", "Usr", "maria", "m1.rtf")});
        start();
        QCOMPARE(w->lvSchedule->topLevelItemCount(), 1);
        addSchedules({rec("Daily", "", "", "09:45 AM", "Usr", "maria", "m2.rtf")});
        // Only a datagram that begins with "schupd" is a reload request.
        w->handleDatagram("xschupdpc-admin");
        w->handleDatagram("usr|maria|peter|m1.rtf");
        w->handleDatagram(QByteArray());
        QCOMPARE(w->lvSchedule->topLevelItemCount(), 1);
        QVERIFY(sent.isEmpty());
        w->handleDatagram("schupdpc-admin");
        QCOMPARE(w->lvSchedule->topLevelItemCount(), 2);
        QCOMPARE(texts(), (QStringList{QString(), "schupdpc-admin"}));
        QCOMPARE(sent.last().port, port);
        QVERIFY(w->timClock->isActive());
        // From a PC nobody knows: reloaded and echoed unchanged all the same.
        sent.clear();
        w->handleDatagram("schupd\xe9quipe");
        QCOMPARE(sent.last().bytes, QByteArray("schupd\xe9quipe"));
    }

    // A reload request in the middle of a scan waits for its end: the scan sends every due schedule once,
    // then the list is reloaded and the request echoed.
    void reloadDuringScan()
    {
        fresh();
        QVector<SchRec> recs;
        for (int i = 1; i <= 400; ++i)
            recs.append(rec("Daily", "", "", "09:30 AM", "Usr", QStringLiteral("user%1").arg(i), "m1.rtf"));
        addSchedules(recs);
        addMessage(QStringLiteral("m1.rtf"));
        start();
        tick("09:29:59.000");
        clock->set(at("09:30:00.000"));
        w->timClock_Timer();
        QVERIFY(w->scanning());
        w->handleDatagram("schupdpc-admin");
        QCOMPARE(texts().count(QStringLiteral("schupdpc-admin")), 0);
        QTRY_VERIFY(!w->scanning());
        QStringList users = messages();
        QCOMPARE(users.last(), QStringLiteral("schupdpc-admin"));
        users.removeLast();
        QCOMPARE(users.size(), 400);
        QCOMPARE(QSet<QString>(users.begin(), users.end()).size(), 400);
    }

    // ---- reassignment -----------------------------------------------------------------------------------

    void reassignment()
    {
        fresh();
        start();
        tick("09:29:59.000");
        // The share is away for a moment: nothing is reassigned.
        QVERIFY(QFile::rename(sysIni(), sysIni() + QStringLiteral(".away")));
        tick("09:30:00.000");
        QVERIFY(!w->hasEnded());
        QVERIFY(QFile::rename(sysIni() + QStringLiteral(".away"), sysIni()));
        write(sysIni(), read(sysIni()).replace("PcName=pc-sched", "PcName=pc-front"));
        // Within the minute nothing is read again; at the next minute the program ends without asking.
        tick("09:30:30.000");
        QVERIFY(!w->hasEnded());
        tick("09:31:00.000");
        QVERIFY(w->hasEnded());
        QVERIFY(w->Reassigned);
        QVERIFY(MsgBox::Seam::shown().isEmpty());
        QVERIFY(!mod->transport.isBound());
        QVERIFY(!w->timClock->isActive());
        QVERIFY(w->trayIcon == nullptr);
    }

    // ---- the window -------------------------------------------------------------------------------------

    void pauseAndRun()
    {
        fresh();
        addSchedules({rec("Daily", "", "", "09:30 AM", "Usr", "maria", "m1.rtf")});
        addMessage(QStringLiteral("m1.rtf"));
        start();
        QTest::mouseClick(w->cmdPause, Qt::LeftButton);
        QVERIFY(w->Paused);
        QCOMPARE(w->cmdPause->text(), QStringLiteral("Run"));
        QCOMPARE(w->lblMsg->text(), QStringLiteral("Scheduler is paused..."));
        tick("09:29:59.000");
        tick("09:30:00.000");
        QVERIFY(sent.isEmpty());
        // The clock label still runs.
        QCOMPARE(w->lblTime->text(), QStringLiteral("09:30:00 AM "));
        // Resuming later in the minute does not make up the minute that passed while paused.
        QTest::mouseClick(w->cmdPause, Qt::LeftButton);
        QCOMPARE(w->cmdPause->text(), QStringLiteral("Pause"));
        QCOMPARE(w->lblMsg->text(), QStringLiteral("Scheduler is active..."));
        tick("09:30:10.000");
        QVERIFY(sent.isEmpty());
    }

    void chooseSendCancel()
    {
        fresh();
        addSchedules({rec("Daily", "", "", "05:00 PM", "Usr", "maria", "m1.rtf"),
                      rec("Daily", "", "", "06:00 PM", "Usr", "maria", "gone.rtf")});
        addMessage(QStringLiteral("m1.rtf"));
        start();
        w->trayClicked();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto click = [this](int row) {
            const QRect r = w->lvSchedule->visualItemRect(w->lvSchedule->topLevelItem(row));
            QTest::mouseClick(w->lvSchedule->viewport(), Qt::LeftButton, {}, r.center());
        };
        // Choosing pauses the scheduler; Cancel sends nothing and leaves it active.
        click(0);
        QCOMPARE(w->PendingIndex, 1);
        QVERIFY(w->Paused);
        QVERIFY(!w->cmdPause->isEnabled());
        QVERIFY(w->cmdSend->isEnabled());
        QVERIFY(w->cmdCancel->isEnabled());
        QTest::mouseClick(w->cmdCancel, Qt::LeftButton);
        QVERIFY(sent.isEmpty());
        QVERIFY(!w->Paused);
        QVERIFY(w->cmdPause->isEnabled());
        QVERIFY(!w->cmdSend->isEnabled());
        QVERIFY(w->lvSchedule->selectedItems().isEmpty());
        // Send broadcasts the chosen schedule at once, whatever the time.
        click(0);
        QTest::mouseClick(w->cmdSend, Qt::LeftButton);
        QCOMPARE(messages(), QStringList{"usr|maria|peter|m1.rtf"});
        QCOMPARE(status(0), QStringLiteral("Sent"));
        QVERIFY(!w->Paused);
        QVERIFY(!w->cmdSend->isEnabled());
        // A schedule whose file is gone: "Unavailable", nothing sent.
        sent.clear();
        click(1);
        QTest::mouseClick(w->cmdSend, Qt::LeftButton);
        QVERIFY(messages().isEmpty());
        QCOMPARE(status(1), QStringLiteral("Unavailable"));
        // Paused before choosing: active after Cancel all the same.
        QTest::mouseClick(w->cmdPause, Qt::LeftButton);
        click(0);
        QTest::mouseClick(w->cmdCancel, Qt::LeftButton);
        QVERIFY(!w->Paused);
    }

    // A schedule chosen, then the list reloaded: Send still sends the chosen schedule and marks its row.
    void sendAfterReload()
    {
        fresh();
        addSchedules({rec("Daily", "", "", "05:00 PM", "Usr", "maria", "m1.rtf")});
        addMessage(QStringLiteral("m1.rtf"));
        start();
        w->lvSchedule->topLevelItem(0)->setSelected(true);
        w->lvSchedule_Click();
        addSchedules({rec("Once", "07/04/2026", "", "05:00 PM", "Usr", "maria", "m2.rtf")});
        w->handleDatagram("schupdpc-admin");
        sent.clear();
        w->cmdSend_Click();
        QCOMPARE(messages(), QStringList{"usr|maria|peter|m1.rtf"});
        QCOMPARE(w->lvSchedule->topLevelItem(1)->text(7), QStringLiteral("m1.rtf"));
        QCOMPARE(status(1), QStringLiteral("Sent"));
        QCOMPARE(status(0), QString());
    }

    void closeHides_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("pausedAfter");
        QTest::newRow("active: hidden without a question") << false << 0 << false;
        QTest::newRow("paused, No: stays paused") << true << 1 << true;
        QTest::newRow("paused, Yes: restarted") << true << 2 << false;
    }
    void closeHides()
    {
        QFETCH(bool, paused);
        QFETCH(int, answer);
        QFETCH(bool, pausedAfter);
        fresh();
        start();
        w->trayClicked();
        QVERIFY(w->isVisible());
        QVERIFY(!w->isMinimized());
        if (paused)
            w->cmdPause_Click();
        if (answer)
            MsgBox::Seam::setNextAnswer(answer);
        w->close();
        QVERIFY(!w->isVisible());
        QVERIFY(!w->hasEnded());
        QCOMPARE(w->Paused, pausedAfter);
        if (paused) {
            QCOMPARE(onlyBox(), QStringLiteral("The scheduler is paused.  Do you wish to restart it?"));
            const ShownMsgBox box = MsgBox::Seam::shown().first();
            QCOMPARE(box.kind, qint16(1));
            QCOMPARE(box.button1, QStringLiteral("&No"));
            QCOMPARE(box.button2, QStringLiteral("&Yes"));
        } else {
            QVERIFY(MsgBox::Seam::shown().isEmpty());
        }
        QVERIFY(w->trayIcon);
    }

    // Without a notification area a closed window stays minimised, so that it can be reached.
    void closeWithoutTray()
    {
        fresh();
        w->trayProbe = [] { return false; };
        start();
        w->trayClicked();
        w->close();
        QVERIFY(w->isMinimized());
        QVERIFY(!w->hasEnded());
    }

    void exitKey()
    {
        fresh();
        start();
        w->trayClicked();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        const QString question =
            QStringLiteral("Are you sure you want to terminate the Tidings Scheduler program?");
        // "&No": the program runs on; a later close asks the same question again.
        MsgBox::Seam::setNextAnswer(1);
        QTest::keyClick(w.get(), Qt::Key_X, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(onlyBox(), question);
        QCOMPARE(MsgBox::Seam::shown().first().kind, qint16(1));
        QVERIFY(!w->hasEnded());
        MsgBox::Seam::clear();
        MsgBox::Seam::setNextAnswer(2);
        w->close();
        QCOMPARE(onlyBox(), question);
        QVERIFY(w->hasEnded());
        QVERIFY(!w->isVisible());
        QVERIFY(!mod->transport.isBound());
        QVERIFY(!w->timClock->isActive());
    }
};

QTEST_MAIN(TestScheduler)
#include "tst_scheduler.moc"
