/*
 * Gives the shared system message box the title Tidings and places it: centred over its parent
 * while it has one, else over the screen.
 */
#include "client/dialogs/frmTidingsMsgBox.h"

#include "common/ui/windowutils.h"

frmTidingsMsgBox::frmTidingsMsgBox(MsgBoxRequest& request, QWidget* over)
    : SystemMsgBoxWindow(request, QStringLiteral("Tidings"), over)
{
    setObjectName(QStringLiteral("frmTidingsMsgBox"));
}

int frmTidingsMsgBox::Run(MsgBoxRequest& request, QWidget* over)
{
    // Built on the stack and destroyed once run returns its result.
    frmTidingsMsgBox box(request, over);
    return box.run();
}

void frmTidingsMsgBox::placeWindow()
{
    // The box belongs to the asking window only while that is shown.
    if (parentWidget())
        WindowUtils::CenterForm(this, QStringLiteral("Form"), parentWidget());
    else
        WindowUtils::CenterForm(this, QStringLiteral("Screen"));
}
