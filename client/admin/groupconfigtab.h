#pragma once
// The console's "Group Configuration" tab (frame fraGlobalGroups): the sixteen group names.
#include "client/admin/consoletab.h"

class modTidings;
class frmTidingsSystem;
class QWidget;

class GroupConfigTab : public ConsoleTab
{
public:
    GroupConfigTab(modTidings& mod, frmTidingsSystem& console, QWidget* fraGlobalGroups);
    ~GroupConfigTab() override;
    void load() override;

private:
    modTidings& m;
    frmTidingsSystem& m_console;
    QWidget* m_frame;
};
