#pragma once
// The administrator console "Tidings - System Configuration": a tab strip over the four frames of its
// tabs (global configuration, groups, user profiles, LAN PC control). It is reached from the main window
// through the password dialog and holds no state across openings: every opening reloads the settings,
// the groups and the profiles from the shared folder.
//
// The tabs are given the console and reach its console-wide state below, each other through the
// accessors, and the LAN through broadcastControl().
#include "common/security/signingkeys.h"
#include "common/ui/positioneddialog.h"

#include <QStringList>

#include <functional>
#include <memory>

class modTidings;
class GlobalConfigTab;
class GroupConfigTab;
class UserProfilesTab;
class LanControlTab;
class QTabWidget;

class frmTidingsSystem : public PositionedDialog
{
    Q_OBJECT
public:
    // Builds the window and its four tabs; Form_Load has not run yet.
    explicit frmTidingsSystem(modTidings& mod, QWidget* parent = nullptr);
    ~frmTidingsSystem() override;

    // Loads the console and shows it modally over the main window until it is closed. With
    // newPasswordFirst (the console was opened with the first password) a new console password is asked
    // for before anything else, and the console closes again when none is set.
    static void Run(modTidings& mod, QWidget* owner, bool newPasswordFirst);

    // Form_Load, in the documented order. False when the shared folder cannot be reached: the error is
    // reported and the console must not be shown.
    bool Form_Load();
    // The tab strip's Click: index counted from 1.
    void TabStrip_Click(int index);

    // Puts the control datagrams on the LAN in order, through the program's transport prepared as before
    // every burst of sends; empty texts are skipped and pending events run after each datagram. A failure
    // (the port cannot be bound, a datagram is refused) is reported as routine's error and ends the burst.
    // With a signing key each text goes out signed (followed by the plain text when the administrator
    // chose "also send unsigned"), see controlSigner. True when every datagram went out; *sent counts the
    // datagrams that did.
    bool broadcastControl(const QStringList& entries, const QString& routine, int* sent = nullptr);
    // How a burst is signed: by default with the console's own key and choices (read afresh for each
    // burst, so that a key made meanwhile signs at once); tests give their own.
    std::function<Signer()> controlSigner;
    // The datagrams each control text goes out as (1 or 2).
    int controlForms() const;
    // How the transport is prepared and a datagram put on the wire. By default through the main window
    // (its socket preparation and broadcast), or the transport itself when there is none; tests give
    // their own.
    std::function<bool(quint16 port, QString* error)> prepareSocket;
    std::function<qint64(const QByteArray& bytes, quint16 port)> broadcastDatagram;
    // Asks for a new console password after the first password opened the console; true when one was
    // stored. Tests give their own.
    std::function<bool()> chooseNewPassword;

    GlobalConfigTab* globalConfigTab() const { return m_global.get(); }
    GroupConfigTab* groupConfigTab() const { return m_groups.get(); }
    UserProfilesTab* userProfilesTab() const { return m_profiles.get(); }
    LanControlTab* lanControlTab() const { return m_control.get(); }

    // ---- console-wide state, kept for the console's lifetime and used by the tabs --------------------
    // Record number of the profile shown in the User Profiles tab; 0 = none.
    qint16 CurRecNo = 0;
    // The user-tab values that go into a profile record: mode "a"/"c", notify "p"/"f", the group mask
    // (16 characters), the send-list flag "y"/"n".
    QString UsrMode, UsrNotify, UsrGrpMask, UsrInSendList;
    // Number of listed profiles.
    qint16 ProfileCount = 0;
    // The sixteen group names as last loaded (index 0 = group 1).
    QStringList GroupNames;
    // The global settings as last loaded or saved, and the captions of the chosen time, profile and
    // signature options.
    QString GlobalPort, GlobalRetention, GlobalSchedulerPc, GlobalShowRecent;
    QString TimeCaption, ProfileCaption, SignatureCaption;
    // Set when the window loads; the first activation clears it.
    bool FirstActivate = false;
    // The console was opened with the first password: a new one is asked for at the first activation.
    bool NewPasswordFirst = false;

    // Controls.
    QTabWidget* TabStrip = nullptr;
    QWidget *fraSystem = nullptr, *fraGlobalGroups = nullptr, *fraUsrSetup = nullptr, *fraControl = nullptr;

public slots:
    // Every way out (Escape, Alt+F4, the close box, a tab closing the console) passes here: Form_Unload.
    void done(int result) override;

protected:
    // Form_Activate: the first activation shows the "User Profiles" tab.
    void afterShow() override;
    // The console's part of Form_Unload.
    void unloading() override;

private:
    // Asks for the new password (NewPasswordFirst); closes the console when none is stored.
    void askNewPassword();

    modTidings& m;
    std::unique_ptr<GlobalConfigTab> m_global;
    std::unique_ptr<GroupConfigTab> m_groups;
    std::unique_ptr<UserProfilesTab> m_profiles;
    std::unique_ptr<LanControlTab> m_control;
};
