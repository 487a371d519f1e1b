// TidingsSys.ini written by several programs at once: every change is made under the lock file beside
// it, so a writer waits for another, a default is never written over a value another program wrote
// meanwhile, and several processes writing keys and counting a counter up at the same moment lose no key
// and no count, while every line they did not write stays as it was.
//
// The worker processes are this executable run again ("--writer", "--get", see main).
#include "common/config/configentry.h"
#include "common/config/profilefile.h"
#include "common/records/lockedfile.h"
#include "filebytes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>

namespace
{
constexpr int kWorkers = 6;
constexpr int kRounds = 40;

const QByteArray kOriginal = "; office settings\r\n"
                             "[WinSock]\r\n"
                             "Port=5891\r\n"
                             "\r\n"
                             "not an entry\r\n"
                             "[Counter]\r\n"
                             "N=0\r\n"
                             "[Main]\r\n"
                             "Backup=007\r\n";

// The file whose appearance starts every writer at once.
QString goFile(const QString& path)
{
    return path + QStringLiteral(".go");
}

// Writes its own keys [W<id>] K<j> = <id>.<j> and counts [Counter] N up once per round.
int writer(const QString& path, int id)
{
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(goFile(path)) && waited.elapsed() < 30000)
        QThread::msleep(1);
    for (int j = 0; j < kRounds; ++j) {
        if (!ProfileFile::write(path, QStringLiteral("W%1").arg(id), QStringLiteral("K%1").arg(j),
                                QStringLiteral("%1.%2").arg(id).arg(j)))
            return 1;
        const bool counted = ProfileFile::update(
            path, QStringLiteral("Counter"), QStringLiteral("N"), [](const QString& stored) {
                return std::optional<QString>(QString::number(stored.toInt() + 1));
            });
        if (!counted)
            return 1;
    }
    return 0;
}

// Reads the port as a starting client does and prints what it got.
int getPort(const QString& path)
{
    std::printf("%s\n", qPrintable(Config::get(path, ConfigEntries::WinSockPort)));
    return 0;
}
} // namespace

class TestIniLocking : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("TidingsSys.ini")); }
    QString lockFile() const { return dir.filePath(QStringLiteral("TidingsSys.ini.lock")); }
    void put(const QByteArray& bytes) { FileBytes::put(path(), bytes); }
    QByteArray contents() const { return FileBytes::of(path()); }
    static QProcess* start(const QStringList& args, QObject* owner)
    {
        auto* p = new QProcess(owner);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), args);
        return p;
    }

private slots:
    void init()
    {
        QFile::remove(path());
        QFile::remove(lockFile());
        QFile::remove(goFile(path()));
    }

    // Several processes write their keys and count one counter up at the same moment.
    void noKeyOrCountLost()
    {
        put(kOriginal);
        QObject owner;
        QList<QProcess*> workers;
        for (int id = 0; id < kWorkers; ++id)
            workers << start({QStringLiteral("--writer"), path(), QString::number(id)}, &owner);
        for (QProcess* w : workers)
            QVERIFY(w->waitForStarted());
        QTest::qWait(200);
        QFile go(goFile(path()));
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();
        for (QProcess* w : workers) {
            QVERIFY(w->waitForFinished(120000));
            QCOMPARE(w->exitStatus(), QProcess::NormalExit);
            QCOMPARE(w->exitCode(), 0);
        }

        const QList<QByteArray> lines = contents().split('\n');
        // Every line nobody wrote is where it was; the counter counted every round of every worker.
        QByteArray expectedStart = kOriginal;
        expectedStart.replace("N=0", "N=" + QByteArray::number(kWorkers * kRounds));
        const QList<QByteArray> start = expectedStart.split('\n');
        QCOMPARE(lines.mid(0, start.size() - 1), start.mid(0, start.size() - 1));
        // After them each worker's section, its keys in the order it wrote them, none lost or doubled.
        QList<QByteArray> rest = lines.mid(start.size() - 1);
        QCOMPARE(rest.takeLast(), QByteArray()); // the file ends with a line end
        QCOMPARE(rest.size(), kWorkers * (kRounds + 1));
        QSet<int> sections;
        for (int s = 0; s < kWorkers; ++s) {
            const QList<QByteArray> section = rest.mid(s * (kRounds + 1), kRounds + 1);
            QVERIFY2(section.first().startsWith("[W"), section.first().constData());
            const int id = section.first().mid(2, section.first().indexOf(']') - 2).toInt();
            sections.insert(id);
            for (int j = 0; j < kRounds; ++j)
                QCOMPARE(section.at(j + 1), QStringLiteral("K%1=%2.%1\r").arg(j).arg(id).toLatin1());
        }
        QCOMPARE(sections.size(), kWorkers);
    }

    // A writer waits while another program holds the lock, and then writes.
    void writerWaitsForTheLock()
    {
        put(kOriginal);
        QObject owner;
        QProcess* w = nullptr;
        {
            LockedFile held(ProfileFile::lockFileOf(path()), LockedFile::Mode::Exclusive);
            QVERIFY(held.open(nullptr));
            QFile go(goFile(path()));
            QVERIFY(go.open(QIODevice::WriteOnly));
            go.close();
            w = start({QStringLiteral("--writer"), path(), QStringLiteral("9")}, &owner);
            QVERIFY(!w->waitForFinished(700));
            QCOMPARE(contents(), kOriginal);
        }
        QVERIFY(w->waitForFinished(60000));
        QCOMPARE(w->exitCode(), 0);
        QCOMPARE(ProfileFile::read(path(), QStringLiteral("W9"), QStringLiteral("K0"), 10),
                 QStringLiteral("9.0"));
    }

    // A client that found the port empty writes the default back only when it is still empty once the
    // file is locked: a port another PC wrote in between stays, and is the port the client reads.
    void defaultKeepsAValueWrittenMeanwhile()
    {
        put("[WinSock]\r\nPort=\r\n");
        QObject owner;
        QProcess* client = nullptr;
        const QByteArray written = "[WinSock]\r\nPort=6000\r\n";
        {
            LockedFile held(ProfileFile::lockFileOf(path()), LockedFile::Mode::Exclusive);
            QVERIFY(held.open(nullptr));
            client = start({QStringLiteral("--get"), path()}, &owner);
            // The client reads the empty port, then waits for the lock.
            QVERIFY(!client->waitForFinished(700));
            put(written);
        }
        QVERIFY(client->waitForFinished(60000));
        QCOMPARE(client->readAllStandardOutput().trimmed(), QByteArray("6000"));
        QCOMPARE(contents(), written);
    }

    // Whoever made the lock file, every user's program can take the lock.
    void lockFileOpenToAll()
    {
        const mode_t old = ::umask(022);
        QVERIFY(ProfileFile::write(path(), QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v")));
        ::umask(old);
        const QFileInfo lock(lockFile());
        QVERIFY(lock.exists());
        const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                       QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        QCOMPARE(lock.permissions() & all, all);
    }

    // A lock that cannot be had (the lock file cannot be made) does not stop a write the folder allows.
    void writeWithoutLockFile()
    {
        put(kOriginal);
        QVERIFY(QDir().mkpath(lockFile())); // a folder where the lock file would be
        QVERIFY(ProfileFile::write(path(), QStringLiteral("WinSock"), QStringLiteral("Port"),
                                   QStringLiteral("6001")));
        QByteArray expected = kOriginal;
        expected.replace("Port=5891", "Port=6001");
        QCOMPARE(contents(), expected);
        QVERIFY(QDir(lockFile()).removeRecursively());
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--writer"))
        return writer(args.at(2), args.at(3).toInt());
    if (args.size() == 3 && args.at(1) == QLatin1String("--get"))
        return getPort(args.at(2));
    TestIniLocking test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ini_locking.moc"
