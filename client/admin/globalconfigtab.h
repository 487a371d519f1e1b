#pragma once
// The console's "Global Configuration" tab (frame fraSystem): the system-wide settings of TidingsSys.ini,
// the backup of the data files and the change of the console password.
#include "client/admin/consoletab.h"

class modTidings;
class frmTidingsSystem;
class QWidget;

class GlobalConfigTab : public ConsoleTab
{
public:
    GlobalConfigTab(modTidings& mod, frmTidingsSystem& console, QWidget* fraSystem);
    ~GlobalConfigTab() override;
    void load() override;

private:
    modTidings& m;
    frmTidingsSystem& m_console;
    QWidget* m_frame;
};
