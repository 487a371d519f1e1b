/*
 * Builds the main window: menus, group boxes, tool bar and shortcuts in that order, then hooks up
 * the shared transport and the dialog callbacks. Form_Load then checks the ini files, folders and
 * port, binds the socket, and sets the window up for the user's mode before hiding it. Mode "a"
 * shows the outgoing-message editor, menus and tool bar; mode "c" shows only the incoming frame,
 * and placeForMode sizes the window to match. Pending sends go out through sendPending, which
 * Form_Activate calls on activation. Closing only hides the window unless gbExitApp is set, in
 * which case endProgramNow closes the socket and quits.
 */
#include "client/frmTidings.h"

#include "client/admin/frmTidingsPassword.h"
#include "client/admin/frmTidingsUsrDefaults.h"
#include "client/dialogs/frmTidingsAbout.h"
#include "client/dialogs/frmTidingsOpenFile.h"
#include "client/dialogs/frmTidingsSaveFile.h"
#include "client/dialogs/frmTidingsSelColor.h"
#include "client/messagestore.h"
#include "client/modTidings.h"
#include "client/schedule/frmTidingsSchedule.h"
#include "client/send/frmTidingsSndMsg.h"
#include "client/toolicons.h"
#include "client/trayicons.h"
#include "common/codepage.h"
#include "common/config/configentry.h"
#include "common/identity.h"
#include "common/net/lantransport.h"
#include "common/security/signingkeys.h"
#include "common/ui/colornumber.h"
#include "common/ui/keepminimised.h"
#include "common/ui/pointer.h"
#include "common/ui/twips.h"
#include "common/ui/windowutils.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace
{
// Client-area measures of the window, in twips.
constexpr int kWidth = 8520;
// Width of the controls inside a frame. The frames are kWidth - 120 = 8400 twips wide and the
// controls start at 90, so 90 + 8220 leaves 90 on the right as well.
constexpr int kInner = kWidth - 300;
constexpr int kOutTop = 60, kOutHeight = 3420;
// In admin mode the incoming frame starts below the outgoing one (60 + 3420 + 60 = 3540). In
// client mode the outgoing frame is hidden and the incoming one moves to the top.
constexpr int kIncTopAdmin = 3540, kIncTopClient = 60, kIncHeight = 2880;
// The tool bar: square buttons, their pictures, the gaps between button groups, the size box's least
// width.
constexpr int kToolButton = 345, kToolIcon = 270, kToolGap = 60, kSizeBoxMin = 780;
// Outer heights of the window in the two modes.
constexpr int kHeightAdmin = 7275, kHeightClient = 3510;
} // namespace

frmTidings::frmTidings(modTidings& mod, QWidget* parent) : QMainWindow(parent), m(mod)
{
    setObjectName(QStringLiteral("frmTidings"));
    setWindowTitle(QStringLiteral("Tidings"));
    m.frmTidings = this;
    m_keepMinimised = new KeepMinimised(this);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("frmTidingsClient"));
    setCentralWidget(central);

    // buildFrames must come before buildToolBar, which puts its buttons into the picToolBar that
    // buildFrames creates.
    buildMenus();
    buildFrames();
    buildToolBar();
    buildShortcuts();

    imgAdmin = new QLabel(central);
    imgAdmin->setObjectName(QStringLiteral("imgAdmin"));
    imgAdmin->setPixmap(TrayIcons::Admin().pixmap(32, 32));
    imgAdmin->hide();
    imgClient = new QLabel(central);
    imgClient->setObjectName(QStringLiteral("imgClient"));
    imgClient->setPixmap(TrayIcons::Client().pixmap(32, 32));
    imgClient->hide();

    timFlash = new QTimer(this);
    timFlash->setObjectName(QStringLiteral("timFlash"));
    timFlash->setInterval(1000);
    connect(timFlash, &QTimer::timeout, this, &frmTidings::timFlash_Timer);

    // The transport is owned by modTidings. prepareSocket and sendPending broadcast through
    // broadcastDatagram, a callable member that can be set to another sender.
    winSock = &m.transport;
    connect(winSock, &LanTransport::datagramsArrived, this, &frmTidings::winSock_DataArrival);
    broadcastDatagram = [this](const QByteArray& bytes, quint16 port) {
        return winSock->broadcast(bytes, port);
    };

    connectEditor();
    buildDesktopConventions();
    // The dialogs are reached through these callable members. The colour dialog gets setTextColor
    // as its Apply routine, so each swatch click formats the editor's text at once.
    passwordDialog = [this] { frmTidingsPassword::Run(m, this); };
    openFileDialog = [this] { return frmTidingsOpenFile::Run(m, this); };
    sendDialog = [this] { return frmTidingsSndMsg::Run(m, outgoingMessage()); };
    saveFileDialog = [this] { return frmTidingsSaveFile::Run(m, this); };
    colorDialog = [this] {
        return static_cast<qint32>(
            frmTidingsSelColor::Run(m, this, [this](qint32 number) { setTextColor(number); }));
    };
    connect(mnuHelpAbout, &QAction::triggered, this, [this] { frmTidingsAbout::Run(m, this); });
    mnuHelpAbout->setEnabled(true);
    // The admin layout is the starting size; SetUsrForm sets the layout for the user's real mode
    // during Form_Load.
    placeForMode(true);
}

frmTidings::~frmTidings()
{
    removeNotifyIcon();
}

QToolButton* frmTidings::toolButton(const char* name, const QString& tip, const QIcon& icon)
{
    auto* b = new QToolButton(picToolBar);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    b->setIcon(icon);
    // Measured in twips, so that the row keeps its proportions at every font and screen scale.
    b->setIconSize(QSize(Twips::toPxX(kToolIcon), Twips::toPxY(kToolIcon)));
    b->setAutoRaise(false);
    b->setFixedSize(Twips::toPxX(kToolButton), Twips::toPxY(kToolButton));
    // With no focus policy, a click leaves the keyboard focus and the text selection in the editor
    // the button acts on.
    b->setFocusPolicy(Qt::NoFocus);
    picToolBar->layout()->addWidget(b);
    return b;
}

void frmTidings::buildMenus()
{
    auto action = [this](QMenu* menu, const char* name, const QString& text) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFileNew = action(mnuFile, "mnuFileNew", QStringLiteral("&New Message"));
    mnuFileOpen = action(mnuFile, "mnuFileOpen", QStringLiteral("&Open Message"));
    mnuFileSave = action(mnuFile, "mnuFileSave", QStringLiteral("&Save Message"));
    mnuFilePrint = action(mnuFile, "mnuFilePrint", QStringLiteral("&Print Message"));
    mnuFile->addSeparator();
    mnuFileSchedule = action(mnuFile, "mnuFileSchedule", QStringLiteral("&Message Scheduler"));
    mnuFileSetup = action(mnuFile, "mnuFileSetup", QStringLiteral("System Configuration"));
    mnuFile->addSeparator();
    mnuFileExit = action(mnuFile, "mnuFileExit", QStringLiteral("E&xit"));

    mnuEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuEditCut = action(mnuEdit, "mnuEditCut", QStringLiteral("Cu&t Text"));
    mnuEditCopy = action(mnuEdit, "mnuEditCopy", QStringLiteral("&Copy Text"));
    mnuEditPaste = action(mnuEdit, "mnuEditPaste", QStringLiteral("&Paste Text"));
    mnuEditDelete = action(mnuEdit, "mnuEditDelete", QStringLiteral("&Delete Text"));
    mnuEdit->addSeparator();
    mnuEditClear = action(mnuEdit, "mnuEditClear", QStringLiteral("Clear &All Text"));

    mnuFormat = menuBar()->addMenu(QStringLiteral("F&ormat"));
    mnuFormat->setObjectName(QStringLiteral("mnuFormat"));
    mnuFormatBold = action(mnuFormat, "mnuFormatBold", QStringLiteral("Set Text &Bold"));
    mnuFormatItalic = action(mnuFormat, "mnuFormatItalic", QStringLiteral("Set Text &Italic"));
    mnuFormatUnderline = action(mnuFormat, "mnuFormatUnderline", QStringLiteral("Set Text &Underline"));
    mnuFormat->addSeparator();
    mnuFormatLeft = action(mnuFormat, "mnuFormatLeft", QStringLiteral("Align Text &Left"));
    mnuFormatCenter = action(mnuFormat, "mnuFormatCenter", QStringLiteral("Align Text &Center"));
    mnuFormatRight = action(mnuFormat, "mnuFormatRight", QStringLiteral("Align Text &Right"));
    mnuFormat->addSeparator();
    mnuFontSize = mnuFormat->addMenu(QStringLiteral("&Font Size..."));
    mnuFontSize->setObjectName(QStringLiteral("mnuFontSize"));
    for (QAction* a :
         {mnuFormatBold, mnuFormatItalic, mnuFormatUnderline, mnuFormatLeft, mnuFormatCenter, mnuFormatRight})
        a->setCheckable(true);
    // The "&" marks the access key. The object name drops it, so "1&0" becomes "mnuFontSize10".
    const char* sizes[] = {"1&0", "1&2", "1&4", "1&8", "&24"};
    for (const char* s : sizes) {
        QAction* a = mnuFontSize->addAction(QLatin1String(s));
        a->setObjectName(QStringLiteral("mnuFontSize") + QString(QLatin1String(s)).remove(QLatin1Char('&')));
        a->setCheckable(true);
        mnuFontSizes.append(a);
    }

    // Top-level entries that act directly.
    mnuDefault = menuBar()->addAction(QStringLiteral("&User Defaults"));
    mnuDefault->setObjectName(QStringLiteral("mnuDefault"));
    mnuSendMsg = menuBar()->addAction(QStringLiteral("&Send Message"));
    mnuSendMsg->setObjectName(QStringLiteral("mnuSendMsg"));

    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelpHelp = action(mnuHelp, "mnuHelpHelp", QStringLiteral("&Help"));
    mnuHelpAbout = action(mnuHelp, "mnuHelpAbout", QStringLiteral("&About"));

    connect(mnuFileExit, &QAction::triggered, this, &frmTidings::cmdExit_Click);
    connect(mnuHelpHelp, &QAction::triggered, this, &frmTidings::showHelpPage);
    // The user's own defaults: the size box shows the new size at once; the rest is applied when the
    // window is next activated.
    connect(mnuDefault, &QAction::triggered, this, [this] {
        if (frmTidingsUsrDefaults::Run(m, this))
            showFontSize(m.gsUserFontSize);
    });
    connect(mnuFileSetup, &QAction::triggered, this, &frmTidings::cmdSetup_Click);
    // File, "&Message Scheduler" does what the tool button does.
    connect(mnuFileSchedule, &QAction::triggered, this, [this] { emit cmdSchedule->clicked(); });
}

void frmTidings::buildFrames()
{
    QWidget* central = centralWidget();

    fraOutMsg = new QGroupBox(QStringLiteral("Outgoing Message"), central);
    fraOutMsg->setObjectName(QStringLiteral("fraOutMsg"));
    Twips::setGeometry(fraOutMsg, 60, kOutTop, kWidth - 120, kOutHeight);

    picToolBar = new QWidget(fraOutMsg);
    picToolBar->setObjectName(QStringLiteral("picToolBar"));
    auto* bar = new QHBoxLayout(picToolBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(1);
    Twips::setGeometry(picToolBar, 90, 270, kInner, 420);

    txtMsgOut = new QTextEdit(fraOutMsg);
    txtMsgOut->setObjectName(QStringLiteral("txtMsgOut"));
    txtMsgOut->setAcceptRichText(true);
    Twips::setGeometry(txtMsgOut, 90, 750, kInner, 2280);

    lblPopUpMsg = new QLabel(fraOutMsg);
    lblPopUpMsg->setObjectName(QStringLiteral("lblPopUpMsg"));
    lblPopUpMsg->setFrameShape(QFrame::NoFrame);
    Twips::setGeometry(lblPopUpMsg, 90, 3075, kInner, 270);

    fraIncMsg = new QGroupBox(QStringLiteral("Incoming Message"), central);
    fraIncMsg->setObjectName(QStringLiteral("fraIncMsg"));

    txtMsgIn = new QTextEdit(fraIncMsg);
    txtMsgIn->setObjectName(QStringLiteral("txtMsgIn"));
    txtMsgIn->setReadOnly(true);
    Twips::setGeometry(txtMsgIn, 90, 270, kInner, 2070);

    // The list of received messages is the store behind the viewer; it is not shown.
    lvMsg = new QTreeWidget(fraIncMsg);
    lvMsg->setObjectName(QStringLiteral("lvMsg"));
    lvMsg->setRootIsDecorated(false);
    lvMsg->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvMsg->hide();
    // Called here and again in Form_Load. It clears the items and sets the columns anew, so
    // repeated calls leave the same five columns.
    prepareMsgList();

    constexpr int rowTop = 2430, rowHeight = 345;
    cmdMsgBwd = new QPushButton(QStringLiteral("<"), fraIncMsg);
    cmdMsgBwd->setObjectName(QStringLiteral("cmdMsgBwd"));
    cmdMsgBwd->setToolTip(QStringLiteral(" Previous Message "));
    Twips::setGeometry(cmdMsgBwd, 90, rowTop, 450, rowHeight);
    lblMsgCnt = new QLabel(fraIncMsg);
    lblMsgCnt->setObjectName(QStringLiteral("lblMsgCnt"));
    lblMsgCnt->setAlignment(Qt::AlignCenter);
    Twips::setGeometry(lblMsgCnt, 570, rowTop, 1830, rowHeight);
    cmdMsgFwd = new QPushButton(QStringLiteral(">"), fraIncMsg);
    cmdMsgFwd->setObjectName(QStringLiteral("cmdMsgFwd"));
    cmdMsgFwd->setToolTip(QStringLiteral(" Next Message "));
    Twips::setGeometry(cmdMsgFwd, 2430, rowTop, 450, rowHeight);
    cmdMsgDelete = new QPushButton(QStringLiteral("&Delete"), fraIncMsg);
    cmdMsgDelete->setObjectName(QStringLiteral("cmdMsgDelete"));
    cmdMsgDelete->setToolTip(QStringLiteral(" Delete Message "));
    Twips::setGeometry(cmdMsgDelete, 2970, rowTop, 960, rowHeight);
    lblMsgUser = new QLabel(fraIncMsg);
    lblMsgUser->setObjectName(QStringLiteral("lblMsgUser"));
    lblMsgUser->setFrameShape(QFrame::NoFrame);
    Twips::setGeometry(lblMsgUser, 4050, rowTop, 3120, rowHeight);
    cmdExit = new QPushButton(QStringLiteral("E&xit"), fraIncMsg);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setToolTip(QStringLiteral(" Exit "));
    // Right-aligned with the other controls: 90 + 8220 - 960 = 7350, so the button ends at 8310.
    Twips::setGeometry(cmdExit, 90 + kInner - 960, rowTop, 960, rowHeight);
    for (QPushButton* b : {cmdMsgBwd, cmdMsgFwd, cmdMsgDelete})
        b->setEnabled(false);
    connect(cmdExit, &QPushButton::clicked, this, &frmTidings::cmdExit_Click);
    connect(cmdMsgFwd, &QPushButton::clicked, this, &frmTidings::cmdMsgFwd_Click);
    connect(cmdMsgBwd, &QPushButton::clicked, this, &frmTidings::cmdMsgBwd_Click);
    connect(cmdMsgDelete, &QPushButton::clicked, this, &frmTidings::cmdMsgDelete_Click);
}

void frmTidings::buildToolBar()
{
    using ToolIcons::glyph;
    QStyle* st = style();
    auto gap = [this] {
        // Each gap is a fixed spacer of kToolGap twips between button groups.
        picToolBar->layout()->addItem(new QSpacerItem(Twips::toPxX(kToolGap), 1, QSizePolicy::Fixed));
    };
    cmdNew =
        toolButton("cmdNew", QStringLiteral(" Create New Message "), st->standardIcon(QStyle::SP_FileIcon));
    cmdOpen =
        toolButton("cmdOpen", QStringLiteral(" Open Message "), st->standardIcon(QStyle::SP_DirOpenIcon));
    cmdSave = toolButton("cmdSave", QStringLiteral(" Save Message "),
                         st->standardIcon(QStyle::SP_DialogSaveButton));
    cmdPrint = toolButton("cmdPrint", QStringLiteral(" Print Current Message "), ToolIcons::printer());
    gap();
    cmdSchedule =
        toolButton("cmdSchedule", QStringLiteral(" Message Scheduler "), glyph(QStringLiteral("\u25F7")));
    cmdSetup =
        toolButton("cmdSetup", QStringLiteral(" System Configuration "), glyph(QStringLiteral("\u2699")));
    gap();
    cmdCut = toolButton("cmdCut", QStringLiteral(" Cut Text "), glyph(QStringLiteral("\u2702")));
    cmdCopy = toolButton("cmdCopy", QStringLiteral(" Copy Text "), glyph(QStringLiteral("\u2750")));
    cmdPaste = toolButton("cmdPaste", QStringLiteral(" Paste Text "), ToolIcons::Clipboard());
    cmdDelete = toolButton("cmdDelete", QStringLiteral(" Delete Text "), glyph(QStringLiteral("\u2717")));
    cmdClear = toolButton("cmdClear", QStringLiteral(" Clear Message "), glyph(QStringLiteral("\u232B")));
    gap();
    cmdBold =
        toolButton("cmdBold", QStringLiteral(" Set/Cancel Text Bold"), glyph(QStringLiteral("B"), true));
    cmdItalic = toolButton("cmdItalic", QStringLiteral(" Set/Cancel Text Italic "),
                           glyph(QStringLiteral("I"), false, true));
    cmdUnderline = toolButton("cmdUnderline", QStringLiteral(" Set/Cancel Text Underline "),
                              glyph(QStringLiteral("U"), false, false, true));
    gap();
    cmdLeft = toolButton("cmdLeft", QStringLiteral(" Align Text Left "),
                         ToolIcons::Alignment(ToolIcons::Align::Left));
    cmdCenter = toolButton("cmdCenter", QStringLiteral(" Align Text Center "),
                           ToolIcons::Alignment(ToolIcons::Align::Center));
    cmdRight = toolButton("cmdRight", QStringLiteral(" Align Text Right "),
                          ToolIcons::Alignment(ToolIcons::Align::Right));
    gap();
    cmdColor = toolButton("cmdColor", QStringLiteral(" Set Text Color "), ToolIcons::textColor());
    comFontSize = new QComboBox(picToolBar);
    comFontSize->setObjectName(QStringLiteral("comFontSize"));
    comFontSize->setToolTip(QStringLiteral(" Set Font size "));
    // The same five sizes as the Font Size menu and the standard list in showFontSize.
    comFontSize->addItems({QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("14"),
                           QStringLiteral("18"), QStringLiteral("24")});
    // Wide enough for every size and the drop-down arrow, whatever the font and scale.
    comFontSize->setFixedSize(qMax(comFontSize->sizeHint().width(), Twips::toPxX(kSizeBoxMin)),
                              Twips::toPxY(kToolButton));
    comFontSize->setFocusPolicy(Qt::NoFocus);
    picToolBar->layout()->addWidget(comFontSize);
    // The stretch pushes the send button to the right end of the row.
    static_cast<QHBoxLayout*>(picToolBar->layout())->addStretch(1);
    cmdSend =
        toolButton("cmdSend", QStringLiteral(" Sent Current Message "), glyph(QStringLiteral("\u2709")));
    for (QToolButton* b : {cmdBold, cmdItalic, cmdUnderline, cmdLeft, cmdCenter, cmdRight})
        b->setCheckable(true);
    // The schedule editor, for the administrator only.
    connect(cmdSchedule, &QToolButton::clicked, this, [this] {
        if (m.gsUserMode == QLatin1String("a"))
            frmTidingsSchedule::Run(m, this);
    });
    connect(cmdSetup, &QToolButton::clicked, this, &frmTidings::cmdSetup_Click);
}

void frmTidings::buildShortcuts()
{
    auto* exitKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_X), this);
    // With window context, the keys work whenever this window is active, whichever control has the
    // focus.
    exitKey->setContext(Qt::WindowShortcut);
    connect(exitKey, &QShortcut::activated, this, &frmTidings::exitProgram);
    auto* setupKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S), this);
    setupKey->setContext(Qt::WindowShortcut);
    connect(setupKey, &QShortcut::activated, this, &frmTidings::setupKey);
    auto* helpKey = new QShortcut(QKeySequence(QKeySequence::HelpContents), this);
    helpKey->setContext(Qt::WindowShortcut);
    connect(helpKey, &QShortcut::activated, this, &frmTidings::showHelpPage);
}

void frmTidings::setupKey()
{
    // Admin only: the outgoing message is cleared before the setup dialog opens.
    if (m.gsUserMode != QLatin1String("a"))
        return;
    cmdClear_Click();
    cmdSetup_Click();
}

void frmTidings::cmdSetup_Click()
{
    // Setup opens through passwordDialog, and only in admin mode with the callable set.
    if (m.gsUserMode == QLatin1String("a") && passwordDialog)
        passwordDialog();
}

void frmTidings::showHelpPage()
{
    WindowUtils::OpenBrowser(this, Text::joinPath(m.gsDataPath, QStringLiteral("Tidings.htm")));
}

bool frmTidings::trayAvailable() const
{
    // A probe set in trayProbe replaces Qt's own check of the notification area.
    if (trayProbe)
        return trayProbe();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void frmTidings::placeForMode(bool admin)
{
    // Worked example: admin mode gives 3540 + 2880 + 60 = 6480 twips of client area, and client
    // mode 60 + 2880 + 60 = 3000. The menu bar's height is added only in admin mode, where the bar
    // is shown.
    const int incTop = admin ? kIncTopAdmin : kIncTopClient;
    Twips::setGeometry(fraIncMsg, 60, incTop, kWidth - 120, kIncHeight);
    const int central = Twips::toPxY(incTop + kIncHeight + 60);
    const int bar = admin ? menuBar()->sizeHint().height() : 0;
    centralWidget()->setFixedSize(Twips::toPxX(kWidth), central);
    setFixedSize(Twips::toPxX(kWidth), central + bar);
    allowResize(admin);
}

// ---- start-up ---------------------------------------------------------------------------------------

void frmTidings::startupNotice(const QString& text)
{
    // The pointer is set to normal first, so the notice is not shown under the hourglass.
    Pointer::normal();
    m.tell(QStringLiteral("screen"), text);
}

// The checks run in the numbered order, and each failure returns Exit at once. Only a socket that
// cannot be bound is reported and tolerated. Resident means the window is set up, hidden and
// waiting.
frmTidings::LoadResult frmTidings::Form_Load()
{
    // 1. One copy per user and computer.
    if (otherCopyRunning && otherCopyRunning()) {
        // Without a notification area there is no icon to click: the running copy's window is brought
        // up once the notice is answered.
        const QString where = trayAvailable()
                                  ? QStringLiteral("Click the Tidings icon in your system tray.")
                                  : QStringLiteral("Its window will be brought up when you press OK.");
        const QString text = QStringLiteral("Tidings is already loaded...") + QStringLiteral("\r\r") + where;
        // The log line has its carriage returns turned into spaces, so it stays on one line.
        qInfo().noquote() << QString(text).replace(QLatin1Char('\r'), QLatin1Char(' '));
        MsgBox::standardWarning(nullptr, QStringLiteral("Tidings"), text);
        return LoadResult::Exit;
    }
    // 2. Hidden and minimised while starting.
    setWindowState(Qt::WindowMinimized);
    // gbFirstActivate makes the first admin activation put the caret at the end of the message.
    m.gbFirstActivate = true;
    Pointer::hourglass();
    // 3.
    WindowUtils::CenterForm(this, QStringLiteral("Screen"));
    // 4. The message list's columns.
    prepareMsgList();

    // 5. - 6.
    if (m.gsAppPath.isEmpty())
        m.gsAppPath = Identity::GetAppPath(QDir::currentPath());
    if (!Identity::FileExists(m.localIniPath())) {
        startupNotice(QStringLiteral("The local Tidings.ini file is missing.  ") +
                      QStringLiteral("The program will exit."));
        return LoadResult::Exit;
    }
    // 7. A folder that does not exist ends the program at once.
    m.IniDataPath(QStringLiteral("get"));
    if (!Identity::FolderExists(m.gsDataPath)) {
        Pointer::normal();
        return LoadResult::Exit;
    }
    // 8.
    if (m.gsDataPath.trimmed().isEmpty()) {
        startupNotice(QStringLiteral("The local Tidings.ini file DataPath entry is not defined, ") +
                      QStringLiteral("or contains an invalid entry.  ") +
                      QStringLiteral("The program will exit."));
        return LoadResult::Exit;
    }
    // 9. The message folder.
    const QString msgFolder = Text::joinPath(m.gsDataPath, QStringLiteral("Messages"));
    // mkpath also makes any missing parent folders. The program ends only when the folder neither
    // exists nor can be made.
    if (!Identity::FolderExists(msgFolder) && !QDir().mkpath(msgFolder)) {
        Pointer::normal();
        MsgBox::fillErrorReport(m.gMsgBox, 3, QStringLiteral("errMsgFolder"), 75,
                                QStringLiteral("Path/File access error: cannot create ") + msgFolder +
                                    QLatin1Char('\r') + QStringLiteral("The program will exit."));
        m.showMsgBox();
        return LoadResult::Exit;
    }
    // gsMsgPath is set only once the folder exists; the file dialogs read it.
    m.gsMsgPath = msgFolder;
    // 10. The port: a whole number that names a usable port.
    m.IniWinSock(QStringLiteral("get"));
    // Example: "8080" passes. "80.5" is numeric but not whole, and "0" and "70000" fall outside
    // 1-65534, so each of these ends the program.
    bool portOk = Text::isNumeric(m.gsPort);
    const double port = Text::val(m.gsPort);
    portOk = portOk && port == static_cast<int>(port) && port >= 1 && port <= 65534;
    if (!portOk) {
        startupNotice(QStringLiteral("The Winsock port is not defined, or contains an invalid entry.  ") +
                      QStringLiteral("Check the global TidingsSys.ini file.  The program will exit."));
        return LoadResult::Exit;
    }
    // 11. The socket. A port that cannot be bound leaves a client that hears nothing: say so, and stay
    // resident (a later send binds again).
    QString socketError;
    // A failure here does not end the start-up; the error is reported once the window is hidden.
    const bool socketReady = prepareSocket(static_cast<quint16>(port), &socketError);
    // 12.
    m.gsLoginName = m.userSource();
    m.gsComputerName = m.computerSource();
    m.IniScheduler(QStringLiteral("get"));
    // 13.
    m.userIdentity();
    lblMsgUser->setText(QStringLiteral("User Name: ") + m.gsUserId);
    SetUsrForm();
    // 14.
    if (m.gsUserMode == QLatin1String("a")) {
        m.readGroupNames();
        PurgeMsgFiles();
        m.gsHelpFile = m.gsAppPath + QStringLiteral("Tidings.hlp");
        SetUsrDefaults();
    }
    // 15.
    QCoreApplication::processEvents();
    Pointer::normal();
    hideMainWindow();
    if (!socketReady)
        m.reportError(QStringLiteral("FormLoad"), static_cast<int>(winSock->error()),
                      socketError + QLatin1Char('\r') + QStringLiteral("No messages can be received."));
    qInfo().noquote() << QStringLiteral("Tidings is resident: user %1, computer %2, mode %3, port %4")
                             .arg(m.gsUserId, m.gsComputerName, m.gsUserMode, m.gsPort);
    watchMissedMessages();
    return LoadResult::Resident;
}

void frmTidings::prepareMsgList()
{
    lvMsg->clear();
    lvMsg->setColumnCount(5);
    lvMsg->setHeaderLabels({QStringLiteral("Msg Stamp"), QStringLiteral("Msg File"),
                            QStringLiteral("Msg From"), QStringLiteral("Msg To"),
                            QStringLiteral("Msg Group")});
    const int widths[] = {1430, 1660, 1400, 1430, 1600};
    for (int i = 0; i < 5; ++i)
        lvMsg->setColumnWidth(i, Twips::toPxX(widths[i]));
}

bool frmTidings::prepareSocket(quint16 remotePort, QString* error)
{
    // Callers pass the same gsPort value as remotePort, so the socket binds to and broadcasts on
    // one port number. When gsPort gives 0, the socket is closed and false is returned.
    const quint16 local = static_cast<quint16>(Text::val(m.gsPort));
    if (local == 0) {
        winSock->close();
        if (error)
            *error = QStringLiteral("No UDP port is configured.");
        return false;
    }
    // Binding again lets go of the old binding first; datagrams received and not handled yet stay queued.
    if (!winSock->bind(local)) {
        if (error)
            *error = QStringLiteral("UDP port %1 cannot be used: %2").arg(local).arg(winSock->errorString());
        qWarning().noquote()
            << QStringLiteral("Tidings cannot bind UDP port %1: %2").arg(local).arg(winSock->errorString());
        return false;
    }
    broadcastDatagram(QByteArray(), remotePort);
    return true;
}

bool frmTidings::sendPending()
{
    // Nothing waits: the activation that closing the send dialog brings may already have sent the list
    // (or tried and failed), and a second call must not take that result back.
    if (!m.gbSendPending)
        return !m.gbMsgNotSent;
    // Copied before the shared values are cleared, so the send works from its own copy.
    const QString kind = m.gsMsgKind;
    const QStringList list = m.gsSendList;
    const qint16 count = m.giSendCount;
    // Taken before any event can run: an activation while the list goes out (the window manager
    // activates the window again) must find nothing left to send.
    m.gsSendList.clear();
    // gbSendPending and gsMsgKind are cleared too, so a re-entered call returns at the first
    // check.
    m.gbSendPending = false;
    m.gsMsgKind.clear();
    const quint16 port = static_cast<quint16>(Text::val(m.gsPort));
    QString failure;
    // Signed as well when this PC's settings ask for signed messages and its user has a signing key.
    const Signer signer = Signer::forConsole(m.localIniPath());
    // Skips empty texts and anything after the first failure. Each text is turned into code-page
    // bytes and into every form the signer gives, and each form is broadcast in turn. A negative
    // result from broadcastDatagram marks the failure. Events run after each text.
    auto send = [this, port, &failure, &signer](const QString& text) {
        if (text.isEmpty() || !failure.isEmpty())
            return;
        for (const QByteArray& bytes :
             signer.forms(CodePage::fromUnicode(text), m.clock->now().toSecsSinceEpoch())) {
            if (failure.isEmpty() && broadcastDatagram(bytes, port) < 0)
                failure = QStringLiteral("The message could not be broadcast on UDP port %1: %2")
                              .arg(port)
                              .arg(winSock->errorString());
        }
        QCoreApplication::processEvents();
    };
    // Only "grp" and "usr" lists are sent and reported. Any other kind sends nothing and returns
    // true with the status line unchanged.
    const bool known = kind == QLatin1String("grp") || kind == QLatin1String("usr");
    // The socket is bound again before sending. If that fails, failure is already set and the send
    // lambda skips every text.
    if (known && !prepareSocket(port, &failure) && failure.isEmpty())
        failure = QStringLiteral("The socket could not be prepared.");
    // A group message goes out once, as the list's first entry. A user message sends the first
    // count entries, at most the list's size: a count of 3 with five entries sends three.
    if (kind == QLatin1String("grp")) {
        if (!list.isEmpty())
            send(list.first());
    } else if (kind == QLatin1String("usr")) {
        for (int i = 0; i < count && i < list.size(); ++i)
            send(list.at(i));
    }
    Pointer::normal();
    if (known && !failure.isEmpty()) {
        // Nothing is lost: the file stays in the message folder and Send tries the same list again.
        m_unsent = {kind, list, count};
        // gbMsgNotSent records the failure; a later call that finds nothing pending returns its
        // negation.
        m.gbMsgNotSent = true;
        lblPopUpMsg->setText(QStringLiteral("Outgoing message has not been sent..."));
        m.reportError(QStringLiteral("sendPending"), static_cast<int>(winSock->error()),
                      failure + QLatin1Char('\r') + QStringLiteral("Press Send to try again."));
        return false;
    }
    // Success clears any list kept for a retry.
    m_unsent = {};
    m.gbMsgNotSent = false;
    if (known)
        lblPopUpMsg->setText(QStringLiteral("Outgoing message has been sent..."));
    return true;
}

// ---- activation, mode and defaults ------------------------------------------------------------------

void frmTidings::Form_Activate()
{
    // Keys typed while the window comes up need a control to go to, or they are lost.
    if (!focusWidget() && m.gsUserMode == QLatin1String("a"))
        txtMsgOut->setFocus();
    // While KeepMinimised holds the window on the taskbar it stays minimised; otherwise activation
    // restores it.
    if (isMinimized() && !m_keepMinimised->active())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    QCoreApplication::processEvents();
    // The reminder flashing stops on every activation.
    timFlash->stop();
    // Read once on the screen (not while the window is being kept minimised).
    if (windowInUse())
        clearAttention();
    // A waiting send takes this whole activation; the user reload and caret placement wait for the
    // next one.
    if (m.gbSendPending) {
        sendPending();
        return;
    }
    if (m.gbReloadUser) {
        // The flag is cleared before reloading, so one request reloads once.
        m.gbReloadUser = false;
        // The identity routine reads the profile record.
        m.userIdentity();
        lblMsgUser->setText(QStringLiteral("User Name: ") + m.gsUserId);
        SetUsrForm();
        if (m.gsUserMode == QLatin1String("a"))
            SetUsrDefaults();
    }
    update();
    // The first admin activation puts the caret at the end of the outgoing message. The flag is
    // cleared on every activation, whatever the mode.
    if (m.gbFirstActivate && m.gsUserMode == QLatin1String("a")) {
        QTextCursor c = txtMsgOut->textCursor();
        c.movePosition(QTextCursor::End);
        txtMsgOut->setTextCursor(c);
        txtMsgOut->setFocus();
    }
    m.gbFirstActivate = false;
    Pointer::normal();
}

void frmTidings::removeNotifyIcon()
{
    // Hidden before it is deleted, and the pointer set to null, so a second call does nothing.
    if (trayIcon) {
        trayIcon->hide();
        delete trayIcon;
        trayIcon = nullptr;
    }
}

void frmTidings::addNotifyIcon()
{
    const bool admin = m.gsUserMode == QLatin1String("a");
    // The icon's picture and tip follow the mode at the time the icon is made, which is why
    // SetUsrForm makes it again.
    trayIcon = new QSystemTrayIcon(admin ? TrayIcons::Admin() : TrayIcons::Client(), this);
    trayIcon->setObjectName(QStringLiteral("gtNotifyIcon"));
    trayIcon->setToolTip(admin ? QStringLiteral("Tidings Admin") : QStringLiteral("Tidings Client"));
    connect(trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a plain click (Trigger) brings the window up; other activation reasons are ignored.
        if (reason == QSystemTrayIcon::Trigger)
            trayClicked();
    });
    applyTrayState();
    // The icon exists even without a notification area, but is shown only where there is one.
    if (trayAvailable())
        trayIcon->show();
}

void frmTidings::SetUsrForm()
{
    removeNotifyIcon();
    addNotifyIcon();
    const bool admin = m.gsUserMode == QLatin1String("a");
    // A mode other than "a" or "c" gets a new tray icon but leaves the window's layout as it was.
    if (!admin && m.gsUserMode != QLatin1String("c"))
        return;
    setWindowIcon(admin ? TrayIcons::Admin() : TrayIcons::Client());
    setWindowTitle(admin ? QStringLiteral("Tidings Admin") : QStringLiteral("Tidings Client"));
    for (QMenu* menu : {mnuFile, mnuEdit, mnuFormat, mnuHelp})
        menu->menuAction()->setVisible(admin);
    mnuDefault->setVisible(admin);
    mnuSendMsg->setVisible(admin);
    menuBar()->setVisible(admin);
    picToolBar->setVisible(admin);
    lblPopUpMsg->setVisible(admin);
    fraOutMsg->setVisible(admin);
    placeForMode(admin);
}

void frmTidings::SetUsrDefaults()
{
    // Only formatting changes here: the text stays new or sent as it was.
    const QScopedValueRollback<bool> applying(m_applyingDefaults, true);
    // Formatting is first reset to plain, left-aligned text with every mark cleared. The profile
    // then adds what it asks for: "t" turns bold or italic on, a size above 0 is used, and the
    // colour number is always applied.
    QTextCharFormat fmt;
    fmt.setFontWeight(QFont::Normal);
    fmt.setFontItalic(false);
    fmt.setFontUnderline(false);
    for (QAction* a : {mnuFormatBold, mnuFormatItalic, mnuFormatUnderline, mnuFormatCenter, mnuFormatRight})
        a->setChecked(false);
    for (QToolButton* b : {cmdBold, cmdItalic, cmdUnderline, cmdCenter, cmdRight})
        b->setChecked(false);
    mnuFormatLeft->setChecked(true);
    cmdLeft->setChecked(true);
    txtMsgOut->setAlignment(Qt::AlignLeft);

    showFontSize(m.gsUserFontSize);
    const double size = Text::val(m.gsUserFontSize);
    if (size > 0)
        fmt.setFontPointSize(size);
    CheckFontMenu();
    if (m.gsUserBold == QLatin1String("t")) {
        fmt.setFontWeight(QFont::Bold);
        mnuFormatBold->setChecked(true);
        cmdBold->setChecked(true);
    }
    if (m.gsUserItalic == QLatin1String("t")) {
        fmt.setFontItalic(true);
        mnuFormatItalic->setChecked(true);
        cmdItalic->setChecked(true);
    }
    // The profile's colour text is read as a number and kept in glUserColor, then turned into a
    // QColor.
    m.glUserColor = static_cast<qint32>(Text::val(m.gsUserColor));
    const QColor color = ColorNumber::toColor(m.glUserColor);
    fmt.setForeground(color);
    showTextColor(color);
    mergeOutFormat(fmt);
    updateFormatMarks();
}

void frmTidings::showFontSize(const QString& size)
{
    // Sizes other than the five of the list (a profile may hold any) are added while they are shown.
    static const QStringList standard = {QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("14"),
                                         QStringLiteral("18"), QStringLiteral("24")};
    // Worked example: with the five standard sizes plus a "16" shown earlier, asking for "11"
    // removes 16. It then inserts 11 at index 1, before the first size whose value is not below
    // 11. An empty size only removes extra entries and leaves the current one.
    const QString wanted = size.trimmed();
    for (int i = comFontSize->count() - 1; i >= 0; --i) {
        if (!standard.contains(comFontSize->itemText(i)) && comFontSize->itemText(i) != wanted)
            comFontSize->removeItem(i);
    }
    if (wanted.isEmpty())
        return;
    if (comFontSize->findText(wanted) < 0) {
        int at = 0;
        while (at < comFontSize->count() && Text::val(comFontSize->itemText(at)) < Text::val(wanted))
            ++at;
        comFontSize->insertItem(at, wanted);
    }
    comFontSize->setCurrentIndex(comFontSize->findText(wanted));
}

void frmTidings::CheckFontMenu()
{
    // Checks the entry whose text, without "&", matches the box; a size outside the five checks
    // none.
    for (QAction* a : mnuFontSizes)
        a->setChecked(a->text().remove(QLatin1Char('&')) == comFontSize->currentText());
}

void frmTidings::PurgeMsgFiles()
{
    // Reads the retention setting, then passes the retention days and the clock's date to
    // MessageStore::purge. A failure is reported and the start-up goes on.
    m.IniMsgRetention(QStringLiteral("get"));
    const MessageStore::PurgeResult r = MessageStore::purge(m.gsMsgPath, m.gsRetentionDays, m.clock->today());
    if (!r.error.ok())
        m.reportError(QStringLiteral("PurgeMsgFiles"), r.error);
}

// ---- showing, hiding and ending ----------------------------------------------------------------------

void frmTidings::ShowMainWindow()
{
    // Keep-minimised ends before the window is shown; raise and activateWindow then bring the
    // window to the front.
    m_keepMinimised->stop();
    setWindowState(Qt::WindowNoState);
    update();
    show();
    QCoreApplication::processEvents();
    setWindowState(Qt::WindowNoState);
    WindowUtils::SetOnTop(this, WindowUtils::True);
    WindowUtils::SetOnTop(this, WindowUtils::True);
    raise();
    activateWindow();
}

void frmTidings::hideMainWindow()
{
    WindowUtils::SetOnTop(this, WindowUtils::False);
    // With a notification area, the window is hidden and reached again through the icon.
    if (trayAvailable()) {
        hide();
        setWindowState(Qt::WindowMinimized);
    } else {
        // Without a notification area a hidden window could not be reached again: it stays minimised on
        // the taskbar.
        m_keepMinimised->showMinimised();
    }
}

void frmTidings::cmdExit_Click()
{
    // Exit only hides the window; the program keeps running until exitProgram.
    timFlash->stop();
    hideMainWindow();
}

void frmTidings::trayClicked()
{
    timFlash->stop();
    // A tray click stops the flashing, runs clearAttention and shows the window; admin mode also
    // gets its formatting defaults again.
    clearAttention();
    ShowMainWindow();
    if (m.gsUserMode == QLatin1String("a"))
        SetUsrDefaults();
}

void frmTidings::timFlash_Timer()
{
    // While the timer runs, the window asks for attention for 500 ms once a second. Activation,
    // Exit, a tray click and a resize each stop it.
    QApplication::alert(this, 500);
}

void frmTidings::exitProgram()
{
    // Set first, so the closeEvent that close() brings accepts and ends the program instead of
    // only hiding. A hidden window ends at once.
    m.gbExitApp = true;
    if (isVisible())
        close();
    else
        endProgramNow();
}

void frmTidings::endProgramNow()
{
    Pointer::hourglass();
    removeNotifyIcon();
    WindowUtils::SetOnTop(this, WindowUtils::False);
    timFlash->stop();
    // The socket is closed and the tray icon removed before quitting; screen updates are locked
    // while the window hides.
    winSock->close();
    WindowUtils::LockUpdate(this, WindowUtils::True);
    hide();
    QCoreApplication::processEvents();
    WindowUtils::LockUpdate(this, WindowUtils::False);
    Pointer::normal();
    QCoreApplication::quit();
}

void frmTidings::closeEvent(QCloseEvent* event)
{
    // Without gbExitApp, the close box only hides the window, as Exit does.
    if (!m.gbExitApp) {
        event->ignore();
        cmdExit_Click();
        return;
    }
    event->accept();
    endProgramNow();
}

void frmTidings::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Every activation runs Form_Activate, which also sends a pending message.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
    // Restored while it had the focus already (from the taskbar): the messages are on the screen.
    else if (event->type() == QEvent::WindowStateChange && windowInUse())
        clearAttention();
}

void frmTidings::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // A window dragged beyond the desktop comes back once the move ends.
    if (isVisible() && windowState() == Qt::WindowNoState)
        QTimer::singleShot(0, this, [this] { WindowUtils::PositionForm(this); });
}

void frmTidings::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    timFlash->stop();
    fitToWindow();
}
