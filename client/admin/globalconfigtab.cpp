#include "client/admin/globalconfigtab.h"

GlobalConfigTab::GlobalConfigTab(modTidings& mod, frmTidingsSystem& console, QWidget* fraSystem)
    : m(mod), m_console(console), m_frame(fraSystem)
{
}

GlobalConfigTab::~GlobalConfigTab() = default;

void GlobalConfigTab::load() {}
