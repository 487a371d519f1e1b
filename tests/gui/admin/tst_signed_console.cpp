// The console's signed control commands: "Protect control commands..." makes and shows the key, the
// console then sends each command signed (and plain too when asked), its own PC counts every form of
// a command that leaves it out, and the main window signs its messages when the PC asks for signed
// messages. Nothing leaves the test: the wire records the datagrams. The administrator's configuration
// folder is a temporary one.
#include "client/admin/lancontroltab.h"
#include "client/admin/signingkeydialog.h"
#include "client/frmTidings.h"
#include "common/security/signeddatagram.h"
#include "common/security/signingkeys.h"
#include "consoletesting.h"
#include "tests/mock/recordingplatform.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>
#include <sys/stat.h>

using ConsoleTesting::Office;
using ConsoleTesting::Wire;
using namespace SignedDatagram;

namespace
{
const QStringList kUsers = {"u01", "u02", "u03"};

// "s" for each datagram that is the signed form of plain under key, "p" for plain itself.
QString forms(const QList<QByteArray>& datagrams, const QByteArray& plain, const QByteArray& publicKey)
{
    Verifier verifier;
    verifier.setTrustedKeys({publicKey});
    QString out;
    for (const QByteArray& bytes : datagrams) {
        QByteArray text;
        if (verifier.verify(bytes, QDateTime::currentSecsSinceEpoch(), &text) == Verdict::Good &&
            text == plain)
            out += QLatin1Char('s');
        else
            out += bytes == plain ? QLatin1Char('p') : QLatin1Char('?');
    }
    return out;
}
} // namespace

class TestSignedConsole : public QObject
{
    Q_OBJECT

    QTemporaryDir config;
    std::unique_ptr<Office> office;
    std::unique_ptr<frmTidingsSystem> console;
    LanControlTab* tab = nullptr;
    Wire wire;

    void unlock()
    {
        QTest::keyClicks(tab->txtPassword, LanControlTab::controlPassword());
        QVERIFY(tab->unlocked());
    }
    // Shell Application "beep" to the given users, Yes to the question.
    void sendShella(const QList<int>& rows, bool include)
    {
        QTest::mouseClick(tab->optSndType[1], Qt::LeftButton, {},
                          QPoint(8, tab->optSndType[1]->height() / 2));
        tab->chooseControl(4);
        tab->txtRunApp->setText(QStringLiteral("beep"));
        tab->chkInclude->setChecked(include);
        for (int row : rows)
            tab->lvSend->topLevelItem(row)->setSelected(true);
        MsgBox::Seam::setNextAnswer(2);
        QTest::mouseClick(tab->cmdSend, Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        MsgBox::Seam::setAnswering(true);
    }
    void init()
    {
        QDir(SigningKeys::configFolder()).removeRecursively();
        MsgBox::Seam::clear();
        office = std::make_unique<Office>();
        office->mod.gsAppPath = office->root.path() + QLatin1Char('/');
        office->users(kUsers);
        ConsoleTesting::openConsole(*office, console, wire);
        tab = console->lanControlTab();
        console->TabStrip_Click(4);
    }
    void cleanup()
    {
        console.reset();
        office.reset();
    }

    // The button waits for the control password like the commands, and stands clear of every other
    // control of the tab.
    void protectButton()
    {
        QVERIFY(!tab->cmdProtect->isEnabled());
        unlock();
        QVERIFY(tab->cmdProtect->isEnabled());
        QCOMPARE(tab->cmdProtect->accessibleName(), QStringLiteral("Protect control commands..."));
        // Inside the tab, on top of no other control, its whole caption shown.
        QVERIFY(console->fraControl->rect().contains(tab->cmdProtect->geometry()));
        for (const QString& fault : ConsoleTesting::Layout::faults(console->fraControl))
            QVERIFY2(!fault.contains(QLatin1String("cmdProtect")), qPrintable(fault));
    }

    // The dialog makes the key once and shows its public half; the choice is kept; the console signs
    // with that key from its next command on.
    void dialogMakesAndShowsTheKey()
    {
        const QString keyFile = SigningKeys::keyFile(QStringLiteral("console"));
        QVERIFY(!QFile::exists(keyFile));
        QString shown;
        {
            SigningKeyDialog dialog(office->mod, console.get());
            QVERIFY(dialog.Form_Load());
            shown = dialog.txtPublicKey->text();
            QVERIFY(dialog.txtPublicKey->isReadOnly());
            QVERIFY(!dialog.chkAlsoUnsigned->isChecked());
            QTest::mouseClick(dialog.cmdCopy, Qt::LeftButton);
            QCOMPARE(QApplication::clipboard()->text(), shown);
            QTest::mouseClick(dialog.chkAlsoUnsigned, Qt::LeftButton);
            QCOMPARE(dialog.lblKeyFile->toolTip(), keyFile);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            const QStringList faults = ConsoleTesting::Layout::faults(&dialog);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        }
        const QByteArray secretKey = SigningKeys::loadSecretKey(keyFile);
        QCOMPARE(keyText(publicKeyOf(secretKey)), shown);
        struct stat st {
        };
        QCOMPARE(::stat(QFile::encodeName(keyFile).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0600u);
        {
            SigningKeyDialog again(office->mod, console.get());
            QVERIFY(again.Form_Load());
            QCOMPARE(again.txtPublicKey->text(), shown);
            QVERIFY(again.chkAlsoUnsigned->isChecked());
        }
        QCOMPARE(console->controlForms(), 2);
        unlock();
        sendShella({1}, true);
        QCOMPARE(forms(wire.datagrams, "ctu|u02|shella|beep", publicKeyOf(secretKey)), QStringLiteral("sp"));
        QVERIFY(MsgBox::Seam::shown().size() == 1); // the question only
    }

    void keyThatCannotBeMade()
    {
        // The configuration folder is a file: no key can be made there.
        QDir(config.path()).rmdir(QStringLiteral("tidings"));
        QFile blocker(SigningKeys::configFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        {
            SigningKeyDialog dialog(office->mod, console.get());
            QVERIFY(!dialog.Form_Load());
            QVERIFY(dialog.txtPublicKey->text().isEmpty());
            QVERIFY(!dialog.cmdCopy->isEnabled());
        }
        QCOMPARE(MsgBox::Seam::shown().size(), 1);
        QVERIFY(MsgBox::Seam::shown().first().text.startsWith(QStringLiteral("ProtectCommands Error # 1")));
        QFile::remove(SigningKeys::configFolder());
        QCOMPARE(console->controlForms(), 1);
    }

    // What goes out for a command to two users, and what the console's own PC (u02) does with it.
    void burst_data()
    {
        QTest::addColumn<bool>("consoleKey");
        QTest::addColumn<bool>("alsoUnsigned");
        QTest::addColumn<bool>("ownPcKeyed");
        QTest::addColumn<bool>("include");
        QTest::addColumn<QString>("wireForms");
        QTest::addColumn<bool>("runsHere");
        QTest::newRow("no key: as ever") << false << true << false << true << "pp" << true;
        QTest::newRow("signed, own PC keyed") << true << false << true << true << "ss" << true;
        QTest::newRow("signed, own PC unkeyed") << true << false << false << true << "ss" << false;
        QTest::newRow("both, own PC keyed") << true << true << true << true << "spsp" << true;
        QTest::newRow("both, own PC unkeyed") << true << true << false << true << "spsp" << true;
        QTest::newRow("left out, signed, own PC keyed") << true << false << true << false << "ss" << false;
        QTest::newRow("left out, signed, own PC unkeyed") << true << false << false << false << "ss" << false;
        QTest::newRow("left out, both, own PC keyed") << true << true << true << false << "spsp" << false;
        QTest::newRow("left out, both, own PC unkeyed") << true << true << false << false << "spsp" << false;
    }
    void burst()
    {
        QFETCH(bool, consoleKey);
        QFETCH(bool, alsoUnsigned);
        QFETCH(bool, ownPcKeyed);
        QFETCH(bool, include);
        QFETCH(QString, wireForms);
        QFETCH(bool, runsHere);
        const KeyPair key = makeKeyPair();
        console->controlSigner = [&] {
            return Signer(consoleKey ? key.secretKey : QByteArray(), false, alsoUnsigned);
        };
        RecordingPlatform recorder;
        office->mod.platform = recorder.make();
        office->mod.gsUserId = QStringLiteral("u02");
        office->mod.receiveGuard.setTrust(ownPcKeyed ? QList<QByteArray>{key.publicKey} : QList<QByteArray>{},
                                          false);
        frmTidings client(office->mod);
        console->broadcastDatagram = [this, &client](const QByteArray& bytes, quint16) -> qint64 {
            wire.datagrams << bytes;
            client.handleDatagram(bytes);
            return bytes.size();
        };
        unlock();
        sendShella({0, 1}, include);
        QCOMPARE(forms(wire.datagrams.mid(0, wireForms.size() / 2), "ctu|u01|shella|beep", key.publicKey) +
                     forms(wire.datagrams.mid(wireForms.size() / 2), "ctu|u02|shella|beep", key.publicKey),
                 wireForms);
        QCOMPARE(recorder.calls, runsHere ? QStringList{"shell:beep"} : QStringList());
        QVERIFY(!office->mod.gbSkipOwnControl);
        QCOMPARE(office->mod.ownControlsToSkip, qint16(0));
        // The next command is obeyed again, in the form this PC takes.
        recorder.calls.clear();
        const QByteArray next = "ctu|u02|shella|next";
        client.handleDatagram(
            ownPcKeyed ? sign(next, key.secretKey, office->mod.clock->now().toSecsSinceEpoch()) : next);
        QCOMPARE(recorder.calls, QStringList{"shell:next"});
    }

    // The main window signs its messages when this PC asks for signed messages and its user has a key.
    void messagesSigned_data()
    {
        QTest::addColumn<QByteArray>("security");
        QTest::addColumn<bool>("alsoUnsigned");
        QTest::addColumn<QString>("wireForms");
        QTest::newRow("no switch") << QByteArray() << false << "pp";
        QTest::newRow("signed messages") << QByteArray("SignedMessages=True\r\n") << false << "ss";
        QTest::newRow("signed and plain") << QByteArray("SignedMessages=True\r\n") << true << "spsp";
    }
    void messagesSigned()
    {
        QFETCH(QByteArray, security);
        QFETCH(bool, alsoUnsigned);
        QFETCH(QString, wireForms);
        office->write(QStringLiteral("Tidings.ini"), "[DataPath]\r\nPath=x\r\n[Security]\r\n" + security);
        const QByteArray secretKey =
            SigningKeys::ensureSecretKey(SigningKeys::keyFile(QStringLiteral("console")));
        QVERIFY(SigningKeys::setAlsoSendUnsigned(alsoUnsigned));
        console.reset();
        office->mod.gsPort = QStringLiteral("47321");
        frmTidings client(office->mod);
        QList<QByteArray> sent;
        client.broadcastDatagram = [&sent](const QByteArray& bytes, quint16) {
            if (!bytes.isEmpty())
                sent << bytes;
            return qint64(bytes.size());
        };
        office->mod.gsMsgKind = QStringLiteral("usr");
        office->mod.gsSendList =
            QStringList{"usr|u01|ada|20260704170500.rtf", "usr|u03|ada|20260704170500.rtf"};
        office->mod.giSendCount = 2;
        office->mod.gbSendPending = true;
        QVERIFY(client.sendPending());
        const int half = static_cast<int>(sent.size() / 2);
        QCOMPARE(forms(sent.mid(0, half), "usr|u01|ada|20260704170500.rtf", publicKeyOf(secretKey)) +
                     forms(sent.mid(half), "usr|u03|ada|20260704170500.rtf", publicKeyOf(secretKey)),
                 wireForms);
    }
};

QTEST_MAIN(TestSignedConsole)
#include "tst_signed_console.moc"
