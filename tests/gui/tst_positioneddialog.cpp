// The base of every dialog: inside the work area when shown, moved or resized; Escape, Alt+F4 and the close
// box reject it; it unloads once.
#include "common/ui/positioneddialog.h"
#include "common/ui/windowutils.h"

#include <QApplication>
#include <QtTest>

namespace
{
// A dialog that counts its routines; a busy one refuses to close.
class Probe : public PositionedDialog
{
public:
    Probe()
    {
        setModal(true);
        setFixedSize(300, 200);
    }
    int rejects = 0, unloads = 0, shows = 0;
    bool busy = false;
    void reject() override
    {
        ++rejects;
        if (busy)
            return;
        Form_Unload();
        PositionedDialog::reject();
    }

protected:
    void afterShow() override { ++shows; }
    void unloading() override { ++unloads; }
};

bool inside(const QWidget& w)
{
    return WindowUtils::workArea(&w).contains(w.frameGeometry());
}
} // namespace

class TestPositionedDialog : public QObject
{
    Q_OBJECT
private slots:
    // Wherever it is put, the dialog comes back inside the work area: on show, after a move and after a
    // resize.
    void keptInsideTheWorkArea_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("shown") << "show";
        QTest::newRow("moved") << "move";
        QTest::newRow("resized") << "resize";
    }
    void keptInsideTheWorkArea()
    {
        QFETCH(QString, when);
        Probe d;
        const QRect area = WindowUtils::workArea(&d);
        const QPoint outside(area.right() - 100, area.bottom() - 50);
        if (when == QLatin1String("show"))
            d.move(outside);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(inside(d));
        QCOMPARE(d.shows, 1);
        if (when == QLatin1String("move")) {
            d.move(outside);
        } else if (when == QLatin1String("resize")) {
            d.move(area.right() - d.frameGeometry().width() - 10, area.top() + 10);
            QTRY_VERIFY(inside(d));
            d.setFixedSize(400, 200);
        }
        QTRY_VERIFY(inside(d));
        QCOMPARE(d.size(), when == QLatin1String("resize") ? QSize(400, 200) : QSize(300, 200));
    }

    // A minimised dialog is left where it is.
    void minimisedStaysPut()
    {
        Probe d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.setWindowState(Qt::WindowMinimized);
        const QRect area = WindowUtils::workArea(&d);
        const QPoint outside(area.right() - 50, area.bottom() - 20);
        d.move(outside);
        QTest::qWait(20);
        QCOMPARE(d.pos(), outside);
    }

    void waysOut_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Escape") << "escape" << true;
        QTest::newRow("Alt+F4") << "alt+f4" << true;
        QTest::newRow("close box") << "close" << true;
        QTest::newRow("F4 alone") << "f4" << false;
        QTest::newRow("Enter") << "enter" << false;
    }
    void waysOut()
    {
        QFETCH(QString, how);
        QFETCH(bool, closes);
        Probe d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        if (how == QLatin1String("escape"))
            QTest::keyClick(&d, Qt::Key_Escape);
        else if (how == QLatin1String("alt+f4"))
            QTest::keyClick(&d, Qt::Key_F4, Qt::AltModifier);
        else if (how == QLatin1String("f4"))
            QTest::keyClick(&d, Qt::Key_F4);
        else if (how == QLatin1String("enter"))
            QTest::keyClick(&d, Qt::Key_Return);
        else
            d.close();
        QCOMPARE(d.rejects, closes ? 1 : 0);
        QCOMPARE(d.unloads, closes ? 1 : 0);
        QCOMPARE(d.isVisible(), !closes);
        if (closes)
            QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    // A dialog that refuses to close (it is busy) stays up and is not unloaded by the close box.
    void busyDialogStaysLoaded()
    {
        Probe d;
        d.busy = true;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(!d.close());
        QCOMPARE(d.rejects, 1);
        QCOMPARE(d.unloads, 0);
        QVERIFY(d.isVisible());
    }

    // Unloading runs once, however many ways out pass through it, and leaves the normal pointer.
    void unloadsOnce()
    {
        Probe d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        d.Form_Unload();
        d.Form_Unload();
        d.close();
        QCOMPARE(d.unloads, 1);
        QVERIFY(!d.isVisible());
        QVERIFY(!QApplication::overrideCursor());
    }
};

QTEST_MAIN(TestPositionedDialog)
#include "tst_positioneddialog.moc"
