#pragma once
// The system message box: the one way the programs ask a question or report a notice or an error.
// A caller fills the request, shows the box modally and reads Result. Tests answer boxes through the
// seam below instead of waiting for a user.
#include <QList>
#include <QString>

class QWidget;

struct MsgBoxRequest {
    QString Position; // "openfile", "popup", "system", "schedule", anything else: the screen
    qint16 Kind = 0;  // icon: 1 question, 2 notice, 3 warning, 4 error; 0 once the box has closed
    QString Text;
    QString Button1, Button2, Button3; // an empty caption hides the button
    qint16 Result = 0;                 // number (1-3) of the button pressed; 0: closed without one

    // What the box does when it closes: every field but Result is cleared.
    void clearFields();
};

// What a shown box looked like, as the seam records it.
struct ShownMsgBox {
    QString title;
    QString position;
    qint16 kind = 0;
    QString text;
    QString button1, button2, button3;
    QString owner;      // objectName of the window the box belongs to; empty: none (the screen)
    bool onTop = false; // the box stays on top of other windows
};

namespace MsgBox
{
// Error reports: routine + " Error # " + number + CR + description.
QString errorText(const QString& routine, int number, const QString& description);
// Fills a report request: Position "screen", the given Kind (3 in the client, 4 in the scheduler), the
// error text, Button1 "&OK", the other buttons empty.
void fillErrorReport(MsgBoxRequest& box, qint16 kind, const QString& routine, int number,
                     const QString& description);

// The platform's standard box with an exclamation icon and an OK button (used where the programs do
// not yet have their own window, such as the second-copy message).
void standardWarning(QWidget* parent, const QString& title, const QString& text);

// The window a box asked over belongs to: the top-level window of over while that is shown (neither
// hidden nor minimised); nullptr leaves the box to the screen.
QWidget* ownerWindow(QWidget* over);
// Whether a shown window of the program, other than except, stays on top (a box then stays on top too).
bool programOnTop(const QWidget* except = nullptr);

namespace Seam
{
// While answering is on, no box waits for a user: each is recorded and answered at once with the next
// queued button number (none queued: Result 0, as when a box is closed without a button).
void setAnswering(bool on);
bool answering();
void setNextAnswer(int button);
int takeAnswer(); // 0 when none is queued
// Records the request as the box shows it (its title, the objectName of the window it belongs to, whether
// it stays on top) and answers it: Result is the next queued button (1-3), else 0. Returns Result.
int answer(MsgBoxRequest& request, const QString& title, const QString& owner, bool onTop);
void record(const ShownMsgBox& box);
QList<ShownMsgBox> shown();
void clear();
} // namespace Seam
} // namespace MsgBox
