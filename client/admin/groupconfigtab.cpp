#include "client/admin/groupconfigtab.h"

GroupConfigTab::GroupConfigTab(modTidings& mod, frmTidingsSystem& console, QWidget* fraGlobalGroups)
    : m(mod), m_console(console), m_frame(fraGlobalGroups)
{
}

GroupConfigTab::~GroupConfigTab() = default;

void GroupConfigTab::load() {}
