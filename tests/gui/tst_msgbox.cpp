// The system message boxes of both programs: layout by request, Result, fields cleared on close.
#include "dialogs/frmTidingsMsgBox.h"
#include "frmTidingsSchMsgBox.h"
#include "twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestMsgBox : public QObject {
    Q_OBJECT
private slots:
    void layout_data()
    {
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("press");
        QTest::newRow("notice") << QStringList{"&OK", "", ""} << 1;
        QTest::newRow("question yes") << QStringList{"&No", "&Yes", ""} << 2;
        QTest::newRow("question no") << QStringList{"&No", "&Yes", ""} << 1;
        QTest::newRow("three buttons") << QStringList{"&Cancel", "&No", "&Yes"} << 3;
        QTest::newRow("only the second") << QStringList{"", "&Yes", ""} << 2;
    }
    void layout()
    {
        QFETCH(QStringList, buttons);
        QFETCH(int, press);
        MsgBoxRequest req;
        req.Position = QStringLiteral("screen");
        req.Kind = 1;
        req.Text = QStringLiteral("Update global configuration...");
        req.Button1 = buttons[0];
        req.Button2 = buttons[1];
        req.Button3 = buttons[2];
        frmTidingsMsgBox box(req, nullptr);
        box.Form_Load();
        box.show();
        QCOMPARE(box.windowTitle(), QStringLiteral("Tidings"));
        QCOMPARE(box.lblMsgBox->text(), req.Text);
        QVERIFY(!box.imgMsgBox[0]->pixmap().isNull());
        // Button 1 is the rightmost, 2 left of it, 3 leftmost; an empty caption hides the button.
        const int lefts[4] = {0, 2520, 1650, 780};
        for (int i = 1; i <= 3; ++i) {
            QCOMPARE(box.cmdMsgBox[i]->isVisible(), !buttons[i - 1].isEmpty());
            QCOMPARE(box.cmdMsgBox[i]->text(), buttons[i - 1]);
            QCOMPARE(box.cmdMsgBox[i]->x(), Twips::toPxX(lefts[i]));
        }
        QVERIFY(box.cmdMsgBox[1]->x() > box.cmdMsgBox[2]->x());
        QCOMPARE(box.size(), QSize(Twips::toPxX(3435), Twips::toPxY(1380)));
        // No button has the focus, so Enter does not answer by accident.
        box.activateWindow();
        QTRY_VERIFY(box.txtSetFocus->hasFocus() || !QGuiApplication::focusWindow());
        box.cmdMsgBox[press]->click();
        QCOMPARE(int(req.Result), press);
        QVERIFY(req.Text.isEmpty());
        QVERIFY(req.Button1.isEmpty() && req.Button2.isEmpty() && req.Button3.isEmpty());
        QVERIFY(req.Position.isEmpty());
        QCOMPARE(int(req.Kind), 0);
        QVERIFY(!box.isVisible());
    }

    void iconFollowsKind()
    {
        QImage pictures[5];
        for (int kind = 1; kind <= 4; ++kind) {
            MsgBoxRequest req;
            req.Kind = static_cast<qint16>(kind);
            req.Button1 = QStringLiteral("&OK");
            frmTidingsMsgBox box(req, nullptr);
            box.Form_Load();
            pictures[kind] = box.imgMsgBox[0]->pixmap().toImage();
            QVERIFY(!pictures[kind].isNull());
        }
        for (int a = 1; a <= 4; ++a)
            for (int b = a + 1; b <= 4; ++b)
                QVERIFY2(pictures[a] != pictures[b], "each kind has its own picture");
        MsgBoxRequest req;
        req.Kind = 9;
        frmTidingsMsgBox box(req, nullptr);
        box.Form_Load();
        QVERIFY(box.imgMsgBox[0]->pixmap().isNull());
    }

    void closingWithoutButtonKeepsResult()
    {
        MsgBoxRequest req;
        req.Kind = 1;
        req.Text = QStringLiteral("Delete?");
        req.Button1 = QStringLiteral("&No");
        req.Button2 = QStringLiteral("&Yes");
        req.Result = 1;
        frmTidingsMsgBox box(req, nullptr);
        box.Form_Load();
        box.show();
        box.reject(); // Escape or the close box
        QCOMPARE(int(req.Result), 1);
        QVERIFY(req.Text.isEmpty());
        QCOMPARE(int(req.Kind), 0);
    }

    void longTextGrowsTheBox()
    {
        MsgBoxRequest req;
        req.Kind = 3;
        req.Text = QStringLiteral("gsUserData Path Error # 75\r") + QString(400, QLatin1Char('x')).replace(
                                                                          QStringLiteral("xxxxxxxx"), QStringLiteral("word "));
        req.Button1 = QStringLiteral("&OK");
        frmTidingsMsgBox box(req, nullptr);
        box.Form_Load();
        QVERIFY(box.height() > Twips::toPxY(1380));
        QVERIFY(box.cmdMsgBox[1]->geometry().top() >= box.lblMsgBox->geometry().bottom());
        QVERIFY(box.cmdMsgBox[1]->geometry().bottom() <= box.height());
    }

    void centredOverTheAskingWindow()
    {
        QWidget owner;
        owner.setGeometry(100, 120, 600, 400);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        MsgBoxRequest req;
        req.Position = QStringLiteral("popup");
        req.Kind = 2;
        req.Button1 = QStringLiteral("&OK");
        frmTidingsMsgBox box(req, &owner);
        box.Form_Load();
        const QPoint boxCentre = box.frameGeometry().center();
        const QPoint ownerCentre = owner.frameGeometry().center();
        QVERIFY(qAbs(boxCentre.x() - ownerCentre.x()) <= 2);
        QVERIFY(qAbs(boxCentre.y() - ownerCentre.y()) <= 2);
    }

    void schedulerBox()
    {
        MsgBoxRequest req;
        req.Kind = 4;
        req.Text = QStringLiteral("LoadSchRec Error # 53\rFile not found");
        req.Button1 = QStringLiteral("&OK");
        frmTidingsSchMsgBox box(req);
        box.Form_Load();
        box.show();
        QCOMPARE(box.windowTitle(), QStringLiteral("Tidings Scheduler"));
        QVERIFY(box.frameGeometry().height() >= Twips::toPxY(1770) - 1);
        QVERIFY(box.cmdMsgBox[1]->isVisible());
        QVERIFY(!box.cmdMsgBox[2]->isVisible());
        box.cmdMsgBox[1]->click();
        QCOMPARE(int(req.Result), 1);
        QCOMPARE(int(req.Kind), 0);
    }

    void seamAnswersWithoutBlocking()
    {
        MsgBox::Seam::setAnswering(true);
        MsgBox::Seam::clear();
        MsgBox::Seam::setNextAnswer(2);
        MsgBoxRequest req;
        req.Position = QStringLiteral("screen");
        req.Kind = 1;
        req.Text = QStringLiteral("Delete this scheduled message...");
        req.Button1 = QStringLiteral("&No");
        req.Button2 = QStringLiteral("&Yes");
        frmTidingsMsgBox box(req, nullptr);
        QCOMPARE(box.run(), 2);
        QCOMPARE(int(req.Result), 2);
        QVERIFY(req.Text.isEmpty());
        QCOMPARE(MsgBox::Seam::shown().size(), 1);
        QCOMPARE(MsgBox::Seam::shown().first().text, QStringLiteral("Delete this scheduled message..."));
        QCOMPARE(MsgBox::Seam::shown().first().button2, QStringLiteral("&Yes"));
        MsgBox::Seam::setAnswering(false);
    }

    void errorReportText()
    {
        MsgBoxRequest req;
        req.Button2 = QStringLiteral("stale");
        MsgBox::FillErrorReport(req, 3, QStringLiteral("PurgeMsgFiles"), 76, QStringLiteral("Path not found"));
        QCOMPARE(req.Text, QStringLiteral("PurgeMsgFiles Error # 76\rPath not found"));
        QCOMPARE(req.Position, QStringLiteral("screen"));
        QCOMPARE(int(req.Kind), 3);
        QCOMPARE(req.Button1, QStringLiteral("&OK"));
        QVERIFY(req.Button2.isEmpty() && req.Button3.isEmpty());
    }
};

QTEST_MAIN(TestMsgBox)
#include "tst_msgbox.moc"
