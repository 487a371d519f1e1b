// The signing keys on disk and the trust settings of a PC's local settings file.
#include "common/security/signeddatagram.h"
#include "common/security/signingkeys.h"

#include <QtTest>

#include <sys/stat.h>

// All tests share one temporary home made with the object; initTestCase points the config folder
// into it, so keys and the also-unsigned setting written by one test stay there for later ones.
class TestSigningKeys : public QObject
{
    Q_OBJECT
    QTemporaryDir home;

    // Writes contents to a file of that name in home, truncating any earlier one, so data rows may
    // reuse a name; returns the path, or an empty string when the file cannot be opened.
    QString write(const QString& name, const QByteArray& contents)
    {
        const QString path = home.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(contents);
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        // Must run before any SigningKeys call: keyFile and configFolder resolve under this
        // variable, and the expected path home/config/tidings/console.key in keyFileMadeOnce
        // relies on it.
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    }

    // The key is made once, readable by its owner only, in a folder only its owner enters; asking again
    // gives the same key; its public half signs what a receiver trusting it verifies.
    void keyFileMadeOnce()
    {
        const QString path = SigningKeys::keyFile(QStringLiteral("console"));
        QCOMPARE(path, home.filePath(QStringLiteral("config/tidings/console.key")));
        QString error;
        // No key exists yet, so loading fails with an empty result and an error naming the path,
        // while ensureSecretKey below creates it.
        QVERIFY(SigningKeys::loadSecretKey(path, &error).isEmpty());
        QVERIFY(error.contains(path));
        const QByteArray key = SigningKeys::ensureSecretKey(path, &error);
        QCOMPARE(key.size(), SignedDatagram::SecretKeyBytes);
        struct stat st {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // Only the permission bits are compared: 0600 is read and write for the owner, and 0700 on
        // the folder lets only the owner enter.
        QCOMPARE(st.st_mode & 0777, 0600u);
        QCOMPARE(::stat(QFile::encodeName(SigningKeys::configFolder()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0700u);
        // A second ensureSecretKey returns the stored key rather than a new one, and loading
        // returns it too.
        QCOMPARE(SigningKeys::ensureSecretKey(path), key);
        QCOMPARE(SigningKeys::loadSecretKey(path), key);
        QCOMPARE(QDir(SigningKeys::configFolder()).entryList(QDir::Files),
                 QStringList{QStringLiteral("console.key")});

        SignedDatagram::Verifier verifier;
        verifier.setTrustedKeys({SignedDatagram::publicKeyOf(key)});
        QByteArray text;
        // Signing and verifying use the same time value, 1000, so the verdict depends only on the
        // key being trusted.
        QCOMPARE(verifier.verify(SignedDatagram::sign("ctu|bob|logoff|", key, 1000), 1000, &text),
                 SignedDatagram::Verdict::Good);
    }

    // A file that holds no key is reported and never replaced by a new key.
    void unusableKeyFile_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("empty") << QByteArray();
        // A public key alone, though valid base64, is no secret key.
        QTest::newRow("public key only") << SignedDatagram::makeKeyPair().publicKey.toBase64();
        QTest::newRow("not base64") << QByteArray("not a key at all\n");
    }
    void unusableKeyFile()
    {
        QFETCH(QByteArray, contents);
        const QString path = write(QStringLiteral("bad.key"), contents);
        QString error;
        QVERIFY(SigningKeys::ensureSecretKey(path, &error).isEmpty());
        QVERIFY2(error.contains(QStringLiteral("no signing key")), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The unusable file keeps its exact bytes: ensureSecretKey reports the problem instead of
        // overwriting.
        QCOMPARE(file.readAll(), contents);
    }

    void readTrust_data()
    {
        // Text forms of two fresh public keys; each row builds its settings text from them.
        const QString a = SignedDatagram::keyText(SignedDatagram::makeKeyPair().publicKey);
        const QString b = SignedDatagram::keyText(SignedDatagram::makeKeyPair().publicKey);
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("keys");
        QTest::addColumn<QStringList>("rejected");
        QTest::addColumn<bool>("messages");
        QTest::addColumn<bool>("alsoUnsigned");
        QTest::newRow("no section") << QByteArray("[DataPath]\r\nPath=/srv/tidings\r\n") << 0 << QStringList()
                                    << false << false;
        QTest::newRow("one key") << ("[Security]\nTrustedKeys=" + a.toLatin1() + "\n") << 1 << QStringList()
                                 << false << false;
        // Section and key names match regardless of case, blanks around entries are dropped, comma
        // and semicolon both separate, and the repeated a counts once, giving 2 keys.
        QTest::newRow("two keys, blanks and a repeat")
            << ("[security]\r\n trustedkeys = " + a.toLatin1() + " , " + b.toLatin1() + "; " + a.toLatin1() +
                "\r\nSignedMessages=true\r\n")
            << 2 << QStringList() << true << false;
        // The first 40 characters of a are no key: they land in rejected while b is still trusted,
        // and the values False and True are read regardless of case.
        QTest::newRow("a key cut short") << ("[Security]\nTrustedKeys=" + a.left(40).toLatin1() + "," +
                                             b.toLatin1() + "\nSignedMessages=False\nAlsoSendUnsigned=True\n")
                                         << 1 << QStringList{a.left(40)} << false << true;
        // The switch is read on its own: signedMessages is true even with no trusted key.
        QTest::newRow("switch without keys")
            << QByteArray("[Security]\nSignedMessages=True\n") << 0 << QStringList() << true << false;
    }
    void readTrust()
    {
        QFETCH(QByteArray, ini);
        QFETCH(int, keys);
        QFETCH(QStringList, rejected);
        QFETCH(bool, messages);
        QFETCH(bool, alsoUnsigned);
        const QString path = write(QStringLiteral("Tidings.ini"), ini);
        const SigningKeys::Trust trust = SigningKeys::readTrust(path);
        QCOMPARE(trust.keys.size(), keys);
        QCOMPARE(trust.rejected, rejected);
        QCOMPARE(trust.signedMessages, messages);
        QCOMPARE(trust.alsoUnsigned, alsoUnsigned);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), ini); // only read
    }

    // The console signs with its own key and its own also-unsigned choice.
    void consoleSigner()
    {
        const QString ini = write(QStringLiteral("Local.ini"), "[Security]\nSignedMessages=True\n");
        QVERIFY(!SigningKeys::ensureSecretKey(SigningKeys::keyFile(QStringLiteral("console"))).isEmpty());
        // The also-unsigned choice is stored apart from the ini file; with it off the console
        // sends one form of a control message, with it on two.
        QVERIFY(SigningKeys::setAlsoSendUnsigned(false));
        Signer signer = Signer::forConsole(ini);
        QVERIFY(signer.hasKey());
        QVERIFY(signer.signsMessages());
        QCOMPARE(signer.controlForms(), 1);
        QVERIFY(SigningKeys::setAlsoSendUnsigned(true));
        QVERIFY(SigningKeys::alsoSendUnsigned());
        QCOMPARE(Signer::forConsole(ini).controlForms(), 2);
        // The scheduler has no key of its own yet: it signs nothing.
        QVERIFY(!Signer::forScheduler(ini).hasKey());
        // Without a key, forms returns the text unchanged as its only form.
        QCOMPARE(Signer::forScheduler(ini).forms("ctu|bob|logoff|", 0), QList<QByteArray>{"ctu|bob|logoff|"});
    }
};

QTEST_GUILESS_MAIN(TestSigningKeys)
#include "tst_signingkeys.moc"
