/*
 * Wraps the shared system message box with the scheduler's title and centres it on the screen
 * whenever it is placed.
 */
#include "scheduler/frmTidingsSchMsgBox.h"

#include "common/ui/windowutils.h"

frmTidingsSchMsgBox::frmTidingsSchMsgBox(MsgBoxRequest& request)
    : SystemMsgBoxWindow(request, QStringLiteral("Tidings Scheduler"), nullptr)
{
    setObjectName(QStringLiteral("frmTidingsSchMsgBox"));
}

void frmTidingsSchMsgBox::placeWindow()
{
    WindowUtils::CenterForm(this, QStringLiteral("Screen"));
}
