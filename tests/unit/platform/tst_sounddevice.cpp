// Sounds played on a device: a private PulseAudio server with a null sink, started by the test, so
// that the end of a sound is reported and no time-out is needed.
#include "common/platform/effectsoundplayer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace
{
// A PCM WAV file of silence, 8 kHz mono 16-bit.
QByteArray wav(int durationMs)
{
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
    const QByteArray samples(16 * durationMs, '\0');
    const QByteArray body = "WAVE" + QByteArray("fmt ") + le32(16) + le16(1) + le16(1) + le32(8000) +
                            le32(16000) + le16(2) + le16(16) + "data" +
                            le32(static_cast<quint32>(samples.size())) + samples;
    return "RIFF" + le32(static_cast<quint32>(body.size())) + body;
}
} // namespace

class TestSoundDevice : public QObject
{
    Q_OBJECT
public:
    TestSoundDevice();

private slots:
    void initTestCase();
    void cleanupTestCase();

    void playToEnd_data();
    void playToEnd();

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_why; // why there is no server
};

// The server must run before the program first looks for audio devices, so it is started here.
TestSoundDevice::TestSoundDevice()
{
    const QString pulse = QStandardPaths::findExecutable("pulseaudio");
    if (pulse.isEmpty() || !m_dir.isValid()) {
        m_why = "pulseaudio is not installed";
        return;
    }
    const QString socket = m_dir.filePath("native");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", m_dir.path());
    env.insert("XDG_RUNTIME_DIR", m_dir.path());
    env.insert("XDG_CONFIG_HOME", m_dir.filePath("config"));
    // The server looks for no bus of the machine.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_dir.filePath("no_bus"));
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + m_dir.filePath("no_bus"));
    m_server.setProcessEnvironment(env);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.start(pulse, {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "-F",
                           "/dev/null", "--load=module-null-sink sink_name=tidings_test",
                           "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket});
    m_server.waitForStarted(5000);
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(socket) && t.elapsed() < 10000 && m_server.state() == QProcess::Running)
        m_server.waitForFinished(50);
    if (!QFile::exists(socket)) {
        m_why = "the private PulseAudio server did not start: " + QString::fromUtf8(m_server.readAll());
        return;
    }
    qputenv("PULSE_SERVER", "unix:" + socket.toUtf8());
}

void TestSoundDevice::initTestCase()
{
    if (!m_why.isEmpty())
        QSKIP(qPrintable(m_why));
}

void TestSoundDevice::cleanupTestCase()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(3000)) {
            m_server.kill();
            m_server.waitForFinished(3000);
        }
    }
}

void TestSoundDevice::playToEnd_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("wait");
    QTest::newRow("short, wait") << 100 << true;
    QTest::newRow("short, no wait") << 100 << false;
    QTest::newRow("longer, wait") << 1500 << true;
    QTest::newRow("longer, no wait") << 1500 << false;
}

void TestSoundDevice::playToEnd()
{
    QFETCH(int, length);
    QFETCH(bool, wait);
    const QString path = m_dir.filePath(QStringLiteral("tone-%1.wav").arg(length));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(wav(length)) > 0);
    f.close();

    // With a margin this long, a player that missed the reported end would still be waiting.
    const int margin = 20000;
    EffectSoundPlayer player;
    player.setMarginMs(margin);
    QElapsedTimer t;
    t.start();
    player.play(path, wait);
    if (wait) {
        QCOMPARE(player.playing(), 0);
    } else {
        QVERIFY(t.elapsed() < 300);
        QCOMPARE(player.playing(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(player.playing(), 0, length + margin);
    }
    // The device reports the end some time after the sound has been handed over (when is up to the
    // server's buffering, so only "well before the margin" is checked).
    const qint64 took = t.elapsed();
    QVERIFY2(took < length + margin / 2, qPrintable(QString::number(took)));
}

QTEST_MAIN(TestSoundDevice)
#include "tst_sounddevice.moc"
