#pragma once
// The console's "Global Configuration" tab (frame fraSystem): the system-wide settings of TidingsSys.ini,
// the backup of the data files and the change of the console password.
#include "client/admin/consoletab.h"

#include <QString>

class modTidings;
class frmTidingsSystem;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
struct ConfigEntry;

class GlobalConfigTab : public ConsoleTab
{
public:
    GlobalConfigTab(modTidings& mod, frmTidingsSystem& console, QWidget* fraSystem);
    ~GlobalConfigTab() override;
    // The console's loading steps of this tab: the shared folder shown, the settings read and shown.
    void load() override;

    void cmdGlobalUpdate_Click();
    void cmdGlobalCancel_Click();
    void cmdCurrentPc_Click();
    void cmdBackup_Click();
    void cmdPassword_Click();
    void txtAppPort_Change();
    void txtRetention_Change();
    void txtSchedulerPc_Change();
    void optTime_Click(int index);
    void optProfile_Click(int index);
    void optSignature_Click(int index);
    void chkShoRecent_Click();
    // Saves the tab: the client-wide values and the keys of TidingsSys.ini. False when a key could not be
    // written (reported; the keys written before stay written).
    bool GlobalUpd();
    // Copies the data files into the Backup folder. False when something failed (reported).
    bool BackupFiles();

    // The pause after a backup while the hourglass shows (tests shorten it).
    int backupPauseMs = 600;

    QLabel* lblDataPath = nullptr;
    QLineEdit *txtAppPort = nullptr, *txtRetention = nullptr, *txtSchedulerPc = nullptr;
    QRadioButton* optTime[2] = {};
    QRadioButton* optProfile[2] = {};
    QRadioButton* optSignature[2] = {};
    QCheckBox* chkShoRecent = nullptr;
    QPushButton *cmdCurrentPc = nullptr, *cmdGlobalUpdate = nullptr, *cmdGlobalCancel = nullptr,
                *cmdBackup = nullptr, *cmdPassword = nullptr;

private:
    void build();
    // Refuses a box's text with its message and gives it the focus, all selected.
    void refuse(QLineEdit* box, const QString& text);
    bool writeKey(const ConfigEntry& entry, const QString& value);
    static void choose(QRadioButton* const (&group)[2], const QString& caption);
    static QString chosenCaption(QRadioButton* const (&group)[2]);
    // The User Profiles tab takes the captions of the profile type.
    void relabelProfiles();

    modTidings& m;
    frmTidingsSystem& m_console;
    QWidget* m_frame;
};
