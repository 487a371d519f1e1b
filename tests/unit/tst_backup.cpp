// Backups of the data files: the generation counter in [Main] Backup (first backup, wrap after 999, a
// counter that is no number), written before the copies and in place, every other line of the settings
// kept; copies byte for byte under the generation's names, whole or absent; errors before the copies
// copy nothing; consoles backing up at the same moment never share a generation.
//
// The consoles of the last case are this executable run again ("--backup", see main).
#include "client/admin/backupfiles.h"
#include "filebytes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
const QByteArray kUsers = QByteArray("001acxooooooooooooooooy ada") + QByteArray(120, ' ') + '\r';
const QByteArray kGroups = QByteArray("01All Users           \r") + QByteArray("02                    \r");
const QByteArray kSettings = "; office\r\n[WinSock]\r\nPort=5891\r\n\r\n[Main]\r\nBackup=%1\r\nOther=x\r\n";

QByteArray settingsWith(const QByteArray& counter)
{
    QByteArray s = kSettings;
    return s.replace("%1", counter);
}

constexpr int kConsoles = 4;
constexpr int kBackupsEach = 5;
} // namespace

class TestBackup : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString data(const QString& name) const { return dir->filePath(name); }
    QString backup(const QString& name) const { return dir->filePath(QStringLiteral("Backup/") + name); }
    static void put(const QString& path, const QByteArray& bytes) { FileBytes::put(path, bytes); }
    static QByteArray contents(const QString& path) { return FileBytes::of(path); }
    void office(const QByteArray& settings)
    {
        put(data(QStringLiteral("TidingsUsr.dat")), kUsers);
        put(data(QStringLiteral("TidingsGrp.dat")), kGroups);
        put(data(QStringLiteral("TidingsSys.ini")), settings);
    }
    QStringList backupFolder() const
    {
        return QDir(data(QStringLiteral("Backup")))
            .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }

private slots:
    void init() { dir = std::make_unique<QTemporaryDir>(); }

    void nextGeneration_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("next");
        QTest::newRow("none yet") << ""
                                  << "001";
        QTest::newRow("zero") << "000"
                              << "001";
        QTest::newRow("first") << "001"
                               << "002";
        QTest::newRow("tenth") << "009"
                               << "010";
        QTest::newRow("last before the wrap") << "998"
                                              << "999";
        QTest::newRow("wrap") << "999"
                              << "001";
        QTest::newRow("no number") << "abc"
                                   << "001";
        QTest::newRow("leading number") << "12a"
                                        << "013";
        QTest::newRow("blanks") << " 7 "
                                << "008";
        QTest::newRow("negative") << "-5"
                                  << "001";
        QTest::newRow("only three characters count") << "1000"
                                                     << "101";
        QTest::newRow("fraction") << "5.7"
                                  << "006";
    }
    void nextGeneration()
    {
        QFETCH(QString, stored);
        QFETCH(QString, next);
        QCOMPARE(Backup::nextGeneration(stored), next);
    }

    // Each backup copies the three files under its generation, the settings copy holding that number,
    // and changes nothing in the settings file but the counter.
    void backupCopiesUnderTheGeneration_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QByteArray>("settingsAfter");
        QTest::addColumn<QString>("generation");
        QTest::newRow("first backup ever")
            << QByteArray("; office\r\n[WinSock]\r\nPort=5891\r\n")
            << QByteArray("; office\r\n[WinSock]\r\nPort=5891\r\n[Main]\r\nBackup=001\r\n") << "001";
        QTest::newRow("counter empty") << settingsWith("") << settingsWith("001") << "001";
        QTest::newRow("tenth") << settingsWith("009") << settingsWith("010") << "010";
        QTest::newRow("after 999") << settingsWith("999") << settingsWith("001") << "001";
        QTest::newRow("counter not a number") << settingsWith("x7") << settingsWith("001") << "001";
    }
    void backupCopiesUnderTheGeneration()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QByteArray, settingsAfter);
        QFETCH(QString, generation);
        office(settings);
        // An older copy of the same generation is replaced.
        QVERIFY(QDir().mkpath(data(QStringLiteral("Backup"))));
        put(backup(QStringLiteral("TidingsUsr.") + generation), "an older generation");

        const Backup::Result r = Backup::run(dir->path());
        QVERIFY(r.error.ok());
        QVERIFY(r.copyError.ok());
        QCOMPARE(r.generation, generation);
        QCOMPARE(contents(data(QStringLiteral("TidingsSys.ini"))), settingsAfter);
        QCOMPARE(contents(backup(QStringLiteral("TidingsUsr.") + generation)), kUsers);
        QCOMPARE(contents(backup(QStringLiteral("TidingsGrp.") + generation)), kGroups);
        QCOMPARE(contents(backup(QStringLiteral("TidingsSys.") + generation)), settingsAfter);
        // Nothing else is left in the folder (no temporary copies).
        QStringList names = backupFolder();
        names.sort();
        QCOMPARE(names, QStringList({"TidingsGrp." + generation, "TidingsSys." + generation,
                                     "TidingsUsr." + generation}));
    }

    void consecutiveBackupsCountUp()
    {
        office(settingsWith("997"));
        QStringList generations;
        for (int i = 0; i < 3; ++i)
            generations << Backup::run(dir->path()).generation;
        QCOMPARE(generations, QStringList({"998", "999", "001"}));
        QCOMPARE(backupFolder().size(), 9);
        QCOMPARE(contents(backup(QStringLiteral("TidingsSys.999"))), settingsWith("999"));
    }

    // A file that is not there yet is skipped; the others are copied.
    void missingSourceSkipped()
    {
        office(settingsWith("004"));
        QVERIFY(QFile::remove(data(QStringLiteral("TidingsGrp.dat"))));
        const Backup::Result r = Backup::run(dir->path());
        QVERIFY(r.error.ok());
        QVERIFY(r.copyError.ok());
        QCOMPARE(r.copied, QStringList({"TidingsUsr.005", "TidingsSys.005"}));
        QVERIFY(!QFile::exists(backup(QStringLiteral("TidingsGrp.005"))));
    }

    // A copy that cannot be made is reported and leaves the name as it was; the next copies are made.
    void failedCopyReportedOthersMade()
    {
        office(settingsWith("004"));
        QVERIFY(QDir().mkpath(backup(QStringLiteral("TidingsUsr.005/in the way"))));
        const Backup::Result r = Backup::run(dir->path());
        QVERIFY(r.error.ok());
        QCOMPARE(r.copyError.number, 75);
        QVERIFY(r.copyError.description.contains(QStringLiteral("TidingsUsr.005")));
        QCOMPARE(r.copied, QStringList({"TidingsGrp.005", "TidingsSys.005"}));
        QVERIFY(QFileInfo(backup(QStringLiteral("TidingsUsr.005"))).isDir());
        QCOMPARE(backupFolder().size(), 3);
    }

    // Errors before the copies: nothing is copied.
    void counterCannotBeWritten()
    {
        put(data(QStringLiteral("TidingsUsr.dat")), kUsers);
        QVERIFY(QDir().mkpath(data(QStringLiteral("TidingsSys.ini")))); // a folder where the file should be
        const Backup::Result r = Backup::run(dir->path());
        QCOMPARE(r.error.number, 75);
        QVERIFY(r.generation.isEmpty());
        QVERIFY(!QFile::exists(data(QStringLiteral("Backup"))));
    }
    void backupFolderCannotBeMade()
    {
        office(settingsWith("004"));
        put(data(QStringLiteral("Backup")), "a file in the way");
        const Backup::Result r = Backup::run(dir->path());
        QCOMPARE(r.error.number, 76);
        QVERIFY(r.copied.isEmpty());
        // The counter was written before the copies.
        QCOMPARE(contents(data(QStringLiteral("TidingsSys.ini"))), settingsWith("005"));
        QCOMPARE(contents(data(QStringLiteral("Backup"))), QByteArray("a file in the way"));
    }

    // Consoles on several PCs backing up at the same moment each take a generation of their own.
    void consolesAtOnceTakeOwnGenerations()
    {
        office(settingsWith("000"));
        QObject owner;
        QList<QProcess*> consoles;
        for (int i = 0; i < kConsoles; ++i) {
            auto* p = new QProcess(&owner);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--backup"), dir->path()});
            consoles << p;
        }
        QStringList generations;
        for (QProcess* p : consoles) {
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitCode(), 0);
            generations << QString::fromLatin1(p->readAllStandardOutput())
                               .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
        generations.sort();
        QStringList expected;
        for (int n = 1; n <= kConsoles * kBackupsEach; ++n)
            expected << QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
        QCOMPARE(generations, expected);
        QCOMPARE(contents(data(QStringLiteral("TidingsSys.ini"))), settingsWith(expected.last().toLatin1()));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--backup")) {
        for (int i = 0; i < kBackupsEach; ++i) {
            const Backup::Result r = Backup::run(args.at(2));
            if (!r.error.ok() || !r.copyError.ok())
                return 1;
            std::printf("%s\n", qPrintable(r.generation));
        }
        return 0;
    }
    TestBackup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_backup.moc"
