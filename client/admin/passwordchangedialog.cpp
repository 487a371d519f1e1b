/*
 * Builds and runs the password dialog. The constructor lays out an optional notice, two or three
 * password rows and the two buttons in twips. cmdAccept_Click checks the entries in a fixed order
 * before storing the new password through ConsolePassword. Every refusal goes through refuse,
 * which leaves the dialog open with the faulty box selected, and only a stored password closes it
 * as accepted.
 */
#include "client/admin/passwordchangedialog.h"

#include "client/admin/consolepassword.h"
#include "client/admin/passwordbox.h"
#include "client/modTidings.h"
#include "common/ui/pointer.h"
#include "common/ui/twips.h"
#include "common/ui/windowutils.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{
// Measures of the dialog, in twips.
constexpr int kLabelLeft = 180, kLabelWidth = 1800, kBoxLeft = 2040, kBoxWidth = 1995, kBoxHeight = 315;
constexpr int kRowStep = 405, kButtonWidth = 1095, kButtonHeight = 375;
// The dialog is as wide as the box column plus a right margin: 2040 + 1995 + 180 = 4215 twips.
constexpr int kWidth = kBoxLeft + kBoxWidth + 180;
} // namespace

PasswordChangeDialog::PasswordChangeDialog(modTidings& mod, QWidget* parent, bool askOld)
    : EnterAcceptsDialog(parent), m(mod), m_askOld(askOld)
{
    setObjectName(QStringLiteral("PasswordChangeDialog"));
    setWindowTitle(askOld ? QStringLiteral("Change System Password") : QStringLiteral("New System Password"));
    setModal(true);

    // Top of the first row; without the old password the notice takes the space above and the rows
    // start at 900.
    int top = 180;
    if (!askOld) {
        lblInfo = new QLabel(QStringLiteral("The console was opened with the first password. "
                                            "Choose the system password of this office."),
                             this);
        lblInfo->setObjectName(QStringLiteral("lblInfo"));
        lblInfo->setWordWrap(true);
        Twips::setGeometry(lblInfo, kLabelLeft, 150, kWidth - 2 * kLabelLeft, 660);
        top = 900;
    }
    // Adds one label-and-box row at top and moves top down one row step, so the rows stack in call
    // order; with the old password they start at 180, 585 and 990.
    auto row = [this, &top](const char* labelName, const QString& caption, const char* boxName,
                            QLabel*& label, QLineEdit*& box) {
        label = new QLabel(caption, this);
        label->setObjectName(QLatin1String(labelName));
        Twips::setGeometry(label, kLabelLeft, top + 45, kLabelWidth, 255);
        box = new QLineEdit(this);
        box->setObjectName(QLatin1String(boxName));
        PasswordBox::hideTyping(box, ConsolePassword::MaxLength);
        Twips::setGeometry(box, kBoxLeft, top, kBoxWidth, kBoxHeight);
        // The buddy lets the label's "&" shortcut move the focus into its box.
        label->setBuddy(box);
        takeEnter({box});
        top += kRowStep;
    };
    if (askOld)
        row("lblOld", QStringLiteral("&Old Password"), "txtOld", lblOld, txtOld);
    row("lblNew", QStringLiteral("&New Password"), "txtNew", lblNew, txtNew);
    row("lblConfirm", QStringLiteral("Con&firm Password"), "txtConfirm", lblConfirm, txtConfirm);

    // With three rows top ends at 1395, so the buttons stand at 1485 and the dialog is 1485 + 375
    // + 180 = 2040 twips high.
    top += 90;
    cmdAccept = new QPushButton(QStringLiteral("&Accept"), this);
    cmdAccept->setObjectName(QStringLiteral("cmdAccept"));
    Twips::setGeometry(cmdAccept, kWidth - 2 * kButtonWidth - 300, top, kButtonWidth, kButtonHeight);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    Twips::setGeometry(cmdCancel, kWidth - kButtonWidth - 180, top, kButtonWidth, kButtonHeight);
    // No button becomes the default on focus, so Enter is left to enterPressed, which accepts even
    // with the focus on Cancel.
    for (QPushButton* b : {cmdAccept, cmdCancel})
        b->setAutoDefault(false);
    takeEnter({cmdAccept, cmdCancel});
    connect(cmdAccept, &QPushButton::clicked, this, &PasswordChangeDialog::cmdAccept_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &PasswordChangeDialog::reject);
    setFixedSize(Twips::toPxX(kWidth), Twips::toPxY(top + kButtonHeight + 180));
    WindowUtils::CenterForm(this, QStringLiteral("Form"), parent);
}

bool PasswordChangeDialog::Run(modTidings& mod, QWidget* parent, bool askOld)
{
    PasswordChangeDialog dialog(mod, parent, askOld);
    // True only when cmdAccept_Click called accept, which follows a stored password.
    return dialog.exec() == QDialog::Accepted;
}

void PasswordChangeDialog::afterShow()
{
    (txtOld ? txtOld : txtNew)->setFocus();
    Pointer::normal();
}

void PasswordChangeDialog::refuse(const QString& notice, QLineEdit* box)
{
    Pointer::normal();
    m.tell(QStringLiteral("system"), notice);
    box->selectAll();
    box->setFocus();
}

void PasswordChangeDialog::cmdAccept_Click()
{
    const QString path = m.systemIniPath();
    if (m_askOld) {
        Pointer::hourglass();
        FileError error;
        // Compared with the password stored at path; an unreadable or damaged file is reported as
        // an error and the dialog stays open, while a wrong old password is refused in its box.
        const ConsolePassword::Check check = ConsolePassword::verify(path, txtOld->text(), &error);
        Pointer::normal();
        if (check == ConsolePassword::Check::Unreadable || check == ConsolePassword::Check::Damaged) {
            m.reportError(QStringLiteral("cmdAccept"), error);
            return;
        }
        if (check == ConsolePassword::Check::Wrong)
            return refuse(QStringLiteral("The old password is not correct..."), txtOld);
    }
    // Checked in order: not empty, equal to the confirmation, not the first password; the first
    // failure is refused in the box concerned.
    const QString typed = txtNew->text();
    if (typed.isEmpty())
        return refuse(QStringLiteral("A new password is required..."), txtNew);
    if (typed != txtConfirm->text())
        return refuse(QStringLiteral("The new password and its confirmation differ..."), txtConfirm);
    if (typed == ConsolePassword::firstPassword())
        return refuse(QStringLiteral("The first password cannot be kept as the system password..."), txtNew);
    Pointer::hourglass();
    FileError error;
    // Reached only when every check passed; a failed store is reported and the entries stay as
    // typed.
    const bool stored = ConsolePassword::store(path, typed, &error);
    Pointer::normal();
    if (!stored) {
        m.reportError(QStringLiteral("ConsolePassword"), error);
        return;
    }
    m.tell(QStringLiteral("system"), QStringLiteral("The system password has been changed..."));
    accept();
}
