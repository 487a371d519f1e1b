#include "positioneddialog.h"

#include "windowutils.h"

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
