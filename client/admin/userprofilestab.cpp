#include "client/admin/userprofilestab.h"

UserProfilesTab::UserProfilesTab(modTidings& mod, frmTidingsSystem& console, QWidget* fraUsrSetup)
    : m(mod), m_console(console), m_frame(fraUsrSetup)
{
}

UserProfilesTab::~UserProfilesTab() = default;

void UserProfilesTab::load() {}
void UserProfilesTab::chosen() {}
void UserProfilesTab::relabel(const QString&) {}
void UserProfilesTab::setGroupCaption(int, const QString&) {}
