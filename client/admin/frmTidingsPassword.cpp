/*
 * Password prompt in front of the console. The constructor lays out a modal dialog in twips with a
 * hidden-text field and two buttons, and Run shows it with exec. Accept checks the text with
 * ConsolePassword::verify. On success it hides itself, opens the console through openConsole,
 * saying whether a new password must be chosen first, and accepts only after that call returns.
 * Other verdicts keep the dialog open.
 */
#include "client/admin/frmTidingsPassword.h"

#include "client/admin/frmTidingsSystem.h"
#include "client/admin/passwordbox.h"
#include "client/modTidings.h"
#include "common/ui/pointer.h"
#include "common/ui/twips.h"
#include "common/ui/windowutils.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{
// Client area of the dialog, in twips.
constexpr int kWidth = 4035, kHeight = 1260;
} // namespace

frmTidingsPassword::frmTidingsPassword(modTidings& mod, QWidget* owner)
    : EnterAcceptsDialog(owner), m(mod), m_owner(owner)
{
    setObjectName(QStringLiteral("frmTidingsPassword"));
    setWindowTitle(QStringLiteral("System Password"));
    setModal(true);
    setFixedSize(Twips::toPxX(kWidth), Twips::toPxY(kHeight));

    lblPassword = new QLabel(QStringLiteral("Password"), this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    Twips::setGeometry(lblPassword, 180, 225, 870, 255);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    PasswordBox::hideTyping(txtPassword, ConsolePassword::MaxLength);
    Twips::setGeometry(txtPassword, 1140, 180, 2715, 315);
    cmdAccept = new QPushButton(QStringLiteral("&Accept"), this);
    cmdAccept->setObjectName(QStringLiteral("cmdAccept"));
    Twips::setGeometry(cmdAccept, 1440, 705, 1095, 375);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    Twips::setGeometry(cmdCancel, 2760, 705, 1095, 375);
    takeEnter({txtPassword, cmdAccept, cmdCancel});
    // Enter is handled through takeEnter, not through a default button.
    for (QPushButton* b : {cmdAccept, cmdCancel})
        b->setAutoDefault(false);
    connect(cmdAccept, &QPushButton::clicked, this, &frmTidingsPassword::cmdAccept_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmTidingsPassword::cmdCancel_Click);

    // The console opens over the owner, not over this dialog, which is hidden while the console
    // runs.
    openConsole = [this](bool newPasswordFirst) { frmTidingsSystem::Run(m, m_owner, newPasswordFirst); };
    Form_Load();
}

void frmTidingsPassword::Run(modTidings& mod, QWidget* owner)
{
    frmTidingsPassword dialog(mod, owner);
    dialog.exec();
}

void frmTidingsPassword::Form_Load()
{
    WindowUtils::CenterForm(this, QStringLiteral("Form"), m_owner);
}

void frmTidingsPassword::afterShow()
{
    txtPassword->setFocus();
}

void frmTidingsPassword::cmdAccept_Click()
{
    // processEvents below can deliver another click while the console is open; this flag ignores
    // it.
    if (m_opening)
        return;
    // Every attempt costs one derivation of the key, right or wrong.
    FileError error;
    m_lastCheck = ConsolePassword::verify(m.systemIniPath(), txtPassword->text(), &error);
    switch (m_lastCheck) {
    case ConsolePassword::Check::Accepted:
    case ConsolePassword::Check::FirstPassword:
        m_opening = true;
        Pointer::hourglass();
        hide();
        // Lets the hide and the hourglass take effect before the console starts.
        QCoreApplication::processEvents();
        if (openConsole)
            openConsole(m_lastCheck == ConsolePassword::Check::FirstPassword);
        m_opening = false;
        Pointer::normal();
        accept();
        return;
    case ConsolePassword::Check::Unreadable:
    case ConsolePassword::Check::Damaged:
        // Unreadable and Damaged report the reason from verify; Wrong stays silent.
        m.reportError(QStringLiteral("cmdAccept"), error);
        break;
    case ConsolePassword::Check::Wrong:
        break;
    }
    // Selecting the text lets the next attempt replace it.
    txtPassword->selectAll();
    txtPassword->setFocus();
}

void frmTidingsPassword::cmdCancel_Click()
{
    reject();
}
