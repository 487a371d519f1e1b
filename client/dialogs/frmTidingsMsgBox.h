#pragma once
// The client's system message box, centred over the window that asked and kept in front of it.
#include "common/ui/systemmsgbox.h"

class frmTidingsMsgBox : public SystemMsgBoxWindow
{
    Q_OBJECT
public:
    // over: the window named by the request's Position (nullptr: the screen).
    frmTidingsMsgBox(MsgBoxRequest& request, QWidget* over);

    // Shows the request modally over the window and returns Result: the program's message-box window,
    // which main gives the program state.
    static int Run(MsgBoxRequest& request, QWidget* over);

protected:
    void placeWindow() override;
};
