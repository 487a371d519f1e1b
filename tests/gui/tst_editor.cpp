// The outgoing-message editor: formatting buttons and menus, the new/sent state, the send rules and
// printing.
#include "client/frmTidings.h"
#include "client/modTidings.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

// Receives the addresses the program hands to the desktop.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Each URL in the order it was handed over; helpKeyOpensTheHelpPage compares the whole list.
    QList<QUrl> opened;
public slots:
    // QDesktopServices::setUrlHandler is given the method name "open" and calls this slot by that
    // name.
    void open(const QUrl& url) { opened.append(url); }
};

// Drives a frmTidings window built over a fresh modTidings for every test. It checks the format
// buttons and menu marks, the gbMsgNotSent flag and label, and the boxes that MsgBox::Seam
// records. The send, save, print and password dialogs are replaced by callbacks assigned on the
// window.
class TestEditor : public QObject
{
    Q_OBJECT
    std::unique_ptr<modTidings> mod;
    std::unique_ptr<frmTidings> w;

    // The anchor goes to from and the cursor to to; when both are equal, only the caret moves.
    void select(int from, int to)
    {
        QTextCursor c = w->txtMsgOut->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        w->txtMsgOut->setTextCursor(c);
    }
    // QTextCursor::charFormat gives the format of the character just before pos; any weight above
    // Normal counts as bold.
    bool boldAt(int pos)
    {
        QTextCursor c(w->txtMsgOut->document());
        c.setPosition(pos);
        return c.charFormat().fontWeight() > QFont::Normal;
    }
    // Returns the text of the newest recorded box, or an empty string when none was shown, so rows
    // that expect no box can compare with "".
    QString lastBox() const
    {
        const auto shown = MsgBox::Seam::shown();
        return shown.isEmpty() ? QString() : shown.last().text;
    }

private slots:
    void initTestCase() { MsgBox::Seam::setAnswering(true); }
    // Every test starts in administrator mode with size 12, red, and neither bold nor italic;
    // SetUsrDefaults puts these into the new window before the test body runs.
    void init()
    {
        MsgBox::Seam::clear();
        mod = std::make_unique<modTidings>();
        mod->gsUserMode = QStringLiteral("a");
        mod->gsUserFontSize = QStringLiteral("12");
        mod->gsUserColor = QStringLiteral("255"); // red as 0x00BBGGRR
        mod->gsUserBold = QStringLiteral("f");
        mod->gsUserItalic = QStringLiteral("f");
        mod->gbFirstActivate = false;
        w = std::make_unique<frmTidings>(*mod);
        w->SetUsrDefaults();
    }
    void cleanup()
    {
        // The window goes first because it was built over *mod and must not outlive it.
        w.reset();
        mod.reset();
    }

    void userDefaults()
    {
        // Changing the profile and applying it again must update the size box, the bold button and
        // menu mark, and the size menu entry at index 2, which stands for 14.
        mod->gsUserBold = QStringLiteral("t");
        mod->gsUserFontSize = QStringLiteral("14");
        w->SetUsrDefaults();
        QCOMPARE(w->comFontSize->currentText(), QStringLiteral("14"));
        QVERIFY(w->cmdBold->isChecked());
        QVERIFY(w->mnuFormatBold->isChecked());
        QVERIFY(!w->cmdItalic->isChecked());
        QVERIFY(w->cmdLeft->isChecked());
        QVERIFY(w->mnuFontSizes.at(2)->isChecked());
        w->txtMsgOut->insertPlainText(QStringLiteral("Hello"));
        QTextCursor c(w->txtMsgOut->document());
        // Position 3 reads the format of the "l" in "Hello", which shows the typed text took the
        // defaults.
        c.setPosition(3);
        QCOMPARE(c.charFormat().fontPointSize(), 14.0);
        QVERIFY(c.charFormat().fontWeight() > QFont::Normal);
        QCOMPARE(c.charFormat().foreground().color(), QColor(255, 0, 0));
    }

    void boldToggleRules_data()
    {
        // Each row bolds the range boldFrom..boldTo before the test: 6..10 is the word "bold",
        // 0..10 is all of it, and 0..0 bolds nothing.
        QTest::addColumn<int>("boldFrom");
        QTest::addColumn<int>("boldTo");
        QTest::addColumn<bool>("expectedAt2");
        QTest::addColumn<bool>("expectedAt7");
        // Text "plain bold" (0-10); the selection is 1..9.
        QTest::newRow("mixed selection left alone") << 6 << 10 << false << true;
        QTest::newRow("entirely plain turns on") << 0 << 0 << true << true;
        QTest::newRow("entirely bold turns off") << 0 << 10 << false << false;
    }
    void boldToggleRules()
    {
        QFETCH(int, boldFrom);
        QFETCH(int, boldTo);
        QFETCH(bool, expectedAt2);
        QFETCH(bool, expectedAt7);
        w->txtMsgOut->setPlainText(QStringLiteral("plain bold"));
        // With equal bounds the bolding is skipped, leaving the whole text plain.
        if (boldTo > boldFrom) {
            select(boldFrom, boldTo);
            QTextCharFormat f;
            f.setFontWeight(QFont::Bold);
            w->txtMsgOut->mergeCurrentCharFormat(f);
        }
        // 1..9 covers part of both words: boldAt(2) reads the "l" of "plain" and boldAt(7) the "b"
        // of "bold".
        select(1, 9);
        // Taken before the click, so the mixed row can check that the mark was not changed.
        const bool markBefore = w->mnuFormatBold->isChecked();
        w->cmdBold->click();
        QCOMPARE(boldAt(2), expectedAt2);
        QCOMPARE(boldAt(7), expectedAt7);
        // A mixed selection leaves the button and its mark as they were.
        const bool mixed = expectedAt2 != expectedAt7;
        // In "entirely plain" both samples become bold, so the mark must be on; in "entirely bold"
        // both turn plain, so it must be off.
        const bool mark = mixed ? markBefore : expectedAt2;
        QCOMPARE(w->mnuFormatBold->isChecked(), mark);
        QCOMPARE(w->cmdBold->isChecked(), mark);
    }

    void italicAndUnderlineFromMenus()
    {
        w->txtMsgOut->setPlainText(QStringLiteral("words"));
        select(0, 5);
        w->mnuFormatItalic->trigger();
        w->mnuFormatUnderline->trigger();
        QTextCursor c(w->txtMsgOut->document());
        c.setPosition(3);
        QVERIFY(c.charFormat().fontItalic());
        QVERIFY(c.charFormat().fontUnderline());
        // The menu actions also set the matching toolbar buttons.
        QVERIFY(w->cmdItalic->isChecked() && w->cmdUnderline->isChecked());
    }

    void alignment()
    {
        w->txtMsgOut->setPlainText(QStringLiteral("line"));
        w->cmdCenter->click();
        // Only the horizontal bits are compared, so a vertical flag in the block format cannot
        // change the result.
        QCOMPARE(w->txtMsgOut->document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
        // The button and menu item of the chosen alignment are checked together, and those of the
        // other alignments are unchecked.
        QVERIFY(w->cmdCenter->isChecked() && w->mnuFormatCenter->isChecked());
        QVERIFY(!w->cmdLeft->isChecked() && !w->mnuFormatLeft->isChecked());
        w->mnuFormatRight->trigger();
        QCOMPARE(w->txtMsgOut->document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignRight);
        QVERIFY(!w->cmdCenter->isChecked());
    }

    void fontSizeMenuAndBox()
    {
        w->txtMsgOut->setPlainText(QStringLiteral("sized"));
        select(0, 5);
        w->mnuFontSizes.at(4)->trigger(); // "&24"
        QCOMPARE(w->comFontSize->currentText(), QStringLiteral("24"));
        QVERIFY(w->mnuFontSizes.at(4)->isChecked());
        // Exactly one size entry stays checked after a size is chosen.
        QCOMPARE(std::count_if(w->mnuFontSizes.begin(), w->mnuFontSizes.end(),
                               [](QAction* a) { return a->isChecked(); }),
                 1);
        QTextCursor c(w->txtMsgOut->document());
        c.setPosition(2);
        QCOMPARE(c.charFormat().fontPointSize(), 24.0);
    }

    void newAndClearStates()
    {
        // New sets gbMsgNotSent and the label; cmdClear_Click then clears the text, the flag and
        // the label.
        w->cmdNew->click();
        QVERIFY(mod->gbMsgNotSent);
        QCOMPARE(w->lblPopUpMsg->text(), QStringLiteral("New Message"));
        w->txtMsgOut->insertPlainText(QStringLiteral("x"));
        w->cmdClear_Click();
        QVERIFY(!mod->gbMsgNotSent);
        QVERIFY(w->txtMsgOut->toPlainText().isEmpty());
        QVERIFY(w->lblPopUpMsg->text().isEmpty());
        // Typing into an unnamed text makes it a new message.
        w->txtMsgOut->insertPlainText(QStringLiteral("typed"));
        QVERIFY(mod->gbMsgNotSent);
        QCOMPARE(w->lblPopUpMsg->text(), QStringLiteral("New Message"));
    }

    void editingAnOpenedFileIsNotNew()
    {
        // With gsMsgFile set, the text counts as an opened file, so typing leaves gbMsgNotSent
        // false.
        mod->gsMsgFile = QStringLiteral("20260704092958.rtf");
        mod->gbMsgNotSent = false;
        w->txtMsgOut->insertPlainText(QStringLiteral("edit"));
        QVERIFY(!mod->gbMsgNotSent);
    }

    void sendRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("notSent");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("opened");
        QTest::newRow("empty") << "" << true << "There is no message text to send..." << false;
        // Text made only of blanks and line breaks counts as empty.
        QTest::newRow("only blanks") << "   \n  " << true << "There is no message text to send..." << false;
        // Only non-blank text that is still unsent reaches the send dialog, and then no box is
        // shown.
        QTest::newRow("new text opens the dialog") << "Hello" << true << "" << true;
        QTest::newRow("already sent")
            << "Hello" << false << "The current message has been already sent..." << false;
    }
    void sendRules()
    {
        QFETCH(QString, text);
        QFETCH(bool, notSent);
        QFETCH(QString, message);
        QFETCH(bool, opened);
        bool dialog = false;
        // Stands in for the send dialog, records that it was reached and returns a default
        // OutgoingSend.
        w->sendDialog = [&dialog] {
            dialog = true;
            return OutgoingSend();
        };
        w->txtMsgOut->setPlainText(text);
        mod->gbMsgNotSent = notSent;
        w->cmdSend->click();
        QCOMPARE(dialog, opened);
        QCOMPARE(lastBox(), message);
        if (!message.isEmpty())
            QCOMPARE(MsgBox::Seam::shown().last().position, QStringLiteral("popup"));
    }

    void saveEmptyText()
    {
        bool asked = false;
        // The callback records the call and returns true; blank text must stop before it is
        // reached.
        w->saveFileDialog = [&asked] { return asked = true; };
        w->txtMsgOut->setPlainText(QStringLiteral("  "));
        w->cmdSave_Click();
        QVERIFY(!asked);
        QCOMPARE(lastBox(), QStringLiteral("There is no message file to save..."));
    }

    // Each box of the editor keeps its position, kind, text and buttons (the print question shows a
    // notice's icon over its No/Yes buttons).
    void editorBoxes_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("notSent");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("buttons");
        // A single "&OK" button, with the other two left empty.
        const QStringList ok{"&OK", "", ""};
        QTest::newRow("save, nothing written")
            << "save"
            << "out"
            << "" << true << 2 << "There is no message file to save..." << ok;
        // gsFocusBox decides which box print checks: "in" for incoming, "out" for outgoing.
        QTest::newRow("print, no incoming message")
            << "print"
            << "in"
            << "" << true << 2 << "There is no incoming message to print..." << ok;
        QTest::newRow("print, no outgoing message")
            << "print"
            << "out"
            << "" << true << 2 << "There is no outgoing message to print..." << ok;
        QTest::newRow("print question")
            << "print"
            << "out"
            << "Hello" << true << 2 << "Print outgoing message..." << QStringList{"&No", "&Yes", ""};
        QTest::newRow("send, nothing written")
            << "send"
            << "out"
            << "" << true << 2 << "There is no message text to send..." << ok;
        QTest::newRow("send, sent already")
            << "send"
            << "out"
            << "Hello" << false << 2 << "The current message has been already sent..." << ok;
    }
    void editorBoxes()
    {
        QFETCH(QString, action);
        QFETCH(QString, focus);
        QFETCH(QString, text);
        QFETCH(bool, notSent);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QStringList, buttons);
        w->txtMsgOut->setPlainText(text);
        mod->gbMsgNotSent = notSent;
        mod->gsFocusBox = focus;
        // The print dialog is stubbed to refuse, so no real dialog opens whatever answer the print
        // question gets.
        w->printDialog = [](QPrinter&) { return false; };
        if (action == QLatin1String("save"))
            w->cmdSave_Click();
        else if (action == QLatin1String("print"))
            w->cmdPrint_Click();
        else
            w->cmdSend_Click();
        // Each action must raise exactly one box.
        QCOMPARE(MsgBox::Seam::shown().size(), 1);
        const ShownMsgBox box = MsgBox::Seam::shown().first();
        QCOMPARE(box.position, QStringLiteral("popup"));
        QCOMPARE(int(box.kind), kind);
        QCOMPARE(box.text, message);
        QCOMPARE((QStringList{box.button1, box.button2, box.button3}), buttons);
    }

    void printRules()
    {
        mod->gsFocusBox = QStringLiteral("in");
        w->cmdPrint_Click();
        QCOMPARE(lastBox(), QStringLiteral("There is no incoming message to print..."));
        mod->gsFocusBox = QStringLiteral("out");
        w->cmdPrint_Click();
        QCOMPARE(lastBox(), QStringLiteral("There is no outgoing message to print..."));

        // Confirmed with "&Yes": the focused box is printed (to a PDF file here).
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        w->txtMsgOut->setPlainText(QStringLiteral("Printed greeting 4711"));
        int dialogs = 0;
        w->printDialog = [&](QPrinter& printer) {
            ++dialogs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        MsgBox::Seam::setNextAnswer(1); // "&No"
        w->cmdPrint_Click();
        QCOMPARE(dialogs, 0);
        QCOMPARE(MsgBox::Seam::shown().last().text, QStringLiteral("Print outgoing message..."));
        QCOMPARE(MsgBox::Seam::shown().last().button2, QStringLiteral("&Yes"));
        // Answer 2 picks button2, "&Yes", which calls the print callback once and writes the PDF.
        MsgBox::Seam::setNextAnswer(2);
        w->cmdPrint_Click();
        QCOMPARE(dialogs, 1);
        QVERIFY(QFile::exists(pdf));
        // Reading the text back needs pdftotext; without it the test is skipped after the file
        // check has already passed.
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext is not installed");
        QProcess p;
        p.start(pdftotext, {pdf, QStringLiteral("-")});
        // Waits up to twenty seconds for pdftotext to finish.
        QVERIFY(p.waitForFinished(20000));
        QVERIFY(
            QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("Printed greeting 4711")));
    }

    // Ctrl+Alt+S clears the outgoing editor in administrator mode only; the help key opens the help page
    // of the shared folder.
    void setupKeyClears_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("administrator") << "a" << true;
        QTest::newRow("client") << "c" << false;
    }
    void setupKeyClears()
    {
        QFETCH(QString, mode);
        QFETCH(bool, cleared);
        mod->gsUserMode = mode;
        // The window must be shown and active for the key click to reach its shortcut.
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->txtMsgOut->setPlainText(QStringLiteral("draft"));
        mod->gbMsgNotSent = true;
        w->lblPopUpMsg->setText(QStringLiteral("New Message"));
        int passwordDialogs = 0;
        w->passwordDialog = [&passwordDialogs] { ++passwordDialogs; };
        QTest::keyClick(w.get(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        // In administrator mode the shortcut opens the password callback once and clears the text,
        // the flag and the label; in client mode nothing changes.
        QCOMPARE(passwordDialogs, cleared ? 1 : 0);
        QCOMPARE(w->txtMsgOut->toPlainText().isEmpty(), cleared);
        QCOMPARE(mod->gbMsgNotSent, !cleared);
        QCOMPARE(w->lblPopUpMsg->text().isEmpty(), cleared);
    }

    void helpKeyOpensTheHelpPage()
    {
        QTemporaryDir shared;
        QFile page(shared.filePath(QStringLiteral("Tidings.htm")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html></html>");
        page.close();
        mod->gsDataPath = shared.path();
        UrlRecorder recorder;
        // File URLs go to the recorder instead of the desktop; the handler is removed again before
        // the check, so later tests get the default handling.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w.get(), Qt::Key_F1);
        w->mnuHelpHelp->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        const QUrl expected = QUrl::fromLocalFile(shared.filePath(QStringLiteral("Tidings.htm")));
        // F1 and the Help menu item each open Tidings.htm in gsDataPath, so the same URL is
        // recorded twice.
        QCOMPARE(recorder.opened, (QList<QUrl>{expected, expected}));
    }

    void clipboard()
    {
        w->txtMsgOut->setPlainText(QStringLiteral("cut this out"));
        // 4..9 is "this "; cutting leaves "cut out", pasting at the start puts "this " back, and
        // deleting 0..5 removes it again.
        select(4, 9);
        w->cmdCut_Click();
        QCOMPARE(w->txtMsgOut->toPlainText(), QStringLiteral("cut out"));
        select(0, 0);
        w->cmdPaste_Click();
        QCOMPARE(w->txtMsgOut->toPlainText(), QStringLiteral("this cut out"));
        select(0, 5);
        w->cmdDelete_Click();
        QCOMPARE(w->txtMsgOut->toPlainText(), QStringLiteral("cut out"));
    }
};

// QTEST_MAIN creates a full QApplication, which the shown windows and widgets need.
QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
