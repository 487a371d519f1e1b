// "About Tidings": texts, version, the support mail and help-page links, and closing.
#include "client/dialogs/frmTidingsAbout.h"
#include "client/modTidings.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Each test function opens one dialog whose mail and browser hooks only record what they are
// given, so no mail program or browser starts.
class TestAboutDialog : public QObject
{
    Q_OBJECT

    modTidings mod;
    // Held in a unique_ptr so cleanup deletes the dialog even when a failed check returned early
    // from the test function.
    std::unique_ptr<frmTidingsAbout> box;
    // Each entry joins address, subject and body with '|', so an empty address and body give
    // "|subject|".
    QStringList mails;   // address|subject|body
    QStringList browsed; // addresses

    // The hooks and fields must be set before Form_Load, which fills the labels from them; the
    // default null QString keeps the dialog's own version, while an empty but non-null one would
    // still override it.
    void openBox(const QString& version = QString())
    {
        box = std::make_unique<frmTidingsAbout>(mod);
        box->installedDocs = QStringLiteral("/usr/share/doc/tidings");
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
        // Mouse and key events only reach a window that is exposed.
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
        // A busy cursor left behind by the dialog would fail here.
        QVERIFY(!QApplication::overrideCursor());
    }

    // Each row names a child by objectName and gives its expected text; "&OK" keeps its mnemonic
    // ampersand, and lblWebSite shows installedDocs because gsDataPath holds no help page.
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
                                  << "your administrator";
        QTest::newRow("lblWebSite") << "lblWebSite"
                                    << "/usr/share/doc/tidings";
        QTest::newRow("cmdOK") << "cmdOK"
                               << "&OK";
    }
    void texts()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        openBox();
        QCOMPARE(box->windowTitle(), QStringLiteral("About Tidings"));
        // Reading the "text" property works the same for the labels and the button.
        QObject* w = box->findChild<QObject*>(control);
        QVERIFY(w);
        QCOMPARE(w->property("text").toString(), text);
        // The OK button must start with focus, so Enter closes the dialog.
        QVERIFY(box->cmdOK->hasFocus());
    }

    // The version is shown as three numbers: missing parts become 0 ("2.0" → "2.0.0"), a suffix is
    // dropped ("1.4.2-rc1" → "1.4.2"), and text without numbers gives "0.0.0".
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
        // A double click on the support label sends one mail whose subject carries the same
        // numbers, with an empty address and body.
        QTest::mouseDClick(box->lblEmail, Qt::LeftButton);
        QCOMPARE(mails, QStringList{"|Tidings Support, Version: " + numbers + "|"});
        QVERIFY(browsed.isEmpty());
        QVERIFY(box->isVisible());
    }

    // A link opens with one click; a double click (its first click opens it) opens it once; a click let go
    // outside the link, or another button, opens nothing.
    void links_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("opened");
        QTest::newRow("click on the help page") << "click"
                                                << "lblWebSite" << 1;
        QTest::newRow("click on support") << "click"
                                          << "lblEmail" << 1;
        QTest::newRow("double click on the help page") << "double"
                                                       << "lblWebSite" << 1;
        QTest::newRow("double click on support") << "double"
                                                 << "lblEmail" << 1;
        QTest::newRow("two clicks far apart") << "two clicks"
                                              << "lblWebSite" << 2;
        QTest::newRow("let go outside") << "outside"
                                        << "lblWebSite" << 0;
        QTest::newRow("right click") << "right"
                                     << "lblEmail" << 0;
    }
    void links()
    {
        QFETCH(QString, gesture);
        QFETCH(QString, link);
        QFETCH(int, opened);
        openBox();
        auto* label = box->findChild<QLabel*>(link);
        if (gesture == QLatin1String("click")) {
            QTest::mouseClick(label, Qt::LeftButton);
        } else if (gesture == QLatin1String("double")) {
            // As the window system delivers one: a click, then the second press as a double click.
            QTest::mouseClick(label, Qt::LeftButton);
            // QTest's widget double click sends only the double-click event; the expected count of
            // 1 means that event must not open the link a second time.
            QTest::mouseDClick(label, Qt::LeftButton);
            QTest::mouseRelease(label, Qt::LeftButton);
        } else if (gesture == QLatin1String("two clicks")) {
            QTest::mouseClick(label, Qt::LeftButton);
            // Waiting past the double-click interval makes the second press a new click, so the
            // link opens twice.
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            QTest::mouseClick(label, Qt::LeftButton);
        } else if (gesture == QLatin1String("outside")) {
            QTest::mousePress(label, Qt::LeftButton);
            // A release at (-5, -5) in label coordinates falls outside the label, so the press and
            // release do not make a click.
            QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(-5, -5));
        } else {
            QTest::mouseClick(label, Qt::RightButton);
        }
        // A gesture on the help page may only browse and one on support may only mail, so the
        // other record must stay empty.
        const bool web = link == QLatin1String("lblWebSite");
        QCOMPARE(browsed.size(), web ? opened : 0);
        QCOMPARE(mails.size(), web ? 0 : opened);
        if (opened > 0 && web)
            QCOMPARE(browsed.first(), QStringLiteral("/usr/share/doc/tidings"));
        mails.clear();
        QVERIFY(!QApplication::overrideCursor());
    }

    // The office's help page in the shared folder when there is one; the address is shown whole in the
    // tool tip.
    void helpPageOfTheOffice()
    {
        // An empty Tidings.htm in a temporary folder is enough; made gsDataPath, it is chosen over
        // installedDocs.
        QTemporaryDir shared;
        QFile page(shared.filePath(QStringLiteral("Tidings.htm")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        mod.gsDataPath = shared.path();
        openBox();
        QVERIFY(box->lblWebSite->toolTip().startsWith(page.fileName() + QLatin1Char('\n')));
        if (!qEnvironmentVariableIsEmpty("TIDINGS_SHOTS"))
            box->grab().save(qEnvironmentVariable("TIDINGS_SHOTS") + QStringLiteral("/about.png"));
        QTest::mouseClick(box->lblWebSite, Qt::LeftButton);
        // mod is shared with later tests, so the path is cleared before the comparison can fail
        // and return early.
        mod.gsDataPath.clear();
        QCOMPARE(browsed, QStringList{page.fileName()});
    }

    void closing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK") << "ok";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("Enter") << "enter";
        QTest::newRow("close box") << "close";
    }
    // Each way of closing must hide the dialog without sending a mail or opening a page.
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
        // Run blocks in a modal loop; this zero timer fires inside that loop, finds the dialog as
        // the active modal widget and closes it with Escape, and a failed QVERIFY here only leaves
        // the lambda.
        QTimer::singleShot(0, this, [] {
            auto* about = qobject_cast<frmTidingsAbout*>(QApplication::activeModalWidget());
            QVERIFY(about);
            QTest::keyClick(about, Qt::Key_Escape);
        });
        frmTidingsAbout::Run(mod, nullptr);
        // Once Run returns, no modal widget may be left behind.
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TestAboutDialog)
#include "tst_dialog_about.moc"
