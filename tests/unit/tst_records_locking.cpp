// Record files written by several consoles at once: the file lock keeps readers and writers apart, an
// add re-checks its free record and its key under the lock, an update or delete of a shown record leaves
// a record another console changed alone, and several processes adding, updating and deleting profiles
// at the same moment tear no record and lose no profile.
//
// The stress test runs this executable again as its worker processes ("--worker", see main).
#include "common/records/lockedfile.h"
#include "common/records/userprofile.h"
#include "common/records/usrrec.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace
{
// ---- the records the workers write ------------------------------------------------------------------
// Every field of a worker's profile follows from its key and version, so that a record made of parts of
// two writes, or a record at the wrong place, shows.

QString maskFor(int version)
{
    QString mask(16, QLatin1Char('o'));
    mask[version % 16] = QLatin1Char('x');
    return mask;
}

UsrRec workerProfile(const QString& key, int version)
{
    UsrRec u;
    u.mode = version % 2 ? QStringLiteral("a") : QStringLiteral("c");
    u.notify = version % 3 ? QStringLiteral("p") : QStringLiteral("f");
    u.grpMask = maskFor(version);
    u.inSendList = QStringLiteral("y");
    u.login = key;
    u.desc = key + QStringLiteral(" v%1").arg(version);
    return u;
}

// The sound a worker's user chose last, written as the user's own default ("set").
QString soundFor(int choice)
{
    return QStringLiteral("s%1").arg(choice);
}

// Why record n (from 1) is not whole, or an empty text when it is: a free record is blank but for its
// number, a used one is a worker's profile of some version with its sound.
QString damage(const QByteArray& record, int n)
{
    if (record.size() != UsrRec::Length || record.at(UsrRec::Length - 1) != '\r')
        return QStringLiteral("record %1 has no carriage return at its end").arg(n);
    const UsrRec u = UsrRec::fromBytes(record);
    if (u.recNo != QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')))
        return QStringLiteral("record %1 carries number %2").arg(n).arg(u.recNo);
    if (UsrRec::isFree(record)) {
        return record == UsrRec{}.toBytes(n) ? QString()
                                             : QStringLiteral("free record %1 is not blank").arg(n);
    }
    const QString key = u.login.trimmed();
    const QStringList desc = u.desc.trimmed().split(QLatin1Char(' '));
    if (desc.size() != 2 || desc.first() != key || !desc.last().startsWith(QLatin1Char('v')))
        return QStringLiteral("record %1 mixes key %2 with description %3").arg(n).arg(key, u.desc.trimmed());
    const int version = desc.last().mid(1).toInt();
    if (workerProfile(key, version).withDefaultsOf(u).toBytes(n) != record)
        return QStringLiteral("record %1 (%2 v%3) is made of two writes").arg(n).arg(key).arg(version);
    return QString();
}

// ---- worker processes -------------------------------------------------------------------------------

int fail(const QString& what, const FileError& e)
{
    std::fprintf(stderr, "%s: %d %s\n", qPrintable(what), e.number, qPrintable(e.description));
    return 2;
}

void waitForStart(const QString& dataPath)
{
    while (!QFile::exists(dataPath + QStringLiteral("/go")))
        QThread::usleep(200);
}

// A console that adds, updates and deletes its own profiles, and the users of those profiles setting
// their own defaults. Prints the profiles it left: key, record number, version, sound.
int worker(const QString& dataPath, int id, int rounds)
{
    struct Mine {
        QString key;
        int recNo, version, sound;
    };
    QVector<Mine> mine;
    QRandomGenerator random(static_cast<quint32>(id) * 7919u + 1u);
    waitForStart(dataPath);
    for (int round = 0; round < rounds; ++round) {
        FileError e;
        const QString key = QStringLiteral("w%1r%2").arg(id).arg(round);
        const int n = UsrFile::UsrRecAdd(dataPath, workerProfile(key, 0), &e);
        if (!e.ok())
            return fail(QStringLiteral("add ") + key, e);
        mine.append({key, n, 0, -1});
        Mine& pick = mine[static_cast<int>(random.bounded(mine.size()))];
        switch (random.bounded(4)) {
        case 0: // the console changes the profile it shows
            if (!UsrFile::UsrRecUpd(dataPath, pick.recNo, workerProfile(pick.key, pick.version + 1), pick.key,
                                    &e))
                return fail(QStringLiteral("update ") + pick.key, e);
            ++pick.version;
            break;
        case 1: { // the user changes his own defaults
            UserProfileValues v;
            const UserProfile::Result got = UserProfile::get(UsrFile::path(dataPath), pick.key, v);
            if (!got.error.ok() || got.recNo != pick.recNo)
                return fail(QStringLiteral("get ") + pick.key, got.error);
            v.wav = soundFor(round);
            const UserProfile::Result r = UserProfile::set(UsrFile::path(dataPath), pick.key, v);
            if (!r.error.ok() || r.recNo != pick.recNo)
                return fail(QStringLiteral("set ") + pick.key, r.error);
            pick.sound = round;
            break;
        }
        case 2: // the console deletes the profile it shows
            if (!UsrFile::UsrRecDel(dataPath, pick.recNo, pick.key, &e))
                return fail(QStringLiteral("delete ") + pick.key, e);
            mine.removeAt(static_cast<int>(&pick - mine.data()));
            break;
        default:
            break;
        }
    }
    for (const Mine& m : mine)
        std::printf("%s %d %d %d\n", qPrintable(m.key), m.recNo, m.version, m.sound);
    return 0;
}

// Reads the whole file over and over while the workers write, as the clients do, until told to stop;
// prints the first damaged record it saw.
int reader(const QString& dataPath)
{
    waitForStart(dataPath);
    const RecordFile file(UsrFile::path(dataPath), UsrRec::Length);
    int reads = 0;
    while (!QFile::exists(dataPath + QStringLiteral("/stop"))) {
        FileError e;
        const QVector<QByteArray> records = file.readAll(&e);
        if (!e.ok())
            return fail(QStringLiteral("read"), e);
        for (int i = 0; i < records.size(); ++i) {
            const QString why = damage(records.at(i), i + 1);
            if (!why.isEmpty()) {
                std::fprintf(stderr, "%s\n", qPrintable(why));
                return 3;
            }
        }
        ++reads;
    }
    std::printf("%d\n", reads);
    return 0;
}

UsrRec plain(const char* login)
{
    UsrRec u = workerProfile(QLatin1String(login), 0);
    u.desc = QStringLiteral("Desc");
    return u;
}
} // namespace

class TestRecordsLocking : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QString usrPath() const { return UsrFile::path(dir.path()); }
    QByteArray bytes() const
    {
        QFile f(usrPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void put(const QByteArray& all)
    {
        QFile f(usrPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(all);
    }

private slots:
    void init()
    {
        QFile::remove(usrPath());
        LockedFile::setWaitLimitMs(10000);
    }

    // While another program holds the file for writing, nobody reads or writes it; readers share it.
    void writerHoldsTheFileAlone()
    {
        QVERIFY(UsrFile::UsrRecAdd(dir.path(), plain("anna"), nullptr) == 1);
        const QByteArray before = bytes();
        LockedFile::setWaitLimitMs(150);
        {
            LockedFile other(usrPath(), LockedFile::Mode::Exclusive);
            QVERIFY(other.open(nullptr));
            FileError e;
            QElapsedTimer waited;
            waited.start();
            QCOMPARE(UsrFile::UsrRecAdd(dir.path(), plain("ben"), &e), 0);
            QCOMPARE(e.number, 70);
            QVERIFY(waited.elapsed() >= 140);
            QVERIFY(UsrFile::UsrRecLst(dir.path(), &e).isEmpty());
            QCOMPARE(e.number, 70);
            QVERIFY(!UsrFile::UsrRecDel(dir.path(), 1, &e));
            QCOMPARE(e.number, 70);
        }
        QCOMPARE(bytes(), before);
        {
            LockedFile readerA(usrPath(), LockedFile::Mode::Shared);
            QVERIFY(readerA.open(nullptr));
            FileError e;
            QCOMPARE(UsrFile::UsrRecLst(dir.path(), &e).size(), 1);
            QVERIFY(e.ok());
            // A writer waits for the readers.
            QCOMPARE(UsrFile::UsrRecAdd(dir.path(), plain("ben"), &e), 0);
            QCOMPARE(e.number, 70);
        }
        FileError e;
        QCOMPARE(UsrFile::UsrRecAdd(dir.path(), plain("ben"), &e), 2);
        QVERIFY(e.ok());
    }

    // A writer waits while another holds the lock briefly, then writes: no error for a short wait.
    void writerWaitsForAShortLock()
    {
        auto other = std::make_unique<LockedFile>(usrPath(), LockedFile::Mode::Exclusive);
        QVERIFY(other->open(nullptr));
        QThread* releaser = QThread::create([&other] {
            QThread::msleep(100);
            other.reset();
        });
        QElapsedTimer waited;
        waited.start();
        releaser->start();
        FileError e;
        QCOMPARE(UsrFile::UsrRecAdd(dir.path(), plain("anna"), &e), 1);
        QVERIFY(e.ok());
        QVERIFY(waited.elapsed() >= 90);
        releaser->wait();
        delete releaser;
    }

    // A key another console added since this one checked it is found again under the lock.
    void addRefusesAKeyAddedMeanwhile_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::newRow("same key") << "greta"
                                  << "greta";
        QTest::newRow("other case and blanks") << "  Greta"
                                               << " GRETA  ";
    }
    void addRefusesAKeyAddedMeanwhile()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QCOMPARE(UsrFile::UsrRecAdd(dir.path(), plain("anna"), nullptr), 1);
        QVERIFY(UsrFile::UsrRecAdd(dir.path(), plain("ben"), nullptr) == 2);
        QVERIFY(UsrFile::UsrRecDel(dir.path(), 1, nullptr));
        // Written as another program would: the key stored untrimmed.
        QByteArray all = bytes();
        QByteArray other = plain("x").toBytes(3);
        other.replace(UsrRec::Login.offset, UsrRec::Login.width, stored.toLatin1().leftJustified(24));
        put(all + other);
        const QByteArray before = bytes();
        UsrRec u = plain("");
        u.login = typed;
        FileError e;
        QCOMPARE(UsrFile::UsrRecAdd(dir.path(), u, &e), 0);
        QCOMPARE(e.number, FileError::DuplicateKey);
        QVERIFY(e.description.contains(QStringLiteral("record 3")));
        QCOMPARE(bytes(), before);
    }

    // The console's update and delete of the record it showed, and what another PC did meanwhile.
    void shownRecordChangedElsewhere_data()
    {
        QTest::addColumn<QString>("meanwhile"); // what happened to record 2 ("ben") since it was shown
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("written");
        QTest::newRow("update, nothing") << "nothing" << false << 0 << true;
        QTest::newRow("update, key typed in capitals") << "BEN" << false << 0 << true;
        QTest::newRow("update, deleted") << "deleted" << false << 17 << false;
        QTest::newRow("update, given to another") << "dora" << false << 17 << false;
        QTest::newRow("delete, nothing") << "nothing" << true << 0 << true;
        QTest::newRow("delete, deleted already") << "deleted" << true << 0 << false;
        QTest::newRow("delete, given to another") << "dora" << true << 17 << false;
    }
    void shownRecordChangedElsewhere()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, deleting);
        QFETCH(int, error);
        QFETCH(bool, written);
        for (const char* key : {"anna", "ben", "carl"})
            UsrFile::UsrRecAdd(dir.path(), plain(key), nullptr);
        if (meanwhile == QLatin1String("deleted"))
            QVERIFY(UsrFile::UsrRecDel(dir.path(), 2, nullptr));
        else if (meanwhile != QLatin1String("nothing"))
            QVERIFY(UsrFile::UsrRecUpd(dir.path(), 2, plain(qPrintable(meanwhile)), nullptr));
        const QByteArray before = bytes();
        FileError e;
        const UsrRec changed = workerProfile(QStringLiteral("bert"), 5);
        const bool ok = deleting ? UsrFile::UsrRecDel(dir.path(), 2, QStringLiteral("ben"), &e)
                                 : UsrFile::UsrRecUpd(dir.path(), 2, changed, QStringLiteral("ben"), &e);
        QCOMPARE(ok, error == 0);
        QCOMPARE(e.number, error);
        QByteArray expected = before;
        if (written)
            expected.replace(UsrRec::Length, UsrRec::Length,
                             deleting ? UsrRec{}.toBytes(2) : changed.toBytes(2));
        QCOMPARE(bytes(), expected);
    }

    // The user's own defaults set after the console showed the profile survive the console's update.
    void updateKeepsDefaultsTheUserSetMeanwhile()
    {
        QCOMPARE(UsrFile::UsrRecAdd(dir.path(), plain("maria"), nullptr), 1);
        const UsrRec shown = UsrFile::UsrRecDsp(dir.path(), 1, nullptr);
        UserProfileValues v;
        UserProfile::get(usrPath(), QStringLiteral("maria"), v);
        v.wav = QStringLiteral("chimes");
        v.fontSize = QStringLiteral("14");
        v.color = QStringLiteral("255");
        v.bold = QStringLiteral("t");
        QCOMPARE(UserProfile::set(usrPath(), QStringLiteral("maria"), v).recNo, 1);
        UsrRec changed = shown; // the console's record: the defaults as shown (blank)
        changed.desc = QStringLiteral("Maria Lind");
        changed.mode = QStringLiteral("a");
        FileError e;
        QVERIFY(UsrFile::UsrRecUpd(dir.path(), 1, changed, QStringLiteral("maria"), &e));
        const UsrRec after = UsrFile::UsrRecDsp(dir.path(), 1, &e);
        QCOMPARE(after.desc.trimmed(), QStringLiteral("Maria Lind"));
        QCOMPARE(after.mode, QStringLiteral("a"));
        QCOMPARE(after.wavFile.trimmed(), QStringLiteral("chimes"));
        QCOMPARE(after.fontSize, QStringLiteral("14"));
        QCOMPARE(after.color.trimmed(), QStringLiteral("255"));
        QCOMPARE(after.bold, QStringLiteral("t"));
    }

    // Several consoles at once, each adding, updating and deleting its own profiles while their users
    // set their defaults and a client reads the file over and over: every record stays whole, every
    // profile a console kept is in the file where it was written, with its last version and sound, and
    // nothing else is.
    void severalProcessesAtOnce()
    {
        const int workers = 6, rounds = 80;
        QList<QProcess*> procs;
        // However the test ends, no worker or reader is left running.
        const auto cleanup = qScopeGuard([&] {
            QFile stopping(dir.filePath(QStringLiteral("stop")));
            stopping.open(QIODevice::WriteOnly);
            for (QProcess* p : procs) {
                if (!p->waitForFinished(5000))
                    p->kill();
            }
            qDeleteAll(procs);
        });
        auto start = [&](const QStringList& args) {
            auto* p = new QProcess(this);
            p->start(QCoreApplication::applicationFilePath(), args);
            QVERIFY(p->waitForStarted());
            procs.append(p);
        };
        for (int id = 1; id <= workers; ++id)
            start({QStringLiteral("--worker"), dir.path(), QString::number(id), QString::number(rounds)});
        start({QStringLiteral("--reader"), dir.path()});
        QFile go(dir.filePath(QStringLiteral("go")));
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();

        struct Kept {
            int recNo, version, sound;
        };
        QHash<QString, Kept> kept;
        for (int i = 0; i < workers; ++i) {
            QProcess* p = procs.at(i);
            QVERIFY(p->waitForFinished(120000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
                const QList<QByteArray> f = line.split(' ');
                if (f.size() == 4)
                    kept.insert(QString::fromLatin1(f.at(0)),
                                {f.at(1).toInt(), f.at(2).toInt(), f.at(3).toInt()});
            }
        }
        QFile stop(dir.filePath(QStringLiteral("stop")));
        QVERIFY(stop.open(QIODevice::WriteOnly));
        stop.close();
        QProcess* r = procs.last();
        QVERIFY(r->waitForFinished(60000));
        QVERIFY2(r->exitCode() == 0, r->readAllStandardError().constData());
        QVERIFY(r->readAllStandardOutput().trimmed().toInt() > 0);

        const QByteArray all = bytes();
        QCOMPARE(all.size() % UsrRec::Length, 0);
        QSet<QString> seen;
        for (int n = 1; n <= all.size() / UsrRec::Length; ++n) {
            const QByteArray record = all.mid((n - 1) * UsrRec::Length, UsrRec::Length);
            const QString why = damage(record, n);
            QVERIFY2(why.isEmpty(), qPrintable(why));
            if (UsrRec::isFree(record))
                continue;
            const UsrRec u = UsrRec::fromBytes(record);
            const QString key = u.login.trimmed();
            QVERIFY2(kept.contains(key), qPrintable(key + QStringLiteral(" was deleted and is back")));
            QVERIFY2(!seen.contains(key), qPrintable(key + QStringLiteral(" is in the file twice")));
            seen.insert(key);
            const Kept k = kept.value(key);
            QCOMPARE(n, k.recNo);
            QCOMPARE(u.desc.trimmed(), key + QStringLiteral(" v%1").arg(k.version));
            QCOMPARE(u.wavFile.trimmed(), k.sound < 0 ? QString() : soundFor(k.sound));
        }
        // No profile lost: every one a console kept is there.
        QCOMPARE(seen.size(), kept.size());
        // The freed records were taken again: the file is not longer than the most profiles ever held.
        QVERIFY(all.size() / UsrRec::Length <= workers * rounds);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args.at(1) == QLatin1String("--worker"))
        return worker(args.at(2), args.at(3).toInt(), args.at(4).toInt());
    if (args.size() == 3 && args.at(1) == QLatin1String("--reader"))
        return reader(args.at(2));
    TestRecordsLocking test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_records_locking.moc"
