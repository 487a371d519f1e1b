/*
 * showEvent places the dialog between the subclass hooks beforePlace and afterShow. resizeEvent
 * places it again while it is visible. Form_Unload's flag makes the hourglass-wrapped hide happen
 * only once.
 */
#include "positioneddialog.h"

#include "pointer.h"
#include "windowutils.h"

#include <QCoreApplication>

void PositionedDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    beforePlace();
    WindowUtils::PositionForm(this);
    afterShow();
}

void PositionedDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (isVisible())
        WindowUtils::PositionForm(this);
}

void PositionedDialog::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    Pointer::hourglass();
    hide();
    QCoreApplication::processEvents();
    Pointer::normal();
}
