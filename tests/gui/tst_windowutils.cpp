// Window placement and the small shell helpers.
#include "common/ui/msgbox.h"
#include "common/ui/windowutils.h"

#include <QWidget>
#include <QtTest>

// Tests of the window placement helpers, the day name, the mailto text and the missing-page
// message; the widget tests show real top-level windows and wait for them to be exposed.
class TestWindowUtils : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives a window, the work area it must stay in, and the top-left expected after the
    // move.
    void keepInside_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("expected");
        const QRect area(0, 30, 1024, 738); // a panel at the top
        QTest::newRow("inside stays") << QRect(100, 100, 300, 200) << area << QPoint(100, 100);
        // The area's right edge is 0 + 1024, so a 300-wide window at x 900 is pulled back to 1024
        // - 300 = 724.
        QTest::newRow("half off the right edge") << QRect(900, 100, 300, 200) << area << QPoint(724, 100);
        // The area's bottom edge is 30 + 738 = 768, so a 200-high window at y 700 moves up to 768
        // - 200 = 568.
        QTest::newRow("below the bottom") << QRect(100, 700, 300, 200) << area << QPoint(100, 568);
        QTest::newRow("above the top panel") << QRect(100, 5, 300, 200) << area << QPoint(100, 30);
        QTest::newRow("left of the screen") << QRect(-50, 100, 300, 200) << area << QPoint(0, 100);
        // When the window is bigger than the area, the expected position is the area's top-left
        // (0, 30), not a clamp of the right or bottom edge.
        QTest::newRow("larger than the area keeps top-left visible")
            << QRect(10, 10, 2000, 1000) << area << QPoint(0, 30);
        QTest::newRow("area not at the origin")
            << QRect(2100, 100, 300, 200) << QRect(1024, 0, 1280, 1024) << QPoint(2004, 100);
    }
    void keepInside()
    {
        QFETCH(QRect, window);
        QFETCH(QRect, area);
        QFETCH(QPoint, expected);
        const QRect r = WindowUtils::keepInside(window, area);
        QCOMPARE(r.topLeft(), expected);
        // Only the position may change: the size must come back untouched.
        QCOMPARE(r.size(), window.size());
    }

    void centring()
    {
        // Integer halves: x = (1024 - 301) / 2 = 361 and y = 30 + (738 - 201) / 2 = 30 + 268 =
        // 298.
        QCOMPARE(WindowUtils::centerOnScreen(QSize(301, 201), QRect(0, 30, 1024, 738)), QPoint(361, 298));
        // Centred over the owner: x = 100 + (600 - 200) / 2 = 300, y = 100 + (400 - 100) / 2 =
        // 250.
        QCOMPARE(WindowUtils::centerOver(QSize(200, 100), QRect(100, 100, 600, 400)), QPoint(300, 250));
        // Over a window near the top edge the box is not placed above the screen.
        QCOMPARE(WindowUtils::centerOver(QSize(200, 300), QRect(100, 0, 600, 100)), QPoint(300, 0));
    }

    void positionFormMovesNormalWindowsOnly()
    {
        QWidget w;
        w.resize(300, 200);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect area = WindowUtils::workArea(&w);
        // The 300-wide window starting 100 pixels before the area's right edge overhangs it by
        // about 200; PositionForm must bring its frame's right edge back to the area's.
        w.move(area.right() - 100, area.top() + 10);
        WindowUtils::PositionForm(&w);
        QCOMPARE(w.frameGeometry().right(), area.right());

        QWidget m;
        m.resize(300, 200);
        m.move(area.right() - 50, area.top() + 10);
        // A minimized window is placed off the right edge too, yet PositionForm must leave its
        // position as it was.
        m.showMinimized();
        const QPoint before = m.pos();
        WindowUtils::PositionForm(&m);
        QCOMPARE(m.pos(), before);
    }

    void centerForm()
    {
        QWidget w;
        w.resize(300, 200);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        WindowUtils::CenterForm(&w, QStringLiteral("Screen"));
        const QRect area = WindowUtils::workArea(&w);
        QVERIFY(qAbs(w.frameGeometry().center().x() - area.center().x()) <= 1);
        const QPoint at = w.pos();
        // Any placement word other than "Screen" leaves the window where it is.
        WindowUtils::CenterForm(&w, QStringLiteral("Elsewhere"));
        QCOMPARE(w.pos(), at);
    }

    void setOnTop()
    {
        QWidget w;
        w.show();
        WindowUtils::SetOnTop(&w, WindowUtils::True);
        QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(w.isVisible());
        // The value 1 is used as one that is neither True nor False, so the stays-on-top flag set
        // just before must survive.
        WindowUtils::SetOnTop(&w, 1); // neither True nor False: nothing changes
        QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        WindowUtils::SetOnTop(&w, WindowUtils::False);
        QVERIFY(!w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    void lockUpdate()
    {
        QWidget w;
        WindowUtils::LockUpdate(&w, WindowUtils::True);
        QVERIFY(!w.updatesEnabled());
        // Unlocking with nullptr still reaches the widget locked before: a value other than False
        // keeps it locked, False turns its updates back on.
        WindowUtils::LockUpdate(nullptr, 5);
        QVERIFY(!w.updatesEnabled());
        WindowUtils::LockUpdate(nullptr, WindowUtils::False);
        QVERIFY(w.updatesEnabled());
    }

    void dayOfWeekName_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("name");
        QTest::newRow("sunday") << QDate(2026, 7, 5) << "Sun";
        QTest::newRow("monday") << QDate(2026, 7, 6) << "Mon";
        QTest::newRow("saturday") << QDate(2026, 12, 12) << "Sat";
    }
    void dayOfWeekName()
    {
        QFETCH(QDate, date);
        QFETCH(QString, name);
        // The default locale is German, yet the rows expect English short names, so the name must
        // not follow the locale; the C locale is restored afterwards for later rows.
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(WindowUtils::DayOfWeekName(date), name);
        QLocale::setDefault(QLocale::c());
    }

    void mailto_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("address only") << "help@example.org"
                                      << ""
                                      << ""
                                      << "mailto:help@example.org";
        // A prefix already present, even in capitals, is kept as given and not added a second
        // time.
        QTest::newRow("prefix in capitals kept") << "MAILTO:help@example.org"
                                                 << ""
                                                 << ""
                                                 << "MAILTO:help@example.org";
        // The subject goes in as typed, its space included, with no percent-encoding.
        QTest::newRow("subject") << "a@b.c"
                                 << "Hi there"
                                 << ""
                                 << "mailto:a@b.c?subject=Hi there";
        QTest::newRow("body only") << "a@b.c"
                                   << ""
                                   << "text"
                                   << "mailto:a@b.c?body=text";
        // When there is both a subject and a body, the subject comes first after "?" and the body
        // follows after "&".
        QTest::newRow("both") << "a@b.c"
                              << "S"
                              << "B"
                              << "mailto:a@b.c?subject=S&body=B";
    }
    void mailto()
    {
        QFETCH(QString, address);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QString, text);
        QCOMPARE(WindowUtils::mailtoText(address, subject, body), text);
    }

    void browserForMissingPageTellsTheUser()
    {
        // With answering on, message boxes are recorded instead of shown, so the test does not
        // wait for a click; the record is cleared so only this call's boxes are counted.
        MsgBox::Seam::setAnswering(true);
        MsgBox::Seam::clear();
        QVERIFY(!WindowUtils::OpenBrowser(nullptr, QStringLiteral("/nonexistent/Tidings.htm")));
        QCOMPARE(MsgBox::Seam::shown().size(), 1);
        QCOMPARE(MsgBox::Seam::shown().first().text,
                 QStringLiteral("Could not find /nonexistent/Tidings.htm"));
        QCOMPARE(MsgBox::Seam::shown().first().title, QStringLiteral("Tidings"));
        MsgBox::Seam::setAnswering(false);
    }
};

// A full QApplication is needed because the tests create and show widgets.
QTEST_MAIN(TestWindowUtils)
#include "tst_windowutils.moc"
