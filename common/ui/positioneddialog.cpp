/*
 * Hooks QDialog's show, move, resize, key and close events so the window is kept inside the work
 * area by WindowUtils::PositionForm, and so it leaves through reject() or a Form_Unload that runs
 * only once. Subclasses plug in at beforePlace, afterShow and unloading.
 */
#include "common/ui/positioneddialog.h"

#include "common/ui/pointer.h"
#include "common/ui/windowutils.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

void PositionedDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    beforePlace();
    WindowUtils::PositionForm(this);
    afterShow();
}

void PositionedDialog::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    if (isVisible() && windowState() == Qt::WindowNoState)
        QTimer::singleShot(0, this, [this] { WindowUtils::PositionForm(this); });
}

void PositionedDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (isVisible())
        WindowUtils::PositionForm(this);
}

void PositionedDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape ||
        (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier))) {
        event->accept();
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void PositionedDialog::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    // If QDialog or a subclass ignored the close, the dialog stays up and is not unloaded.
    if (event->isAccepted())
        Form_Unload();
}

void PositionedDialog::Form_Unload()
{
    if (m_unloaded)
        return;
    // Set before any work, so a close that arrives during processEvents below returns at once.
    m_unloaded = true;
    Pointer::hourglass();
    unloading();
    hide();
    QCoreApplication::processEvents(unloadEvents);
    Pointer::normal();
}
