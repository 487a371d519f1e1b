// Signing and verifying datagrams: what a receiver that trusts a key takes, and what it refuses.
#include "common/security/receiveguard.h"
#include "common/security/signeddatagram.h"
#include "common/security/signingkeys.h"

#include <QtTest>

using namespace SignedDatagram;

namespace
{
// Every time in these tests is an explicit argument offset from this one, so no verdict depends on
// the machine's clock; only checksPerSecond also measures real time.
constexpr qint64 kNow = 1796000000; // the receiver's clock in every case
// The text has bars and spaces, so the text field must hold everything after the fourth field.
const QByteArray kCommand = "ctg|xoooooooooooooox|shella|/usr/bin/backup --now";

// The fields of a signed datagram by position after "sig|": 0 key id, 1 time, 2 nonce, 3 signature, 4 text.
QByteArray withField(const QByteArray& bytes, int index, const QByteArray& value)
{
    // Splitting at every '|' would also cut a text containing bars, so the parts from index 4 are
    // joined back into one text field; for "sig|K|T|N|S|a|b" the fields are K, T, N, S and "a|b".
    QList<QByteArray> parts = bytes.split('|');
    const QByteArray head = parts.takeFirst(); // "sig"
    QList<QByteArray> fields = parts.mid(0, 4);
    fields.append(parts.mid(4).join('|'));
    fields[index] = value;
    return head + '|' + fields.join('|');
}
} // namespace

// Both key pairs are made once when the test object is built, so every row and slot shares them;
// admin's public key is the one the verifiers are given and stranger's is not.
class TestSignedDatagram : public QObject
{
    Q_OBJECT
    KeyPair admin = makeKeyPair();
    KeyPair stranger = makeKeyPair();

private slots:
    void verify_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QByteArray>("text");
        // Signed 10 seconds before the receiver's time, well inside the window.
        const QByteArray good = sign(kCommand, admin.secretKey, kNow - 10);
        // fields is "sig|" and the four fields with their trailing bar, so fields plus another
        // text keeps the good header over an altered text.
        const QByteArray fields = good.left(good.size() - kCommand.size());
        // The verdict is stored as an int column, and text defaults to empty for refused rows,
        // whose output must stay "untouched" anyway.
        auto row = [](const char* name, const QByteArray& bytes, Verdict v, const QByteArray& text = {}) {
            QTest::newRow(name) << bytes << int(v) << text;
        };
        row("good", good, Verdict::Good, kCommand);
        // The text comes back byte for byte, bars and the byte 0xE9 included.
        row("good, text with bars and 8-bit bytes",
            sign("ctu|bob|msgbox|1Caf\xe9 | bar", admin.secretKey, kNow), Verdict::Good,
            "ctu|bob|msgbox|1Caf\xe9 | bar");
        // Signing exactly WindowSeconds behind or ahead still verifies; one second more is the
        // "old" and "far ahead" rows.
        row("good, at the window's edge behind", sign(kCommand, admin.secretKey, kNow - WindowSeconds),
            Verdict::Good, kCommand);
        row("good, at the window's edge ahead", sign(kCommand, admin.secretKey, kNow + WindowSeconds),
            Verdict::Good, kCommand);
        // The stranger's key id is not among the keys given to the verifier, so the result is
        // UnknownKey, not BadSignature.
        row("wrong key", sign(kCommand, stranger.secretKey, kNow), Verdict::UnknownKey);
        // A forger who copies the trusted key's id still needs its secret key.
        row("wrong key under the trusted id",
            withField(sign(kCommand, stranger.secretKey, kNow), 0, keyId(admin.publicKey)),
            Verdict::BadSignature);
        // The header fields are unchanged and only the text differs, so the signature must cover
        // the text.
        row("altered command", fields + QByteArray(kCommand).replace("backup --now", "rm -rf /home"),
            Verdict::BadSignature);
        row("altered mask", fields + QByteArray(kCommand).replace("xoooooooooooooox", "xxxxxxxxxxxxxxxx"),
            Verdict::BadSignature);
        // replace(0, 3, ...) changes only the first three bytes of the text.
        row("altered kind", fields + QByteArray(kCommand).replace(0, 3, "ctu"), Verdict::BadSignature);
        row("text added", good + " ; reboot", Verdict::BadSignature);
        // kNow is still inside the window, so only the signature can reject the changed time; the
        // time is part of what is signed.
        row("altered time", withField(good, 1, QByteArray::number(kNow)), Verdict::BadSignature);
        // A fresh valid nonce in place of the signed one is rejected by the signature too.
        row("altered nonce", withField(good, 2, randomNonce().toBase64()), Verdict::BadSignature);
        row("old", sign(kCommand, admin.secretKey, kNow - WindowSeconds - 1), Verdict::TooOld);
        row("far ahead", sign(kCommand, admin.secretKey, kNow + WindowSeconds + 1), Verdict::TooNew);
        // The time must be plain decimal digits: a sign, a leading zero or letters make the
        // datagram Malformed instead of being read leniently.
        row("time with a plus", withField(good, 1, "+" + QByteArray::number(kNow - 10)), Verdict::Malformed);
        row("time with a leading zero", withField(good, 1, "0" + QByteArray::number(kNow - 10)),
            Verdict::Malformed);
        row("time no number", withField(good, 1, "soon"), Verdict::Malformed);
        // Cutting 20 bytes before the end of the header fields ends the datagram inside the
        // signature, which is Malformed; cutting inside the text leaves the fields whole and is
        // BadSignature.
        row("truncated in the signature", good.left(fields.size() - 20), Verdict::Malformed);
        row("truncated after the prefix", "sig|", Verdict::Malformed);
        row("truncated text", good.left(good.size() - 5), Verdict::BadSignature);
        row("signature not base64", withField(good, 3, QByteArray(88, '*')), Verdict::Malformed);
        // Index 4 of the split is the signature because "sig" is index 0; its first character is
        // replaced with '-', which is not in the standard base64 alphabet.
        row("signature with a character outside base64",
            withField(good, 3, "-" + good.split('|').at(4).mid(1)), Verdict::Malformed);
        row("nonce not base64", withField(good, 2, QByteArray(24, '!')), Verdict::Malformed);
        // Twelve bytes encode to valid base64, but a nonce of that length is refused.
        row("nonce short", withField(good, 2, QByteArray(12, 'A').toBase64()), Verdict::Malformed);
        // A key id that is not base64 is reported as UnknownKey, not Malformed.
        row("key id not base64", withField(good, 0, "????????"), Verdict::UnknownKey);
        row("empty", QByteArray(), Verdict::NotSigned);
        row("plain command", kCommand, Verdict::NotSigned);
        // The prefix check is case-sensitive, so "SIG" makes the datagram NotSigned.
        row("prefix in another case", "SIG" + good.mid(3), Verdict::NotSigned);
    }
    void verify()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, verdict);
        QFETCH(QByteArray, text);
        Verifier verifier;
        // One byte cut from the stranger's public key does not make the stranger's datagrams
        // known; the "wrong key" row still expects UnknownKey.
        verifier.setTrustedKeys({stranger.publicKey.left(31), admin.publicKey});
        // out starts with a marker so the test can see whether verify wrote to it.
        QByteArray out = "untouched";
        // Compared as verdictText so a failure prints verdict names rather than numbers.
        QCOMPARE(verdictText(verifier.verify(bytes, kNow, &out)), verdictText(Verdict(verdict)));
        QCOMPARE(out, verdict == int(Verdict::Good) ? text : QByteArray("untouched"));
        // Only a Good verdict leaves a nonce remembered.
        QCOMPARE(verifier.remembered(), verdict == int(Verdict::Good) ? 1 : 0);
    }

    // The same bytes again are a replay while the nonce is remembered, and too old once it is forgotten;
    // a refused datagram leaves no nonce behind, so the good one with it still verifies.
    void replay()
    {
        Verifier verifier;
        verifier.setTrustedKeys({admin.publicKey});
        const QByteArray nonce = randomNonce();
        const QByteArray good = sign(kCommand, admin.secretKey, kNow, nonce);
        // The forged datagram carries the stranger's signature under admin's key id and the same
        // nonce as good.
        const QByteArray forged =
            withField(sign("ctu|bob|reboot|", stranger.secretKey, kNow, nonce), 0, keyId(admin.publicKey));
        QByteArray text;
        // The forged one is refused first, and since refusals store no nonce, good with the same
        // nonce still verifies next.
        QCOMPARE(verifier.verify(forged, kNow, &text), Verdict::BadSignature);
        QCOMPARE(verifier.verify(good, kNow, &text), Verdict::Good);
        QCOMPARE(verifier.verify(good, kNow + 1, &text), Verdict::Replayed);
        // At kNow + WindowSeconds the signing time kNow sits on the window's edge behind, still
        // inside, so the nonce is still remembered and the result is Replayed.
        QCOMPARE(verifier.verify(good, kNow + WindowSeconds, &text), Verdict::Replayed);
        // Another datagram with the same nonce (another text, signed properly) is a replay too.
        QCOMPARE(verifier.verify(sign("ctu|bob|reboot|", admin.secretKey, kNow, nonce), kNow, &text),
                 Verdict::Replayed);
        // One second later the signing time is out of the window, so the result is TooOld, and
        // remembered() then returns 0.
        QCOMPARE(verifier.verify(good, kNow + WindowSeconds + 1, &text), Verdict::TooOld);
        QCOMPARE(verifier.remembered(), 0);
    }

    // The memory holds only the window: nonces of datagrams signed before it are let go.
    void memoryBounded()
    {
        Verifier verifier;
        verifier.setTrustedKeys({admin.publicKey});
        QByteArray text;
        // Fifty datagrams signed at kNow to kNow + 49, each verified at its own signing time, so
        // all stay remembered.
        for (int i = 0; i < 50; ++i)
            QCOMPARE(verifier.verify(sign(kCommand, admin.secretKey, kNow + i), kNow + i, &text),
                     Verdict::Good);
        QCOMPARE(verifier.remembered(), 50);
        // The oldest nonce kept is signed at kNow + 330 − WindowSeconds with the edge counted
        // inside, so the count of 21 holds for a 300-second window.
        QCOMPARE(verifier.verify(sign(kCommand, admin.secretKey, kNow + 330), kNow + 330, &text),
                 Verdict::Good);
        QCOMPARE(verifier.remembered(), 21); // kNow + 30 .. kNow + 49, and the new one
    }

    // A flood of forged datagrams uses up the second's checks; the rest of that second is refused
    // unchecked (a good one too), and the next second checks again. Nothing is remembered meanwhile.
    void checksPerSecond()
    {
        Verifier verifier;
        verifier.setTrustedKeys({admin.publicKey});
        // At most three signature checks in any one second.
        verifier.setChecksPerSecond(3);
        const QByteArray forged =
            withField(sign(kCommand, stranger.secretKey, kNow), 0, keyId(admin.publicKey));
        QByteArray text;
        // The timer measures the real second that the limit counts in; the datagram times stay at
        // kNow.
        QElapsedTimer second;
        second.start();
        // The three forged datagrams use all three checks, each failing as BadSignature.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(verifier.verify(forged, kNow, &text), Verdict::BadSignature);
        const QByteArray good = sign(kCommand, admin.secretKey, kNow);
        // A fourth datagram in the same second is refused as Busy even though it is good.
        QCOMPARE(verifier.verify(good, kNow, &text), Verdict::Busy);
        // Refused before any check: no check used.
        QCOMPARE(verifier.verify(sign(kCommand, admin.secretKey, kNow - 3600), kNow, &text), Verdict::TooOld);
        // All the calls above must finish within the first second for Busy to be the expected
        // result.
        QVERIFY(second.elapsed() < 1000);
        // Sleeps until 1050 ms after start so the next call falls in a new second.
        QTest::qSleep(int(1050 - second.elapsed()));
        QCOMPARE(verifier.verify(good, kNow, &text), Verdict::Good);
        // With the limit at 0, ten checks in a row are all done and none is Busy, so 0 lifts the
        // limit.
        verifier.setChecksPerSecond(0);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(verifier.verify(forged, kNow, &text), Verdict::BadSignature);
    }

    void severalKeys()
    {
        const KeyPair second = makeKeyPair();
        Verifier verifier;
        // admin's key given twice counts once, so two keys remain.
        verifier.setTrustedKeys({admin.publicKey, second.publicKey, admin.publicKey});
        QCOMPARE(verifier.trustedKeyCount(), 2);
        QByteArray text;
        QCOMPARE(verifier.verify(sign(kCommand, second.secretKey, kNow), kNow, &text), Verdict::Good);
        QCOMPARE(verifier.verify(sign(kCommand, admin.secretKey, kNow), kNow, &text), Verdict::Good);
    }

    void keys()
    {
        // The public key derived from the secret key matches the pair's own public key.
        QCOMPARE(publicKeyOf(admin.secretKey), admin.publicKey);
        QCOMPARE(keyFromText(keyText(admin.publicKey)), admin.publicKey);
        // Spaces around the key text are ignored.
        QCOMPARE(keyFromText(QStringLiteral("  ") + keyText(admin.publicKey) + QStringLiteral(" ")),
                 admin.publicKey);
        // A shortened key text gives an empty key rather than a partial one.
        QVERIFY(keyFromText(keyText(admin.publicKey).left(43)).isEmpty());
        // The secret key's base64 is not accepted as a public key text.
        QVERIFY(keyFromText(QString::fromLatin1(admin.secretKey.toBase64())).isEmpty());
        QVERIFY(keyFromText(QString()).isEmpty());
        // Signing with a public key in place of the secret key gives empty bytes.
        QVERIFY(sign(kCommand, admin.publicKey, kNow).isEmpty());
        // A text of 65400 bytes is refused the same way, with empty bytes.
        QVERIFY(sign(QByteArray(65400, 'a'), admin.secretKey, kNow).isEmpty());
        // Two calls give different nonces.
        QVERIFY(randomNonce() != randomNonce());
    }

    // What the signing program puts on the wire.
    void forms_data()
    {
        // key gives the signer admin's secret, messages makes it sign messages too, and
        // alsoUnsigned makes it send the plain form as well.
        QTest::addColumn<bool>("key");
        QTest::addColumn<bool>("messages");
        QTest::addColumn<bool>("alsoUnsigned");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QString>("want"); // s: signed, p: plain
        // Without a key only the plain form is sent, whatever the switches.
        QTest::newRow("no key: control plain") << false << true << true << kCommand << "p";
        QTest::newRow("control signed") << true << false << false << kCommand << "s";
        QTest::newRow("control signed and plain")
            << true << false << true << QByteArray("ctu|bob|updusr|") << "sp";
        // Without the messages switch a message goes only plain, even with alsoUnsigned.
        QTest::newRow("message plain without the switch")
            << true << false << true << QByteArray("usr|bob|ann|1.rtf") << "p";
        QTest::newRow("message signed")
            << true << true << false << QByteArray("grp|xooooooooooooooo|ann|1.rtf") << "s";
        QTest::newRow("message signed and plain")
            << true << true << true << QByteArray("usr|bob|ann|1.rtf") << "sp";
        // An empty datagram and this reload request stay plain even with every switch set.
        QTest::newRow("empty datagram plain") << true << true << false << QByteArray() << "p";
        QTest::newRow("reload request plain") << true << true << false << QByteArray("schupdpc-a") << "p";
    }
    void forms()
    {
        QFETCH(bool, key);
        QFETCH(bool, messages);
        QFETCH(bool, alsoUnsigned);
        QFETCH(QByteArray, plain);
        QFETCH(QString, want);
        // When key is false the signer gets an empty secret, and the "no key" row expects it to
        // send only the plain form.
        const Signer signer(key ? admin.secretKey : QByteArray(), messages, alsoUnsigned);
        const QList<QByteArray> out = signer.forms(plain, kNow);
        QString got;
        Verifier verifier;
        verifier.setTrustedKeys({admin.publicKey});
        for (const QByteArray& bytes : out) {
            QByteArray text;
            // A form that verifies Good with the same text counts as "s", the unchanged plain
            // bytes as "p", and anything else as "?", which no expectation contains.
            if (verifier.verify(bytes, kNow, &text) == Verdict::Good && text == plain)
                got += QLatin1Char('s');
            else if (bytes == plain)
                got += QLatin1Char('p');
            else
                got += QLatin1Char('?');
        }
        QCOMPARE(got, want);
        // When the first form is signed, controlForms must equal the number of forms the row
        // expects.
        if (want.startsWith(QLatin1Char('s')))
            QCOMPARE(signer.controlForms(), int(want.size()));
    }

    // What a receiver takes: unchanged without a trusted key; with one, control only signed, messages
    // only signed under the switch.
    void admit_data()
    {
        QTest::addColumn<bool>("keyed");
        QTest::addColumn<bool>("messages");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QByteArray>("handled");
        // A message datagram that is taken either plain or signed, depending on the switches.
        const QByteArray usr = "usr|bob|ann|20260704093000.rtf";
        const QByteArray signedCommand = sign(kCommand, admin.secretKey, kNow);
        const QByteArray signedUsr = sign(usr, admin.secretKey, kNow);
        const QByteArray forged = sign(kCommand, stranger.secretKey, kNow);
        // Without keys the guard takes every datagram, signed or forged, and leaves its bytes as
        // they are.
        QTest::newRow("unkeyed: plain control") << false << false << kCommand << true << kCommand;
        QTest::newRow("unkeyed: signed left as it is")
            << false << true << signedCommand << true << signedCommand;
        QTest::newRow("unkeyed: forged left as it is") << false << false << forged << true << forged;
        // With a key, a signed control datagram is taken and its bytes are replaced by the signed
        // text.
        QTest::newRow("keyed: signed control") << true << false << signedCommand << true << kCommand;
        // Control datagrams that are plain, forged or have a first field that only starts like a
        // control kind are refused.
        QTest::newRow("keyed: plain control") << true << false << kCommand << false << QByteArray();
        QTest::newRow("keyed: plain ctu")
            << true << false << QByteArray("ctu|bob|reboot|") << false << QByteArray();
        QTest::newRow("keyed: kind without its bar")
            << true << false << QByteArray("ctgX|xooooooooooooooo|reboot|") << false << QByteArray();
        QTest::newRow("keyed: forged control") << true << false << forged << false << QByteArray();
        // With a key but without the messages switch, a plain message is still taken, and a signed
        // one is taken as its text.
        QTest::newRow("keyed: plain message") << true << false << usr << true << usr;
        QTest::newRow("keyed: signed message") << true << false << signedUsr << true << usr;
        // With the messages switch, plain messages of either kind are refused.
        QTest::newRow("signed messages: plain message") << true << true << usr << false << QByteArray();
        QTest::newRow("signed messages: plain grp")
            << true << true << QByteArray("grp|xooooooooooooooo|ann|1.rtf") << false << QByteArray();
        QTest::newRow("signed messages: signed message") << true << true << signedUsr << true << usr;
        // These two datagrams are taken plain even with a key and the messages switch.
        QTest::newRow("keyed: reload answer")
            << true << true << QByteArray("schupdpc-a") << true << QByteArray("schupdpc-a");
        QTest::newRow("keyed: announcement")
            << true << true << QByteArray("pc-sched") << true << QByteArray("pc-sched");
    }
    void admit()
    {
        QFETCH(bool, keyed);
        QFETCH(bool, messages);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, taken);
        QFETCH(QByteArray, handled);
        ReceiveGuard guard;
        // An empty key list means the guard has no key.
        guard.setTrust(keyed ? QList<QByteArray>{admin.publicKey} : QList<QByteArray>{}, messages);
        // admit may rewrite bytes to the signed text, so bytes is compared only after the call.
        QCOMPARE(guard.admit(bytes, kNow), taken);
        if (taken)
            QCOMPARE(bytes, handled);
        // refused() counts refusals: one after a refused row, none otherwise.
        QCOMPARE(guard.refused(), taken ? 0 : 1);
    }
};

// These tests need no GUI, so no GUI application object is created.
QTEST_GUILESS_MAIN(TestSignedDatagram)
#include "tst_signeddatagram.moc"
