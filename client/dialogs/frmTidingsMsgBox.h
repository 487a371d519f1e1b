#pragma once
// The client's system message box, centred over the window that asked and kept in front of it.
#include "systemmsgbox.h"

class frmTidingsMsgBox : public SystemMsgBoxWindow
{
    Q_OBJECT
public:
    // over: the window named by the request's Position (nullptr: the screen).
    frmTidingsMsgBox(MsgBoxRequest& request, QWidget* over);

protected:
    void placeWindow() override;
};
