// The user's default formatting in the outgoing-message editor: in force for the first character typed
// wherever the caret is put, never making a sent text new; the format buttons and marks following the
// caret and the selection; sizes outside the size box's list.
#include "client/frmTidings.h"
#include "client/modTidings.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

class TestEditorDefaults : public QObject
{
    Q_OBJECT
    std::unique_ptr<modTidings> mod;
    std::unique_ptr<frmTidings> w;

    QTextCharFormat formatAt(int pos) const
    {
        QTextCursor c(w->txtMsgOut->document());
        c.setPosition(pos);
        return c.charFormat();
    }
    void select(int from, int to)
    {
        QTextCursor c = w->txtMsgOut->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        w->txtMsgOut->setTextCursor(c);
    }
    // "plain BOLD" with the second word bold.
    void mixedText()
    {
        w->txtMsgOut->clear();
        QTextCursor c(w->txtMsgOut->document());
        c.insertText(QStringLiteral("plain "));
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        c.insertText(QStringLiteral("BOLD"), bold);
    }

private slots:
    void initTestCase() { MsgBox::Seam::setAnswering(true); }
    void init()
    {
        MsgBox::Seam::clear();
        mod = std::make_unique<modTidings>();
        mod->gsUserMode = QStringLiteral("a");
        mod->gsUserFontSize = QStringLiteral("14");
        mod->gsUserColor = QStringLiteral("16711680"); // blue as 0x00BBGGRR
        mod->gsUserBold = QStringLiteral("t");
        mod->gsUserItalic = QStringLiteral("f");
        mod->gbFirstActivate = true;
        w = std::make_unique<frmTidings>(*mod);
        w->SetUsrDefaults();
    }
    void cleanup()
    {
        w.reset();
        mod.reset();
    }

    // However the caret reaches the empty editor, the first character typed has the user's size,
    // colour and weight.
    void firstCharacterTyped_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("typed at once") << 0;
        QTest::newRow("click into the editor") << 1;
        QTest::newRow("first activation, then a click") << 2;
        QTest::newRow("caret set by a fresh cursor") << 3;
        QTest::newRow("focus out and back") << 4;
    }
    void firstCharacterTyped()
    {
        QFETCH(int, way);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        switch (way) {
        case 1:
            QTest::mouseClick(w->txtMsgOut->viewport(), Qt::LeftButton, {}, QPoint(40, 20));
            break;
        case 2:
            w->Form_Activate();
            QTest::mouseClick(w->txtMsgOut->viewport(), Qt::LeftButton, {}, QPoint(200, 60));
            break;
        case 3:
            w->txtMsgOut->setTextCursor(QTextCursor(w->txtMsgOut->document()));
            break;
        case 4:
            w->lvMsg->setFocus();
            w->txtMsgOut->setFocus();
            break;
        default:
            break;
        }
        w->txtMsgOut->setFocus();
        QTest::keyClicks(w->txtMsgOut, QStringLiteral("Hi"));
        QCOMPARE(w->txtMsgOut->toPlainText(), QStringLiteral("Hi"));
        for (int pos : {1, 2}) {
            const QTextCharFormat f = formatAt(pos);
            QCOMPARE(f.fontPointSize(), 14.0);
            QCOMPARE(f.foreground().color(), QColor(0, 0, 255));
            QVERIFY(f.fontWeight() > QFont::Normal);
        }
        QCOMPARE(w->comFontSize->currentText(), QStringLiteral("14"));
    }

    // Putting the defaults in force again only formats: a sent text stays sent, an unsent one new.
    void defaultsLeaveTheSendState_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("notSent");
        QTest::newRow("tray click, sent text") << 0 << false;
        QTest::newRow("tray click, new text") << 0 << true;
        QTest::newRow("defaults applied, sent text") << 1 << false;
        QTest::newRow("profile reload at activation, sent text") << 2 << false;
    }
    void defaultsLeaveTheSendState()
    {
        QFETCH(int, how);
        QFETCH(bool, notSent);
        mod->gbFirstActivate = false;
        w->txtMsgOut->setPlainText(QStringLiteral("Lunch at noon\nFrom: maria"));
        select(0, 5); // a selection: the defaults reformat it
        const QString label =
            notSent ? QStringLiteral("New Message") : QStringLiteral("Outgoing message has been sent...");
        w->lblPopUpMsg->setText(label);
        mod->gbMsgNotSent = notSent;
        mod->gsMsgFile.clear();
        switch (how) {
        case 0:
            w->trayClicked();
            break;
        case 1:
            w->SetUsrDefaults();
            break;
        default:
            // Without a shared folder the reload finds no profile; keep the administrator for this test.
            mod->gbReloadUser = false;
            w->SetUsrDefaults();
            w->Form_Activate();
            break;
        }
        QCOMPARE(mod->gbMsgNotSent, notSent);
        QCOMPARE(w->lblPopUpMsg->text(), label);
        QVERIFY(formatAt(3).fontWeight() > QFont::Normal); // the defaults did apply
        bool dialog = false;
        w->sendDialog = [&dialog] {
            dialog = true;
            return OutgoingSend();
        };
        w->cmdSend_Click();
        QCOMPARE(dialog, notSent);
        if (!notSent)
            QCOMPARE(MsgBox::Seam::shown().last().text,
                     QStringLiteral("The current message has been already sent..."));
        // The user's own edit still makes an unnamed sent text new.
        if (!notSent) {
            w->txtMsgOut->moveCursor(QTextCursor::End);
            w->txtMsgOut->insertPlainText(QStringLiteral("!"));
            QVERIFY(mod->gbMsgNotSent);
            QCOMPARE(w->lblPopUpMsg->text(), QStringLiteral("New Message"));
        }
    }

    // The buttons and menu marks show the format under the caret or of the selection; a mixed selection
    // leaves them as they were.
    void marksFollowTheCaret()
    {
        mixedText();
        w->txtMsgOut->moveCursor(QTextCursor::End);
        QVERIFY(w->cmdBold->isChecked() && w->mnuFormatBold->isChecked());
        select(1, 1);
        QVERIFY(!w->cmdBold->isChecked() && !w->mnuFormatBold->isChecked());
        select(0, 4); // "plai": plain
        QVERIFY(!w->cmdBold->isChecked());
        select(7, 9); // inside "BOLD"
        QVERIFY(w->cmdBold->isChecked() && w->mnuFormatBold->isChecked());
        select(2, 9); // mixed: left as it was
        QVERIFY(w->cmdBold->isChecked() && w->mnuFormatBold->isChecked());
        select(1, 1);
        select(1, 9); // mixed again, coming from plain
        QVERIFY(!w->cmdBold->isChecked() && !w->mnuFormatBold->isChecked());
        // Italic and underline follow in the same way.
        QTextCursor c(w->txtMsgOut->document());
        c.setPosition(0);
        c.setPosition(5, QTextCursor::KeepAnchor);
        QTextCharFormat iu;
        iu.setFontItalic(true);
        iu.setFontUnderline(true);
        c.mergeCharFormat(iu);
        select(2, 3);
        QVERIFY(w->cmdItalic->isChecked() && w->mnuFormatItalic->isChecked());
        QVERIFY(w->cmdUnderline->isChecked() && w->mnuFormatUnderline->isChecked());
        select(8, 8);
        QVERIFY(!w->cmdItalic->isChecked() && !w->cmdUnderline->isChecked());
    }

    void alignmentMarksFollowTheParagraph()
    {
        w->txtMsgOut->setPlainText(QStringLiteral("left\ncentred\nright"));
        QTextBlock centred = w->txtMsgOut->document()->findBlockByNumber(1);
        QTextBlock right = w->txtMsgOut->document()->findBlockByNumber(2);
        QTextCursor c(centred);
        QTextBlockFormat bf;
        bf.setAlignment(Qt::AlignHCenter);
        c.mergeBlockFormat(bf);
        c = QTextCursor(right);
        bf.setAlignment(Qt::AlignRight);
        c.mergeBlockFormat(bf);
        const int inCentred = centred.position() + 2, inRight = right.position() + 2;
        select(inCentred, inCentred);
        QVERIFY(w->cmdCenter->isChecked() && w->mnuFormatCenter->isChecked());
        QVERIFY(!w->cmdLeft->isChecked() && !w->cmdRight->isChecked());
        select(inRight, inRight);
        QVERIFY(w->cmdRight->isChecked() && w->mnuFormatRight->isChecked() && !w->cmdCenter->isChecked());
        select(1, 1);
        QVERIFY(w->cmdLeft->isChecked() && w->mnuFormatLeft->isChecked() && !w->cmdRight->isChecked());
        select(1, inRight); // paragraphs of three alignments: left as they were
        QVERIFY(w->cmdLeft->isChecked() && !w->cmdCenter->isChecked() && !w->cmdRight->isChecked());
    }

    // A profile size outside the list is still shown, and used; the list keeps its five sizes otherwise.
    void sizeOutsideTheList_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("checkedMenu");
        const QStringList five{"10", "12", "14", "18", "24"};
        QTest::newRow("in the list") << "18" << five << 3;
        QTest::newRow("between") << "16" << QStringList{"10", "12", "14", "16", "18", "24"} << -1;
        QTest::newRow("below") << "8" << QStringList{"8", "10", "12", "14", "18", "24"} << -1;
        QTest::newRow("above") << "36" << QStringList{"10", "12", "14", "18", "24", "36"} << -1;
    }
    void sizeOutsideTheList()
    {
        QFETCH(QString, size);
        QFETCH(QStringList, items);
        QFETCH(int, checkedMenu);
        // A size shown earlier does not linger in the list.
        mod->gsUserFontSize = QStringLiteral("11");
        w->SetUsrDefaults();
        mod->gsUserFontSize = size;
        w->SetUsrDefaults();
        QCOMPARE(w->comFontSize->currentText(), size);
        QStringList shown;
        for (int i = 0; i < w->comFontSize->count(); ++i)
            shown << w->comFontSize->itemText(i);
        QCOMPARE(shown, items);
        for (int i = 0; i < w->mnuFontSizes.size(); ++i)
            QCOMPARE(w->mnuFontSizes.at(i)->isChecked(), i == checkedMenu);
        w->txtMsgOut->insertPlainText(QStringLiteral("x"));
        QCOMPARE(formatAt(1).fontPointSize(), size.toDouble());
    }
};

QTEST_MAIN(TestEditorDefaults)
#include "tst_editor_defaults.moc"
