// The recording platform, starting programs, and sounds.
#include "common/platform/effectsoundplayer.h"
#include "common/platform/platform.h"
#include "common/platform/processshellrunner.h"
#include "tests/mock/recordingplatform.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QtEndian>

#include <cstdio>
#include <unistd.h>

namespace
{
// A PCM WAV file of silence; extra: a chunk placed between "fmt " and "data".
QByteArray wav(int rate, int channels, int durationMs, const QByteArray& extra = {})
{
    const int bits = 16;
    // With 16-bit samples, 8000 Hz mono gives 16000 bytes per second, so 500 ms yields 8000 zero
    // sample bytes.
    const quint32 byteRate = static_cast<quint32>(rate * channels * bits / 8);
    const QByteArray samples(static_cast<int>(byteRate * static_cast<quint32>(durationMs) / 1000), '\0');
    const auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    const auto le16 = [](quint16 v) {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    // The 16-byte format body: format 1 (PCM), channel count, rate, byte rate, block size and bits
    // per sample.
    QByteArray fmt = le16(1) + le16(static_cast<quint16>(channels)) + le32(static_cast<quint32>(rate)) +
                     le32(byteRate) + le16(static_cast<quint16>(channels * bits / 8)) + le16(bits);
    // The extra chunk sits between "fmt " and "data", so a reader has to skip unknown chunks to
    // find the samples.
    QByteArray body = "WAVE" + QByteArray("fmt ") + le32(16) + fmt + extra + "data" +
                      le32(static_cast<quint32>(samples.size())) + samples;
    // The RIFF size counts every byte after the size field itself.
    return "RIFF" + le32(static_cast<quint32>(body.size())) + body;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // True only when the file opened and every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Everything written to standard error while f runs.
template <typename F> QByteArray captureStderr(F f)
{
    // Flushes first so earlier buffered output does not land in the sink.
    std::fflush(stderr);
    QTemporaryFile sink;
    if (!sink.open())
        return "<no sink>";
    // Saves descriptor 2, points it at the sink for the call, then restores it and closes the
    // saved copy.
    const int saved = ::dup(2);
    ::dup2(sink.handle(), 2);
    f();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    sink.seek(0);
    return sink.readAll();
}
} // namespace

class TestServices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void recording_data();
    void recording();
    void recordingKeepsOrder();
    void systemServices();

    void shell_data();
    void shell();

    void wavDuration_data();
    void wavDuration();
    void playMissingFile_data();
    void playMissingFile();
    void playWaits();
    void playAsyncReleasesEffect();
    void destroyWhilePlaying();
    void beep();

private:
    QTemporaryDir m_dir;
};

void TestServices::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The system services are only built here, never asked to act; their bus is a socket that does not
    // exist all the same.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + m_dir.filePath("no_bus_here").toLocal8Bit());
}

// ---- the recording platform ------------------------------------------------------------------------

void TestServices::recording_data()
{
    // Calls are recorded as plain strings; sounds as "play:path:async" or "play:path:sync",
    // programs as "shell:" plus the command, without the folder.
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("expected");
    QTest::newRow("log off") << "logoff"
                             << "logoff";
    QTest::newRow("reboot") << "reboot"
                            << "reboot";
    QTest::newRow("power off") << "poweroff"
                               << "poweroff";
    QTest::newRow("play async") << "play-async"
                                << "play:/snd/Tidings.wav:async";
    QTest::newRow("play sync") << "play-sync"
                               << "play:/snd/Tidings.wav:sync";
    QTest::newRow("beep") << "beep"
                          << "beep";
    QTest::newRow("shell") << "shell"
                           << "shell:notepad \"a b.txt\"";
}

void TestServices::recording()
{
    QFETCH(QString, request);
    QFETCH(QString, expected);
    RecordingPlatform rec;
    // The Platform from make() records into rec.calls, which is read below.
    Platform p = rec.make();
    QVERIFY(p.power && p.sound && p.shell);
    // Starts true so rows whose calls return nothing still pass the check below.
    bool answer = true;
    if (request == "logoff")
        answer = p.power->logOff();
    else if (request == "reboot")
        answer = p.power->reboot();
    else if (request == "poweroff")
        answer = p.power->powerOff();
    else if (request == "play-async")
        p.sound->play("/snd/Tidings.wav", false);
    else if (request == "play-sync")
        p.sound->play("/snd/Tidings.wav", true);
    else if (request == "beep")
        p.sound->beep();
    else if (request == "shell")
        answer = p.shell->startDetached("notepad \"a b.txt\"", "/work");
    QVERIFY(answer);
    // Each request must add exactly one entry.
    QCOMPARE(rec.calls, QStringList{expected});
}

void TestServices::recordingKeepsOrder()
{
    RecordingPlatform rec;
    Platform p = rec.make();
    p.sound->beep();
    p.power->reboot();
    p.sound->beep();
    // The moved Platform must keep recording into the same list, after the earlier calls and in
    // call order.
    Platform moved = std::move(p);
    moved.shell->startDetached("x", {});
    QCOMPARE(rec.calls, (QStringList{"beep", "reboot", "beep", "shell:x"}));
}

void TestServices::systemServices()
{
    // Only built, never asked to act; initTestCase pointed its bus at a socket that does not
    // exist.
    const Platform p = Platform::system();
    QVERIFY(p.power);
    QVERIFY(p.sound);
    QVERIFY(p.shell);
}

// ---- starting programs -----------------------------------------------------------------------------

void TestServices::shell_data()
{
    // Rows that must not start (empty, blanks, empty quotes, an unknown program, a missing folder)
    // expect false and no file created.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("folder"); // "" the test's folder, "missing" one that does not exist
    QTest::addColumn<bool>("started");
    QTest::addColumn<QStringList>("files"); // created in the folder

    QTest::newRow("quoted space") << "touch \"with space.txt\""
                                  << "" << true << QStringList{"with space.txt"};
    QTest::newRow("several arguments") << "touch one.txt \"two words.txt\" three"
                                       << "" << true << QStringList{"one.txt", "two words.txt", "three"};
    QTest::newRow("program with folder") << "/usr/bin/touch plain.txt"
                                         << "" << true << QStringList{"plain.txt"};
    QTest::newRow("empty") << ""
                           << "" << false << QStringList{};
    QTest::newRow("blanks only") << "   "
                                 << "" << false << QStringList{};
    QTest::newRow("empty quotes") << "\"\""
                                  << "" << false << QStringList{};
    QTest::newRow("unknown program") << "tidings-no-such-program x.txt"
                                     << "" << false << QStringList{};
    QTest::newRow("missing folder") << "touch never.txt"
                                    << "missing" << false << QStringList{};
}

void TestServices::shell()
{
    QFETCH(QString, command);
    QFETCH(QString, folder);
    QFETCH(bool, started);
    QFETCH(QStringList, files);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    // The "missing" folder is inside the temporary folder but never created.
    const QString dir = folder == "missing" ? work.filePath("missing") : work.path();

    ProcessShellRunner runner;
    // startDetached returns before the program runs, so the files are polled for up to 10 s.
    QCOMPARE(runner.startDetached(command, dir), started);
    for (const QString& f : files)
        QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(QDir(dir).filePath(f)), qPrintable(f), 10000);
    // After a short wait the temporary folder must still be empty, which also proves the missing
    // folder was not created.
    if (!started) {
        QTest::qWait(100);
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
    }
}

// ---- sounds ----------------------------------------------------------------------------------------

void TestServices::wavDuration_data()
{
    // The rows expect the timeout to be the length plus 2000 ms (500 gives 2500, 250 gives 2250)
    // and 2000 ms when the length is -1.
    QTest::addColumn<QByteArray>("bytes"); // empty: no file
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<int>("timeout");

    QTest::newRow("mono 8 kHz") << wav(8000, 1, 500) << qint64(500) << 2500;
    QTest::newRow("stereo 44.1 kHz") << wav(44100, 2, 250) << qint64(250) << 2250;
    // An odd-sized chunk is padded to an even size.
    QTest::newRow("extra chunk") << wav(8000, 1, 1000, QByteArray("LIST") + QByteArray("\x03\0\0\0abc\0", 8))
                                 << qint64(1000) << 3000;
    QTest::newRow("not a wav") << QByteArray("plain text, no sound") << qint64(-1) << 2000;
    QTest::newRow("header only") << wav(8000, 1, 500).left(20) << qint64(-1) << 2000;
    QTest::newRow("missing") << QByteArray() << qint64(-1) << 2000;
}

void TestServices::wavDuration()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, ms);
    QFETCH(int, timeout);
    // Each row writes its own file named after its tag; the "missing" row writes nothing, so that
    // path never exists.
    const QString path = m_dir.filePath(QStringLiteral("d-%1.wav").arg(QTest::currentDataTag()));
    if (!bytes.isEmpty())
        QVERIFY(writeFile(path, bytes));
    QCOMPARE(EffectSoundPlayer::wavDurationMs(path), ms);
    QCOMPARE(EffectSoundPlayer::timeoutMs(path), timeout);
}

void TestServices::playMissingFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("wait");
    QTest::newRow("missing, wait") << m_dir.filePath("missing.wav") << true;
    QTest::newRow("missing, no wait") << m_dir.filePath("missing.wav") << false;
    QTest::newRow("folder, wait") << m_dir.path() << true;
    QTest::newRow("empty name") << QString() << true;
}

void TestServices::playMissingFile()
{
    // Must return within 500 ms even when asked to wait, and leave nothing playing.
    QFETCH(QString, path);
    QFETCH(bool, wait);
    EffectSoundPlayer player;
    QElapsedTimer t;
    t.start();
    player.play(path, wait);
    QVERIFY2(t.elapsed() < 500, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(player.playing(), 0);
}

void TestServices::playWaits()
{
    const QString path = m_dir.filePath("short.wav");
    // A 200 ms sound played with waiting.
    QVERIFY(writeFile(path, wav(8000, 1, 200)));
    EffectSoundPlayer player;
    QElapsedTimer t;
    t.start();
    player.play(path, true);
    const qint64 took = t.elapsed();
    // Played to its end, or given up after its length plus the margin when no device reports the end.
    QVERIFY2(took < EffectSoundPlayer::timeoutMs(path) + 1000, qPrintable(QString::number(took)));
    QCOMPARE(player.playing(), 0);
}

void TestServices::playAsyncReleasesEffect()
{
    const QString path = m_dir.filePath("async.wav");
    // Two plays without waiting both return at once and both count as playing until each ends or
    // times out.
    QVERIFY(writeFile(path, wav(8000, 1, 200)));
    EffectSoundPlayer player;
    QElapsedTimer t;
    t.start();
    player.play(path, false);
    player.play(path, false);
    QVERIFY(t.elapsed() < 500);
    QCOMPARE(player.playing(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(player.playing(), 0, EffectSoundPlayer::timeoutMs(path) + 2000);
}

void TestServices::destroyWhilePlaying()
{
    const QString path = m_dir.filePath("long.wav");
    // A 3000 ms sound, long enough to still be playing when the player is destroyed.
    QVERIFY(writeFile(path, wav(8000, 1, 3000)));
    {
        EffectSoundPlayer player;
        player.play(path, false);
        QCOMPARE(player.playing(), 1);
    }
    QTest::qWait(200); // nothing left behind fires on a deleted effect
}

void TestServices::beep()
{
    int beeps = 0;
    // A player given a callback calls it once and writes nothing to standard error.
    EffectSoundPlayer own([&beeps] { ++beeps; });
    QCOMPARE(captureStderr([&own] { own.beep(); }), QByteArray());
    QCOMPARE(beeps, 1);

    // Without a QApplication the default beep is the bell character.
    EffectSoundPlayer standard;
    QCOMPARE(captureStderr([&standard] { standard.beep(); }), QByteArray("\a"));
}

// Runs the test functions in declaration order.
QTEST_MAIN(TestServices)
#include "tst_services.moc"
