/*
 * Sends Enter from the listed controls to enterPressed, and passes every way of closing through
 * done, which runs Form_Unload and closes only when mayClose allows.
 */
#include "client/admin/enteracceptsdialog.h"

#include <QKeyEvent>

void EnterAcceptsDialog::takeEnter(std::initializer_list<QWidget*> controls)
{
    for (QWidget* w : controls)
        w->installEventFilter(this);
}

bool EnterAcceptsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Returning true consumes the key, so the control never sees it.
            enterPressed();
            return true;
        }
    }
    return PositionedDialog::eventFilter(watched, event);
}

void EnterAcceptsDialog::done(int result)
{
    if (!mayClose())
        return;
    Form_Unload();
    QDialog::done(result);
}
