// The outgoing-message editor of the main window in administrator mode: formatting, clipboard, the
// new/sent state, printing, and handing the text to the send, open and save dialogs.
#include "client/frmTidings.h"
#include "client/modTidings.h"
#include "common/identity.h"
#include "common/rtf/rtfcodec.h"
#include "common/ui/colornumber.h"
#include "common/ui/windowutils.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace
{
enum Style { Bold, Italic, Underline };

// Bold counts any weight above Normal, so a demi-bold run also reads as bold, and any value other
// than Bold or Italic tests underline.
bool hasStyle(const QTextCharFormat& f, int which)
{
    switch (which) {
    case Bold:
        return f.fontWeight() > QFont::Normal;
    case Italic:
        return f.fontItalic();
    default:
        return f.fontUnderline();
    }
}

// Whether the selection (or the caret's format) is entirely in the style, entirely without, or mixed.
enum class Coverage { All, None, Mixed };
// Without a selection the caret's format decides alone, so the result is then never Mixed. With
// one, it walks every fragment that overlaps the range from selectionStart to selectionEnd.
// Example: selecting 3..8 over "abc" bold (0–3), "def" plain (3–6) and "gh" bold (6–8) skips
// "abc", because 0+3 <= 3, and the other two leave any true and all false, giving Mixed.
Coverage coverage(QTextEdit* edit, int which)
{
    const QTextCursor c = edit->textCursor();
    if (!c.hasSelection())
        return hasStyle(c.charFormat(), which) ? Coverage::All : Coverage::None;
    bool any = false, all = true;
    const int start = c.selectionStart(), end = c.selectionEnd();
    // The block that starts exactly at end is still visited, but its fragments are dropped by the
    // >= end test below.
    for (QTextBlock b = edit->document()->findBlock(start); b.isValid() && b.position() <= end;
         b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            // A fragment that only touches the selection at one edge is outside it and does not
            // vote.
            if (frag.position() + frag.length() <= start || frag.position() >= end)
                continue;
            const bool in = hasStyle(frag.charFormat(), which);
            any = any || in;
            all = all && in;
        }
    }
    // If no fragment overlaps, for example a selection over nothing but a paragraph break, all is
    // still true and the answer is All.
    return all ? Coverage::All : any ? Coverage::Mixed : Coverage::None;
}
} // namespace

void frmTidings::connectEditor()
{
    // Either pointer may be null; cmdColor and cmdSend pass no menu action and get only their
    // button connected.
    auto both = [this](QToolButton* b, QAction* a, void (frmTidings::*slot)()) {
        if (b)
            connect(b, &QToolButton::clicked, this, slot);
        if (a)
            connect(a, &QAction::triggered, this, slot);
    };
    both(cmdNew, mnuFileNew, &frmTidings::cmdNew_Click);
    both(cmdOpen, mnuFileOpen, &frmTidings::cmdOpen_Click);
    both(cmdSave, mnuFileSave, &frmTidings::cmdSave_Click);
    both(cmdPrint, mnuFilePrint, &frmTidings::cmdPrint_Click);
    both(cmdCut, mnuEditCut, &frmTidings::cmdCut_Click);
    both(cmdCopy, mnuEditCopy, &frmTidings::cmdCopy_Click);
    both(cmdPaste, mnuEditPaste, &frmTidings::cmdPaste_Click);
    both(cmdDelete, mnuEditDelete, &frmTidings::cmdDelete_Click);
    both(cmdClear, mnuEditClear, &frmTidings::cmdClear_Click);
    both(cmdBold, mnuFormatBold, &frmTidings::cmdBold_Click);
    both(cmdItalic, mnuFormatItalic, &frmTidings::cmdItalic_Click);
    both(cmdUnderline, mnuFormatUnderline, &frmTidings::cmdUnderline_Click);
    both(cmdLeft, mnuFormatLeft, &frmTidings::cmdLeft_Click);
    both(cmdCenter, mnuFormatCenter, &frmTidings::cmdCenter_Click);
    both(cmdRight, mnuFormatRight, &frmTidings::cmdRight_Click);
    both(cmdColor, nullptr, &frmTidings::cmdColor_Click);
    both(cmdSend, nullptr, &frmTidings::cmdSend_Click);
    // A top-level menu entry opens its modal dialog once the menu bar has let go of it, so the entry
    // does not stay highlighted while the dialog is open.
    connect(mnuSendMsg, &QAction::triggered, this,
            [this] { QTimer::singleShot(0, this, &frmTidings::cmdSend_Click); });
    // activated fires only on a user's pick, not on setCurrentText, so the menu's font sizes below
    // call comFontSize_Click themselves.
    connect(comFontSize, &QComboBox::activated, this, &frmTidings::comFontSize_Click);
    for (QAction* a : mnuFontSizes) {
        connect(a, &QAction::triggered, this, [this, a] {
            // The menu text may carry '&' accelerator markers; they are removed so the combo
            // shows, and comFontSize_Click reads, just the size.
            comFontSize->setCurrentText(a->text().remove(QLatin1Char('&')));
            comFontSize_Click();
        });
    }
    connect(txtMsgOut, &QTextEdit::textChanged, this, &frmTidings::txtMsgOut_Change);
    // All three signals refresh the marks, because moving through a selection, changing it and
    // changing the caret's format can each happen without the others.
    connect(txtMsgOut, &QTextEdit::cursorPositionChanged, this, &frmTidings::updateFormatMarks);
    connect(txtMsgOut, &QTextEdit::selectionChanged, this, &frmTidings::updateFormatMarks);
    connect(txtMsgOut, &QTextEdit::currentCharFormatChanged, this, &frmTidings::updateFormatMarks);
    // Both boxes are filtered so that focus changes record which box cmdPrint should print.
    txtMsgIn->installEventFilter(this);
    txtMsgOut->installEventFilter(this);

    auto* clearKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_C), this);
    // The shortcut works anywhere in this window, not only inside the editor.
    clearKey->setContext(Qt::WindowShortcut);
    connect(clearKey, &QShortcut::activated, this, &frmTidings::cmdClear_Click);
}

bool frmTidings::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == txtMsgIn)
            m.gsFocusBox = QStringLiteral("in");
        else if (watched == txtMsgOut)
            m.gsFocusBox = QStringLiteral("out");
    }
    // Tab leaves the editor; Ctrl+Tab types a tab.
    if (watched == txtMsgOut && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only Ctrl alone qualifies; Ctrl+Shift+Tab and plain Tab go on to the base class.
        // Returning true keeps QTextEdit from also handling the key.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
            txtMsgOut->textCursor().insertText(QStringLiteral("\t"));
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmTidings::showNotice(const QString& text)
{
    m.tell(QStringLiteral("popup"), text);
}

// QTextEdit::clear also drops the undo history, so unlike cmdClear a new message cannot be undone.
// The text counts as not sent even while still empty, and with no file name.
void frmTidings::cmdNew_Click()
{
    lblPopUpMsg->setText(QStringLiteral("New Message"));
    m.gbMsgNotSent = true;
    m.gsMsgFile.clear();
    txtMsgOut->clear();
    // Defaults are applied after clearing, so the empty document starts in the user's formatting.
    SetUsrDefaults();
    txtMsgOut->setFocus();
}

void frmTidings::cmdClear_Click()
{
    // One step of the editor's undo: the text and its formatting come back together.
    QTextCursor step(txtMsgOut->document());
    // The removal in clearOutgoing and the defaults from SetUsrDefaults share this edit block, so
    // a single undo brings back both the text and its old formatting.
    step.beginEditBlock();
    clearOutgoing();
    SetUsrDefaults();
    step.endEditBlock();
    txtMsgOut->setFocus();
}

void frmTidings::clearOutgoing()
{
    lblPopUpMsg->clear();
    // With signals blocked, neither txtMsgOut_Change nor updateFormatMarks runs during the
    // removal, which is why m_unsent and the flags are reset by hand below.
    txtMsgOut->blockSignals(true);
    // Removed as an edit, not by emptying the document, so that it can be undone.
    QTextCursor all(txtMsgOut->document());
    all.select(QTextCursor::Document);
    all.removeSelectedText();
    // The one empty block left behind keeps the old paragraph and character formats until they are
    // reset here; without this, new typing would inherit them.
    all.setBlockFormat(QTextBlockFormat());
    all.setBlockCharFormat(QTextCharFormat());
    txtMsgOut->setCurrentCharFormat(QTextCharFormat());
    txtMsgOut->blockSignals(false);
    m_unsent = {};
    // A cleared editor reads as already sent, so cmdSend refuses it until txtMsgOut_Change marks
    // new text.
    m.gbMsgNotSent = false;
    m.gsMsgFile.clear();
    m.gsMsgKind.clear();
}

void frmTidings::txtMsgOut_Change()
{
    // The program's own formatting (the user's defaults) is no edit of the text.
    if (m_applyingDefaults)
        return;
    // A list that could not be broadcast belongs to the text as it was saved.
    if (!m.gbLoadingFile)
        m_unsent = {};
    // This check comes after m_unsent is cleared, so even edits during the first activation drop a
    // saved failed list; only loading keeps it.
    if (m.gbFirstActivate || m.gbLoadingFile)
        return;
    // Only the first edit of unsaved text flips the state. Text loaded from a file already has
    // gsMsgFile set and keeps its file label.
    if (!txtMsgOut->document()->isEmpty() && m.gsMsgFile.isEmpty() && !m.gbMsgNotSent) {
        m.gbMsgNotSent = true;
        lblPopUpMsg->setText(QStringLiteral("New Message"));
        fraOutMsg->setTitle(QStringLiteral("Outgoing Message"));
    }
}

void frmTidings::cmdOpen_Click()
{
    if (!openFileDialog)
        return;
    // The dialog hook reports a cancel with false and is expected to leave the chosen name in
    // m.gsMsgFile; an empty name also stops here.
    if (!openFileDialog() || m.gsMsgFile.isEmpty())
        return;
    // While gbLoadingFile is set, the textChanged signals from the load neither clear m_unsent nor
    // relabel the message. It is reset on the failure path as well as on success.
    m.gbLoadingFile = true;
    lblPopUpMsg->setText(QStringLiteral("Message file to send: ") + m.gsMsgFile);
    QString error;
    if (!Rtf::loadFile(m.gsMsgPath + QLatin1Char('/') + m.gsMsgFile, txtMsgOut->document(), &error)) {
        m.gbLoadingFile = false;
        m.reportError(QStringLiteral("cmdOpen"), 53, error);
        return;
    }
    txtMsgOut->moveCursor(QTextCursor::End);
    m.gbLoadingFile = false;
    // A loaded file is always ready to send, whatever state the editor was in before.
    m.gbMsgNotSent = true;
    txtMsgOut->setFocus();
}

void frmTidings::cmdSave_Click()
{
    // Text that is only whitespace counts as nothing to save. Saving leaves gbMsgNotSent as it
    // was.
    if (txtMsgOut->toPlainText().trimmed().isEmpty()) {
        showNotice(QStringLiteral("There is no message file to save..."));
        txtMsgOut->setFocus();
        return;
    }
    // A missing hook, a cancelled dialog or an empty file name all end quietly.
    if (!saveFileDialog || !saveFileDialog() || m.gsMsgFile.isEmpty())
        return;
    QString error;
    if (!Rtf::saveFile(m.gsMsgPath + QLatin1Char('/') + m.gsMsgFile, txtMsgOut->document(), &error)) {
        m.reportError(QStringLiteral("cmdSave"), 75, error);
        return;
    }
    lblPopUpMsg->setText(QStringLiteral("Message file saved as: ") + m.gsMsgFile);
    txtMsgOut->setFocus();
}

void frmTidings::cmdPrint_Click()
{
    // Anything but "in", including the empty value before either box has had focus, prints the
    // outgoing box.
    const bool incoming = m.gsFocusBox == QLatin1String("in");
    QTextEdit* box = incoming ? txtMsgIn : txtMsgOut;
    // document()->isEmpty is true only with no characters at all, so a box holding only spaces
    // still prints.
    if (box->document()->isEmpty()) {
        showNotice(incoming ? QStringLiteral("There is no incoming message to print...")
                            : QStringLiteral("There is no outgoing message to print..."));
        return;
    }
    // The print question shows a notice's icon over its No/Yes buttons.
    if (!m.ask(QStringLiteral("popup"),
               incoming ? QStringLiteral("Print incoming message...")
                        : QStringLiteral("Print outgoing message..."),
               2))
        return;
    QPrinter printer;
    printer.setCopyCount(1);
    // A printDialog hook, when set, replaces the Qt dialog. The built-in one hides the page-range
    // choice, so the whole document always prints.
    const bool go = printDialog ? printDialog(printer) : [&] {
        QPrintDialog dialog(&printer, this);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        return dialog.exec() == QDialog::Accepted;
    }();
    if (!go)
        return;
    box->document()->print(&printer);
}

void frmTidings::cmdCut_Click()
{
    // Copy runs first because delete removes the selection it reads. With no selection both steps
    // do nothing but refocus.
    cmdCopy_Click();
    cmdDelete_Click();
}

void frmTidings::cmdCopy_Click()
{
    // Only plain text goes to the clipboard, and the clipboard is left untouched when nothing is
    // selected.
    const QString text = txtMsgOut->textCursor().selection().toPlainText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
    txtMsgOut->setFocus();
}

void frmTidings::cmdPaste_Click()
{
    // The clipboard's plain text replaces any selection and takes the caret's current character
    // format.
    txtMsgOut->textCursor().insertText(QApplication::clipboard()->text());
    txtMsgOut->setFocus();
}

void frmTidings::cmdDelete_Click()
{
    txtMsgOut->textCursor().removeSelectedText();
    txtMsgOut->setFocus();
}

void frmTidings::mergeOutFormat(const QTextCharFormat& format)
{
    // On an empty document the format also goes into the sole block's character format, which is
    // where an empty paragraph's caret takes its format from.
    txtMsgOut->mergeCurrentCharFormat(format);
    if (txtMsgOut->document()->isEmpty()) {
        QTextCursor block(txtMsgOut->document());
        block.mergeBlockCharFormat(format);
    }
}

// None turns the style on and All turns it off. For Mixed, for example a half-bold selection, the
// text is untouched and the checkable button is put back to m_styleShown, undoing the flip the
// click itself made.
void frmTidings::toggleStyle(int which, QToolButton* button, QAction* mark)
{
    const Coverage c = coverage(txtMsgOut, which);
    if (c != Coverage::Mixed) {
        const bool on = c == Coverage::None;
        QTextCharFormat f;
        if (which == Bold)
            f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        else if (which == Italic)
            f.setFontItalic(on);
        else
            f.setFontUnderline(on);
        mergeOutFormat(f);
        m_styleShown[which] = on;
    }
    // A mixed selection is left alone, and so are the button and its mark (a click has toggled one).
    button->setChecked(m_styleShown[which]);
    mark->setChecked(m_styleShown[which]);
    txtMsgOut->setFocus();
}

void frmTidings::updateFormatMarks()
{
    const struct {
        int which;
        QToolButton* button;
        QAction* mark;
    } styles[] = {{Bold, cmdBold, mnuFormatBold},
                  {Italic, cmdItalic, mnuFormatItalic},
                  {Underline, cmdUnderline, mnuFormatUnderline}};
    for (const auto& st : styles) {
        const Coverage c = coverage(txtMsgOut, st.which);
        // A Mixed selection keeps the last shown state, so moving across mixed text does not
        // toggle the marks.
        if (c != Coverage::Mixed)
            m_styleShown[st.which] = c == Coverage::All;
        st.button->setChecked(m_styleShown[st.which]);
        st.mark->setChecked(m_styleShown[st.which]);
    }
    // The alignment of the paragraphs under the selection, when they share one of the three.
    const QTextCursor cur = txtMsgOut->textCursor();
    const QTextDocument* doc = txtMsgOut->document();
    const QTextBlock last = doc->findBlock(cur.selectionEnd());
    auto kindOf = [](Qt::Alignment a) {
        // The centre bit is tested before right. An unset alignment (0) and AlignLeft both fall to
        // 0, meaning left.
        if (a & Qt::AlignHCenter)
            return 1;
        if (a & Qt::AlignRight)
            return 2;
        if (a & Qt::AlignJustify)
            return 3;
        return 0;
    };
    // -1 means no block seen yet and -2 means the blocks disagree. For example, a centred
    // paragraph followed by a right-aligned one gives -2.
    int shared = -1;
    for (QTextBlock b = doc->findBlock(cur.selectionStart()); b.isValid(); b = b.next()) {
        const int k = kindOf(b.blockFormat().alignment());
        if (shared >= 0 && k != shared) {
            shared = -2;
            break;
        }
        shared = k;
        if (b == last)
            break;
    }
    // On a disagreement, or with justified text (3), the alignment buttons keep their state; the
    // style marks above are already updated.
    if (shared < 0 || shared > 2)
        return;
    QToolButton* buttons[3] = {cmdLeft, cmdCenter, cmdRight};
    QAction* marks[3] = {mnuFormatLeft, mnuFormatCenter, mnuFormatRight};
    for (int i = 0; i < 3; ++i) {
        buttons[i]->setChecked(i == shared);
        marks[i]->setChecked(i == shared);
    }
}

void frmTidings::cmdBold_Click()
{
    toggleStyle(Bold, cmdBold, mnuFormatBold);
}
void frmTidings::cmdItalic_Click()
{
    toggleStyle(Italic, cmdItalic, mnuFormatItalic);
}
void frmTidings::cmdUnderline_Click()
{
    toggleStyle(Underline, cmdUnderline, mnuFormatUnderline);
}

void frmTidings::setAlignment(Qt::Alignment align)
{
    // This applies to every paragraph under the selection, or to the caret's paragraph, and
    // exactly one of the three buttons and marks ends up checked.
    txtMsgOut->setAlignment(align);
    const struct {
        QToolButton* button;
        QAction* mark;
        Qt::Alignment align;
    } all[] = {{cmdLeft, mnuFormatLeft, Qt::AlignLeft},
               {cmdCenter, mnuFormatCenter, Qt::AlignHCenter},
               {cmdRight, mnuFormatRight, Qt::AlignRight}};
    for (const auto& a : all) {
        a.button->setChecked(a.align == align);
        a.mark->setChecked(a.align == align);
    }
    txtMsgOut->setFocus();
}

void frmTidings::cmdLeft_Click()
{
    setAlignment(Qt::AlignLeft);
}
void frmTidings::cmdCenter_Click()
{
    setAlignment(Qt::AlignHCenter);
}
void frmTidings::cmdRight_Click()
{
    setAlignment(Qt::AlignRight);
}

void frmTidings::comFontSize_Click()
{
    // Only a positive size is applied; anything else still refocuses the editor and runs
    // CheckFontMenu.
    const double size = Text::val(comFontSize->currentText());
    if (size > 0) {
        QTextCharFormat f;
        f.setFontPointSize(size);
        mergeOutFormat(f);
    }
    txtMsgOut->setFocus();
    CheckFontMenu();
}

void frmTidings::showTextColor(const QColor& color)
{
    // Only the combo's text is tinted, as a sign of the current colour; the document is not
    // touched here.
    QPalette p = comFontSize->palette();
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::ButtonText, color);
    comFontSize->setPalette(p);
}

void frmTidings::setTextColor(qint32 colorNumber)
{
    // The colour number is turned into a QColor by ColorNumber, then merged as the foreground, so
    // an empty editor keeps it as well.
    const QColor color = ColorNumber::toColor(colorNumber);
    QTextCharFormat f;
    f.setForeground(color);
    mergeOutFormat(f);
    showTextColor(color);
    txtMsgOut->setFocus();
}

// The lambdas capture this, so the bundle is usable only while this window exists.
OutgoingMessage frmTidings::outgoingMessage()
{
    OutgoingMessage message;
    message.window = this;
    message.document = txtMsgOut->document();
    // The bool is mapped onto WindowUtils' own True and False values for LockUpdate.
    message.lockDrawing = [this](bool suspend) {
        WindowUtils::LockUpdate(txtMsgOut, suspend ? WindowUtils::True : WindowUtils::False);
    };
    message.caretToEnd = [this] { txtMsgOut->moveCursor(QTextCursor::End); };
    message.setStatus = [this](const QString& text) { setPopUpMsg(text); };
    return message;
}

void frmTidings::setPopUpMsg(const QString& text)
{
    lblPopUpMsg->setText(text);
}

void frmTidings::cmdColor_Click()
{
    // The palette gives each colour to the text itself, through setTextColor.
    if (colorDialog)
        colorDialog();
}

void frmTidings::cmdSend_Click()
{
    // Whitespace-only text counts as empty here, the same as in cmdSave.
    if (txtMsgOut->toPlainText().trimmed().isEmpty()) {
        showNotice(QStringLiteral("There is no message text to send..."));
        txtMsgOut->setFocus();
    } else if (m.gbMsgNotSent && !m_unsent.kind.isEmpty()) {
        // The last broadcast failed and the text is unchanged: send the same list for the same file.
        m.gsMsgKind = m_unsent.kind;
        // The same kind, list and count as the failed attempt are restored, and gbSendPending is
        // set before sendPending runs.
        m.gsSendList = m_unsent.list;
        m.giSendCount = m_unsent.count;
        m.gbSendPending = true;
        sendPending();
    } else if (m.gbMsgNotSent) {
        // Broadcast at once rather than wait for the window to be activated again: without a window
        // manager, or with the focus elsewhere, that activation may never come.
        if (sendDialog && sendDialog().pending)
            sendPending();
    } else {
        // This is reached after cmdClear or once the text has been sent, until an edit or a file
        // load marks it unsent again.
        showNotice(QStringLiteral("The current message has been already sent..."));
        txtMsgOut->setFocus();
    }
}
