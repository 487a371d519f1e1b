// "Save File": the name handed back (".rtf" appended case-sensitively, characters a folder refuses
// replaced), the Save button following the text box, and the folder that cannot take the file.
#include "client/dialogs/frmTidingsSaveFile.h"
#include "common/hiddenfiles.h"
#include "tests/gui/dialogs/dialogtesting.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace DialogTesting;

// Each test gets a folder with two plain messages, one hidden sent message and a subdirectory
// named like a message, and a dialog that is loaded, shown and exposed.
class TestSaveFileDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<MessageFolder> folder;
    std::unique_ptr<frmTidingsSaveFile> dlg;

private slots:
    void init()
    {
        folder = std::make_unique<MessageFolder>();
        // Each string literal from the braced list is turned into a QString per iteration, so
        // path() and concatenation take a QString.
        for (const QString name : {"Weekly.rtf", "lunch.rtf", "Sent 0915.rtf"})
            writeMessage(folder->path(name), QStringLiteral("Body of ") + name);
        QVERIFY(HiddenFiles::setHidden(folder->mod.gsMsgPath, QStringLiteral("Sent 0915.rtf"), true));
        QDir(folder->mod.gsMsgPath).mkdir(QStringLiteral("Archive.rtf"));
        answerBoxes();
        dlg = std::make_unique<frmTidingsSaveFile>(folder->mod);
        dlg->Form_Load();
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    }
    // The dialog holds folder->mod, so it goes first. The cursor check fails if a test leaves an
    // override cursor set.
    void cleanup()
    {
        dlg.reset();
        folder.reset();
        MsgBox::Seam::setAnswering(false);
        QVERIFY(!QApplication::overrideCursor());
    }

    // Only "lunch.rtf" and "Weekly.rtf" are listed, in case-insensitive order. The hidden sent
    // message and the "Archive.rtf" directory must both be left out.
    void stateAtLoad()
    {
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Save File"));
        QCOMPARE(dlg->lblFile->text(), QStringLiteral("Save file as:"));
        QCOMPARE(dlg->cmdSave->text(), QStringLiteral("&Save"));
        QCOMPARE(dlg->cmdCancel->text(), QStringLiteral("&Cancel"));
        QVERIFY(dlg->txtFileName->text().isEmpty());
        QVERIFY(!dlg->cmdSave->isEnabled());
        QVERIFY(dlg->txtFileName->hasFocus());
        QCOMPARE(dlg->filMsgFile->count(), 2); // sent messages are not offered
        QCOMPARE(dlg->filMsgFile->item(0)->text(), QStringLiteral("lunch.rtf"));
        QCOMPARE(dlg->filMsgFile->item(1)->text(), QStringLiteral("Weekly.rtf"));
    }

    // Save follows whether the box is empty, not whether the text is usable. A single blank
    // enables it, and refusedNames shows that such text is rejected only when Save is pressed.
    void saveFollowsText()
    {
        QTest::keyClicks(dlg->txtFileName, QStringLiteral("a"));
        QVERIFY(dlg->cmdSave->isEnabled());
        QTest::keyClick(dlg->txtFileName, Qt::Key_Backspace);
        QVERIFY(!dlg->cmdSave->isEnabled());
        QTest::keyClicks(dlg->txtFileName, QStringLiteral(" "));
        QVERIFY(dlg->cmdSave->isEnabled());
    }

    // typed goes into the box, and expected is the name handed back and written back to the box.
    void names_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no extension") << "Monday"
                                      << "Monday.rtf";
        QTest::newRow("extension given") << "Monday.rtf"
                                         << "Monday.rtf";
        // The ".rtf" check is case-sensitive, so "Monday.RTF" does not count as having the
        // extension and gets ".rtf" appended.
        QTest::newRow("extension in capitals") << "Monday.RTF"
                                               << "Monday.RTF.rtf";
        QTest::newRow("extension mixed case") << "Monday.Rtf"
                                              << "Monday.Rtf.rtf";
        QTest::newRow("existing file, saved over") << "Weekly.rtf"
                                                   << "Weekly.rtf";
        // Blanks around the name are trimmed before the extension is added; blanks inside are
        // kept.
        QTest::newRow("blanks around") << "  Monday  "
                                       << "Monday.rtf";
        QTest::newRow("blanks inside kept") << "Staff meeting"
                                            << "Staff meeting.rtf";
        QTest::newRow("folder separators") << "a/b\\c"
                                           << "a_b_c.rtf";
        // Each of : ? < > " * | becomes one underscore, so "<all>" gives "_all_" and "\"*\"" gives
        // "___", while the blanks stay.
        QTest::newRow("refused by shares") << "Q3: sales? <all> \"*\" |x|"
                                           << "Q3_ sales_ _all_ ___ _x_.rtf";
        QTest::newRow("control characters") << QString("tab\there\x01") << "tab_here_.rtf";
        // Leading dots are dropped rather than replaced, so the saved file is not hidden by its
        // name.
        QTest::newRow("leading dots would hide it") << "..secret"
                                                    << "secret.rtf";
        QTest::newRow("not ASCII") << "Grüße an alle"
                                   << "Grüße an alle.rtf";
        // The length is capped so that the name with ".rtf" is 255: 251 + 4. For "é", two bytes
        // each in UTF-8, 125 × 2 + 4 = 254 fits, while 126 would give 256, so the cap is counted
        // in bytes.
        QTest::newRow("too long") << QString(300, QLatin1Char('x'))
                                  << QString(251, QLatin1Char('x')) + ".rtf";
        QTest::newRow("too long, two bytes a character")
            << QString(200, QChar(0xE9)) << QString(125, QChar(0xE9)) + ".rtf";
        // A typed ".rtf" is taken off before cutting and added again, giving the same 251 + 4 as
        // without it.
        QTest::newRow("too long with extension")
            << QString(300, QLatin1Char('y')) + ".rtf" << QString(251, QLatin1Char('y')) + ".rtf";
    }
    // setText fills the box without key events. Saving must close the dialog without any box and
    // write the cleaned name both to gsMsgFile and back into the box.
    void names()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        modTidings& m = folder->mod;
        dlg->txtFileName->setText(typed);
        QTest::mouseClick(dlg->cmdSave, Qt::LeftButton);
        QVERIFY(MsgBox::Seam::shown().isEmpty());
        QVERIFY(!dlg->isVisible());
        QCOMPARE(m.gsMsgFile, expected);
        QCOMPARE(dlg->txtFileName->text(), expected);
        // The folder takes the name.
        QFile file(folder->path(m.gsMsgFile));
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
        QVERIFY(!HiddenFiles::isHidden(m.gsMsgPath, m.gsMsgFile));
    }

    // Each text is empty or unusable once cleaned: blanks are trimmed away, dots are dropped, and
    // "Archive" becomes "Archive.rtf", the directory made in init.
    void refusedNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("blanks only") << "   ";
        QTest::newRow("dots only") << "...";
        QTest::newRow("name of a folder") << "Archive";
    }
    // The box shows the text as typed, not as cleaned. The dialog stays open, and gsMsgFile keeps
    // its previous value rather than being cleared.
    void refusedNames()
    {
        QFETCH(QString, typed);
        folder->mod.gsMsgFile = QStringLiteral("earlier.rtf");
        dlg->txtFileName->setText(typed);
        dlg->cmdSave->click();
        QCOMPARE(MsgBox::Seam::shown().size(), 1);
        QCOMPARE(MsgBox::Seam::shown().first().text,
                 QStringLiteral("This name cannot be used for a message file...\r\r") + typed);
        QCOMPARE(MsgBox::Seam::shown().first().position, QStringLiteral("openfile"));
        QCOMPARE(int(MsgBox::Seam::shown().first().kind), 2);
        // The dialog stays with the typed text.
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->txtFileName->text(), typed);
        QCOMPARE(folder->mod.gsMsgFile, QStringLiteral("earlier.rtf"));
    }

    // A single click copies the item's name into the box and enables Save without closing. A
    // double click on another item saves over it at once.
    void listFillsName()
    {
        const QListWidgetItem* item = dlg->filMsgFile->item(1);
        QTest::mouseClick(dlg->filMsgFile->viewport(), Qt::LeftButton, {},
                          dlg->filMsgFile->visualItemRect(item).center());
        QCOMPARE(dlg->txtFileName->text(), QStringLiteral("Weekly.rtf"));
        QVERIFY(dlg->cmdSave->isEnabled());
        QVERIFY(dlg->isVisible());
        doubleClick(dlg->filMsgFile->viewport(),
                    dlg->filMsgFile->visualItemRect(dlg->filMsgFile->item(0)).center());
        QVERIFY(!dlg->isVisible());
        QCOMPARE(folder->mod.gsMsgFile, QStringLiteral("lunch.rtf"));
        QVERIFY(MsgBox::Seam::shown().isEmpty()); // saved over without a question
    }

    // Each way of closing except Save, with a name typed.
    void closingWithoutName_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("Alt+F4") << "altf4";
        QTest::newRow("close box") << "close";
    }
    void closingWithoutName()
    {
        QFETCH(QString, how);
        // Preset so that clearing it is observable. Escape and Alt+F4 are sent to the focused text
        // box, so they must reach the dialog from the child.
        folder->mod.gsMsgFile = QStringLiteral("earlier.rtf");
        QTest::keyClicks(dlg->txtFileName, QStringLiteral("Typed"));
        if (how == QLatin1String("cancel"))
            QTest::mouseClick(dlg->cmdCancel, Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(dlg->txtFileName, Qt::Key_Escape);
        else if (how == QLatin1String("altf4"))
            QTest::keyClick(dlg->txtFileName, Qt::Key_F4, Qt::AltModifier);
        else
            dlg->close();
        QVERIFY(!dlg->isVisible());
        QVERIFY(folder->mod.gsMsgFile.isEmpty());
        QCOMPARE(dlg->result(), int(QDialog::Rejected));
    }

    // vanished removes the folder; otherwise it is made read-only for the click. Each row gives
    // the start of the report, and the folder path follows it.
    void folderLostWhileOpen_data()
    {
        QTest::addColumn<bool>("vanished");
        QTest::addColumn<QString>("text");
        QTest::newRow("vanished") << true << "The message folder cannot be found...\r\r";
        QTest::newRow("read-only") << false << "The message folder is read-only...\r\r";
    }
    // The folder is checked when Save is pressed. The dialog reports, stays open with the typed
    // text and hands back nothing.
    void folderLostWhileOpen()
    {
        QFETCH(bool, vanished);
        QFETCH(QString, text);
        modTidings& m = folder->mod;
        dlg->txtFileName->setText(QStringLiteral("Monday"));
        if (vanished) {
            QVERIFY(QDir(m.gsMsgPath).removeRecursively());
            dlg->cmdSave->click();
        } else {
            // The read-only state is held only for the click; the scope ends before the checks and
            // before cleanup.
            ReadOnlyFolder readOnly(m.gsMsgPath);
            dlg->cmdSave->click();
        }
        QCOMPARE(MsgBox::Seam::shown().size(), 1);
        QCOMPARE(MsgBox::Seam::shown().first().text, text + m.gsMsgPath);
        QCOMPARE(int(MsgBox::Seam::shown().first().kind), 3);
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->txtFileName->text(), QStringLiteral("Monday"));
        QVERIFY(m.gsMsgFile.isEmpty());
    }

    // Same rows as folderLostWhileOpen, reused for the check Run makes before opening.
    void runRefusesUnusableFolder_data() { folderLostWhileOpen_data(); }
    // Run refuses before any dialog appears. It reports from "popup", returns false and clears the
    // preset name.
    void runRefusesUnusableFolder()
    {
        QFETCH(bool, vanished);
        QFETCH(QString, text);
        dlg.reset();
        modTidings& m = folder->mod;
        m.gsMsgFile = QStringLiteral("earlier.rtf");
        bool ran = true;
        if (vanished) {
            QVERIFY(QDir(m.gsMsgPath).removeRecursively());
            ran = frmTidingsSaveFile::Run(m, nullptr);
        } else {
            ReadOnlyFolder readOnly(m.gsMsgPath);
            ran = frmTidingsSaveFile::Run(m, nullptr);
        }
        QVERIFY(!ran);
        QVERIFY(m.gsMsgFile.isEmpty());
        QCOMPARE(MsgBox::Seam::shown().size(), 1);
        QCOMPARE(MsgBox::Seam::shown().first().text, text + m.gsMsgPath);
        QCOMPARE(int(MsgBox::Seam::shown().first().kind), 3);
        QCOMPARE(MsgBox::Seam::shown().first().position, QStringLiteral("popup"));
    }

    // Run blocks in its modal loop. The single shot types into the box and presses Return, which
    // the default button turns into Save; "Friday" comes back with ".rtf" appended.
    void runReturnsName()
    {
        dlg.reset();
        modTidings& m = folder->mod;
        QTimer::singleShot(0, this, [] {
            auto* save = qobject_cast<frmTidingsSaveFile*>(QApplication::activeModalWidget());
            QVERIFY(save);
            QTest::keyClicks(save->txtFileName, QStringLiteral("Friday"));
            QTest::keyClick(save->txtFileName, Qt::Key_Return); // Save is the default button
        });
        QVERIFY(frmTidingsSaveFile::Run(m, nullptr));
        QCOMPARE(m.gsMsgFile, QStringLiteral("Friday.rtf"));
        QVERIFY(!m.frmTidingsOpenFile);
    }
};

// QTEST_MAIN creates the QApplication. The moc include is required for the Q_OBJECT class in this
// .cpp file.
QTEST_MAIN(TestSaveFileDialog)
#include "tst_dialog_savefile.moc"
