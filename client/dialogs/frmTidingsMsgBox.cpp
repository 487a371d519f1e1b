#include "frmTidingsMsgBox.h"

#include "windowutils.h"

frmTidingsMsgBox::frmTidingsMsgBox(MsgBoxRequest& request, QWidget* over)
    : SystemMsgBoxWindow(request, QStringLiteral("Tidings"), nullptr), m_over(over)
{
    setObjectName(QStringLiteral("frmTidingsMsgBox"));
}

void frmTidingsMsgBox::placeWindow()
{
    if (m_over && m_over->isVisible() && !m_over->isMinimized())
        WindowUtils::CenterForm(this, QStringLiteral("Form"), m_over);
    else
        WindowUtils::CenterForm(this, QStringLiteral("Screen"));
}
