/*
 * Builds and runs the Global Configuration tab on the frame the console gives it. load reads the
 * global settings through modTidings' Ini*("get") calls into the boxes and options, and copies
 * them into the console's Global* and caption fields, which serve as the baseline. The change
 * handlers only ever enable Update when a control differs from that baseline, and Cancel restores
 * the controls from it. Update checks the port and retention, asks for confirmation, then
 * GlobalUpd writes each key to the system ini, updating modTidings and the baseline as it goes.
 * Other buttons back up the data files, take the current computer as scheduler and change the
 * console password.
 */
#include "client/admin/globalconfigtab.h"

#include "client/admin/backupfiles.h"
#include "client/admin/consolepassword.h"
#include "client/admin/frmTidingsSystem.h"
#include "client/admin/userprofilestab.h"
#include "client/modTidings.h"
#include "common/config/configentry.h"
#include "common/ui/pointer.h"
#include "common/ui/twips.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>

namespace
{
// Layout in twips inside the frame: the shared folder across the top, a column of boxes on the left,
// the option groups on the right, the buttons along the bottom.
constexpr int kLabelLeft = 120, kLabelWidth = 2220, kBoxLeft = 2400, kRight = 7860, kRowHeight = 315;
// Row tops for the shared folder, port, retention, scheduler PC, "Get Current" and the check box,
// each about 420–480 twips below the last.
constexpr int kRow[] = {180, 660, 1080, 1500, 1920, 2400};
// Each option caption is 255 twips high with its 315-twip option row below it: 600..855..1170, and
// the next caption starts at 1200.
constexpr int kOptLeft = 4380, kOptSecond = 6000, kOptCaptionTop[] = {600, 1200, 1800};
constexpr int kButtonTop = 2880, kButtonHeight = 375, kCaptionHeight = 255;

// A control as wide as its text needs when the twips give it less (larger fonts, other styles).
void fitText(QWidget* w)
{
    // Only ever widens; a control wider than its text keeps its width.
    if (w->sizeHint().width() > w->width())
        w->resize(w->sizeHint().width(), w->height());
}

QLabel* caption(QWidget* parent, const QString& text, int left, int top, int width, int height = kRowHeight)
{
    auto* label = new QLabel(text, parent);
    label->setFrameShape(QFrame::NoFrame);
    Twips::setGeometry(label, left, top, width, height);
    fitText(label);
    return label;
}

QLineEdit* textBox(QWidget* parent, const char* name, int maxLength, int top, int width)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    // The limits allow 5 digits for the port, 3 for retention and 24 characters for the scheduler
    // PC.
    box->setMaxLength(maxLength);
    Twips::setGeometry(box, kBoxLeft, top, width, kRowHeight);
    return box;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, int left, int top, int width)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Without autoDefault, Enter in a text box does not press one of these buttons.
    b->setAutoDefault(false);
    Twips::setGeometry(b, left, top, width, kButtonHeight);
    fitText(b);
    return b;
}

// An option group: its caption above, its two options side by side in a container of their own.
void optionGroup(QWidget* parent, const char* name, const QString& text, int top, QRadioButton* (&group)[2],
                 const QString& first, const QString& second)
{
    // The caption ends where its options begin.
    caption(parent, text, kOptLeft, top, kRight - kOptLeft, kCaptionHeight);
    // Radio buttons are mutually exclusive among siblings of one parent. Giving each pair its own
    // container keeps the three groups independent.
    auto* box = new QWidget(parent);
    box->setObjectName(QLatin1String(name));
    Twips::setGeometry(box, kOptLeft, top + kCaptionHeight, kRight - kOptLeft, kRowHeight);
    const QString captions[2] = {first, second};
    // The first option spans 0..1560 and the second starts at 1620 with a width of 1860, ending at
    // kRight.
    const int left[2] = {0, kOptSecond - kOptLeft},
              width[2] = {kOptSecond - kOptLeft - 60, kRight - kOptSecond};
    for (int i = 0; i < 2; ++i) {
        group[i] = new QRadioButton(captions[i], box);
        // The names are e.g. "optTime0" and "optTime1".
        group[i]->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(i));
        Twips::setGeometry(group[i], left[i], 0, width[i], kRowHeight);
        fitText(group[i]);
    }
    fitText(box);
}

// Whole numbers only: digits after trimming, nothing else.
bool wholeNumber(const QString& text, int low, int high)
{
    // At most 9 digits, so toInt cannot overflow: 999999999 fits in an int.
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 9)
        return false;
    // A sign or an inner space is refused: " 080 " gives 80, but "+80" and "8 0" fail.
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    const int value = t.toInt();
    return value >= low && value <= high;
}
} // namespace

GlobalConfigTab::GlobalConfigTab(modTidings& mod, frmTidingsSystem& console, QWidget* fraSystem)
    : m(mod), m_console(console), m_frame(fraSystem)
{
    build();
}

GlobalConfigTab::~GlobalConfigTab() = default;

void GlobalConfigTab::build()
{
    QWidget* f = m_frame;
    caption(f, QStringLiteral("Shared Network Folder"), kLabelLeft, kRow[0], kLabelWidth);
    lblDataPath = new QLabel(f);
    lblDataPath->setObjectName(QStringLiteral("lblDataPath"));
    lblDataPath->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The path can be selected and copied but not edited.
    lblDataPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Twips::setGeometry(lblDataPath, kBoxLeft, kRow[0], kRight - kBoxLeft, kRowHeight);

    caption(f, QStringLiteral("UDP Socket"), kLabelLeft, kRow[1], kLabelWidth);
    txtAppPort = textBox(f, "txtAppPort", 5, kRow[1], 900);
    caption(f, QStringLiteral("Msg Retention Days"), kLabelLeft, kRow[2], kLabelWidth);
    txtRetention = textBox(f, "txtRetention", 3, kRow[2], 900);
    caption(f, QStringLiteral("Scheduler PC"), kLabelLeft, kRow[3], kLabelWidth);
    txtSchedulerPc = textBox(f, "txtSchedulerPc", 24, kRow[3], 1800);
    cmdCurrentPc = button(f, "cmdCurrentPc", QStringLiteral("Get Current"), kBoxLeft, kRow[4] - 30, 1200);
    chkShoRecent = new QCheckBox(QStringLiteral("Show most recent message 1st"), f);
    chkShoRecent->setObjectName(QStringLiteral("chkShoRecent"));
    Twips::setGeometry(chkShoRecent, kLabelLeft, kRow[5], kOptLeft - kLabelLeft - 120, kRowHeight);
    fitText(chkShoRecent);

    optionGroup(f, "optTime", QStringLiteral("Time Format"), kOptCaptionTop[0], optTime,
                QStringLiteral("12 hr"), QStringLiteral("24 hr"));
    optionGroup(f, "optProfile", QStringLiteral("Profile Type"), kOptCaptionTop[1], optProfile,
                QStringLiteral("Login Name"), QStringLiteral("Computer Name"));
    optionGroup(f, "optSignature", QStringLiteral("Signature Type"), kOptCaptionTop[2], optSignature,
                QStringLiteral("Login Name"), QStringLiteral("Computer Name"));

    cmdBackup = button(f, "cmdBackup", QStringLiteral("&Backup data files"), kLabelLeft, kButtonTop, 1860);
    cmdPassword =
        button(f, "cmdPassword", QStringLiteral("Change &password..."), kLabelLeft + 1980, kButtonTop, 1860);
    cmdGlobalUpdate =
        button(f, "cmdGlobalUpdate", QStringLiteral("&Update"), kRight - 2490, kButtonTop, 1200);
    cmdGlobalCancel =
        button(f, "cmdGlobalCancel", QStringLiteral("&Cancel"), kRight - 1200, kButtonTop, 1200);
    // Update starts disabled and is enabled only by the change handlers.
    cmdGlobalUpdate->setEnabled(false);

    // The keyboard goes down the boxes, then across the options, then along the buttons.
    QWidget* order[] = {txtAppPort,      txtRetention,    txtSchedulerPc,  cmdCurrentPc,  chkShoRecent,
                        optTime[0],      optTime[1],      optProfile[0],   optProfile[1], optSignature[0],
                        optSignature[1], cmdGlobalUpdate, cmdGlobalCancel, cmdBackup,     cmdPassword};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // textChanged also fires for setText in load. load sets the Global* baseline first and
    // disables Update at its end, so loading never leaves Update enabled.
    QObject::connect(txtAppPort, &QLineEdit::textChanged, f, [this] { txtAppPort_Change(); });
    QObject::connect(txtRetention, &QLineEdit::textChanged, f, [this] { txtRetention_Change(); });
    QObject::connect(txtSchedulerPc, &QLineEdit::textChanged, f, [this] { txtSchedulerPc_Change(); });
    for (int i = 0; i < 2; ++i) {
        // clicked fires only for the user, not for setChecked, so load and Cancel do not enable
        // Update through these.
        QObject::connect(optTime[i], &QRadioButton::clicked, f, [this, i] { optTime_Click(i); });
        QObject::connect(optProfile[i], &QRadioButton::clicked, f, [this, i] { optProfile_Click(i); });
        QObject::connect(optSignature[i], &QRadioButton::clicked, f, [this, i] { optSignature_Click(i); });
    }
    QObject::connect(chkShoRecent, &QCheckBox::clicked, f, [this] { chkShoRecent_Click(); });
    QObject::connect(cmdCurrentPc, &QPushButton::clicked, f, [this] { cmdCurrentPc_Click(); });
    QObject::connect(cmdGlobalUpdate, &QPushButton::clicked, f, [this] { cmdGlobalUpdate_Click(); });
    QObject::connect(cmdGlobalCancel, &QPushButton::clicked, f, [this] { cmdGlobalCancel_Click(); });
    QObject::connect(cmdBackup, &QPushButton::clicked, f, [this] { cmdBackup_Click(); });
    QObject::connect(cmdPassword, &QPushButton::clicked, f, [this] { cmdPassword_Click(); });
}

void GlobalConfigTab::load()
{
    // The folder this program found at its start and works in.
    lblDataPath->setText(QLatin1Char(' ') + m.gsDataPath);

    // Each Ini*("get") call fills modTidings' matching gs* value from the configuration.
    const QString get = QStringLiteral("get");
    m.IniScheduler(get);
    m.IniWinSock(get);
    m.IniMsgRetention(get);
    m.IniTime(get);
    m.IniProfile(get);
    m.IniSignature(get);
    m.IniMessages(get);
    m_console.GlobalSchedulerPc = m.gsSchedulerPc;
    m_console.GlobalPort = m.gsPort;
    m_console.GlobalRetention = m.gsRetentionDays;
    txtSchedulerPc->setText(m.gsSchedulerPc);
    txtAppPort->setText(m.gsPort);
    txtRetention->setText(m.gsRetentionDays);
    // Any value but "12hr" shows 24 hr; any profile or signature type but "login" shows Computer
    // Name.
    optTime[m.gsTimeFormat == QLatin1String("12hr") ? 0 : 1]->setChecked(true);
    optProfile[m.gsProfileType == QLatin1String("login") ? 0 : 1]->setChecked(true);
    optSignature[m.gsSignatureType == QLatin1String("login") ? 0 : 1]->setChecked(true);
    chkShoRecent->setChecked(m.gsShowRecent == QLatin1String("True"));
    // The captions are taken after the options are checked, so they name what is shown.
    m_console.TimeCaption = chosenCaption(optTime);
    m_console.ProfileCaption = chosenCaption(optProfile);
    m_console.SignatureCaption = chosenCaption(optSignature);
    // Normalised to "True" or "False", as the check box compares it.
    m_console.GlobalShowRecent =
        m.gsShowRecent == QLatin1String("True") ? QStringLiteral("True") : QStringLiteral("False");
    // Shows the profile type on the profiles tab. Nothing happens when the console has no profiles
    // tab.
    relabelProfiles();
    cmdGlobalUpdate->setEnabled(false);
}

// ---- change detection: only ever enables Update ----------------------------------------------------

void GlobalConfigTab::txtAppPort_Change()
{
    // Update is never disabled here: typing the original value back leaves it enabled.
    if (txtAppPort->text() != m_console.GlobalPort)
        cmdGlobalUpdate->setEnabled(true);
}

void GlobalConfigTab::txtRetention_Change()
{
    if (txtRetention->text() != m_console.GlobalRetention)
        cmdGlobalUpdate->setEnabled(true);
}

void GlobalConfigTab::txtSchedulerPc_Change()
{
    if (txtSchedulerPc->text() != m_console.GlobalSchedulerPc)
        cmdGlobalUpdate->setEnabled(true);
}

void GlobalConfigTab::optTime_Click(int index)
{
    if (optTime[index]->text() != m_console.TimeCaption)
        cmdGlobalUpdate->setEnabled(true);
}

void GlobalConfigTab::optProfile_Click(int index)
{
    if (optProfile[index]->text() != m_console.ProfileCaption)
        cmdGlobalUpdate->setEnabled(true);
}

void GlobalConfigTab::optSignature_Click(int index)
{
    if (optSignature[index]->text() != m_console.SignatureCaption)
        cmdGlobalUpdate->setEnabled(true);
}

void GlobalConfigTab::chkShoRecent_Click()
{
    if (chkShoRecent->isChecked() != (m_console.GlobalShowRecent == QLatin1String("True")))
        cmdGlobalUpdate->setEnabled(true);
}

// ---- the buttons -------------------------------------------------------------------------------------

void GlobalConfigTab::cmdCurrentPc_Click()
{
    // m.gsSchedulerPc changes at once, not at Update. The setText below enables Update through
    // txtSchedulerPc_Change when the name differs from the baseline.
    m.gsSchedulerPc = m.gsComputerName;
    txtSchedulerPc->setText(m.gsSchedulerPc);
    txtSchedulerPc->setFocus();
}

void GlobalConfigTab::refuse(QLineEdit* box, const QString& text)
{
    // The message goes out under "system" with the kind 3, then the offending box is selected for
    // retyping.
    m.tell(QStringLiteral("system"), text, 3);
    box->selectAll();
    box->setFocus();
}

void GlobalConfigTab::cmdGlobalUpdate_Click()
{
    // A port every client can bind, and the scheduler one above it; a retention of whole days.
    if (!wholeNumber(txtAppPort->text(), 1, 65534)) {
        refuse(txtAppPort, QStringLiteral("UPD Socket must be a numeric value"));
        return;
    }
    // For example, a port of "65535" is refused, while a retention of "0" is accepted.
    if (!wholeNumber(txtRetention->text(), 0, 999)) {
        refuse(txtRetention, QStringLiteral("Msg Retention Days must be a numeric value"));
        return;
    }
    bool failed = false;
    // Declining the confirmation behaves like Cancel.
    if (m.ask(QStringLiteral("system"), QStringLiteral("Update global configuration...")))
        failed = !GlobalUpd();
    else
        cmdGlobalCancel_Click();
    // After a failure the typed values stay, and so does Update, to try again.
    cmdGlobalUpdate->setEnabled(failed);
}

bool GlobalConfigTab::writeKey(const ConfigEntry& entry, const QString& value)
{
    QString reason;
    // A failed write is reported under "GlobalUpd" with the path and the reason Config::set gave.
    if (Config::set(m.systemIniPath(), entry, value, &reason))
        return true;
    m.reportError(QStringLiteral("GlobalUpd"), FileError::accessError(m.systemIniPath(), reason));
    return false;
}

bool GlobalConfigTab::GlobalUpd()
{
    // A value that could not be written does not become this client's value either.
    const QString port = txtAppPort->text().trimmed();
    // The port is written first. A failed write leaves modTidings and the baseline unchanged, but
    // a later retention failure leaves the new port already stored.
    if (!writeKey(ConfigEntries::WinSockPort, port))
        return false;
    m.gsPort = m_console.GlobalPort = port;
    const QString retention = txtRetention->text().trimmed();
    if (!writeKey(ConfigEntries::MsgRetentionDays, retention))
        return false;
    m.gsRetentionDays = m_console.GlobalRetention = retention;

    // The remaining values go into modTidings and the baseline before being written. The && chain
    // below stops at the first failed write.
    m.gsTimeFormat = optTime[0]->isChecked() ? QStringLiteral("12hr") : QStringLiteral("24hr");
    m_console.TimeCaption = chosenCaption(optTime);
    m.gsProfileType = optProfile[0]->isChecked() ? QStringLiteral("login") : QStringLiteral("computer");
    m_console.ProfileCaption = chosenCaption(optProfile);
    relabelProfiles();
    m.gsSignatureType = optSignature[0]->isChecked() ? QStringLiteral("login") : QStringLiteral("computer");
    m_console.SignatureCaption = chosenCaption(optSignature);
    // modTidings gets the name trimmed and lower-cased while the baseline keeps the typed text: "
    // PC7 " becomes "pc7" in modTidings and stays " PC7 " as the baseline.
    m.gsSchedulerPc = txtSchedulerPc->text().trimmed().toLower();
    m_console.GlobalSchedulerPc = txtSchedulerPc->text();
    m.gsShowRecent = chkShoRecent->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
    m_console.GlobalShowRecent = m.gsShowRecent;

    return writeKey(ConfigEntries::SchedulerPcName, m.gsSchedulerPc) &&
           writeKey(ConfigEntries::TimeFormat, m.gsTimeFormat) &&
           writeKey(ConfigEntries::ProfileType, m.gsProfileType) &&
           writeKey(ConfigEntries::SignatureType, m.gsSignatureType) &&
           writeKey(ConfigEntries::MessagesShowRecent, m.gsShowRecent);
}

void GlobalConfigTab::cmdGlobalCancel_Click()
{
    // Port and retention come back from modTidings and the options from the saved captions; the
    // scheduler box keeps its text.
    txtAppPort->setText(m.gsPort);
    txtRetention->setText(m.gsRetentionDays);
    choose(optTime, m_console.TimeCaption);
    choose(optProfile, m_console.ProfileCaption);
    choose(optSignature, m_console.SignatureCaption);
    chkShoRecent->setChecked(m_console.GlobalShowRecent == QLatin1String("True"));
    // setText may have enabled Update through the change handlers, so it is disabled last.
    cmdGlobalUpdate->setEnabled(false);
}

void GlobalConfigTab::cmdBackup_Click()
{
    Pointer::hourglass();
    // After the backup a fixed pause of backupPauseMs runs with the hourglass showing, whether or
    // not the backup worked.
    const bool done = BackupFiles();
    const QDeadlineTimer pause(backupPauseMs);
    while (!pause.hasExpired()) {
        // Other events are processed but clicks and keys wait until the pause ends.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(10);
    }
    Pointer::normal();
    // Only a backup that was made is announced.
    if (done)
        m.tell(QStringLiteral("system"),
               QStringLiteral("Backup data files have been created in the shared Tidings\\backup folder."));
}

bool GlobalConfigTab::BackupFiles()
{
    const Backup::Result r = Backup::run(m.gsDataPath);
    // The main error wins; the copy error is looked at only when there is none.
    const FileError& e = r.error.ok() ? r.copyError : r.error;
    if (e.ok())
        return true;
    m.reportError(QStringLiteral("BackupFiles"), e);
    return false;
}

void GlobalConfigTab::relabelProfiles()
{
    if (UserProfilesTab* profiles = m_console.userProfilesTab())
        profiles->relabel(m.gsProfileType);
}

void GlobalConfigTab::cmdPassword_Click()
{
    // The frame's window is the console, so the password dialog opens over it.
    ConsolePassword::change(m, m_frame->window());
}

void GlobalConfigTab::choose(QRadioButton* const (&group)[2], const QString& caption)
{
    // The option whose caption matches is checked; when none matches, the group stays as it is.
    for (QRadioButton* option : group) {
        if (option->text() == caption)
            option->setChecked(true);
    }
}

QString GlobalConfigTab::chosenCaption(QRadioButton* const (&group)[2])
{
    // When neither option is checked, the second caption is returned.
    return group[0]->isChecked() ? group[0]->text() : group[1]->text();
}
