// "About Tidings": texts, version, the support mail and web-site shortcuts, and closing.
#include "client/dialogs/frmTidingsAbout.h"
#include "client/modTidings.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestAboutDialog : public QObject
{
    Q_OBJECT

    modTidings mod;
    std::unique_ptr<frmTidingsAbout> box;
    QStringList mails;   // address|subject|body
    QStringList browsed; // addresses

    void openBox(const QString& version = QString())
    {
        box = std::make_unique<frmTidingsAbout>(mod);
        if (!version.isNull())
            box->version = version;
        box->sendMail = [this](const QString& a, const QString& s, const QString& b) {
            mails << a + QLatin1Char('|') + s + QLatin1Char('|') + b;
            return true;
        };
        box->openBrowser = [this](QWidget*, const QString& a) {
            browsed << a;
            return true;
        };
        box->Form_Load();
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    }

private slots:
    void init()
    {
        mails.clear();
        browsed.clear();
    }
    void cleanup()
    {
        box.reset();
        QVERIFY(!QApplication::overrideCursor());
    }

    void texts_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::newRow("lblProgram") << "lblProgram"
                                    << "Tidings";
        QTest::newRow("lblVersion") << "lblVersion"
                                    << "Version " TIDINGS_VERSION;
        QTest::newRow("lblEmailSupportCaption") << "lblEmailSupportCaption"
                                                << "eMail support:";
        QTest::newRow("lblEmail") << "lblEmail"
                                  << "support@tidings.example";
        QTest::newRow("lblWebSite") << "lblWebSite"
                                    << "https://tidings.example";
        QTest::newRow("cmdOK") << "cmdOK"
                               << "&OK";
    }
    void texts()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        openBox();
        QCOMPARE(box->windowTitle(), QStringLiteral("About Tidings"));
        QObject* w = box->findChild<QObject*>(control);
        QVERIFY(w);
        QCOMPARE(w->property("text").toString(), text);
        QVERIFY(box->cmdOK->hasFocus());
    }

    void version_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("numbers");
        QTest::newRow("three parts") << "1.4.2"
                                     << "1.4.2";
        QTest::newRow("two parts") << "2.0"
                                   << "2.0.0";
        QTest::newRow("one part") << "3"
                                  << "3.0.0";
        QTest::newRow("suffix") << "1.4.2-rc1"
                                << "1.4.2";
        QTest::newRow("unreadable") << "unknown"
                                    << "0.0.0";
    }
    void version()
    {
        QFETCH(QString, version);
        QFETCH(QString, numbers);
        openBox(version);
        QCOMPARE(box->lblVersion->text(), QStringLiteral("Version ") + numbers);
        QTest::mouseDClick(box->lblEmail, Qt::LeftButton);
        QCOMPARE(mails, QStringList{"support@tidings.example|Tidings Support, Version: " + numbers + "|"});
        QVERIFY(browsed.isEmpty());
        QVERIFY(box->isVisible());
    }

    void shortcuts()
    {
        openBox();
        QTest::mouseClick(box->lblWebSite, Qt::LeftButton);
        QTest::mouseClick(box->lblEmail, Qt::LeftButton);
        QVERIFY(browsed.isEmpty() && mails.isEmpty()); // a single click does nothing
        QTest::mouseDClick(box->lblWebSite, Qt::LeftButton);
        QCOMPARE(browsed, QStringList{"https://tidings.example"});
        QVERIFY(mails.isEmpty());
        QVERIFY(!QApplication::overrideCursor());
    }

    void closing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK") << "ok";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("Enter") << "enter";
        QTest::newRow("close box") << "close";
    }
    void closing()
    {
        QFETCH(QString, how);
        openBox();
        if (how == QLatin1String("ok"))
            QTest::mouseClick(box->cmdOK, Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(box.get(), Qt::Key_Escape);
        else if (how == QLatin1String("enter"))
            QTest::keyClick(box->cmdOK, Qt::Key_Return);
        else
            box->close();
        QVERIFY(!box->isVisible());
        QVERIFY(mails.isEmpty() && browsed.isEmpty());
    }

    void runIsModal()
    {
        QTimer::singleShot(0, this, [] {
            auto* about = qobject_cast<frmTidingsAbout*>(QApplication::activeModalWidget());
            QVERIFY(about);
            QTest::keyClick(about, Qt::Key_Escape);
        });
        frmTidingsAbout::Run(mod, nullptr);
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TestAboutDialog)
#include "tst_dialog_about.moc"
