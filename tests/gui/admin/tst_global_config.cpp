// The console's "Global Configuration" tab: loading the settings, change detection, the checks of the
// port and the retention with their messages, the question, the keys written in order with every other
// line of TidingsSys.ini kept byte for byte, "No" and Cancel, "Get Current", relabelling the user
// profiles, and the backup button with its notice.
#include "client/admin/globalconfigtab.h"
#include "consoletesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using ConsoleTesting::Office;

namespace
{
// Settings with a comment, a line the reader does not understand, a blank line and a section of
// another subject between the keys, which are in an order of their own.
const QByteArray kSettings = "; the office's settings\r\n"
                             "[Messages]\r\n"
                             "ShowRecent=True\r\n"
                             "\r\n"
                             "a line of no meaning\r\n"
                             "[Scheduler]\r\n"
                             "PcName=pc-old\r\n"
                             "[Console]\r\n"
                             "Hash=0123\r\n"
                             "[WinSock]\r\n"
                             "Port=5891\r\n"
                             "[MsgRetention]\r\n"
                             "Days=7\r\n"
                             "[Time]\r\n"
                             "Format=24hr\r\n"
                             "[Signature]\r\n"
                             "Type=computer\r\n"
                             "[Profile]\r\n"
                             "Type=login\r\n";

QStringList shownBoxes()
{
    QStringList out;
    for (const ShownMsgBox& b : MsgBox::Seam::shown())
        out << QStringLiteral("%1|%2|%3|%4|%5").arg(b.position).arg(b.kind).arg(b.text, b.button1, b.button2);
    return out;
}
const QString kQuestion = QStringLiteral("system|1|Update global configuration...|&No|&Yes");
} // namespace

class TestGlobalConfig : public QObject
{
    Q_OBJECT

    std::unique_ptr<Office> office;
    std::unique_ptr<frmTidingsSystem> console;
    GlobalConfigTab* tab = nullptr;

    void open(const QByteArray& settings = kSettings)
    {
        office->write(QStringLiteral("TidingsSys.ini"), settings);
        console = std::make_unique<frmTidingsSystem>(office->mod);
        QVERIFY(console->Form_Load());
        tab = console->globalConfigTab();
        QVERIFY(tab);
        MsgBox::Seam::clear();
    }
    QByteArray ini() const { return office->read(QStringLiteral("TidingsSys.ini")); }
    void answer(int button)
    {
        while (MsgBox::Seam::takeAnswer() != 0) {
        }
        MsgBox::Seam::setNextAnswer(button);
    }

private slots:
    void initTestCase() { MsgBox::Seam::setAnswering(true); }
    void init()
    {
        office = std::make_unique<Office>();
        office->mod.gsComputerName = QStringLiteral("pc-here");
        answer(0);
        MsgBox::Seam::clear();
    }
    void cleanup()
    {
        console.reset();
        office.reset();
    }

    void loadShowsTheSettings()
    {
        open();
        QCOMPARE(tab->lblDataPath->text(), QLatin1Char(' ') + office->mod.gsDataPath);
        QCOMPARE(tab->txtAppPort->text(), QStringLiteral("5891"));
        QCOMPARE(tab->txtRetention->text(), QStringLiteral("7"));
        QCOMPARE(tab->txtSchedulerPc->text(), QStringLiteral("pc-old"));
        QVERIFY(tab->optTime[1]->isChecked());
        QVERIFY(tab->optProfile[0]->isChecked());
        QVERIFY(tab->optSignature[1]->isChecked());
        QVERIFY(tab->chkShoRecent->isChecked());
        QVERIFY(!tab->cmdGlobalUpdate->isEnabled());
        QCOMPARE(tab->txtAppPort->maxLength(), 5);
        QCOMPARE(tab->txtRetention->maxLength(), 3);
        QCOMPARE(tab->txtSchedulerPc->maxLength(), 24);
        QCOMPARE(ini(), kSettings); // every key was there: nothing written
        QVERIFY(MsgBox::Seam::shown().isEmpty());
    }

    // Update is enabled by a change from what was loaded and never disabled again by changing back.
    void changeDetection_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("port typed as it was") << 0 << false;
        QTest::newRow("port changed") << 1 << true;
        QTest::newRow("retention changed") << 2 << true;
        QTest::newRow("scheduler PC changed") << 3 << true;
        QTest::newRow("saved time option clicked") << 4 << false;
        QTest::newRow("other time option") << 5 << true;
        QTest::newRow("other option, then back") << 6 << true;
        QTest::newRow("other profile type") << 7 << true;
        QTest::newRow("other signature type") << 8 << true;
        QTest::newRow("show-recent box") << 9 << true;
    }
    void changeDetection()
    {
        QFETCH(int, action);
        QFETCH(bool, enabled);
        open();
        switch (action) {
        case 0:
            tab->txtAppPort->setText(QStringLiteral("5891"));
            break;
        case 1:
            tab->txtAppPort->setText(QStringLiteral("5892"));
            break;
        case 2:
            tab->txtRetention->setText(QStringLiteral("8"));
            break;
        case 3:
            tab->txtSchedulerPc->setText(QStringLiteral("pc-new"));
            break;
        case 4:
            tab->optTime[1]->click();
            break;
        case 5:
            tab->optTime[0]->click();
            break;
        case 6:
            tab->optTime[0]->click();
            tab->optTime[1]->click();
            break;
        case 7:
            tab->optProfile[1]->click();
            break;
        case 8:
            tab->optSignature[0]->click();
            break;
        case 9:
            tab->chkShoRecent->click();
            break;
        }
        QCOMPARE(tab->cmdGlobalUpdate->isEnabled(), enabled);
    }

    // A port every client can bind (the scheduler takes the one above it) and a retention of whole
    // days from 0 to 999; anything else is refused with the box's message, and nothing is written.
    void numericChecks_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("retention");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        QTest::addColumn<QByteArray>("portWritten");
        QTest::addColumn<QByteArray>("daysWritten");
        const QString badPort = QStringLiteral("UPD Socket must be a numeric value");
        const QString badDays = QStringLiteral("Msg Retention Days must be a numeric value");
        QTest::newRow("plain") << "6000"
                               << "30"
                               << "" << QByteArray("6000") << QByteArray("30");
        QTest::newRow("blanks around, written trimmed") << " 6000"
                                                        << "3 "
                                                        << "" << QByteArray("6000") << QByteArray("3");
        QTest::newRow("highest port") << "65534"
                                      << "999"
                                      << "" << QByteArray("65534") << QByteArray("999");
        QTest::newRow("lowest port, no retention") << "1"
                                                   << "0"
                                                   << "" << QByteArray("1") << QByteArray("0");
        QTest::newRow("empty port") << ""
                                    << "7" << badPort << QByteArray() << QByteArray();
        QTest::newRow("port not a number") << "50a"
                                           << "7" << badPort << QByteArray() << QByteArray();
        QTest::newRow("negative port") << "-5891"
                                       << "7" << badPort << QByteArray() << QByteArray();
        QTest::newRow("port 0") << "0"
                                << "7" << badPort << QByteArray() << QByteArray();
        QTest::newRow("port 65535") << "65535"
                                    << "7" << badPort << QByteArray() << QByteArray();
        QTest::newRow("port with a fraction") << "58.9"
                                              << "7" << badPort << QByteArray() << QByteArray();
        QTest::newRow("port with a sign") << "+5891"
                                          << "7" << badPort << QByteArray() << QByteArray();
        QTest::newRow("empty retention") << "5891"
                                         << "" << badDays << QByteArray() << QByteArray();
        QTest::newRow("negative retention") << "5891"
                                            << "-1" << badDays << QByteArray() << QByteArray();
        QTest::newRow("retention with a fraction") << "5891"
                                                   << "1.5" << badDays << QByteArray() << QByteArray();
        QTest::newRow("retention not a number") << "5891"
                                                << "abc" << badDays << QByteArray() << QByteArray();
    }
    void numericChecks()
    {
        QFETCH(QString, port);
        QFETCH(QString, retention);
        QFETCH(QString, refusal);
        QFETCH(QByteArray, portWritten);
        QFETCH(QByteArray, daysWritten);
        open();
        console->show();
        QVERIFY(QTest::qWaitForWindowExposed(console.get()));
        console->TabStrip->setCurrentIndex(0);
        tab->txtAppPort->setText(port);
        tab->txtRetention->setText(retention);
        answer(2);
        tab->cmdGlobalUpdate->click();
        if (refusal.isEmpty()) {
            QCOMPARE(shownBoxes(), QStringList{kQuestion});
            QByteArray expected = kSettings;
            expected.replace("Port=5891", "Port=" + portWritten).replace("Days=7", "Days=" + daysWritten);
            QCOMPARE(ini(), expected);
            QCOMPARE(office->mod.gsPort, QString::fromLatin1(portWritten));
            QCOMPARE(office->mod.gsRetentionDays, QString::fromLatin1(daysWritten));
        } else {
            QCOMPARE(shownBoxes(),
                     QStringList{QStringLiteral("system|3|") + refusal + QStringLiteral("|&OK|")});
            QCOMPARE(ini(), kSettings);
            QLineEdit* box = refusal.startsWith(QLatin1String("UPD")) ? tab->txtAppPort : tab->txtRetention;
            QTRY_COMPARE(QApplication::focusWidget(), box);
            QCOMPARE(box->selectedText(), box->text());
            QVERIFY(tab->cmdGlobalUpdate->isEnabled());
        }
    }

    // "&Yes": the client-wide values change and the keys are written in their order, each in place,
    // every other byte of the file kept; missing keys are added in that order.
    void updateWritesTheKeys()
    {
        open("; settings\r\n[WinSock]\r\nPort=5891\r\n[Console]\r\nHash=0123\r\n");
        // Loading wrote the defaults of the empty keys.
        const QByteArray loaded =
            "; settings\r\n[WinSock]\r\nPort=5891\r\n[Console]\r\nHash=0123\r\n"
            "[MsgRetention]\r\nDays=7\r\n[Time]\r\nFormat=12hr\r\n[Profile]\r\nType=login\r\n"
            "[Signature]\r\nType=login\r\n[Messages]\r\nShowRecent=False\r\n";
        QCOMPARE(ini(), loaded);
        tab->txtAppPort->setText(QStringLiteral("6100"));
        tab->txtRetention->setText(QStringLiteral("14"));
        tab->txtSchedulerPc->setText(QStringLiteral("PC-Sched"));
        tab->optTime[1]->click();
        tab->optProfile[1]->click();
        tab->optSignature[1]->click();
        tab->chkShoRecent->click();
        answer(2);
        tab->cmdGlobalUpdate->click();
        QCOMPARE(shownBoxes(), QStringList{kQuestion});
        QCOMPARE(
            ini(),
            QByteArray("; settings\r\n[WinSock]\r\nPort=6100\r\n[Console]\r\nHash=0123\r\n"
                       "[MsgRetention]\r\nDays=14\r\n[Time]\r\nFormat=24hr\r\n[Profile]\r\nType=computer\r\n"
                       "[Signature]\r\nType=computer\r\n[Messages]\r\nShowRecent=True\r\n"
                       "[Scheduler]\r\nPcName=pc-sched\r\n"));
        const modTidings& m = office->mod;
        QCOMPARE(QStringList({m.gsPort, m.gsRetentionDays, m.gsTimeFormat, m.gsProfileType, m.gsSignatureType,
                              m.gsSchedulerPc, m.gsShowRecent}),
                 QStringList({"6100", "14", "24hr", "computer", "computer", "pc-sched", "True"}));
        QVERIFY(!tab->cmdGlobalUpdate->isEnabled());
        // The user profiles take the captions of the computer names; the list keeps its keys.
        auto* lblUsr = console->fraUsrSetup->findChild<QLabel*>(QStringLiteral("lblUsr"));
        QVERIFY(lblUsr);
        QCOMPARE(lblUsr->text(), QStringLiteral("Computer"));
        // What was saved is what a change is now measured against.
        tab->txtAppPort->setText(QStringLiteral("6100"));
        tab->optTime[1]->click();
        QVERIFY(!tab->cmdGlobalUpdate->isEnabled());
    }

    // "&No" (or a box closed without a button) puts every control back and writes nothing.
    void answeredNo_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("No") << 1;
        QTest::newRow("closed") << 0;
    }
    void answeredNo()
    {
        QFETCH(int, button);
        open();
        tab->txtAppPort->setText(QStringLiteral("6100"));
        tab->txtRetention->setText(QStringLiteral("14"));
        tab->optTime[0]->click();
        tab->optProfile[1]->click();
        tab->chkShoRecent->click();
        answer(button);
        tab->cmdGlobalUpdate->click();
        QCOMPARE(shownBoxes(), QStringList{kQuestion});
        QCOMPARE(ini(), kSettings);
        QCOMPARE(tab->txtAppPort->text(), QStringLiteral("5891"));
        QCOMPARE(tab->txtRetention->text(), QStringLiteral("7"));
        QVERIFY(tab->optTime[1]->isChecked());
        QVERIFY(tab->optProfile[0]->isChecked());
        QVERIFY(tab->chkShoRecent->isChecked());
        QVERIFY(!tab->cmdGlobalUpdate->isEnabled());
    }

    // Cancel: the saved values come back, except the scheduler PC's box, which keeps its text.
    void cancel()
    {
        open();
        tab->txtAppPort->setText(QStringLiteral("1"));
        tab->txtSchedulerPc->setText(QStringLiteral("pc-typed"));
        tab->optSignature[0]->click();
        tab->chkShoRecent->click();
        tab->cmdGlobalCancel->click();
        QCOMPARE(tab->txtAppPort->text(), QStringLiteral("5891"));
        QCOMPARE(tab->txtSchedulerPc->text(), QStringLiteral("pc-typed"));
        QVERIFY(tab->optSignature[1]->isChecked());
        QVERIFY(tab->chkShoRecent->isChecked());
        QVERIFY(!tab->cmdGlobalUpdate->isEnabled());
        QCOMPARE(ini(), kSettings);
        QVERIFY(MsgBox::Seam::shown().isEmpty());
    }

    // "Get Current" names this PC at once in the client, before Update; Cancel leaves the box alone.
    void getCurrent()
    {
        open();
        console->show();
        QVERIFY(QTest::qWaitForWindowExposed(console.get()));
        console->TabStrip->setCurrentIndex(0);
        tab->cmdCurrentPc->click();
        QCOMPARE(office->mod.gsSchedulerPc, QStringLiteral("pc-here"));
        QCOMPARE(tab->txtSchedulerPc->text(), QStringLiteral("pc-here"));
        QTRY_COMPARE(QApplication::focusWidget(), tab->txtSchedulerPc);
        QVERIFY(tab->cmdGlobalUpdate->isEnabled());
        tab->cmdGlobalCancel->click();
        QCOMPARE(tab->txtSchedulerPc->text(), QStringLiteral("pc-here"));
        QCOMPARE(ini(), kSettings);
    }

    // A settings file that cannot be written: the error names the routine, the keys before it stay, and
    // the typed values and Update stay to try again.
    void updateFailureReported()
    {
        open();
        tab->txtAppPort->setText(QStringLiteral("6100"));
        QVERIFY(QFile::remove(office->path(QStringLiteral("TidingsSys.ini"))));
        QVERIFY(QDir().mkpath(office->path(QStringLiteral("TidingsSys.ini")))); // no longer a file
        answer(2);
        tab->cmdGlobalUpdate->click();
        const QStringList boxes = shownBoxes();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes.at(0), kQuestion);
        QVERIFY2(boxes.at(1).startsWith(QStringLiteral("screen|3|GlobalUpd Error # 75\r")),
                 qPrintable(boxes.at(1)));
        QVERIFY(tab->cmdGlobalUpdate->isEnabled());
        QCOMPARE(tab->txtAppPort->text(), QStringLiteral("6100"));
        QCOMPARE(office->mod.gsPort, QStringLiteral("5891")); // not written, not taken
    }

    // "Change password..." asks for the old password and the new one over the console; closed, it
    // changes nothing.
    void changePasswordButton()
    {
        open();
        console->show();
        QVERIFY(QTest::qWaitForWindowExposed(console.get()));
        QString title;
        const QWidget* over = nullptr;
        QTimer::singleShot(0, this, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            title = dialog->windowTitle();
            over = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
            dialog->close();
        });
        tab->cmdPassword->click();
        QCOMPARE(title, QStringLiteral("Change System Password"));
        QCOMPARE(over, console.get());
        QCOMPARE(ini(), kSettings);
    }

    // The backup: no question, the copies, then the notice; a backup that failed is not announced.
    void backup_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("made") << false;
        QTest::newRow("Backup is a file") << true;
    }
    void backup()
    {
        QFETCH(bool, fails);
        open();
        tab->backupPauseMs = 10;
        if (fails)
            office->write(QStringLiteral("Backup"), "in the way");
        tab->cmdBackup->click();
        const QStringList boxes = shownBoxes();
        QCOMPARE(boxes.size(), 1);
        if (fails) {
            QVERIFY2(boxes.at(0).startsWith(QStringLiteral("screen|3|BackupFiles Error # 76\r")),
                     qPrintable(boxes.at(0)));
        } else {
            QCOMPARE(boxes.at(0), QStringLiteral("system|2|Backup data files have been created in the shared "
                                                 "Tidings\\backup folder.|&OK|"));
            QByteArray expected = kSettings + "[Main]\r\nBackup=001\r\n";
            QCOMPARE(office->read(QStringLiteral("Backup/TidingsSys.001")), expected);
            QCOMPARE(ini(), expected);
        }
    }
};

QTEST_MAIN(TestGlobalConfig)
#include "tst_global_config.moc"
