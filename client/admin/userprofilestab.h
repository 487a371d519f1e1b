#pragma once
// The console's "User Profiles" tab (frame fraUsrSetup): listing, finding, adding, updating and deleting
// user profiles, and telling the PC concerned ("updusr|").
//
// The profile being edited is kept in the console's state (CurRecNo, UsrMode, UsrNotify, UsrGrpMask,
// UsrInSendList, ProfileCount); the tab keeps the record as it was shown, so that an update keeps the
// user's own defaults and a record another console changed since is left alone.
#include "client/admin/consoletab.h"
#include "common/records/usrrec.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class modTidings;
class frmTidingsSystem;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QWidget;

class UserProfilesTab : public ConsoleTab
{
public:
    UserProfilesTab(modTidings& mod, frmTidingsSystem& console, QWidget* fraUsrSetup);
    ~UserProfilesTab() override;
    // The profile list (UsrRecLst) and an empty profile.
    void load() override;
    // The tab was chosen: the focus goes to the find box.
    void chosen() override;

    // The captions that follow the profile type ("login" or "computer"): frame, key and description
    // labels, list columns.
    void relabel(const QString& profileType);
    // The group check box of group i (1..16) gets its caption ("01 - All Users") and is enabled.
    void setGroupCaption(int group, const QString& caption);

    // ---- the routines of the tab ---------------------------------------------------------------------
    void UsrRecLst();
    void UsrRecDsp();
    // False when the profile was not added (a duplicate found under the lock, or an error; told).
    bool UsrRecAdd();
    // Sets the exists flag: a profile with the typed key is in the file. False when the file could not
    // be read (reported).
    bool UsrRecChkExist();
    // False when the profile was not written (reported).
    bool UsrRecUpd();
    bool UsrRecDel();
    void UsrClear();
    // Tells the PC whose key is typed, and the PC of the profile shown when its key was another, to read
    // its profile again ("ctu|key|updusr|").
    void SendUpdate();

    // ---- handlers ------------------------------------------------------------------------------------
    void lvUsr_Click();
    void txtFind_Change();
    void txtFind_GotFocus();
    void txtFind_KeyDown();
    void cmdCurrent_Click();
    void optMode_Click(int index);
    void optNotify_Click(int index);
    void chkUsrList_Click();
    void cmdUsrAdd_Click();
    void cmdUsrUpdate_Click();
    void cmdUsrDelete_Click();
    void cmdUsrCancel_Click();

    bool exists() const { return m_exists; }

    // Controls; chkUsrGrp[i] is group i (index 0 stays empty).
    QLineEdit *txtFind = nullptr, *txtUsr = nullptr, *txtDesc = nullptr;
    QTreeWidget* lvUsr = nullptr;
    QLabel *lblUsr = nullptr, *lblDesc = nullptr, *lblMode = nullptr, *lblNotify = nullptr,
           *lblAllUsers = nullptr, *lblUsrRecCnt = nullptr;
    QPushButton* cmdCurrent = nullptr;
    QRadioButton *optMode[2] = {}, *optNotify[2] = {};
    QCheckBox* chkUsrList = nullptr;
    QWidget* fraGroups = nullptr;
    QCheckBox* chkUsrGrp[17] = {};
    QPushButton *cmdUsrAdd = nullptr, *cmdUsrUpdate = nullptr, *cmdUsrDelete = nullptr,
                *cmdUsrCancel = nullptr;

private:
    class Filter;
    void buildControls();
    void buildOptions();
    QString groupMask() const;
    UsrRec profileFromTab() const;
    void showCount();
    void showSelectionUnfocused(bool show);
    // The item whose tag is record n; nullptr when none.
    int rowOf(int recNo) const;
    // "User record already exist...", the key selected to be typed again.
    void tellExists();
    // Reports a failed write of the shown record as the routine's error; after a record another console
    // changed meanwhile the list is read again. True when there was no error.
    bool written(const QString& routine, const FileError& error);

    modTidings& m;
    frmTidingsSystem& m_console;
    QWidget* m_frame;
    QPointer<QObject> m_filter;
    bool m_exists = false;
    // The record as UsrRecDsp read it: its key and the user's own defaults (fields 9-15).
    UsrRec m_shown;
};
