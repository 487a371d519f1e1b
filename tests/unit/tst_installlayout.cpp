// Where a program finds its settings file, its sounds and the folder for started programs: beside
// itself in a build tree or a copied folder, in the installation's folders when run from one.
#include "common/installlayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using InstallLayout::Install;

class TestInstallLayout : public QObject
{
    Q_OBJECT
private slots:
    void folders_data();
    void folders();
    void soundLookup();
    void knownInstalls();

private:
    // Two installations as the program knows them: a prefix of the build's and the system's.
    const QList<Install> m_installs{
        {"/opt/td/bin", "/opt/td/etc/tidings", {"/opt/td/share/tidings/sounds"}},
        {"/usr/bin", "/etc/tidings", {"/usr/local/share/tidings/sounds", "/usr/share/tidings/sounds"}}};
};

void TestInstallLayout::folders_data()
{
    QTest::addColumn<QString>("appPath");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("sounds");
    QTest::addColumn<QString>("work"); // "~" for the home folder

    const QStringList system{"/usr/local/share/tidings/sounds/", "/usr/share/tidings/sounds/"};
    QTest::newRow("system") << "/usr/bin/" << true << "/etc/tidings/" << system << "~";
    QTest::newRow("system, no separator") << "/usr/bin" << true << "/etc/tidings/" << system << "~";
    QTest::newRow("system, roundabout") << "/usr/lib/../bin/" << true << "/etc/tidings/" << system << "~";
    QTest::newRow("configured prefix") << "/opt/td/bin/" << true << "/opt/td/etc/tidings/"
                                       << QStringList{"/opt/td/share/tidings/sounds/"} << "~";
    // Everything else keeps the program folder, exactly as given.
    QTest::newRow("build tree") << "/work/build/client/" << false << "/work/build/client/"
                                << QStringList{"/work/build/client/"} << "/work/build/client/";
    QTest::newRow("below the programs' folder") << "/usr/bin/tidings/" << false << "/usr/bin/tidings/"
                                                << QStringList{"/usr/bin/tidings/"} << "/usr/bin/tidings/";
    QTest::newRow("another prefix") << "/usr/local/bin/" << false << "/usr/local/bin/"
                                    << QStringList{"/usr/local/bin/"} << "/usr/local/bin/";
    QTest::newRow("relative") << "bin/" << false << "bin/" << QStringList{"bin/"} << "bin/";
    QTest::newRow("empty") << "" << false << "" << QStringList{""} << "";
}

void TestInstallLayout::folders()
{
    QFETCH(QString, appPath);
    QFETCH(bool, installed);
    QFETCH(QString, settings);
    QFETCH(QStringList, sounds);
    QFETCH(QString, work);
    if (work == "~")
        work = QDir::homePath() + '/';

    const auto f = InstallLayout::forProgram(appPath, m_installs);
    QCOMPARE(f.installed, installed);
    QCOMPARE(f.settings, settings);
    QCOMPARE(f.sounds, sounds);
    QCOMPARE(f.work, work);
}

// An installation found through a link: the program folder names the same folder by another path.
// Sounds: the office's own folder wins over the packaged one, a missing sound names the packaged folder.
void TestInstallLayout::soundLookup()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    for (const char* sub : {"bin", "etc", "site", "packaged"})
        QVERIFY(QDir(root).mkpath(sub));
    QVERIFY(QFile::link(root + "/bin", root + "/linked-bin"));
    const QList<Install> installs{{root + "/bin", root + "/etc", {root + "/site", root + "/packaged"}}};
    const auto write = [&](const QString& path) {
        QFile file(root + path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    };
    write("/packaged/Tidings.wav");
    write("/packaged/Chime.wav");
    write("/site/Chime.wav");

    const auto f = InstallLayout::forProgram(root + "/linked-bin/", installs);
    QVERIFY(f.installed);
    QCOMPARE(f.settings, root + "/etc/");
    QCOMPARE(InstallLayout::soundFile(f, "Tidings.wav"), root + "/packaged/Tidings.wav");
    QCOMPARE(InstallLayout::soundFile(f, "Chime.wav"), root + "/site/Chime.wav");
    QCOMPARE(InstallLayout::soundFile(f, "None.wav"), root + "/packaged/None.wav");

    // Beside the program: the name joined to the program folder as it always was.
    const auto beside = InstallLayout::forProgram(root + "/site/", installs);
    QCOMPARE(InstallLayout::soundFile(beside, "Chime.wav"), root + "/site/Chime.wav");
    QCOMPARE(InstallLayout::soundFile(beside, "None.wav"), root + "/site/None.wav");
}

// The build's own list: the system's installation is always known, and never twice.
void TestInstallLayout::knownInstalls()
{
    const auto installs = InstallLayout::knownInstalls();
    QVERIFY(!installs.isEmpty());
    QCOMPARE(installs.last().bin, QStringLiteral("/usr/bin"));
    QCOMPARE(installs.last().settings, QStringLiteral("/etc/tidings"));
    QCOMPARE(installs.last().sounds.last(), QStringLiteral("/usr/share/tidings/sounds"));
    if (installs.size() == 2) {
        QVERIFY(installs.first().bin != QStringLiteral("/usr/bin"));
        QVERIFY(installs.first().settings.endsWith(QStringLiteral("/tidings")));
    }
    QVERIFY(installs.size() <= 2);
    QVERIFY(InstallLayout::forProgram(QStringLiteral("/usr/bin/")).installed);
}

QTEST_GUILESS_MAIN(TestInstallLayout)
#include "tst_installlayout.moc"
