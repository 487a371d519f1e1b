/*
 * Builds error-report requests, shows the platform warning box and finds a box's owner window. It
 * keeps the test seam in one process-wide object: a switch, a first-in first-out queue of button
 * numbers and the list of boxes shown. Answers must be queued before the box they are meant for.
 */
#include "common/ui/msgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <algorithm>

void MsgBoxRequest::clearFields()
{
    Position.clear();
    Text.clear();
    Button1.clear();
    Button2.clear();
    Button3.clear();
    Kind = 0;
}

QString MsgBox::errorText(const QString& routine, int number, const QString& description)
{
    // Example: "Open", 53, "File not found" gives "Open Error # 53" and "File not found",
    // separated by a carriage return.
    return routine + QStringLiteral(" Error # ") + QString::number(number) + QLatin1Char('\r') + description;
}

void MsgBox::fillErrorReport(MsgBoxRequest& box, qint16 kind, const QString& routine, int number,
                             const QString& description)
{
    box.Position = QStringLiteral("screen");
    box.Kind = kind;
    box.Text = errorText(routine, number, description);
    box.Button1 = QStringLiteral("&OK");
    box.Button2.clear();
    box.Button3.clear();
}

void MsgBox::standardWarning(QWidget* parent, const QString& title, const QString& text)
{
    if (Seam::answering()) {
        // Recorded with kind 3, no owner and not on top; one queued answer is consumed and its
        // value ignored.
        Seam::record({title, QStringLiteral("standard"), 3, text, QStringLiteral("OK"), {}, {}, {}, false});
        Seam::takeAnswer();
        return;
    }
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.exec();
}

QWidget* MsgBox::ownerWindow(QWidget* over)
{
    QWidget* window = over ? over->window() : nullptr;
    // A hidden or minimised window cannot hold the box, so it goes to the screen.
    return window && window->isVisible() && !window->isMinimized() ? window : nullptr;
}

bool MsgBox::programOnTop(const QWidget* except)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [except](const QWidget* w) {
        return w != except && w->isVisible() && !w->isMinimized() &&
               w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
}

namespace
{
struct SeamState {
    bool answering = false;
    QList<int> answers;
    QList<ShownMsgBox> shown;
};
SeamState& seam()
{
    // Created on first use and shared by every Seam function for the rest of the process.
    static SeamState s;
    return s;
}
} // namespace

void MsgBox::Seam::setAnswering(bool on)
{
    seam().answering = on;
}
bool MsgBox::Seam::answering()
{
    return seam().answering;
}
void MsgBox::Seam::setNextAnswer(int button)
{
    seam().answers.append(button);
}
int MsgBox::Seam::takeAnswer()
{
    return seam().answers.isEmpty() ? 0 : seam().answers.takeFirst();
}
void MsgBox::Seam::record(const ShownMsgBox& box)
{
    seam().shown.append(box);
}
int MsgBox::Seam::answer(MsgBoxRequest& request, const QString& title, const QString& owner, bool onTop)
{
    record({title, request.Position, request.Kind, request.Text, request.Button1, request.Button2,
            request.Button3, owner, onTop});
    const int button = takeAnswer();
    // A queued number outside 1-3, such as 5, becomes 0, as for a box closed without a button.
    request.Result = static_cast<qint16>(button >= 1 && button <= 3 ? button : 0);
    return request.Result;
}
QList<ShownMsgBox> MsgBox::Seam::shown()
{
    return seam().shown;
}
void MsgBox::Seam::clear()
{
    seam().answers.clear();
    seam().shown.clear();
}
