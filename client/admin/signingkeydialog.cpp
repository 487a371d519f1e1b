/*
 * Builds the "Protect control commands" dialog and fills it from SigningKeys. The constructor
 * places the explanation, the read-only public key with its Copy button, the "also send unsigned"
 * box and the key file's path. Run calls Form_Load before the dialog is shown, so the key exists,
 * or its failure has been reported, by the time the user sees it. The checkbox is written back to
 * the settings at each click, and Close only accepts.
 */
#include "client/admin/signingkeydialog.h"

#include "client/modTidings.h"
#include "common/security/signeddatagram.h"
#include "common/security/signingkeys.h"
#include "common/ui/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{
// Layout in twips.
constexpr int kLeft = 180, kWidth = 6600, kRowHeight = 315, kButtonHeight = 375, kButtonWidth = 1200;
constexpr int kExplainTop = 120, kExplainHeight = 1260, kKeyTop = 1500, kUnsignedTop = 1980, kFileTop = 2400;
constexpr int kButtonTop = 2880;
} // namespace

SigningKeyDialog::SigningKeyDialog(modTidings& mod, QWidget* parent) : PositionedDialog(parent), m(mod)
{
    setObjectName(QStringLiteral("SigningKeyDialog"));
    setWindowTitle(QStringLiteral("Protect control commands"));
    // The content width plus a margin on each side: 180 * 2 + 6600 = 6960 twips wide.
    setFixedSize(Twips::toPxX(kLeft * 2 + kWidth), Twips::toPxY(kButtonTop + kButtonHeight + 180));

    lblExplain = new QLabel(this);
    lblExplain->setObjectName(QStringLiteral("lblExplain"));
    lblExplain->setWordWrap(true);
    lblExplain->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblExplain->setText(
        QStringLiteral("This console signs its control commands with its own key. A PC obeys only signed "
                       "commands once this public key is listed in [Security] TrustedKeys of its local "
                       "settings file (on this PC %1), which only its administrator can change. Several "
                       "keys are separated by commas.")
            .arg(m.localIniPath()));
    Twips::setGeometry(lblExplain, kLeft, kExplainTop, kWidth, kExplainHeight);

    txtPublicKey = new QLineEdit(this);
    txtPublicKey->setObjectName(QStringLiteral("txtPublicKey"));
    txtPublicKey->setReadOnly(true);
    txtPublicKey->setAccessibleName(QStringLiteral("Public key"));
    // The key box leaves room for the Copy button and a 120-twip gap at the right of the same row.
    Twips::setGeometry(txtPublicKey, kLeft, kKeyTop, kWidth - kButtonWidth - 120, kRowHeight + 30);
    cmdCopy = new QPushButton(QStringLiteral("C&opy"), this);
    cmdCopy->setObjectName(QStringLiteral("cmdCopy"));
    Twips::setGeometry(cmdCopy, kLeft + kWidth - kButtonWidth, kKeyTop - 15, kButtonWidth, kButtonHeight);

    chkAlsoUnsigned =
        new QCheckBox(QStringLiteral("Also send &unsigned (while some PCs are not keyed yet)"), this);
    chkAlsoUnsigned->setObjectName(QStringLiteral("chkAlsoUnsigned"));
    Twips::setGeometry(chkAlsoUnsigned, kLeft, kUnsignedTop, kWidth, kRowHeight);

    lblKeyFile = new QLabel(this);
    lblKeyFile->setObjectName(QStringLiteral("lblKeyFile"));
    lblKeyFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Twips::setGeometry(lblKeyFile, kLeft, kFileTop, kWidth, kRowHeight);

    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);
    Twips::setGeometry(cmdClose, kLeft + kWidth - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight);

    connect(cmdCopy, &QPushButton::clicked, this, &SigningKeyDialog::cmdCopy_Click);
    connect(chkAlsoUnsigned, &QCheckBox::clicked, this, &SigningKeyDialog::chkAlsoUnsigned_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    setTabOrder(txtPublicKey, cmdCopy);
    setTabOrder(cmdCopy, chkAlsoUnsigned);
    setTabOrder(chkAlsoUnsigned, cmdClose);
}

void SigningKeyDialog::Run(modTidings& mod, QWidget* owner)
{
    SigningKeyDialog dialog(mod, owner);
    // Filled before exec, with the label already at the width the constructor gave it, so the path
    // is cut to that width.
    dialog.Form_Load();
    dialog.exec();
}

bool SigningKeyDialog::Form_Load()
{
    const QString path = SigningKeys::keyFile(QStringLiteral("console"));
    // A long path is cut in its middle; the tip shows it whole.
    const QString text = QStringLiteral("Secret key: ") + path;
    lblKeyFile->setText(lblKeyFile->fontMetrics().elidedText(text, Qt::ElideMiddle, lblKeyFile->width()));
    lblKeyFile->setToolTip(path);
    // The stored choice is shown even when the key below cannot be had.
    chkAlsoUnsigned->setChecked(SigningKeys::alsoSendUnsigned());
    QString error;
    // The key read from path, or a new one made there; empty when neither worked, with the reason
    // in error.
    const QByteArray secretKey = SigningKeys::ensureSecretKey(path, &error);
    if (secretKey.isEmpty()) {
        txtPublicKey->clear();
        // With no key there is nothing to copy; the error is reported under code 1 of this
        // routine.
        cmdCopy->setEnabled(false);
        m.reportError(QStringLiteral("ProtectCommands"), 1, error);
        return false;
    }
    txtPublicKey->setText(SignedDatagram::keyText(SignedDatagram::publicKeyOf(secretKey)));
    // Shows the key from its start instead of its end.
    txtPublicKey->setCursorPosition(0);
    cmdCopy->setEnabled(true);
    return true;
}

void SigningKeyDialog::cmdCopy_Click()
{
    // The selection shows what was copied; the clipboard is used only when the application has
    // one.
    txtPublicKey->selectAll();
    if (QClipboard* clipboard = QApplication::clipboard())
        clipboard->setText(txtPublicKey->text());
}

void SigningKeyDialog::chkAlsoUnsigned_Click()
{
    QString error;
    if (!SigningKeys::setAlsoSendUnsigned(chkAlsoUnsigned->isChecked(), &error)) {
        // When the choice cannot be stored, the box goes back to the value the settings still
        // hold, so it never shows an unsaved choice; reported under code 2.
        chkAlsoUnsigned->setChecked(SigningKeys::alsoSendUnsigned());
        m.reportError(QStringLiteral("ProtectCommands"), 2, error);
    }
}
