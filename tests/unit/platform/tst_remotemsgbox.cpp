// The message box an administrator sends, and the beep of a program with windows.
#include "common/platform/effectsoundplayer.h"
#include "common/ui/remotemsgbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace
{
// Only visible top-level message boxes count, so a box already closed but not yet deleted is left
// out.
QList<QMessageBox*> openBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            boxes << box;
    return boxes;
}
} // namespace

class TestRemoteMsgBox : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void show_data();
    void show();
    void otherDigits_data();
    void otherDigits();
    void closing_data();
    void closing();
    void severalAtOnce();
    void beepUsesApplication();
};

void TestRemoteMsgBox::cleanup()
{
    // Closes whatever a row left open and waits until none is visible, so the next row's counts
    // start from zero.
    for (QMessageBox* box : openBoxes())
        box->close();
    QTRY_VERIFY(openBoxes().isEmpty());
}

void TestRemoteMsgBox::show_data()
{
    // The rows map digit 0 to Information, 1 to Warning, 2 to Critical and 3 to Question; text
    // must come back exactly as typed, markup and empty text included.
    QTest::addColumn<QChar>("digit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");

    QTest::newRow("0 information") << QChar('0') << "Backup starts at noon." << int(QMessageBox::Information);
    QTest::newRow("1 exclamation") << QChar('1') << "Printer out of paper" << int(QMessageBox::Warning);
    QTest::newRow("2 stop") << QChar('2') << "Server down" << int(QMessageBox::Critical);
    QTest::newRow("3 question") << QChar('3') << "Lunch?" << int(QMessageBox::Question);
    QTest::newRow("several lines") << QChar('0') << "line one\nline two\nthree"
                                   << int(QMessageBox::Information);
    QTest::newRow("markup shown as typed")
        << QChar('1') << "<b>not bold</b> & <i>x</i>" << int(QMessageBox::Warning);
    QTest::newRow("empty text") << QChar('2') << "" << int(QMessageBox::Critical);
}

void TestRemoteMsgBox::show()
{
    QFETCH(QChar, digit);
    QFETCH(QString, text);
    QFETCH(int, icon);

    // A box that blocked would be closed by this timer, and the time taken would show it.
    QTimer rescue;
    rescue.setSingleShot(true);
    // Closes every open box after 3 s, so a call that blocked returns and then fails the timing
    // check.
    connect(&rescue, &QTimer::timeout, this, [] {
        for (QMessageBox* box : openBoxes())
            box->close();
    });
    rescue.start(3000);
    QElapsedTimer t;
    t.start();
    // QPointer turns null once the box is deleted, which closing() relies on.
    QPointer<QMessageBox> box = RemoteMsgBox::show(digit, text);
    // The limit of 1000 ms lies well under the 3000 ms rescue, so a box that blocked is reported
    // as such.
    QVERIFY2(t.elapsed() < 1000, "the box blocked the caller");
    rescue.stop();

    QVERIFY(box);
    QCOMPARE(int(box->icon()), icon);
    QCOMPARE(box->windowTitle(), QStringLiteral("System Message"));
    QCOMPARE(box->text(), text);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box->buttons().size(), 1);
    QVERIFY(box->isVisible());
    QVERIFY(!box->isModal());
    QCOMPARE(box->windowModality(), Qt::NonModal);
    QVERIFY(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Closing deletes the box, so callers that do not keep it leak nothing.
    QVERIFY(box->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(box->parent(), nullptr);
    // The returned box must be the only visible one.
    QCOMPARE(openBoxes(), QList<QMessageBox*>{box.data()});
}

void TestRemoteMsgBox::otherDigits_data()
{
    // Any character other than 0 to 3 must show nothing, including a null QChar.
    QTest::addColumn<QChar>("digit");
    QTest::newRow("7") << QChar('7');
    QTest::newRow("4") << QChar('4');
    QTest::newRow("letter") << QChar('a');
    QTest::newRow("blank") << QChar(' ');
    QTest::newRow("nul") << QChar();
}

void TestRemoteMsgBox::otherDigits()
{
    QFETCH(QChar, digit);
    QCOMPARE(RemoteMsgBox::show(digit, "never shown"), nullptr);
    // Lets any posted show take effect before checking that no box appeared.
    QCoreApplication::processEvents();
    QVERIFY(openBoxes().isEmpty());
}

void TestRemoteMsgBox::closing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("OK button") << "ok";
    QTest::newRow("close box") << "close";
    QTest::newRow("Escape") << "escape";
}

void TestRemoteMsgBox::closing()
{
    QFETCH(QString, how);
    QPointer<QMessageBox> box = RemoteMsgBox::show('0', "bye");
    QVERIFY(box);
    // Each way of closing must end with the box deleted, not only hidden.
    if (how == "ok")
        box->button(QMessageBox::Ok)->click();
    else if (how == "close")
        box->close();
    else
        QTest::keyClick(box.data(), Qt::Key_Escape);
    // Deletion on close is deferred to the event loop, so the pointer is polled until it turns
    // null.
    QTRY_VERIFY(box.isNull());
}

void TestRemoteMsgBox::severalAtOnce()
{
    // Each call makes its own box, and closing one must leave the other open.
    QPointer<QMessageBox> first = RemoteMsgBox::show('0', "first");
    QPointer<QMessageBox> second = RemoteMsgBox::show('2', "second");
    QVERIFY(first && second);
    QCOMPARE(openBoxes().size(), 2);
    second->close();
    QTRY_VERIFY(second.isNull());
    QVERIFY(first && first->isVisible());
}

void TestRemoteMsgBox::beepUsesApplication()
{
    // The program hands its desktop beep to the platform (the client passes QApplication::beep, silent
    // on the offscreen platform); without one the terminal bell is rung.
    auto stderrOf = [](const std::function<void()>& action) {
        // Flushes first so text buffered before the switch is not counted as the action's output.
        std::fflush(stderr);
        QTemporaryFile sink;
        if (!sink.open())
            return QByteArray("<no sink>");
        // Keeps a copy of descriptor 2, points it at the temporary file while the action runs,
        // then restores it and closes the copy.
        const int saved = ::dup(2);
        ::dup2(sink.handle(), 2);
        action();
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        sink.seek(0);
        return sink.readAll();
    };
    int beeps = 0;
    // The player given a callback must call it once and write nothing to standard error.
    QCOMPARE(stderrOf([&beeps] {
                 EffectSoundPlayer([&beeps] {
                     ++beeps;
                     QApplication::beep();
                 }).beep();
             }),
             QByteArray());
    QCOMPARE(beeps, 1);
    // Without a callback the player writes the bell character to standard error.
    QCOMPARE(stderrOf([] { EffectSoundPlayer().beep(); }), QByteArray("\a"));
}

// QTEST_MAIN creates an application object, which the message boxes need.
QTEST_MAIN(TestRemoteMsgBox)
#include "tst_remotemsgbox.moc"
