// The system message boxes of both programs: layout by request, Result, fields cleared on close, the
// window each box belongs to and stays in front of.
#include "client/dialogs/frmTidingsMsgBox.h"
#include "client/modTidings.h"
#include "common/ui/twips.h"
#include "scheduler/frmTidingsSchMsgBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace
{
// Puts an error-report line before a CR; the 400 x's hold 50 runs of eight, each replaced by "word
// ", which gives 250 characters of short words that wrap over several lines.
QString longText()
{
    return QStringLiteral("gsUserData Path Error # 75\r") +
           QString(400, QLatin1Char('x')).replace(QStringLiteral("xxxxxxxx"), QStringLiteral("word "));
}

// Stand-ins for the client's windows, named as the program names them, each reachable through the
// program state.
struct ProgramWindows {
    // Four plain windows, hidden until a test shows them; window i sits at (40 + 60i, 40 + 40i),
    // from (40, 40) for the main window to (220, 160) for the open-file window, each 500 by 350.
    QWidget main, console, schedule, openFile;
    modTidings mod;

    ProgramWindows()
    {
        QWidget* windows[] = {&main, &console, &schedule, &openFile};
        const char* names[] = {"frmTidings", "frmTidingsSystem", "frmTidingsSchedule", "frmTidingsOpenFile"};
        for (int i = 0; i < 4; ++i) {
            windows[i]->setObjectName(QLatin1String(names[i]));
            windows[i]->setGeometry(40 + 60 * i, 40 + 40 * i, 500, 350);
        }
        // The program state reaches the windows through these pointers, which is how showMsgBox
        // picks the window that a position names.
        mod.frmTidings = &main;
        mod.frmTidingsSystem = &console;
        mod.frmTidingsSchedule = &schedule;
        mod.frmTidingsOpenFile = &openFile;
        // The program's own box, as main installs it.
        mod.msgBoxWindow = &frmTidingsMsgBox::Run;
    }
    // Returns null for an empty name or an unknown one; the tests compare an expected owner of ""
    // against exactly that null.
    QWidget* byName(const QString& name)
    {
        for (QWidget* w : {&main, &console, &schedule, &openFile})
            if (w->objectName() == name)
                return w;
        return nullptr;
    }
    // A question of kind 1 with "&No" as button 1 and "&Yes" as button 2, so an answer of 2 means
    // yes.
    void fillQuestion(const QString& position)
    {
        mod.gMsgBox.Position = position;
        mod.gMsgBox.Kind = 1;
        mod.gMsgBox.Text = QStringLiteral("Update global configuration...");
        mod.gMsgBox.Button1 = QStringLiteral("&No");
        mod.gMsgBox.Button2 = QStringLiteral("&Yes");
    }
};

// Runs an action on the modal box once it is up, and closes the box after a while if the action leaves
// it open. The timers end with the object.
class WhenBoxIsUp : public QObject
{
public:
    // The zero-delay timer only fires once a modal loop is spinning, that is, once the box is up;
    // the QTRY_VERIFY inside it waits until the active modal widget is a SystemMsgBoxWindow before
    // the action gets it.
    explicit WhenBoxIsUp(const std::function<void(SystemMsgBoxWindow*)>& action)
    {
        QTimer::singleShot(0, this, [action] {
            QTRY_VERIFY(qobject_cast<SystemMsgBoxWindow*>(QApplication::activeModalWidget()));
            action(qobject_cast<SystemMsgBoxWindow*>(QApplication::activeModalWidget()));
        });
        // A safety net: a box still up after three seconds is rejected and the fact recorded, so a
        // test whose action never closes the box fails on timedOut instead of hanging. Both timers
        // belong to this object and die with it.
        QTimer::singleShot(3000, this, [this] {
            if (auto* box = qobject_cast<SystemMsgBoxWindow*>(QApplication::activeModalWidget())) {
                timedOut = true;
                box->reject();
            }
        });
    }
    bool timedOut = false;
};
} // namespace

// The tests either drive a real box or switch on the MsgBox seam, which answers at once and
// records each box it is asked to show; every test that switches the seam on switches it off again
// afterwards.
class TestMsgBox : public QObject
{
    Q_OBJECT
private slots:
    // press is the number of the button clicked, from 1 to 3, and also the Result the test expects
    // after the click.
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
        // The box keeps a reference to the request: clicking writes Result into it and closing
        // clears its other fields, as the checks at the end show.
        MsgBoxRequest req;
        req.Position = QStringLiteral("screen");
        req.Kind = 1;
        req.Text = QStringLiteral("Update global configuration...");
        req.Button1 = buttons[0];
        req.Button2 = buttons[1];
        req.Button3 = buttons[2];
        frmTidingsMsgBox box(req, nullptr);
        // Form_Load lays the box out from the request; show comes afterwards.
        box.Form_Load();
        box.show();
        // The client box always carries the program's own title, whatever the request says.
        QCOMPARE(box.windowTitle(), QStringLiteral("Tidings"));
        QCOMPARE(box.lblMsgBox->text(), req.Text);
        QVERIFY(!box.imgMsgBox[0]->pixmap().isNull());
        // Button 1 is the rightmost, 2 left of it, 3 leftmost; an empty caption hides the button.
        const int lefts[4] = {0, 2520, 1650, 780};
        // The lefts are in twips and 870 apart, 2520, 1650 and 780 from button 1 to button 3;
        // index 0 is unused so that each button's number can index the array directly.
        for (int i = 1; i <= 3; ++i) {
            QCOMPARE(box.cmdMsgBox[i]->isVisible(), !buttons[i - 1].isEmpty());
            QCOMPARE(box.cmdMsgBox[i]->text(), buttons[i - 1]);
            QCOMPARE(box.cmdMsgBox[i]->x(), Twips::toPxX(lefts[i]));
        }
        QVERIFY(box.cmdMsgBox[1]->x() > box.cmdMsgBox[2]->x());
        // With short text the box keeps its fixed size of 3435 by 1380 twips.
        QCOMPARE(box.size(), QSize(Twips::toPxX(3435), Twips::toPxY(1380)));
        // No button has the focus, so Enter does not answer by accident.
        box.activateWindow();
        // Either the hidden focus field holds the focus or, on a platform without window focus, no
        // window has it.
        QTRY_VERIFY(box.txtSetFocus->hasFocus() || !QGuiApplication::focusWindow());
        // Clicking a button answers with that button's number, and only then does the box close.
        box.cmdMsgBox[press]->click();
        QCOMPARE(int(req.Result), press);
        // Closing clears every field of the request apart from Result.
        QVERIFY(req.Text.isEmpty());
        QVERIFY(req.Button1.isEmpty() && req.Button2.isEmpty() && req.Button3.isEmpty());
        QVERIFY(req.Position.isEmpty());
        QCOMPARE(int(req.Kind), 0);
        QVERIFY(!box.isVisible());
    }

    // Kinds 1 to 4 each get a picture; slot 0 of the array stays unused so that each kind indexes
    // its own slot.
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
        // A kind outside 1 to 4 gets no picture at all, and the test expects no error either.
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
        // Rejecting the box leaves Result as the caller set it but still clears the text and the
        // kind.
        box.reject(); // Escape or the close box
        QCOMPARE(int(req.Result), 1);
        QVERIFY(req.Text.isEmpty());
        QCOMPARE(int(req.Kind), 0);
    }

    // Long text makes the box taller than 1380 twips and moves the button down under the label
    // while keeping it inside the box.
    void longTextGrowsTheBox()
    {
        MsgBoxRequest req;
        req.Kind = 3;
        req.Text = longText();
        req.Button1 = QStringLiteral("&OK");
        frmTidingsMsgBox box(req, nullptr);
        box.Form_Load();
        QVERIFY(box.height() > Twips::toPxY(1380));
        QVERIFY(box.cmdMsgBox[1]->geometry().top() >= box.lblMsgBox->geometry().bottom());
        QVERIFY(box.cmdMsgBox[1]->geometry().bottom() <= box.height());
    }

    // The focus sink stays below the visible area however tall the text makes the box, and keeps the focus.
    void focusSinkStaysOutOfSight_data()
    {
        QTest::addColumn<bool>("scheduler");
        QTest::addColumn<bool>("longer");
        QTest::newRow("client, short text") << false << false;
        QTest::newRow("client, long text") << false << true;
        QTest::newRow("scheduler, short text") << true << false;
        QTest::newRow("scheduler, long text") << true << true;
    }
    void focusSinkStaysOutOfSight()
    {
        QFETCH(bool, scheduler);
        QFETCH(bool, longer);
        MsgBoxRequest req;
        req.Kind = 3;
        // The scheduler's box starts taller, at 1770 twips against 1380 for the client, which is
        // why the height check below uses a different base.
        req.Text = longer ? longText() : QStringLiteral("UPD Socket must be a numeric value");
        req.Button1 = QStringLiteral("&OK");
        std::unique_ptr<SystemMsgBoxWindow> box;
        if (scheduler)
            box = std::make_unique<frmTidingsSchMsgBox>(req);
        else
            box = std::make_unique<frmTidingsMsgBox>(req, nullptr);
        box->Form_Load();
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        if (longer)
            QVERIFY(box->height() > Twips::toPxY(scheduler ? 1770 : 1380));
        // Whatever the height, the button stays entirely inside the box.
        QVERIFY(box->cmdMsgBox[1]->geometry().bottom() < box->height());
        // The focus field is shown and holds the focus, yet lies outside the box's rectangle, so
        // none of it can be seen.
        QVERIFY2(!box->rect().intersects(box->txtSetFocus->geometry()),
                 "the focus sink shows inside the box");
        QVERIFY(box->txtSetFocus->visibleRegion().isEmpty());
        QVERIFY(box->txtSetFocus->isVisible());
        QCOMPARE(box->focusWidget(), box->txtSetFocus);
    }

    // A box belongs to the window it is asked over and comes up in front of it, also when that window
    // (or any other window of the program) stays on top; a hidden owner leaves it to the screen.
    // The seam records the same for the program's window as for a program state without one (the tests
    // of the other windows).
    void ownerByPosition_data()
    {
        QTest::addColumn<bool>("window"); // the program's box installed, as main does
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("topmost"); // window given the stays-on-top hint
        QTest::addColumn<QString>("hidden");  // window left hidden
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("onTop");
        // Every case runs twice, once with the program's box installed and once with none; the
        // seam is on in both, and the expected owner and on-top flag are the same either way.
        for (const bool window : {true, false}) {
            const char* via = window ? "window: " : "seam only: ";
            // The prefix keeps the row names unique across the two passes.
            auto row = [via](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(QLatin1String(via) + QLatin1String(name)));
            };
            row("popup over the topmost main window") << window << "popup"
                                                      << "frmTidings"
                                                      << ""
                                                      << "frmTidings" << true;
            row("popup, main window not on top") << window << "popup"
                                                 << ""
                                                 << ""
                                                 << "frmTidings" << false;
            row("system") << window << "system"
                          << ""
                          << ""
                          << "frmTidingsSystem" << false;
            row("system while the main window is on top") << window << "system"
                                                          << "frmTidings"
                                                          << ""
                                                          << "frmTidingsSystem" << true;
            row("schedule on top") << window << "schedule"
                                   << "frmTidingsSchedule"
                                   << ""
                                   << "frmTidingsSchedule" << true;
            row("openfile") << window << "openfile"
                            << ""
                            << ""
                            << "frmTidingsOpenFile" << false;
            // A box over the screen has no owner, yet it still stays on top while the main window
            // does.
            row("screen under the topmost main window") << window << "screen"
                                                        << "frmTidings"
                                                        << ""
                                                        << "" << true;
            row("screen") << window << "screen"
                          << ""
                          << ""
                          << "" << false;
            // A hidden owner counts as none, and the box then takes no on-top flag from it.
            row("popup, main window hidden") << window << "popup"
                                             << ""
                                             << "frmTidings"
                                             << "" << false;
            row("screen, topmost main window hidden") << window << "screen"
                                                      << "frmTidings"
                                                      << "frmTidings"
                                                      << "" << false;
        }
    }
    void ownerByPosition()
    {
        QFETCH(bool, window);
        QFETCH(QString, position);
        QFETCH(QString, topmost);
        QFETCH(QString, hidden);
        QFETCH(QString, owner);
        QFETCH(bool, onTop);
        ProgramWindows w;
        if (!window)
            w.mod.msgBoxWindow = nullptr;
        // The stays-on-top hint is set before any window is shown; a topmost name of "" sets no
        // hint.
        if (!topmost.isEmpty())
            w.byName(topmost)->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        for (QWidget* window : {&w.main, &w.console, &w.schedule, &w.openFile})
            if (window->objectName() != hidden) {
                window->show();
                QVERIFY(QTest::qWaitForWindowExposed(window));
            }
        // With the seam answering, the box is not waited on: the next answer, 2, comes back at
        // once and the box is recorded.
        MsgBox::Seam::setAnswering(true);
        MsgBox::Seam::clear();
        MsgBox::Seam::setNextAnswer(2);
        w.fillQuestion(position);
        QCOMPARE(w.mod.showMsgBox(), 2);
        MsgBox::Seam::setAnswering(false);
        // The installed box and the seam together record exactly one box, with the owner the
        // position named.
        QCOMPARE(MsgBox::Seam::shown().size(), 1);
        const ShownMsgBox box = MsgBox::Seam::shown().first();
        QCOMPARE(box.title, QStringLiteral("Tidings"));
        QCOMPARE(box.position, position);
        QCOMPARE(box.owner, owner);
        QCOMPARE(box.onTop, onTop);
        QCOMPARE(box.text, QStringLiteral("Update global configuration..."));
        QCOMPARE(box.button2, QStringLiteral("&Yes"));
        // As with a real box, the program's request is cleared once it has been answered.
        QVERIFY(w.mod.gMsgBox.Text.isEmpty());
        QCOMPARE(int(w.mod.gMsgBox.Kind), 0);
    }

    // The program state builds no window: the one main installs gets the request and the window named
    // by the position, and its answer is the result.
    void windowGetsTheRequestAndTheWindow_data()
    {
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("over"); // objectName of the window given; empty: none
        QTest::newRow("popup") << "popup"
                               << "frmTidings";
        QTest::newRow("system") << "system"
                                << "frmTidingsSystem";
        QTest::newRow("schedule") << "schedule"
                                  << "frmTidingsSchedule";
        QTest::newRow("openfile") << "openfile"
                                  << "frmTidingsOpenFile";
        QTest::newRow("screen") << "screen"
                                << "";
        // A position the program does not know gives the installed window no window to sit over,
        // the same as "screen".
        QTest::newRow("unknown position") << "elsewhere"
                                          << "";
    }
    void windowGetsTheRequestAndTheWindow()
    {
        QFETCH(QString, position);
        QFETCH(QString, over);
        ProgramWindows w; // hidden windows: the window decides what a hidden one means
        int calls = 0;
        const MsgBoxRequest* given = nullptr;
        QString text;
        // Starting at the main window rather than null means that the screen rows only pass if the
        // installed window really was called with null.
        QWidget* givenOver = &w.main;
        // Records what it was given and answers 3, writing that answer into the request, so the
        // test can tell this window's answer apart from any other.
        w.mod.msgBoxWindow = [&](MsgBoxRequest& request, QWidget* window) {
            ++calls;
            given = &request;
            text = request.Text;
            givenOver = window;
            request.Result = 3;
            return 3;
        };
        MsgBox::Seam::setAnswering(true); // the installed window comes first
        MsgBox::Seam::clear();
        w.fillQuestion(position);
        QCOMPARE(w.mod.showMsgBox(), 3);
        MsgBox::Seam::setAnswering(false);
        QCOMPARE(calls, 1);
        // The window receives the program's own gMsgBox, not a copy, so whatever it writes into
        // the request is what the program sees.
        QCOMPARE(given, &w.mod.gMsgBox);
        QCOMPARE(text, QStringLiteral("Update global configuration..."));
        QCOMPARE(givenOver, w.byName(over));
        // An installed window keeps the seam from recording anything, even while it is answering.
        QVERIFY(MsgBox::Seam::shown().isEmpty());
    }

    // Without an installed window and without the seam nothing is shown and nothing waits: the box closes
    // at once without a button.
    void noWindowAndNoSeam()
    {
        ProgramWindows w;
        w.mod.msgBoxWindow = nullptr;
        w.main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.main));
        MsgBox::Seam::setAnswering(false);
        MsgBox::Seam::clear();
        w.fillQuestion(QStringLiteral("popup"));
        // A Result of 2 left from an earlier box has to be cleared to 0 by the call.
        w.mod.gMsgBox.Result = 2; // an earlier box's "&Yes"
        bool boxUp = false;
        // If any modal box did come up, this zero-delay timer would close it and note that it did.
        QTimer::singleShot(0, [&boxUp] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                boxUp = true;
                box->close();
            }
        });
        // Returns at once with 0, without entering a modal loop.
        QCOMPARE(w.mod.showMsgBox(), 0);
        QCOMPARE(int(w.mod.gMsgBox.Result), 0);
        QVERIFY(w.mod.gMsgBox.Text.isEmpty());
        QVERIFY(w.mod.gMsgBox.Button2.isEmpty());
        QVERIFY(MsgBox::Seam::shown().isEmpty());
        // Runs the pending timer: boxUp still false proves that no modal box ever existed.
        QCoreApplication::processEvents();
        QVERIFY(!boxUp);
        QVERIFY(w.main.findChildren<QDialog*>().isEmpty());
        // Asking without a window and without the seam never gives a yes.
        QVERIFY(!w.mod.ask(QStringLiteral("popup"), QStringLiteral("Delete?")));
    }

    // Asking and telling: the buttons of a question or a notice, the kind unless the caller gives one,
    // and "&Yes" (button 2) as the only yes.
    void askAndTell_data()
    {
        QTest::addColumn<bool>("question");
        QTest::addColumn<int>("kind"); // 0: the helper's own
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("shownKind");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<bool>("yes");
        // Button 3 stays empty in both layouts, so the stale Button3 set below has to be
        // overwritten.
        const QStringList noYes{"&No", "&Yes", ""}, ok{"&OK", "", ""};
        QTest::newRow("question, yes") << true << 0 << 2 << 1 << noYes << true;
        QTest::newRow("question, no") << true << 0 << 1 << 1 << noYes << false;
        // An answer of 0 stands for a box closed without a button.
        QTest::newRow("question closed without a button") << true << 0 << 0 << 1 << noYes << false;
        QTest::newRow("question with a notice's icon") << true << 2 << 2 << 2 << noYes << true;
        // A notice takes kind 2 by default and a question kind 1, unless the caller passes a kind.
        QTest::newRow("notice") << false << 0 << 1 << 2 << ok << false;
        QTest::newRow("warning") << false << 3 << 1 << 3 << ok << false;
    }
    void askAndTell()
    {
        QFETCH(bool, question);
        QFETCH(int, kind);
        QFETCH(int, answer);
        QFETCH(int, shownKind);
        QFETCH(QStringList, buttons);
        QFETCH(bool, yes);
        ProgramWindows w;
        w.mod.msgBoxWindow = nullptr;
        MsgBox::Seam::setAnswering(true);
        MsgBox::Seam::clear();
        MsgBox::Seam::setNextAnswer(answer);
        // Stale values from an earlier box: all three buttons are written anew and Result becomes
        // the seam's answer.
        w.mod.gMsgBox.Button3 = QStringLiteral("stale");
        w.mod.gMsgBox.Result = 2; // an earlier box's "&Yes"
        const QString text = QStringLiteral("Print outgoing message...");
        bool said = false;
        // A kind of 0 in the row selects the overload without a kind, so the helper's own default
        // is the one tested.
        if (question)
            said = kind ? w.mod.ask(QStringLiteral("openfile"), text, static_cast<qint16>(kind))
                        : w.mod.ask(QStringLiteral("openfile"), text);
        else if (kind)
            w.mod.tell(QStringLiteral("openfile"), text, static_cast<qint16>(kind));
        else
            w.mod.tell(QStringLiteral("openfile"), text);
        MsgBox::Seam::setAnswering(false);
        // Only a question answered with 2 yields true; tell returns nothing, so said stays false
        // for notices.
        QCOMPARE(said, yes);
        QCOMPARE(MsgBox::Seam::shown().size(), 1);
        const ShownMsgBox box = MsgBox::Seam::shown().first();
        QCOMPARE(box.position, QStringLiteral("openfile"));
        QCOMPARE(int(box.kind), shownKind);
        QCOMPARE(box.text, text);
        QCOMPARE((QStringList{box.button1, box.button2, box.button3}), buttons);
        QCOMPARE(int(w.mod.gMsgBox.Result), answer);
    }

    // The real box, not the seam: a child of its owner, on top like it, active.
    void boxComesUpInFrontOfItsOwner()
    {
        ProgramWindows w;
        // The main window stays on top, so the box over it has to take the same hint to come up in
        // front.
        w.main.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        w.main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.main));
        w.fillQuestion(QStringLiteral("popup"));
        QWidget* parent = nullptr;
        bool onTop = false, active = false;
        // Reads the box's parent and on-top flag, waits until the box is the active window, then
        // answers with button 2.
        WhenBoxIsUp up([&](SystemMsgBoxWindow* box) {
            parent = box->parentWidget();
            onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            QTRY_VERIFY(box->isActiveWindow());
            active = true;
            box->cmdMsgBox[2]->click();
        });
        // The modal loop ends with the click, so showMsgBox returns 2 and the values captured in
        // the action can be checked afterwards.
        QCOMPARE(w.mod.showMsgBox(), 2);
        QVERIFY(!up.timedOut);
        QCOMPARE(parent, &w.main);
        QVERIFY(onTop);
        QVERIFY(active);
    }

    // Belonging to a window changes nothing of the box's look: windows pass no font or colours on.
    void ownerLeavesTheLookAlone()
    {
        QWidget owner;
        // The owner's font is 8 points larger than the default and its window and text colours are
        // changed, so any look passed on to the box would show up in its image.
        QFont font = owner.font();
        font.setPointSize(font.pointSize() + 8);
        owner.setFont(font);
        QPalette palette = owner.palette();
        palette.setColor(QPalette::Window, Qt::darkBlue);
        palette.setColor(QPalette::WindowText, Qt::yellow);
        owner.setPalette(palette);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QImage looks[2];
        // The same request is rendered once without an owner and once with one; the two images
        // have to match pixel for pixel.
        for (int i = 0; i < 2; ++i) {
            MsgBoxRequest req;
            req.Kind = 1;
            req.Text = QStringLiteral("Delete this scheduled message...");
            req.Button1 = QStringLiteral("&No");
            req.Button2 = QStringLiteral("&Yes");
            frmTidingsMsgBox box(req, i == 0 ? nullptr : &owner);
            QCOMPARE(box.parentWidget(), i == 0 ? nullptr : &owner);
            box.Form_Load();
            looks[i] = box.grab().toImage();
        }
        QCOMPARE(looks[1], looks[0]);
    }

    // An owner that goes away while its box is up takes the box with it, unanswered.
    void ownerGoneWhileBoxIsUp()
    {
        ProgramWindows w;
        // Made on the heap so the action can delete it while the box is up; it stands in for the
        // console window the program state points at.
        auto* console = new QWidget;
        console->setObjectName(QStringLiteral("frmTidingsSystem"));
        console->show();
        QVERIFY(QTest::qWaitForWindowExposed(console));
        w.mod.frmTidingsSystem = console;
        w.fillQuestion(QStringLiteral("system"));
        w.mod.gMsgBox.Result = 2;
        // Deleting the owner while the modal loop runs takes the box with it, as its child.
        WhenBoxIsUp up([console](SystemMsgBoxWindow*) { delete console; });
        // The box closed without a button: the answer is 0, the earlier Result of 2 is cleared and
        // no modal widget is left.
        QCOMPARE(w.mod.showMsgBox(), 0);
        QVERIFY(!up.timedOut);
        QCOMPARE(int(w.mod.gMsgBox.Result), 0);
        QVERIFY(w.mod.gMsgBox.Text.isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Only a button answers: a "&Yes" from an earlier box never counts for a box closed without one.
    void earlierAnswerDoesNotCarryOver_data()
    {
        QTest::addColumn<bool>("scheduler");
        QTest::addColumn<QString>("how");
        // The seam is cleared without being given a next answer, so it answers as for a box closed
        // without a button.
        QTest::newRow("client, seam without an answer") << false << "seam";
        QTest::newRow("client, Escape") << false << "escape";
        QTest::newRow("client, close box") << false << "close";
        QTest::newRow("scheduler, Escape") << true << "escape";
        QTest::newRow("scheduler, seam without an answer") << true << "seam";
    }
    void earlierAnswerDoesNotCarryOver()
    {
        QFETCH(bool, scheduler);
        QFETCH(QString, how);
        ProgramWindows w;
        w.fillQuestion(QStringLiteral("screen"));
        w.mod.gMsgBox.Result = 2; // the earlier box's "&Yes"
        // The seam answers only in the "seam" rows; the other rows bring up a real box, which the
        // action closes.
        MsgBox::Seam::setAnswering(how == QLatin1String("seam"));
        MsgBox::Seam::clear();
        std::unique_ptr<WhenBoxIsUp> up;
        if (how == QLatin1String("escape"))
            up = std::make_unique<WhenBoxIsUp>(
                [](SystemMsgBoxWindow* box) { QTest::keyClick(box, Qt::Key_Escape); });
        else if (how == QLatin1String("close"))
            up = std::make_unique<WhenBoxIsUp>([](SystemMsgBoxWindow* box) { box->close(); });
        int result;
        if (scheduler) {
            // The scheduler's box runs directly over the program's request, with no window
            // involved.
            frmTidingsSchMsgBox box(w.mod.gMsgBox);
            result = box.run();
        } else {
            result = w.mod.showMsgBox();
        }
        MsgBox::Seam::setAnswering(false);
        // No action is made in the seam rows, so up may be null there.
        QVERIFY(!up || !up->timedOut);
        // Result is cleared to 0 here, while a bare reject left it as it was in
        // closingWithoutButtonKeepsResult; the zero therefore comes from run or showMsgBox.
        QCOMPARE(result, 0);
        QCOMPARE(int(w.mod.gMsgBox.Result), 0);
        QCOMPARE(int(w.mod.gMsgBox.Kind), 0);
    }

    void centredOverTheAskingWindow()
    {
        QWidget owner;
        // Placed away from the screen's corner, so centring over the owner differs from the
        // placement of an unowned box.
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
        // Within two pixels, since converting between twips and pixels can round.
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
        // The frame is at least 1770 twips tall, one pixel less allowed for rounding.
        QVERIFY(box.frameGeometry().height() >= Twips::toPxY(1770) - 1);
        QVERIFY(box.cmdMsgBox[1]->isVisible());
        QVERIFY(!box.cmdMsgBox[2]->isVisible());
        // The kind-4 notice answers 1 from its only button and clears its kind afterwards.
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
        // run returns the seam's answer without blocking and writes it into Result as well.
        QCOMPARE(box.run(), 2);
        QCOMPARE(int(req.Result), 2);
        // The request is still cleared, while the seam's record keeps the text and buttons the box
        // was asked to show.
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
        // Builds the text from the procedure name, the number and the description:
        // "PurgeMsgFiles", 76 and "Path not found" give "PurgeMsgFiles Error # 76", a CR and then
        // "Path not found".
        MsgBox::fillErrorReport(req, 3, QStringLiteral("PurgeMsgFiles"), 76,
                                QStringLiteral("Path not found"));
        QCOMPARE(req.Text, QStringLiteral("PurgeMsgFiles Error # 76\rPath not found"));
        // An error report always sits over the screen, takes the kind given and has "&OK" as its
        // only button; the stale Button2 is cleared.
        QCOMPARE(req.Position, QStringLiteral("screen"));
        QCOMPARE(int(req.Kind), 3);
        QCOMPARE(req.Button1, QStringLiteral("&OK"));
        QVERIFY(req.Button2.isEmpty() && req.Button3.isEmpty());
    }
};

QTEST_MAIN(TestMsgBox)
#include "tst_msgbox.moc"
