#pragma once
// The dialog in which an administrator gives the console a new password: the old one first (unless the
// console was just opened with the first password), then the new one twice. Accept keeps the new one as
// a salted hash in TidingsSys.ini; a wrong entry is told in a notice and the dialog stays open.
#include "client/admin/enteracceptsdialog.h"

class modTidings;
class QLabel;
class QLineEdit;
class QPushButton;

class PasswordChangeDialog : public EnterAcceptsDialog
{
    Q_OBJECT
public:
    // askOld: the old password is asked for too ("Change System Password"); otherwise only the new one
    // ("New System Password").
    PasswordChangeDialog(modTidings& mod, QWidget* parent, bool askOld);

    // Shows the dialog modally; true when a new password was stored.
    static bool Run(modTidings& mod, QWidget* parent, bool askOld);

    // Checks the entries and stores the new password; closes the dialog when it was stored.
    void cmdAccept_Click();

    QLabel* lblInfo = nullptr;
    QLabel *lblOld = nullptr, *lblNew = nullptr, *lblConfirm = nullptr;
    QLineEdit *txtOld = nullptr, *txtNew = nullptr, *txtConfirm = nullptr;
    QPushButton *cmdAccept = nullptr, *cmdCancel = nullptr;

protected:
    // The Enter key accepts wherever the focus is.
    void enterPressed() override { cmdAccept_Click(); }
    void afterShow() override;

private:
    // A notice over the console, then the box concerned selected and focused.
    void refuse(const QString& notice, QLineEdit* box);

    modTidings& m;
    bool m_askOld;
};
