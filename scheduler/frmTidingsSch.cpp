/*
 * Runs the scheduler's window from start-up to exit. Form_Load makes its checks in a fixed order
 * (one copy, data path, shared folder, scheduler PC, port) and returns Exit at the first that
 * fails, before any socket or icon exists. Only then does it build the list, the notification icon
 * and the endpoint, load the schedules and groups, and start the clock. Choosing a row pauses the
 * scheduler and holds that schedule for Send or Cancel, and both of those resume it. Closing only
 * hides the window unless an exit was requested or the PC was reassigned, and terminate tears
 * everything down once.
 */
#include "scheduler/frmTidingsSch.h"

#include "common/identity.h"
#include "common/ui/keepminimised.h"
#include "common/ui/msgbox.h"
#include "common/ui/pointer.h"
#include "common/ui/twips.h"
#include "common/ui/windowutils.h"
#include "scheduler/modTidingsSch.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTreeWidget>

namespace
{
// Window measures in twips: the list is 9850 wide (wider where this desktop's font needs more room for
// the columns, see prepareList); the window is 3285 high with its frame.
constexpr int kMargin = 120;
constexpr int kListWidth = 9850;
constexpr int kHeight = 3285;
// placeControls subtracts this from kHeight so the window's fixed size is the client area: 3285 -
// 405 = 2880 twips.
constexpr int kFrameHeight = 405; // caption and borders of a standard window
constexpr int kListTop = 540;
constexpr int kButtonWidth = 1000, kButtonHeight = 345, kButtonGap = 90, kButtonTop = 75;
constexpr int kLabelTop = 120, kLabelHeight = 255;

// The clock picture of the notification area and the window.
QPixmap clockPicture(int size)
{
    QPixmap pm(size, size);
    // The transparent fill leaves only the round face visible on the tray or title bar, whatever
    // its background.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // The face is inset by 6% on each side, so at 32 px it starts at 1.92 px and is 28.16 px
    // across.
    const QRectF face(s * 0.06, s * 0.06, s * 0.88, s * 0.88);
    // Pen widths scale with the size but never drop below one pixel: at 16 px the rim pen is 16/14
    // ≈ 1.14.
    p.setPen(QPen(QColor(40, 70, 120), qMax(1.0, s / 14)));
    p.setBrush(QColor(250, 250, 240));
    p.drawEllipse(face);
    const QPointF c = face.center();
    p.setPen(QPen(QColor(30, 30, 30), qMax(1.0, s / 12), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, QPointF(c.x(), face.top() + s * 0.18));
    p.drawLine(c, QPointF(c.x() + s * 0.24, c.y()));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(192, 32, 32));
    p.drawEllipse(c, s * 0.06, s * 0.06);
    return pm;
}

QIcon clockIcon()
{
    QIcon icon;
    // Several sizes are added so the tray and the title bar can each take a drawn picture near
    // their own size.
    for (int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(clockPicture(size));
    return icon;
}

} // namespace

frmTidingsSch::frmTidingsSch(modTidingsSch& mod, QWidget* parent) : QWidget(parent), m(mod)
{
    setObjectName(QStringLiteral("frmTidingsSch"));
    setWindowTitle(QStringLiteral("Tidings Scheduler"));
    setWindowIcon(clockIcon());
    m_keepMinimised = new KeepMinimised(this);
    buildControls();
    // The transport belongs to the module; the window only points at it, and terminate closes it.
    winSchedule = &m.transport;
    connect(winSchedule, &LanTransport::datagramsArrived, this, &frmTidingsSch::winSchedule_DataArrival);
}

frmTidingsSch::~frmTidingsSch() = default;

void frmTidingsSch::buildControls()
{
    lblTimeLabel = new QLabel(QStringLiteral("Current Time"), this);
    lblTimeLabel->setObjectName(QStringLiteral("lblTimeLabel"));
    Twips::setGeometry(lblTimeLabel, kMargin, kLabelTop, 1300, kLabelHeight);
    lblTime = new QLabel(this);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    lblTime->setFrameShape(QFrame::Panel);
    lblTime->setFrameShadow(QFrame::Sunken);
    lblTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The clock panel reaches 15 twips above and below the label row, so its sunken frame
    // surrounds text on the same line as its caption.
    Twips::setGeometry(lblTime, kMargin + 1340, kLabelTop - 15, 1500, kLabelHeight + 30);
    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    Twips::setGeometry(lblMsg, kMargin + 3080, kLabelTop, 2800, kLabelHeight);
    imgClock = new QLabel(this);
    imgClock->setObjectName(QStringLiteral("imgClock"));
    imgClock->setPixmap(clockPicture(32));
    imgClock->hide();

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    cmdPause = button("cmdPause", QStringLiteral("&Pause"));
    cmdSend = button("cmdSend", QStringLiteral("Se&nd"));
    cmdCancel = button("cmdCancel", QStringLiteral("Cance&l"));
    // Send and Cancel are usable only while a row is chosen: lvSchedule_Click enables them and
    // cmdCancel_Click disables them again.
    cmdSend->setEnabled(false);
    cmdCancel->setEnabled(false);
    connect(cmdPause, &QPushButton::clicked, this, &frmTidingsSch::cmdPause_Click);
    connect(cmdSend, &QPushButton::clicked, this, &frmTidingsSch::cmdSend_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmTidingsSch::cmdCancel_Click);

    lvSchedule = new QTreeWidget(this);
    lvSchedule->setObjectName(QStringLiteral("lvSchedule"));
    lvSchedule->setRootIsDecorated(false);
    lvSchedule->setUniformRowHeights(true);
    lvSchedule->setSelectionMode(QAbstractItemView::SingleSelection);
    lvSchedule->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // itemClicked comes from the mouse only, so moving through the list with the keyboard does not
    // choose or pause anything.
    connect(lvSchedule, &QTreeWidget::itemClicked, this, [this] { lvSchedule_Click(); });
    prepareList();

    setTabOrder(cmdPause, cmdSend);
    setTabOrder(cmdSend, cmdCancel);
    setTabOrder(cmdCancel, lvSchedule);

    timClock = new QTimer(this);
    timClock->setObjectName(QStringLiteral("timClock"));
    // Single-shot and precise, so each tick can be aimed at the next second boundary (armClock)
    // instead of a fixed period that would drift.
    timClock->setSingleShot(true);
    timClock->setTimerType(Qt::PreciseTimer);
    connect(timClock, &QTimer::timeout, this, &frmTidingsSch::timClock_Timer);
    timSend = new QTimer(this);
    timSend->setObjectName(QStringLiteral("timSend"));
    // With interval 0 a slice runs whenever the event loop is idle, so a scan proceeds between
    // clock ticks and arriving datagrams.
    timSend->setInterval(0);
    connect(timSend, &QTimer::timeout, this, &frmTidingsSch::timSend_Timer);

    auto* exit = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_X), this);
    // The shortcut works only while this window is the active one.
    exit->setContext(Qt::WindowShortcut);
    connect(exit, &QShortcut::activated, this, &frmTidingsSch::exitKey);
}

void frmTidingsSch::prepareList()
{
    // Clearing first lets Form_Load call this again without keeping rows or columns from the
    // constructor's call.
    lvSchedule->clear();
    const QStringList titles = {
        QStringLiteral("Schedule"), QStringLiteral("Date"),         QStringLiteral("Day"),
        QStringLiteral("Time"),     QStringLiteral("Sent By"),      QStringLiteral("Type"),
        QStringLiteral("Send To"),  QStringLiteral("Message File"), QStringLiteral("File Status")};
    // Design widths in twips, one per title in Column order.
    const int widths[] = {850, 1100, 600, 900, 1200, 600, 1200, 2000, 1100};
    lvSchedule->setColumnCount(titles.size());
    lvSchedule->setHeaderLabels(titles);
    // Sorted on the date, descending: the order is the loader's (SchDispatch::sortForList), the header
    // shows it.
    lvSchedule->header()->setSortIndicatorShown(true);
    lvSchedule->header()->setSortIndicator(ColDate, Qt::DescendingOrder);
    // Header clicks cannot re-sort, so row i of the list stays m_entries[i], which
    // lvSchedule_Click relies on.
    lvSchedule->header()->setSectionsClickable(false);
    // The design's widths, widened where this desktop's font needs more for the title or for the texts
    // a column can hold (names and file names of any length are cut as in any list).
    using namespace SchDispatch::Status;
    // The widest texts each column can hold, in Column order; the columns of names and file names
    // have none and keep their design or title width.
    const QStringList samples[] = {{QStringLiteral("Daily")},
                                   {QStringLiteral("12/28/2026")},
                                   {QStringLiteral("Wed")},
                                   {QStringLiteral("12:00 PM"), QStringLiteral("00:00 AM")},
                                   {},
                                   {QStringLiteral("Usr"), QStringLiteral("Grp")},
                                   {},
                                   {},
                                   {QLatin1String(Sent), QLatin1String(Unavailable),
                                    QLatin1String(UnknownGroup), QLatin1String(UnknownType),
                                    QLatin1String(NotSent)}};
    const QFontMetrics fm(lvSchedule->font());
    // Room for the cell's focus frame on both sides plus 4 px: with a margin of 2 px this gives 2
    // × 3 + 4 = 10 px.
    const int padding = 2 * (lvSchedule->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 4;
    int total = 0;
    for (int i = 0; i < titles.size(); ++i) {
        // Each column takes the largest of its design width, its title's hint and its widest
        // sample plus padding: if "12/28/2026" measures 80 px, the Date column is at least 90 px
        // with that padding.
        int width = qMax(Twips::toPxX(widths[i]), lvSchedule->header()->sectionSizeHint(i));
        for (const QString& text : samples[i])
            width = qMax(width, fm.horizontalAdvance(text) + padding);
        lvSchedule->setColumnWidth(i, width);
        total += width;
    }
    // From the start the list shows its selection only while it has the focus.
    hideSelection(true);
    placeControls(total);
}

void frmTidingsSch::placeControls(int columnsWidth)
{
    const int frame = 2 * lvSchedule->frameWidth();
    const int scrollBar = lvSchedule->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The list is at least the design width, or wide enough for every column, both frames and a
    // vertical scroll bar, so all columns fit even once a scroll bar appears.
    const int listWidth = qMax(Twips::toPxX(kListWidth), columnsWidth + frame + scrollBar);
    const int margin = Twips::toPxX(kMargin);
    const int height = Twips::toPxY(kHeight - kFrameHeight);
    const int listTop = Twips::toPxY(kListTop);
    // The list fills the client height below its top, less a bottom margin.
    lvSchedule->setGeometry(margin, listTop, listWidth, height - listTop - Twips::toPxY(kMargin));
    // The buttons from the right edge of the list: Cancel, Send, Pause.
    const QRect button = Twips::toPx(0, kButtonTop, kButtonWidth, kButtonHeight);
    // The buttons are laid from right to left with a gap after each, so Cancel ends exactly at the
    // list's right edge.
    int x = margin + listWidth;
    for (QPushButton* b : {cmdCancel, cmdSend, cmdPause}) {
        x -= button.width();
        b->setGeometry(x, button.y(), button.width(), button.height());
        x -= Twips::toPxX(kButtonGap);
    }
    // One margin on each side of the list; the window cannot be resized.
    setFixedSize(listWidth + 2 * margin, height);
}

bool frmTidingsSch::trayAvailable() const
{
    if (trayProbe)
        return trayProbe();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

// ---- start-up ----------------------------------------------------------------------------------------

frmTidingsSch::LoadResult frmTidingsSch::Form_Load()
{
    // 1. One copy.
    if (otherCopyRunning && otherCopyRunning()) {
        // The hint depends on whether a notification area exists, since without one the first
        // copy's window stays minimised.
        const QString where = trayAvailable()
                                  ? QStringLiteral("Click the Tidings Scheduler icon in your system tray.")
                                  : QStringLiteral("Its window will be brought up when you press OK.");
        const QString text = QStringLiteral("Tidings Scheduler is already loaded...\r\r") + where;
        // The log gets one line with each carriage return made a space, while the box keeps its
        // line breaks.
        qInfo().noquote() << QString(text).replace(QLatin1Char('\r'), QLatin1Char(' '));
        MsgBox::standardWarning(nullptr, QStringLiteral("Tidings Scheduler"), text);
        return LoadResult::Exit;
    }
    // 2. Invisible; the height is the window's own (buildControls).
    hide();
    // 3. - 5. The shared folder.
    if (m.gsAppPath.isEmpty())
        m.gsAppPath = Identity::GetAppPath(QDir::currentPath());
    m.IniDataPath(QStringLiteral("get"));
    // A path of blanks counts as undefined.
    if (m.gsDataPath.trimmed().isEmpty()) {
        Pointer::normal();
        m.tell(QStringLiteral("The DataPath is not defined, or contains an invalid entry. ") +
               QStringLiteral("Check the local TidingsSch.ini file.  The program will exit."));
        return LoadResult::Exit;
    }
    if (!Identity::FolderExists(m.gsDataPath)) {
        Pointer::normal();
        m.tell(QStringLiteral("Unable to access the Tidings shared folder. ") +
               QStringLiteral("The program will exit."));
        return LoadResult::Exit;
    }
    // 6. - 7. Only the scheduler PC runs the scheduler.
    m.gsComputerName = m.computerSource();
    m.IniScheduler(QStringLiteral("get"));
    // The names are compared exactly and with case; an empty name or "None" gets the unassigned
    // message, any other name the named-computer one.
    if (m.gsSchedulerPc != m.gsComputerName) {
        Pointer::normal();
        if (m.gsSchedulerPc.isEmpty() || m.gsSchedulerPc == QLatin1String("None"))
            m.tell(QStringLiteral("The Tidings Scheduler computer has not ") +
                   QStringLiteral("been assigned in the Tidings System Configuration. ") +
                   QStringLiteral("The program will exit."));
        else
            m.tell(QStringLiteral("The Tidings Scheduler is configured to ") +
                   QStringLiteral("only run on the computer named '") + m.gsSchedulerPc +
                   QStringLiteral("', ") + QStringLiteral("The program will exit."));
        return LoadResult::Exit;
    }
    // 8. Without a usable port the scheduler could send nothing at all (it would bind port 1 and send
    // to port 0): it says so and ends, as the client does.
    m.IniWinSock(QStringLiteral("get"));
    m.IniTime(QStringLiteral("get"));
    // Port 0 is the value taken as undefined or invalid.
    if (m.remotePort() == 0) {
        Pointer::normal();
        m.tell(QStringLiteral("The Winsock port is not defined, or contains an invalid entry.  ") +
               QStringLiteral("Check the global TidingsSys.ini file.  The program will exit."));
        return LoadResult::Exit;
    }
    // 9. - 11.
    prepareList();
    addNotifyIcon();
    WindowUtils::CenterForm(this, QStringLiteral("Screen"));
    // 12. The endpoint on P + 1 and the start-up announcement. A port that cannot be bound is reported:
    // every scan binds again.
    QString socketError;
    // The start-up announcement goes out only on a bound endpoint; on failure the program still
    // stays resident and logs the transport's error code.
    if (m.prepareSocket(&socketError))
        m.broadcast(m.gsComputerName);
    else
        m.reportError(QStringLiteral("frmTidingsSch Load"), static_cast<int>(winSchedule->error()),
                      socketError + QLatin1Char('\r') + QStringLiteral("No scheduled messages can be sent."));
    // 13.
    LoadSchRec();
    // The schedules are loaded before the groups are built, and both before the first clock tick
    // can scan them.
    m.BuildGroups();
    // 14.
    lblMsg->setText(QStringLiteral("Scheduler is active..."));
    // No slice of a scan may be pending before the first tick; calling timClock_Timer directly
    // shows the clock at once instead of after a second.
    timSend->stop();
    timClock_Timer();
    // The window was hidden in step 2, so this takes the minimised path of hideMainWindow.
    hideMainWindow();
    qInfo().noquote() << QStringLiteral("TidingsSch is resident: computer %1, port %2, %3 schedules")
                             .arg(m.gsComputerName)
                             .arg(m.localPort())
                             .arg(m_entries.size());
    return LoadResult::Resident;
}

void frmTidingsSch::addNotifyIcon()
{
    // Deleting the old icon first keeps a second call from leaving two icons.
    delete trayIcon;
    trayIcon = new QSystemTrayIcon(clockIcon(), this);
    trayIcon->setObjectName(QStringLiteral("gtNotifyIcon"));
    trayIcon->setToolTip(QStringLiteral("Tidings Scheduler"));
    // A left click brings the window up; other mouse actions on the icon do nothing.
    connect(trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            trayClicked();
    });
    // The icon exists even without a notification area but is shown only where one is.
    if (trayAvailable())
        trayIcon->show();
}

// ---- the window ----------------------------------------------------------------------------------------

void frmTidingsSch::hideSelection(bool hide)
{
    QPalette p = lvSchedule->palette();
    const QPalette::ColorGroup active = QPalette::Active;
    // Hiding copies the active Base and Text colours into the inactive highlight, so an unfocused
    // selection looks like any other row; showing copies the active highlight.
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               hide ? p.color(active, QPalette::Base) : p.color(active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               hide ? p.color(active, QPalette::Text) : p.color(active, QPalette::HighlightedText));
    lvSchedule->setPalette(p);
}

void frmTidingsSch::PauseScheduler()
{
    Paused = true;
    cmdPause->setText(QStringLiteral("Run"));
    lblMsg->setText(QStringLiteral("Scheduler is paused..."));
}

void frmTidingsSch::ResumeScheduler()
{
    Paused = false;
    cmdPause->setText(QStringLiteral("Pause"));
    lblMsg->setText(QStringLiteral("Scheduler is active..."));
}

void frmTidingsSch::cmdPause_Click()
{
    if (Paused)
        ResumeScheduler();
    else
        PauseScheduler();
}

void frmTidingsSch::lvSchedule_Click()
{
    const QList<QTreeWidgetItem*> selected = lvSchedule->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = lvSchedule->indexOfTopLevelItem(selected.first());
    // Row indexes map straight onto m_entries; a row outside it (list and entries out of step)
    // chooses nothing.
    if (row < 0 || row >= m_entries.size())
        return;
    const SchEntry& e = m_entries.at(row);
    // PendingIndex counts from 1, so 0 means nothing is chosen: the third row gives 3.
    PendingIndex = row + 1;
    // The record number and file let the choice be found again after a reload (rowOf).
    PendingRecNo = e.recNo;
    PendingSentBy = e.sentBy;
    PendingType = e.rcptType;
    PendingSendTo = e.sendTo;
    PendingFile = e.msgFile;
    PauseScheduler();
    // While a schedule is chosen the scheduler stays paused and Pause cannot resume it; only Send
    // or Cancel ends the choice.
    cmdPause->setEnabled(false);
    cmdSend->setEnabled(true);
    cmdCancel->setEnabled(true);
}

void frmTidingsSch::cmdSend_Click()
{
    SendMessage();
    // Sending always ends the choice and resumes the scheduler, whatever state it was in before
    // the row was clicked.
    cmdCancel_Click();
}

void frmTidingsSch::cmdCancel_Click()
{
    lvSchedule->clearSelection();
    PendingIndex = 0;
    cmdSend->setEnabled(false);
    cmdCancel->setEnabled(false);
    cmdPause->setEnabled(true);
    ResumeScheduler();
}

void frmTidingsSch::trayClicked()
{
    // Updates are locked while pending events run and the window comes up, then released.
    WindowUtils::LockUpdate(this, WindowUtils::True);
    QCoreApplication::processEvents();
    showMainWindow();
    WindowUtils::LockUpdate(this, WindowUtils::False);
}

void frmTidingsSch::showMainWindow()
{
    // Stops KeepMinimised from minimising the window again once it is shown.
    m_keepMinimised->stop();
    setWindowState(Qt::WindowNoState);
    show();
    QCoreApplication::processEvents();
    // The state is set again after the events have run, once the window has been shown.
    setWindowState(Qt::WindowNoState);
    WindowUtils::SetOnTop(this, WindowUtils::True);
    // Setting and clearing always-on-top brings the window to the front without leaving it
    // topmost.
    WindowUtils::SetOnTop(this, WindowUtils::False);
    raise();
    activateWindow();
}

void frmTidingsSch::hideMainWindow()
{
    WindowUtils::SetOnTop(this, WindowUtils::False);
    // Only a visible window with a notification area to return from is hidden outright.
    if (isVisible() && trayAvailable()) {
        hide();
        return;
    }
    // At start-up the window comes up minimised; without a notification area a closed window stays
    // minimised, so that it remains reachable.
    m_keepMinimised->showMinimised();
}

void frmTidingsSch::exitKey()
{
    // The flag must be set before Form_Unload, which asks the exit question only when it is.
    m.ExitRequested = true;
    Form_Unload();
}

void frmTidingsSch::closeEvent(QCloseEvent* event)
{
    // Qt's default close is refused; Form_Unload decides between hiding and ending.
    event->ignore();
    Form_Unload();
}

void frmTidingsSch::Form_Unload()
{
    if (m_ended)
        return;
    // After a reassignment both questions are skipped and the program ends.
    if (!Reassigned) {
        if (!m.ExitRequested) {
            // A yes restarts the scheduler before the window hides; a no leaves it paused.
            if (Paused && m.ask(QStringLiteral("The scheduler is paused.  Do you wish to restart it?")))
                cmdPause_Click();
            hideMainWindow();
            return;
        }
        // ExitRequested stays set when the answer is no: the next close asks again.
        if (!m.ask(QStringLiteral("Are you sure you want to ") +
                   QStringLiteral("terminate the Tidings Scheduler program?")))
            return;
    }
    terminate();
}

void frmTidingsSch::terminate()
{
    // A question left open while the program ended (the PC was reassigned meanwhile) ends nothing twice.
    if (m_ended)
        return;
    // Set before anything else, so a call arriving during the teardown returns at once.
    m_ended = true;
    WindowUtils::SetOnTop(this, WindowUtils::False);
    hide();
    delete trayIcon;
    trayIcon = nullptr;
    // The timers stop before the transport closes, so no tick or scan slice can send through a
    // closed endpoint before quit.
    timClock->stop();
    timSend->stop();
    winSchedule->close();
    QCoreApplication::quit();
}
