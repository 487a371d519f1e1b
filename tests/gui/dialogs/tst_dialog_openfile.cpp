// "Open File": the listed files, the hidden-files switch, the preview, delete with its question, and the
// name handed back for every way the dialog closes.
#include "client/dialogs/frmTidingsOpenFile.h"
#include "common/hiddenfiles.h"
#include "common/missed/addressingfile.h"
#include "common/ui/twips.h"
#include "tests/gui/dialogs/dialogtesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

using namespace DialogTesting;

namespace
{
// Expected listing at load, in the order the list shows it: case-insensitive, so "beta.rtf" sits
// between "Alpha.rtf" and "Gamma.RTF". The upper-case extension and the non-ASCII name must still
// be listed as message files.
const QStringList kShown{"Alpha.rtf", "beta.rtf", "Gamma.RTF", "Grüße an alle.rtf"};
// Written in init like the others but absent from the first listing. "Sent 0915.rtf" is marked
// hidden in init, while ".draft.rtf" gets no marking there, so only its leading dot sets it apart.
const QStringList kHidden{".draft.rtf", "Sent 0915.rtf"};

// Reads the item texts in row order, so a comparison with a QStringList checks order as well as
// membership.
QStringList listed(const QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// Clicks the centre of the single item whose text matches exactly. The click goes to the viewport,
// the widget that takes mouse events for an item view. With twice set, DialogTesting sends a
// double click instead. A QVERIFY2 failure here returns only from this helper; the calling test is
// marked failed but carries on.
void clickItem(QListWidget* list, const QString& name, bool twice = false)
{
    // Exact, case-sensitive matching, so that for example "Gamma.RTF" is never taken for a
    // differently cased name.
    const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    QVERIFY2(items.size() == 1, qPrintable(name));
    // visualItemRect is in viewport coordinates, which is why the click is sent to the viewport
    // rather than to the list itself.
    const QPoint at = list->visualItemRect(items.first()).center();
    if (twice)
        DialogTesting::doubleClick(list->viewport(), at);
    else
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}
} // namespace

// QtTest runs init before and cleanup after every private slot, so each test gets a freshly
// written folder and a freshly loaded dialog.
class TestOpenFileDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<MessageFolder> folder;
    // Replaced by openDialog; assigning a new dialog destroys the previous one.
    std::unique_ptr<frmTidingsOpenFile> dlg;

    // Builds the dialog over the folder's module state and runs Form_Load before show, so the list
    // is filled before the window appears. It then waits until the window is exposed, so that item
    // rectangles and mouse clicks are valid. Tests that write more files call it again to get a
    // new listing.
    void openDialog()
    {
        dlg = std::make_unique<frmTidingsOpenFile>(folder->mod);
        dlg->Form_Load();
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    }

private slots:
    // Besides the message files, the folder gets a plain text file and a subdirectory whose name
    // ends in ".rtf". stateAtLoad expects exactly kShown, so neither of them may be listed.
    void init()
    {
        folder = std::make_unique<MessageFolder>();
        for (const QString& name : kShown + kHidden)
            writeMessage(folder->path(name), QStringLiteral("Body of ") + name);
        // Marked only after the file is written, because setHidden is expected to succeed on an
        // existing name.
        QVERIFY(HiddenFiles::setHidden(folder->mod.gsMsgPath, QStringLiteral("Sent 0915.rtf"), true));
        QFile(folder->path(QStringLiteral("notes.txt"))).open(QIODevice::WriteOnly);
        // A directory with a message-like name, so the listing has to tell files from folders
        // rather than go by the extension.
        QDir(folder->mod.gsMsgPath).mkdir(QStringLiteral("Archive.rtf"));
        // Message boxes are answered without waiting for a user and are read back later through
        // MsgBox::Seam::shown(). cleanup turns this off again.
        answerBoxes();
        openDialog();
    }
    // The dialog was built on folder->mod, so it is destroyed before the folder. The cursor check
    // fails if any test leaves an override cursor set.
    void cleanup()
    {
        dlg.reset();
        folder.reset();
        MsgBox::Seam::setAnswering(false);
        QVERIFY(!QApplication::overrideCursor());
    }

    // Each row names a child object and the text it must carry. "&" marks the mnemonic letter.
    void controlsAtLoad_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::newRow("lblFile") << "lblFile"
                                 << "Selected file:";
        QTest::newRow("chkPreview") << "chkPreview"
                                    << "Preview";
        QTest::newRow("chkHidden") << "chkHidden"
                                   << "Show instant message files";
        QTest::newRow("cmdOpen") << "cmdOpen"
                                 << "&Open";
        QTest::newRow("cmdDelete") << "cmdDelete"
                                   << "&Delete";
        QTest::newRow("cmdCancel") << "cmdCancel"
                                   << "&Cancel";
    }
    void controlsAtLoad()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        // Found by objectName as a plain QObject, so that the "text" property can be read from
        // labels, checkboxes and buttons alike.
        QObject* w = dlg->findChild<QObject*>(control);
        QVERIFY(w);
        QCOMPARE(w->property("text").toString(), text);
    }

    void stateAtLoad()
    {
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Open File"));
        // frameGeometry includes the window frame. The expected width is converted from twips to
        // pixels through Twips.
        QCOMPARE(dlg->frameGeometry().width(), Twips::toPxX(frmTidingsOpenFile::kNarrowWidth));
        QCOMPARE(listed(dlg->filMsgFile), kShown); // only message files, sorted without regard to case
        QVERIFY(dlg->lblFileName->text().isEmpty());
        QVERIFY(!dlg->cmdOpen->isEnabled());
        QVERIFY(!dlg->cmdDelete->isEnabled());
        QVERIFY(!dlg->txtPreview->isVisible());
        // While the dialog is open, the module's handle points at this very instance.
        // runReturnsChosenFile checks that the handle is cleared after Run.
        QCOMPARE(folder->mod.frmTidingsOpenFile.data(), dlg.get());
    }

    void clickChoosesFile()
    {
        clickItem(dlg->filMsgFile, QStringLiteral("beta.rtf"));
        QCOMPARE(dlg->lblFileName->text(), QStringLiteral("beta.rtf"));
        QVERIFY(dlg->cmdOpen->isEnabled());
        QVERIFY(dlg->cmdDelete->isEnabled());
        QVERIFY(dlg->txtPreview->toPlainText().isEmpty()); // no preview unless asked for
    }

    // Ticking the switch relists the folder with the hidden files included. The expected list
    // repeats the dialog's case-insensitive order: ".draft.rtf" comes first because '.' sorts
    // before letters, and "Sent 0915.rtf" comes last because "G" < "S".
    void hiddenSwitch()
    {
        clickItem(dlg->filMsgFile, QStringLiteral("Alpha.rtf"));
        dlg->chkHidden->click();
        QStringList all = kShown + kHidden;
        std::sort(all.begin(), all.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(listed(dlg->filMsgFile), all);
        // The choice survives the new listing.
        QCOMPARE(dlg->lblFileName->text(), QStringLiteral("Alpha.rtf"));
        // The list's current item is restored as well as the label, so Open acts on the same file.
        QCOMPARE(dlg->filMsgFile->currentItem()->text(), QStringLiteral("Alpha.rtf"));

        // A sent message chosen, then hidden again: nothing is chosen any more.
        clickItem(dlg->filMsgFile, QStringLiteral("Sent 0915.rtf"));
        QCOMPARE(dlg->lblFileName->text(), QStringLiteral("Sent 0915.rtf"));
        dlg->chkHidden->click();
        // Unticking drops the sent message from the list, and the choice goes with it. The label
        // and both buttons must follow.
        QCOMPARE(listed(dlg->filMsgFile), kShown);
        QVERIFY(dlg->lblFileName->text().isEmpty());
        QVERIFY(!dlg->cmdOpen->isEnabled());
        QVERIFY(!dlg->cmdDelete->isEnabled());
    }

    // The addressing of sent messages and the scheduler's journals are no message files: never listed,
    // hidden or not.
    void addressingFilesNeverListed()
    {
        // A message file whose name is all digits, marked hidden, so that it appears only with the
        // switch ticked.
        const QString sent = QStringLiteral("20261213073000.rtf");
        writeMessage(folder->path(sent), QStringLiteral("Body"));
        QVERIFY(HiddenFiles::setHidden(folder->mod.gsMsgPath, sent, true));
        // The addressing file is written for that message. setHidden on the matching ".to" name is
        // then expected to succeed, so that file is present, hidden like its message.
        QVERIFY(
            AddressingFile::write(folder->mod.gsMsgPath, sent, {QStringLiteral("usr|anna|maria|") + sent}));
        QVERIFY(HiddenFiles::setHidden(folder->mod.gsMsgPath, QStringLiteral("20261213073000.to"), true));
        // A scheduler journal entry is added through appendJournal, so that any file it creates is
        // in the folder when the dialog lists it.
        QVERIFY(AddressingFile::appendJournal(folder->mod.gsMsgPath,
                                              QDateTime(QDate(2026, 12, 13), QTime(7, 30)),
                                              QStringLiteral("usr|anna|admin|Alpha.rtf")));
        // An empty ".to" file that is not hidden, so the filter cannot rely on the hidden marking
        // alone.
        QFile(folder->path(QStringLiteral("weekly.to"))).open(QIODevice::WriteOnly);
        // Reopened so that the listing includes the files written after init.
        openDialog();
        QCOMPARE(listed(dlg->filMsgFile), kShown);
        dlg->chkHidden->click();
        // With hidden files shown, every name must still end in ".rtf", compared
        // case-insensitively so that "Gamma.RTF" passes.
        for (const QString& name : listed(dlg->filMsgFile))
            QVERIFY2(name.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive), qPrintable(name));
        // The hidden message itself is listed, which shows that the filter goes by kind of file,
        // not by hidden state.
        QVERIFY(listed(dlg->filMsgFile).contains(sent));
    }

    // Ticking Preview widens the dialog, shows a read-only pane and loads the chosen file.
    // Choosing another file reloads the pane; an unreadable file keeps the old text. Unticking
    // restores the narrow width.
    void preview()
    {
        clickItem(dlg->filMsgFile, QStringLiteral("Alpha.rtf"));
        dlg->chkPreview->click();
        QCOMPARE(dlg->frameGeometry().width(), Twips::toPxX(frmTidingsOpenFile::kWideWidth));
        QVERIFY(dlg->txtPreview->isVisible());
        QVERIFY(dlg->txtPreview->isReadOnly());
        // Switching the pane on shows the chosen file at once, formatted by the RTF reader.
        QCOMPARE(dlg->txtPreview->toPlainText(), QStringLiteral("Body of Alpha.rtf"));
        const QTextBlock block = dlg->txtPreview->document()->firstBlock();
        // Checks formatting, not just text: the first character of the message written by
        // writeMessage is expected in bold, so raw RTF shown as plain text would fail here.
        QCOMPARE(block.begin().fragment().charFormat().fontWeight(), int(QFont::Bold));

        clickItem(dlg->filMsgFile, QStringLiteral("Grüße an alle.rtf"));
        QCOMPARE(dlg->txtPreview->toPlainText(), QStringLiteral("Body of Grüße an alle.rtf"));

        // A file that cannot be read leaves the preview as it was.
        QFile::remove(folder->path(QStringLiteral("beta.rtf")));
        clickItem(dlg->filMsgFile, QStringLiteral("beta.rtf"));
        // The label still follows the click even though the file is gone; only the preview is left
        // as it was.
        QCOMPARE(dlg->lblFileName->text(), QStringLiteral("beta.rtf"));
        QCOMPARE(dlg->txtPreview->toPlainText(), QStringLiteral("Body of Grüße an alle.rtf"));

        dlg->chkPreview->click();
        QCOMPARE(dlg->frameGeometry().width(), Twips::toPxX(frmTidingsOpenFile::kNarrowWidth));
        // Unticking clears the pane as well as hiding it, so the next tick loads the chosen file
        // fresh.
        QVERIFY(dlg->txtPreview->toPlainText().isEmpty());
        QVERIFY(!dlg->txtPreview->isVisible());
    }

    // Every way out: only Open (with a chosen file) hands a name back.
    void closing_data()
    {
        // how selects the way of closing, file is clicked first, and expected is the name that
        // must end up in gsMsgFile (empty for every way but Open and double click).
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Open") << "open"
                              << "beta.rtf"
                              << "beta.rtf";
        QTest::newRow("Open, name not ASCII") << "open"
                                              << "Grüße an alle.rtf"
                                              << "Grüße an alle.rtf";
        // A double click must hand back the name as listed, keeping the upper-case extension,
        // without the Open button.
        QTest::newRow("double click") << "dblclick"
                                      << "Gamma.RTF"
                                      << "Gamma.RTF";
        QTest::newRow("Cancel") << "cancel"
                                << "beta.rtf"
                                << "";
        QTest::newRow("Escape") << "escape"
                                << "beta.rtf"
                                << "";
        QTest::newRow("Alt+F4") << "altf4"
                                << "beta.rtf"
                                << "";
        QTest::newRow("close box") << "close"
                                   << "beta.rtf"
                                   << "";
    }
    // Checks the module's name and flag, the dialog result and the absence of any message box for
    // each way of closing.
    void closing()
    {
        QFETCH(QString, how);
        QFETCH(QString, file);
        QFETCH(QString, expected);
        modTidings& m = folder->mod;
        // Set beforehand so that a rejected close is seen to clear the name and an accepted one is
        // seen to set the flag.
        m.gsMsgFile = QStringLiteral("earlier.rtf");
        m.gbMsgNotSent = false;
        // The double-click path sends no separate single click first; the double click alone must
        // choose the file and open it.
        if (how == QLatin1String("dblclick")) {
            clickItem(dlg->filMsgFile, file, true);
        } else {
            clickItem(dlg->filMsgFile, file);
            if (how == QLatin1String("open"))
                QTest::mouseClick(dlg->cmdOpen, Qt::LeftButton);
            else if (how == QLatin1String("cancel"))
                QTest::mouseClick(dlg->cmdCancel, Qt::LeftButton);
            else if (how == QLatin1String("escape"))
                QTest::keyClick(dlg.get(), Qt::Key_Escape);
            else if (how == QLatin1String("altf4"))
                QTest::keyClick(dlg.get(), Qt::Key_F4, Qt::AltModifier);
            else
                dlg->close();
        }
        QVERIFY(!dlg->isVisible());
        QCOMPARE(m.gsMsgFile, expected);
        // gbMsgNotSent is true exactly when a name is handed back.
        QCOMPARE(m.gbMsgNotSent, !expected.isEmpty());
        QCOMPARE(dlg->result(), int(expected.isEmpty() ? QDialog::Rejected : QDialog::Accepted));
        QVERIFY(MsgBox::Seam::shown().isEmpty());
    }

    // The file is removed after it was chosen, so the check has to happen when Open is pressed.
    // The dialog reports once, stays open, clears the name and relists the folder without the
    // file.
    void openFileDeletedSinceListing()
    {
        modTidings& m = folder->mod;
        clickItem(dlg->filMsgFile, QStringLiteral("Alpha.rtf"));
        QVERIFY(QFile::remove(folder->path(QStringLiteral("Alpha.rtf"))));
        dlg->cmdOpen->click();
        // One box with the fixed text, two "\r" and the file name.
        QCOMPARE(MsgBox::Seam::shown().size(), 1);
        const ShownMsgBox box = MsgBox::Seam::shown().first();
        QCOMPARE(box.position, QStringLiteral("openfile"));
        QCOMPARE(box.text, QStringLiteral("This file no longer exists...\r\rAlpha.rtf"));
        QCOMPARE(box.button1, QStringLiteral("&OK"));
        QCOMPARE(int(box.kind), 2);
        QVERIFY(dlg->isVisible());
        QVERIFY(m.gsMsgFile.isEmpty());
        QVERIFY(!listed(dlg->filMsgFile).contains(QStringLiteral("Alpha.rtf")));
        QVERIFY(dlg->lblFileName->text().isEmpty());
        QVERIFY(!dlg->cmdOpen->isEnabled());
    }

    // The whole folder is removed before Open. The result is one report, no name handed back, and
    // an empty list, since relisting finds nothing.
    void openWhenFolderVanished()
    {
        clickItem(dlg->filMsgFile, QStringLiteral("beta.rtf"));
        QVERIFY(QDir(folder->mod.gsMsgPath).removeRecursively());
        dlg->cmdOpen->click();
        QCOMPARE(MsgBox::Seam::shown().size(), 1);
        QVERIFY(dlg->isVisible());
        QVERIFY(folder->mod.gsMsgFile.isEmpty());
        QCOMPARE(dlg->filMsgFile->count(), 0);
    }

    // answer: the button pressed in the question, 0 when it is closed without one.
    void deleteFile_data()
    {
        // answer is the button the question gets: 2 is the second button, "&Yes", and 1 is "&No".
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("Yes") << "beta.rtf" << 2 << true;
        QTest::newRow("No") << "beta.rtf" << 1 << false;
        QTest::newRow("closed without a button") << "beta.rtf" << 0 << false;
        // A hidden message, which can be clicked only because deleteFile ticks the hidden switch.
        QTest::newRow("sent message, Yes") << "Sent 0915.rtf" << 2 << true;
    }
    // Both switches are set before choosing, so deletion must also clear the preview and keep
    // hidden files listed.
    void deleteFile()
    {
        QFETCH(QString, file);
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        modTidings& m = folder->mod;
        // A box closed without a button keeps the Result of the box before: it must not count as "&Yes".
        m.gMsgBox.Result = 2;
        // setChecked emits toggled but not clicked, so the dialog has to follow the check state
        // for "Sent 0915.rtf" to be listed and the preview filled.
        dlg->chkHidden->setChecked(true);
        dlg->chkPreview->setChecked(true);
        clickItem(dlg->filMsgFile, file);
        QVERIFY(!dlg->txtPreview->toPlainText().isEmpty());
        // Set just before Delete, so that the answer goes to the deletion question.
        answerBoxes(answer);
        QTest::mouseClick(dlg->cmdDelete, Qt::LeftButton);

        QCOMPARE(MsgBox::Seam::shown().size(), 1);
        const ShownMsgBox box = MsgBox::Seam::shown().first();
        QCOMPARE(box.position, QStringLiteral("openfile"));
        QCOMPARE(int(box.kind), 1);
        QCOMPARE(box.text, QStringLiteral("Delete this file...\r\r") + file);
        QCOMPARE(box.button1, QStringLiteral("&No"));
        QCOMPARE(box.button2, QStringLiteral("&Yes"));
        QVERIFY(box.button3.isEmpty());

        QCOMPARE(QFile::exists(folder->path(file)), !deleted);
        QCOMPARE(listed(dlg->filMsgFile).contains(file), !deleted);
        // The hidden marking of the sent message must survive a refused delete and be gone after a
        // deletion; "beta.rtf" never had one.
        QCOMPARE(HiddenFiles::hiddenNames(m.gsMsgPath).contains(file),
                 file.startsWith(QLatin1String("Sent")) && !deleted);
        // After a deletion, the choice, the preview and both buttons are cleared; after a refusal,
        // they all stay.
        QCOMPARE(dlg->lblFileName->text().isEmpty(), deleted);
        QCOMPARE(dlg->txtPreview->toPlainText().isEmpty(), deleted);
        QCOMPARE(dlg->cmdOpen->isEnabled(), !deleted);
        QCOMPARE(dlg->cmdDelete->isEnabled(), !deleted);
        QVERIFY(dlg->isVisible());
    }

    // The question is answered Yes, but the folder refuses the removal. A second box reports it,
    // the file stays listed and the choice is cleared.
    void deleteInReadOnlyFolder()
    {
        clickItem(dlg->filMsgFile, QStringLiteral("beta.rtf"));
        answerBoxes(2);
        {
            ReadOnlyFolder readOnly(folder->mod.gsMsgPath);
            // The inner scope ends the ReadOnlyFolder before the checks and before cleanup removes
            // the folder.
            dlg->cmdDelete->click();
        }
        QCOMPARE(MsgBox::Seam::shown().size(), 2);
        const ShownMsgBox report = MsgBox::Seam::shown().at(1);
        // Only the start is fixed; more text follows the name after the last "\r".
        QVERIFY2(report.text.startsWith(QStringLiteral("This file could not be deleted...\r\rbeta.rtf\r")),
                 qPrintable(report.text));
        QCOMPARE(report.position, QStringLiteral("openfile"));
        QCOMPARE(int(report.kind), 3);
        QVERIFY(QFile::exists(folder->path(QStringLiteral("beta.rtf"))));
        QVERIFY(listed(dlg->filMsgFile).contains(QStringLiteral("beta.rtf")));
        QVERIFY(dlg->lblFileName->text().isEmpty());
        QVERIFY(dlg->isVisible());
    }

    // Run shows the dialog modally and blocks. The zero-time single shot fires once the modal loop
    // is running, finds the dialog as the active modal widget, picks row 0 ("Alpha.rtf", first in
    // the listing) and presses Open. A QVERIFY failure inside the lambda returns only from the
    // lambda.
    void runReturnsChosenFile()
    {
        // Dropped so that the only modal widget is the one Run creates.
        dlg.reset();
        modTidings& m = folder->mod;
        QTimer::singleShot(0, this, [] {
            auto* open = qobject_cast<frmTidingsOpenFile*>(QApplication::activeModalWidget());
            QVERIFY(open);
            open->filMsgFile->setCurrentRow(0);
            open->cmdOpen->click();
        });
        QVERIFY(frmTidingsOpenFile::Run(m, nullptr));
        QCOMPARE(m.gsMsgFile, QStringLiteral("Alpha.rtf"));
        QVERIFY(m.gbMsgNotSent);
        // The module's handle to the dialog is cleared once Run returns.
        QVERIFY(!m.frmTidingsOpenFile);

        // The second run is closed without Open. Run returns false and empties the name that the
        // first run left in gsMsgFile.
        QTimer::singleShot(0, this, [] { QApplication::activeModalWidget()->close(); });
        QVERIFY(!frmTidingsOpenFile::Run(m, nullptr));
        QVERIFY(m.gsMsgFile.isEmpty());
    }

    // Without a folder, Run refuses before any dialog appears. It reports from "popup" rather than
    // "openfile" and still clears the preset name.
    void runWithoutMessageFolder()
    {
        dlg.reset();
        modTidings& m = folder->mod;
        QVERIFY(QDir(m.gsMsgPath).removeRecursively());
        m.gsMsgFile = QStringLiteral("earlier.rtf");
        QVERIFY(!frmTidingsOpenFile::Run(m, nullptr));
        QVERIFY(m.gsMsgFile.isEmpty());
        QCOMPARE(MsgBox::Seam::shown().size(), 1);
        QCOMPARE(MsgBox::Seam::shown().first().text,
                 QStringLiteral("The message folder cannot be found...\r\r") + m.gsMsgPath);
        QCOMPARE(MsgBox::Seam::shown().first().position, QStringLiteral("popup"));
        QCOMPARE(int(MsgBox::Seam::shown().first().kind), 3);
    }
};

// QTEST_MAIN creates the QApplication the widgets need. The moc include is required because the
// Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestOpenFileDialog)
#include "tst_dialog_openfile.moc"
