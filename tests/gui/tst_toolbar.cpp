// The editor's tool bar at the font and screen scale the test runs at (CTest runs it at 100, 125 and
// 150 %): every button and the size box lie wholly inside the bar, none overlaps another, and the size
// box is wide enough for its text and its drop-down arrow.
#include "client/frmTidings.h"
#include "client/modTidings.h"

#include <QComboBox>
#include <QGroupBox>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

class TestToolBar : public QObject
{
    Q_OBJECT
private slots:
    void everyControlFits()
    {
        modTidings mod;
        mod.gsUserMode = QStringLiteral("a");
        mod.gsUserFontSize = QStringLiteral("24");
        frmTidings w(mod);
        w.SetUsrForm();
        w.SetUsrDefaults();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect bar = w.picToolBar->rect();
        QList<QWidget*> controls;
        for (QToolButton* b : w.picToolBar->findChildren<QToolButton*>())
            controls << b;
        controls << w.comFontSize;
        QCOMPARE(controls.size(), 20);
        for (int i = 0; i < controls.size(); ++i) {
            const QRect g = controls.at(i)->geometry();
            QVERIFY2(bar.contains(g),
                     qPrintable(controls.at(i)->objectName() + QStringLiteral(" is cut off")));
            for (int j = i + 1; j < controls.size(); ++j)
                QVERIFY2(!g.intersects(controls.at(j)->geometry()),
                         qPrintable(controls.at(i)->objectName() + QStringLiteral(" overlaps ") +
                                    controls.at(j)->objectName()));
        }
        QVERIFY(w.comFontSize->width() >= w.comFontSize->sizeHint().width());
        // The bar itself lies inside its frame, and the frame inside the window.
        QVERIFY(w.fraOutMsg->rect().contains(w.picToolBar->geometry()));
        QVERIFY(w.centralWidget()->rect().contains(w.fraOutMsg->geometry()));
        QVERIFY(w.fraOutMsg->rect().contains(w.txtMsgOut->geometry()));
    }
};

QTEST_MAIN(TestToolBar)
#include "tst_toolbar.moc"
