#include "client/admin/groupconfigtab.h"

#include "client/admin/frmTidingsSystem.h"
#include "client/admin/userprofilestab.h"
#include "client/modTidings.h"
#include "common/records/grprec.h"
#include "common/ui/pointer.h"
#include "common/ui/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{
// Measures inside the frame, in twips: two columns of eight groups, the buttons in the bottom right
// corner, as on the User Profiles tab.
constexpr int kRows = 8;
constexpr int kTop = 165, kRowStep = 390, kBoxHeight = 330;
constexpr int kColumnLeft[2] = {240, 3660};
constexpr int kNumberWidth = 330, kBoxLeft = 390, kBoxWidth = 2730;
constexpr int kButtonTop = 3300, kButtonWidth = 1035, kButtonHeight = 345, kButtonRight = 7935;
} // namespace

GroupConfigTab::GroupConfigTab(modTidings& mod, frmTidingsSystem& console, QWidget* fraGlobalGroups)
    : m(mod), m_console(console), m_frame(fraGlobalGroups), m_context(new QObject(fraGlobalGroups))
{
    buildControls();
}

GroupConfigTab::~GroupConfigTab()
{
    // The context of every connection: when the tab goes, nothing reaches it.
    delete m_context.data();
}

void GroupConfigTab::buildControls()
{
    for (int i = 1; i <= GrpRec::Count; ++i) {
        const int left = kColumnLeft[(i - 1) / kRows];
        const int top = kTop + ((i - 1) % kRows) * kRowStep;
        lblGrp[i] = new QLabel(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), m_frame);
        lblGrp[i]->setObjectName(QStringLiteral("lblGrp%1").arg(i));
        Twips::setGeometry(lblGrp[i], left, top + 30, kNumberWidth, kBoxHeight - 60);
        txtGrp[i] = new QLineEdit(m_frame);
        txtGrp[i]->setObjectName(QStringLiteral("txtGrp%1").arg(i));
        txtGrp[i]->setMaxLength(GrpRec::GrpName.width);
        Twips::setGeometry(txtGrp[i], left + kBoxLeft, top, kBoxWidth, kBoxHeight);
        lblGrp[i]->setBuddy(txtGrp[i]);
        QObject::connect(txtGrp[i], &QLineEdit::textChanged, m_context, [this, i] { txtGrp_Change(i); });
    }
    cmdGroupUpdate = new QPushButton(QStringLiteral("&Update"), m_frame);
    cmdGroupUpdate->setObjectName(QStringLiteral("cmdGroupUpdate"));
    Twips::setGeometry(cmdGroupUpdate, kButtonRight - 2 * kButtonWidth - 75, kButtonTop, kButtonWidth,
                       kButtonHeight);
    QObject::connect(cmdGroupUpdate, &QPushButton::clicked, m_context, [this] { cmdGroupUpdate_Click(); });
    cmdGroupCancel = new QPushButton(QStringLiteral("&Cancel"), m_frame);
    cmdGroupCancel->setObjectName(QStringLiteral("cmdGroupCancel"));
    Twips::setGeometry(cmdGroupCancel, kButtonRight - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight);
    QObject::connect(cmdGroupCancel, &QPushButton::clicked, m_context, [this] { cmdGroupCancel_Click(); });
    for (QPushButton* b : {cmdGroupUpdate, cmdGroupCancel})
        b->setAutoDefault(false);

    // Down the first column, then the second, then the buttons.
    QWidget* previous = txtGrp[1];
    for (int i = 2; i <= GrpRec::Count; ++i) {
        QWidget::setTabOrder(previous, txtGrp[i]);
        previous = txtGrp[i];
    }
    QWidget::setTabOrder(previous, cmdGroupUpdate);
    QWidget::setTabOrder(cmdGroupUpdate, cmdGroupCancel);
}

void GroupConfigTab::load()
{
    GrpRecLst();
    cmdGroupUpdate->setEnabled(false);
}

void GroupConfigTab::GrpRecLst()
{
    bool created = false;
    FileError error;
    const QStringList names = GrpFile::GrpRecLst(m.gsDataPath, &created, &error);
    // A table written just now is read like any other, so that group 1 "All Users" can be given to the
    // first profiles at once.
    UserProfilesTab* profiles = m_console.userProfilesTab();
    for (int i = 1; i <= GrpRec::Count && i <= names.size(); ++i) {
        const QString& name = names.at(i - 1);
        m_console.GroupNames[i - 1] = name;
        txtGrp[i]->setText(name);
        if (!name.isEmpty() && profiles)
            profiles->setGroupCaption(i, QStringLiteral("%1 - %2").arg(i, 2, 10, QLatin1Char('0')).arg(name));
    }
    if (!error.ok()) {
        Pointer::normal();
        m.reportError(QStringLiteral("GrpRecLst"), error);
    }
}

void GroupConfigTab::txtGrp_Change(int index)
{
    if (txtGrp[index]->text() != m_console.GroupNames.value(index - 1))
        cmdGroupUpdate->setEnabled(true);
}

void GroupConfigTab::cmdGroupUpdate_Click()
{
    bool failed = false;
    if (m.ask(QStringLiteral("system"), QStringLiteral("Update Global Groups...")))
        failed = !GrpRecUpd();
    else
        cmdGroupCancel_Click();
    // After a failure the typed names stay, and so does Update, to try again.
    cmdGroupUpdate->setEnabled(failed);
}

bool GroupConfigTab::GrpRecUpd()
{
    QStringList typed;
    for (int i = 1; i <= GrpRec::Count; ++i)
        typed.append(txtGrp[i]->text());
    Pointer::hourglass();
    FileError error;
    GrpFile::GrpRecUpd(m.gsDataPath, m_console.GroupNames, typed, &error);
    Pointer::normal();
    if (!error.ok()) {
        // What was written stays written; the boxes keep what was typed.
        m.reportError(QStringLiteral("GrpRecUpd"), error);
        return false;
    }
    GrpRecLst();
    return true;
}

void GroupConfigTab::cmdGroupCancel_Click()
{
    for (int i = 1; i <= GrpRec::Count; ++i)
        txtGrp[i]->setText(m_console.GroupNames.value(i - 1));
}
