/*
 * Stacks Qt override cursors for busy work and removes the whole stack at once.
 */
#include "common/ui/pointer.h"

#include <QApplication>

void Pointer::hourglass()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void Pointer::normal()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}
