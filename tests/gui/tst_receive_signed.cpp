// The receiver on a PC that trusts signing keys, and on one that does not: which datagrams it acts on,
// and that the unkeyed PC acts exactly as it always did. Commands are carried out on a recording
// platform, never the real one.
#include "client/frmTidings.h"
#include "client/modTidings.h"
#include "common/security/signeddatagram.h"
#include "tests/mock/mockclock.h"
#include "tests/mock/recordingplatform.h"

#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using SignedDatagram::sign;

namespace
{
const QDateTime kStart(QDate(2026, 7, 4), QTime(17, 5));
const QByteArray kShella = "ctu|maria|shella|/usr/bin/backup";
const QByteArray kUsr = "usr|maria|peter|20260704170500.rtf";
} // namespace

class TestReceiveSigned : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    RecordingPlatform recorder;
    SignedDatagram::KeyPair admin = SignedDatagram::makeKeyPair();
    SignedDatagram::KeyPair stranger = SignedDatagram::makeKeyPair();
    std::unique_ptr<modTidings> mod;
    std::unique_ptr<frmTidings> w;
    std::shared_ptr<MockClock> clock;

    // A PC whose Tidings.ini holds the given [Security] lines (none: no section at all).
    void startPc(const QByteArray& security)
    {
        QFile ini(dir.filePath(QStringLiteral("Tidings.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[DataPath]\r\nPath=" + dir.path().toUtf8() + "\r\n");
        if (!security.isEmpty())
            ini.write("[Security]\r\n" + security);
        ini.close();
        recorder.calls.clear();
        mod = std::make_unique<modTidings>();
        mod->platform = recorder.make();
        mod->gsAppPath = dir.path() + QLatin1Char('/');
        mod->gsDataPath = dir.path();
        mod->gsMsgPath = dir.filePath(QStringLiteral("Messages"));
        mod->gsUserId = QStringLiteral("maria");
        mod->gsUserGroups = QStringLiteral("xoxooooooooooooo");
        mod->gsUserMode = QStringLiteral("c");
        mod->gsNotifyType = QStringLiteral("f");
        mod->gsUserWav = QStringLiteral("None");
        mod->gsShowRecent = QStringLiteral("False");
        clock = std::make_shared<MockClock>(kStart);
        mod->clock = clock;
        w = std::make_unique<frmTidings>(*mod);
        w->loadRetryMs = 1;
    }
    qint64 now() const { return kStart.toSecsSinceEpoch(); }
    QByteArray trusted() const { return "TrustedKeys=" + admin.publicKey.toBase64() + "\r\n"; }
    // The PC's own effects so far: commands run, sounds, and listed message files.
    QStringList effects() const
    {
        QStringList out = recorder.calls;
        for (int i = 0; i < w->lvMsg->topLevelItemCount(); ++i)
            out.append(QStringLiteral("listed:") + w->lvMsg->topLevelItem(i)->text(1));
        return out;
    }

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("Messages"));
        QFile f(dir.filePath(QStringLiteral("Messages/20260704170500.rtf")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1\\ansi Lunch\\par}");
    }
    void cleanup()
    {
        w.reset();
        mod.reset();
    }

    void acts_data()
    {
        QTest::addColumn<QByteArray>("security");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("effects");
        const QStringList ran{QStringLiteral("shell:/usr/bin/backup")};
        const QStringList listed{QStringLiteral("beep"), QStringLiteral("listed:20260704170500.rtf")};
        const QByteArray keyed = trusted();
        const QByteArray strict = trusted() + "SignedMessages=True\r\n";
        // Forms: plain, signed (by the trusted key), stranger (signed by another), old (signed 6 minutes
        // ago).
        QTest::newRow("unkeyed: plain command") << QByteArray() << "plain command" << ran;
        QTest::newRow("unkeyed: signed command ignored") << QByteArray() << "signed command" << QStringList();
        QTest::newRow("unkeyed: plain message") << QByteArray() << "plain message" << listed;
        QTest::newRow("unkeyed: signed message ignored") << QByteArray() << "signed message" << QStringList();
        QTest::newRow("unkeyed, messages switch alone: plain message")
            << QByteArray("SignedMessages=True\r\n") << "plain message" << listed;
        QTest::newRow("keyed: signed command") << keyed << "signed command" << ran;
        QTest::newRow("keyed: plain command ignored") << keyed << "plain command" << QStringList();
        QTest::newRow("keyed: stranger's command ignored") << keyed << "stranger command" << QStringList();
        QTest::newRow("keyed: old command ignored") << keyed << "old command" << QStringList();
        QTest::newRow("keyed: plain message") << keyed << "plain message" << listed;
        QTest::newRow("keyed: signed message") << keyed << "signed message" << listed;
        QTest::newRow("strict: plain message ignored") << strict << "plain message" << QStringList();
        QTest::newRow("strict: signed message") << strict << "signed message" << listed;
        QTest::newRow("strict: stranger's message ignored") << strict << "stranger message" << QStringList();
        QTest::newRow("a bad key entry beside the good one")
            << QByteArray("TrustedKeys=notakey, " + admin.publicKey.toBase64() + "\r\n") << "plain command"
            << QStringList();
    }
    void acts()
    {
        QFETCH(QByteArray, security);
        QFETCH(QString, form);
        QFETCH(QStringList, effects);
        startPc(security);
        const QStringList parts = form.split(QLatin1Char(' '));
        const QByteArray plain = parts.at(1) == QLatin1String("command") ? kShella : kUsr;
        QByteArray bytes = plain;
        if (parts.at(0) == QLatin1String("signed"))
            bytes = sign(plain, admin.secretKey, now());
        else if (parts.at(0) == QLatin1String("stranger"))
            bytes = sign(plain, stranger.secretKey, now());
        else if (parts.at(0) == QLatin1String("old"))
            bytes = sign(plain, admin.secretKey, now() - 360);
        w->handleDatagram(QByteArray()); // the socket's preparation, as at start-up
        w->handleDatagram(bytes);
        QCOMPARE(this->effects(), effects);
    }

    // The same signed command heard again (a replay from another PC) is not carried out again, neither
    // while its nonce is remembered nor once its time has left the window; a new one is.
    void replayIgnored()
    {
        startPc(trusted());
        const QByteArray bytes = sign(kShella, admin.secretKey, now());
        w->handleDatagram(bytes);
        w->handleDatagram(bytes);
        clock->advance(200);
        w->handleDatagram(bytes);
        clock->advance(200);
        w->handleDatagram(bytes);
        QCOMPARE(recorder.calls, QStringList{QStringLiteral("shell:/usr/bin/backup")});
        w->handleDatagram(sign(kShella, admin.secretKey, now() + 400));
        QCOMPARE(recorder.calls.size(), 2);
        QCOMPARE(mod->receiveGuard.refused(), 3);
    }

    // The console leaves its own PC out of a command it sends in both forms: its PC counts both off,
    // whether it trusts the key or not, and obeys the next command again.
    void ownBurstCountedOff_data()
    {
        QTest::addColumn<bool>("keyed");
        QTest::newRow("keyed") << true;
        QTest::newRow("unkeyed") << false;
    }
    void ownBurstCountedOff()
    {
        QFETCH(bool, keyed);
        startPc(keyed ? trusted() : QByteArray());
        mod->gbSkipOwnControl = true;
        mod->ownControlsToSkip = 4; // two users, each signed and plain
        for (const char* user : {"maria", "peter"}) {
            const QByteArray plain = "ctu|" + QByteArray(user) + "|shella|/usr/bin/backup";
            w->handleDatagram(sign(plain, admin.secretKey, now()));
            w->handleDatagram(plain);
        }
        QVERIFY(!mod->gbSkipOwnControl);
        QCOMPARE(recorder.calls, QStringList());
        w->handleDatagram(keyed ? sign(kShella, admin.secretKey, now()) : kShella);
        QCOMPARE(recorder.calls, QStringList{QStringLiteral("shell:/usr/bin/backup")});
    }
};

QTEST_MAIN(TestReceiveSigned)
#include "tst_receive_signed.moc"
