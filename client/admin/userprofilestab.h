#pragma once
// The console's "User Profiles" tab (frame fraUsrSetup): listing, finding, adding, updating and deleting
// user profiles, and telling the PC concerned ("updusr|").
#include "client/admin/consoletab.h"

#include <QString>
#include <QStringList>

class modTidings;
class frmTidingsSystem;
class QWidget;

class UserProfilesTab : public ConsoleTab
{
public:
    UserProfilesTab(modTidings& mod, frmTidingsSystem& console, QWidget* fraUsrSetup);
    ~UserProfilesTab() override;
    void load() override;
    void chosen() override;

    // The captions that follow the profile type ("login" or "computer"): frame, key and description
    // labels, list columns.
    void relabel(const QString& profileType);
    // The group check box of group i (1..16) gets its caption ("01 - All Users") and is enabled.
    void setGroupCaption(int group, const QString& caption);

private:
    modTidings& m;
    frmTidingsSystem& m_console;
    QWidget* m_frame;
};
