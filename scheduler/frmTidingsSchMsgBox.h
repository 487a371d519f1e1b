#pragma once
// The scheduler's system message box: fixed height, always centred on the screen.
#include "common/ui/systemmsgbox.h"

class frmTidingsSchMsgBox : public SystemMsgBoxWindow
{
    Q_OBJECT
public:
    explicit frmTidingsSchMsgBox(MsgBoxRequest& request);

protected:
    void placeWindow() override;
    int fixedHeightTwips() const override { return 1770; }
};
