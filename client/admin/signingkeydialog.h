#pragma once
// "Protect control commands": the console's signing key. Opening the dialog makes the key pair when the
// administrator has none yet (the secret key in the administrator's own configuration folder, readable
// by the administrator only), shows the public key to be listed in [Security] TrustedKeys of each PC's
// local settings file, and keeps the choice "also send unsigned" for the time some PCs are not keyed
// yet. From then on the console sends its control datagrams signed (see common/security).
#include "common/ui/positioneddialog.h"

class modTidings;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class SigningKeyDialog : public PositionedDialog
{
    Q_OBJECT
public:
    explicit SigningKeyDialog(modTidings& mod, QWidget* parent = nullptr);

    // Shows the dialog modally over owner.
    static void Run(modTidings& mod, QWidget* owner);

    // Reads the key, making it first when there is none; false (reported as an error) when it can be
    // neither read nor made: the dialog then shows no key.
    bool Form_Load();
    // Copies the public key to the clipboard.
    void cmdCopy_Click();
    // Stores the choice at once.
    void chkAlsoUnsigned_Click();

    QLabel* lblExplain = nullptr;
    QLineEdit* txtPublicKey = nullptr;
    QPushButton* cmdCopy = nullptr;
    QCheckBox* chkAlsoUnsigned = nullptr;
    QLabel* lblKeyFile = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    modTidings& m;
};
