#pragma once
// The console's "Group Configuration" tab (frame fraGlobalGroups): the sixteen group names.
#include "client/admin/consoletab.h"

#include <QObject>
#include <QPointer>

class modTidings;
class frmTidingsSystem;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class GroupConfigTab : public ConsoleTab
{
public:
    GroupConfigTab(modTidings& mod, frmTidingsSystem& console, QWidget* fraGlobalGroups);
    ~GroupConfigTab() override;
    // The group table (GrpRecLst); Update disabled.
    void load() override;

    // Reads the group file into the boxes and the console's stored names, creating the initial table
    // when the file holds no records, and captions the User Profiles tab's group boxes.
    void GrpRecLst();
    // Writes the record of each group whose trimmed name differs from its stored name, then reads the
    // table again. False when a record could not be written (reported).
    bool GrpRecUpd();

    void txtGrp_Change(int index); // index 1..16
    void cmdGroupUpdate_Click();
    void cmdGroupCancel_Click();

    // Controls; index 0 stays empty so that txtGrp[i] is group i.
    QLineEdit* txtGrp[17] = {};
    QLabel* lblGrp[17] = {};
    QPushButton *cmdGroupUpdate = nullptr, *cmdGroupCancel = nullptr;

private:
    void buildControls();

    modTidings& m;
    frmTidingsSystem& m_console;
    QWidget* m_frame;
    QPointer<QObject> m_context;
};
