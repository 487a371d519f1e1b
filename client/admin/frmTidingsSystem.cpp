/*
 * Builds and runs the administrator console. The constructor creates the tab strip with one frame
 * page per tab, hands each frame to its tab object and installs default hooks for socket
 * preparation, broadcasting, the first-password prompt and signing. Run keeps a console on the
 * stack, shows it only when Form_Load succeeds, and the first activation moves to the User
 * Profiles tab and may queue the new-password prompt. broadcastControl sends control texts through
 * the hooks, and every way out passes through done, where unloading clears the client's pending
 * message state and asks the main window to reload the user.
 */
#include "client/admin/frmTidingsSystem.h"

#include "client/admin/consolepassword.h"
#include "client/admin/globalconfigtab.h"
#include "client/admin/groupconfigtab.h"
#include "client/admin/lancontroltab.h"
#include "client/admin/userprofilestab.h"
#include "client/frmTidings.h"
#include "client/modTidings.h"
#include "common/codepage.h"
#include "common/identity.h"
#include "common/records/grprec.h"
#include "common/ui/pointer.h"
#include "common/ui/twips.h"
#include "common/ui/windowutils.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QTimer>

namespace
{
// The window is 8445 x 5055 twips outside; inside the border and caption of a fixed dialog that leaves
// this client area.
constexpr int kInnerWidth = 8445 - 120, kInnerHeight = 5055 - 120 - 285;
// Top-left corner of the tab strip in twips. Form_Load sizes the strip from the client area minus
// fixed margins.
constexpr int kStripLeft = 90, kStripTop = 120;

frmTidings* mainWindow(const modTidings& m)
{
    // qobject_cast gives null when m.frmTidings holds no frmTidings. Each default hook below then
    // falls back to the program's transport.
    return qobject_cast<frmTidings*>(m.frmTidings.data());
}
} // namespace

frmTidingsSystem::frmTidingsSystem(modTidings& mod, QWidget* parent) : PositionedDialog(parent), m(mod)
{
    setObjectName(QStringLiteral("frmTidingsSystem"));
    setWindowTitle(QStringLiteral("Tidings - System Configuration"));
    setModal(true);
    // Publishes this console in modTidings for as long as it exists.
    m.frmTidingsSystem = this;
    // GroupNames starts with GrpRec::Count empty names, so the tabs can index any group before the
    // groups are loaded.
    for (int i = 0; i < GrpRec::Count; ++i)
        GroupNames.append(QString());

    setFixedSize(Twips::toPxX(kInnerWidth), Twips::toPxY(kInnerHeight));
    TabStrip = new QTabWidget(this);
    TabStrip->setObjectName(QStringLiteral("TabStrip"));
    const struct {
        QWidget** frame;
        const char* name;
        const char* caption;
    } tabs[] = {{&fraSystem, "fraSystem", "Global Configuration"},
                {&fraGlobalGroups, "fraGlobalGroups", "Group Configuration"},
                {&fraUsrSetup, "fraUsrSetup", "User Profiles"},
                {&fraControl, "fraControl", "LAN PC Control"}};
    for (const auto& t : tabs) {
        // Each frame is the page of its tab: choosing the tab brings the frame to the front.
        *t.frame = new QWidget;
        (*t.frame)->setObjectName(QLatin1String(t.name));
        TabStrip->addTab(*t.frame, QLatin1String(t.caption));
    }
    // QTabWidget counts tabs from 0 and TabStrip_Click counts from 1, so a change to index 2 (User
    // Profiles) arrives as 3.
    connect(TabStrip, &QTabWidget::currentChanged, this, [this](int index) { TabStrip_Click(index + 1); });

    // The tab objects are built only after their frames exist, because each one builds its
    // controls on the frame it is given.
    m_global = std::make_unique<GlobalConfigTab>(m, *this, fraSystem);
    m_groups = std::make_unique<GroupConfigTab>(m, *this, fraGlobalGroups);
    m_profiles = std::make_unique<UserProfilesTab>(m, *this, fraUsrSetup);
    m_control = std::make_unique<LanControlTab>(m, *this, fraControl);

    // Default preparation: the main window's own preparation when there is one. Otherwise the port
    // is bound and an empty datagram is broadcast on it, and a failed bind leaves its reason in
    // *error.
    prepareSocket = [this](quint16 port, QString* error) {
        if (frmTidings* main = mainWindow(m))
            return main->prepareSocket(port, error);
        if (!m.transport.bind(port, error))
            return false;
        m.transport.broadcast(QByteArray(), port);
        return true;
    };
    // The main window's broadcast is used only when it has one set; otherwise the transport sends.
    // A negative result means the datagram was refused.
    broadcastDatagram = [this](const QByteArray& bytes, quint16 port) {
        if (frmTidings* main = mainWindow(m); main && main->broadcastDatagram)
            return main->broadcastDatagram(bytes, port);
        return m.transport.broadcast(bytes, port);
    };
    chooseNewPassword = [this] { return ConsolePassword::chooseFirst(m, this); };
    controlSigner = [this] { return Signer::forConsole(m.localIniPath()); };
}

frmTidingsSystem::~frmTidingsSystem() = default;

void frmTidingsSystem::Run(modTidings& mod, QWidget* owner, bool newPasswordFirst)
{
    // The console lives only for this call. When loading fails it was never executed, so done()
    // never runs and Form_Unload has to be called here.
    frmTidingsSystem console(mod, owner);
    console.NewPasswordFirst = newPasswordFirst;
    if (!console.Form_Load()) {
        console.Form_Unload();
        return;
    }
    console.exec();
}

bool frmTidingsSystem::Form_Load()
{
    // 1.
    Pointer::hourglass();
    // 2. The console's sends reuse the client's sending state: the message being composed goes.
    if (frmTidings* main = mainWindow(m)) {
        // Either way the composed message, its kind and its not-sent flag are dropped before the
        // console can send.
        main->clearOutgoing();
    } else {
        m.gsMsgFile.clear();
        m.gsMsgKind.clear();
        m.gbMsgNotSent = false;
    }
    // 3. The tab strip fills the window; each frame is its tab's page. The first tab is in front.
    const int innerWidth = qRound(width() * Twips::perPixelX());
    const int innerHeight = qRound(height() * Twips::perPixelY());
    // Converting back from pixels gives about 8325 x 4650 twips, so the strip is placed at
    // (90,120) and is about 8055 x 4080 twips.
    Twips::setGeometry(TabStrip, kStripLeft, kStripTop, innerWidth - 270, innerHeight - 570);
    TabStrip->setCurrentIndex(0);
    // 4.
    WindowUtils::CenterForm(this, QStringLiteral("Form"), m.frmTidings);
    // 5. The shared folder (the Global Configuration tab shows it). Without it nothing can be configured.
    if (!Identity::FolderExists(m.gsDataPath) || m.gsDataPath.trimmed().isEmpty()) {
        Pointer::normal();
        m.reportError(QStringLiteral("FormLoad"), FileError::pathNotFound(m.gsDataPath));
        return false;
    }
    // 6. - 8.
    m_global->load();
    // The global tab loads first. Its load already relabels the profiles tab, which is loaded
    // last.
    m_control->load();
    m_groups->load();
    m_profiles->load();
    // 9. Each tab has left its own buttons as loading leaves them.
    Pointer::normal();
    // 10.
    FirstActivate = true;
    return true;
}

void frmTidingsSystem::afterShow()
{
    if (FirstActivate) {
        FirstActivate = false;
        // The console always opens on the user profiles.
        if (TabStrip->currentIndex() == 2)
            TabStrip_Click(3);
        else
            TabStrip->setCurrentIndex(2);
        // The zero-delay timer asks for the password only after the show has finished, so the
        // prompt opens over the visible console.
        if (NewPasswordFirst)
            QTimer::singleShot(0, this, &frmTidingsSystem::askNewPassword);
    }
    Pointer::normal();
}

void frmTidingsSystem::askNewPassword()
{
    // Does nothing when the password was already asked for or the console closed before the timer
    // fired.
    if (!NewPasswordFirst || !isVisible())
        return;
    NewPasswordFirst = false;
    // A missing hook counts as no password being stored. reject() closes through done(), which
    // unloads the console.
    if (!chooseNewPassword || !chooseNewPassword())
        reject();
}

void frmTidingsSystem::TabStrip_Click(int index)
{
    ConsoleTab* tab = nullptr;
    switch (index) {
    case 1:
        tab = m_global.get();
        break;
    case 2:
        tab = m_groups.get();
        break;
    case 3:
        tab = m_profiles.get();
        break;
    case 4:
        tab = m_control.get();
        break;
    default:
        return;
    }
    // When the strip is not on that tab, changing the index emits currentChanged, which comes back
    // here with the same index and takes the else branch. chosen() therefore runs exactly once.
    if (TabStrip->currentIndex() != index - 1)
        TabStrip->setCurrentIndex(index - 1); // comes back here
    else if (tab)
        tab->chosen();
}

bool frmTidingsSystem::broadcastControl(const QStringList& entries, const QString& routine, int* sent)
{
    const quint16 port = static_cast<quint16>(Text::val(m.gsPort));
    // The signer is fetched once per burst, so a key made since the last burst takes effect at
    // once.
    const Signer signer = controlSigner ? controlSigner() : Signer();
    QString failure;
    int count = 0;
    // A missing hook counts as a failed preparation. A generic reason is used when the hook left
    // none.
    if (!prepareSocket || !prepareSocket(port, &failure)) {
        if (failure.isEmpty())
            failure = QStringLiteral("The socket could not be prepared.");
    } else {
        for (const QString& text : entries) {
            if (text.isEmpty())
                continue;
            const qint64 now = m.clock->now().toSecsSinceEpoch();
            // Each text yields controlForms() datagrams stamped with the same time. For example,
            // entries {"a","","b"} with 2 forms send 4 datagrams and count 4.
            for (const QByteArray& bytes : signer.forms(CodePage::fromUnicode(text), now)) {
                // break leaves only the inner loop; the check after it stops the remaining texts.
                if (!broadcastDatagram || broadcastDatagram(bytes, port) < 0) {
                    failure = QStringLiteral("The command could not be broadcast on UDP port %1: %2")
                                  .arg(port)
                                  .arg(m.transport.errorString());
                    break;
                }
                ++count;
                QCoreApplication::processEvents();
            }
            if (!failure.isEmpty())
                break;
        }
    }
    // On failure *sent still counts the datagrams that went out before it.
    if (sent)
        *sent = count;
    Pointer::normal();
    if (failure.isEmpty())
        return true;
    // The transport's own error number is reported together with the failure text.
    m.reportError(routine, static_cast<int>(m.transport.error()), failure);
    return false;
}

int frmTidingsSystem::controlForms() const
{
    // Without a signer hook each text goes out once.
    return controlSigner ? controlSigner().controlForms() : 1;
}

void frmTidingsSystem::done(int result)
{
    // Form_Unload runs before QDialog::done, so the state is reset before exec() returns to Run.
    Form_Unload();
    QDialog::done(result);
}

void frmTidingsSystem::unloading()
{
    // The main window reads the user's own profile again when it is next activated.
    m.gbReloadUser = true;
    // The send list is reset to a single empty entry rather than to an empty list.
    m.gsSendList = QStringList{QString()};
    m.gbMsgNotSent = false;
    m.gsMsgFile.clear();
    m.gsMsgKind.clear();
    // Every record routine closes its file before it returns: no file can be left open here.
}
