// What users of today's desktops expect of the main window beside its own keys and behaviour: the
// common shortcuts, undo and redo, the tray icon's menu and its mark for unread messages, desktop
// notifications, and accessible names for every control.
#include "client/desktop/desktopnotifier.h"
#include "client/frmTidings.h"
#include "client/modTidings.h"
#include "client/trayicons.h"
#include "common/ui/keepminimised.h"
#include "common/ui/readablecolors.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace
{
QString unreadText(int unread)
{
    return unread == 1 ? QStringLiteral("1 unread message")
                       : QStringLiteral("%1 unread messages").arg(unread);
}

// A control's accessible name: its own caption, else its tool tip, trimmed.
void nameForScreenReaders(QWidget* w, const QString& name)
{
    if (w->accessibleName().isEmpty() && !name.trimmed().isEmpty())
        w->setAccessibleName(QString(name).remove(QLatin1Char('&')).trimmed());
}
} // namespace

void frmTidings::buildDesktopConventions()
{
    // The common keys beside the menus' own letters.
    const struct {
        QAction* action;
        QKeySequence key;
    } keys[] = {{mnuFileNew, QKeySequence(Qt::CTRL | Qt::Key_N)},
                {mnuFileOpen, QKeySequence(Qt::CTRL | Qt::Key_O)},
                {mnuFileSave, QKeySequence(Qt::CTRL | Qt::Key_S)},
                {mnuFilePrint, QKeySequence(Qt::CTRL | Qt::Key_P)},
                {mnuFormatBold, QKeySequence(Qt::CTRL | Qt::Key_B)},
                {mnuFormatItalic, QKeySequence(Qt::CTRL | Qt::Key_I)},
                {mnuFormatUnderline, QKeySequence(Qt::CTRL | Qt::Key_U)}};
    for (const auto& k : keys)
        k.action->setShortcut(k.key);

    mnuEditUndo = new QAction(QStringLiteral("&Undo"), mnuEdit);
    mnuEditUndo->setObjectName(QStringLiteral("mnuEditUndo"));
    mnuEditUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnuEditRedo = new QAction(QStringLiteral("&Redo"), mnuEdit);
    mnuEditRedo->setObjectName(QStringLiteral("mnuEditRedo"));
    mnuEditRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    mnuEdit->insertActions(mnuEditCut, {mnuEditUndo, mnuEditRedo});
    mnuEdit->insertSeparator(mnuEditCut);
    for (QAction* a : {mnuEditUndo, mnuEditRedo})
        a->setEnabled(false);
    connect(txtMsgOut, &QTextEdit::undoAvailable, mnuEditUndo, &QAction::setEnabled);
    connect(txtMsgOut, &QTextEdit::redoAvailable, mnuEditRedo, &QAction::setEnabled);
    connect(mnuEditUndo, &QAction::triggered, txtMsgOut, &QTextEdit::undo);
    connect(mnuEditRedo, &QAction::triggered, txtMsgOut, &QTextEdit::redo);

    mnuFormatColor = new QAction(QStringLiteral("Set Text C&olor..."), mnuFormat);
    mnuFormatColor->setObjectName(QStringLiteral("mnuFormatColor"));
    mnuFormat->insertAction(mnuFontSize->menuAction(), mnuFormatColor);
    connect(mnuFormatColor, &QAction::triggered, this, &frmTidings::cmdColor_Click);

    // Ctrl+Enter sends; the entry is hidden outside administrator mode, and so is its key.
    mnuSendMsg->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});

    // Tab and Shift+Tab go on to the next control; Ctrl+Tab types a tab (see eventFilter).
    txtMsgOut->setTabChangesFocus(true);
    // The viewer takes the keyboard's caret, so that a screen reader can read it line by line.
    txtMsgIn->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    ReadableColors::usePaper(txtMsgOut, txtMsgOut->palette());

    // The desktop's icon theme where it has the picture (our drawn ones otherwise); the menus show the
    // theme's pictures only.
    const struct {
        QToolButton* button;
        QAction* action;
        const char* name;
    } icons[] = {{cmdNew, mnuFileNew, "document-new"},
                 {cmdOpen, mnuFileOpen, "document-open"},
                 {cmdSave, mnuFileSave, "document-save"},
                 {cmdPrint, mnuFilePrint, "document-print"},
                 {cmdSchedule, mnuFileSchedule, "x-office-calendar"},
                 {cmdSetup, mnuFileSetup, "preferences-system"},
                 {cmdCut, mnuEditCut, "edit-cut"},
                 {cmdCopy, mnuEditCopy, "edit-copy"},
                 {cmdPaste, mnuEditPaste, "edit-paste"},
                 {cmdDelete, mnuEditDelete, "edit-delete"},
                 {cmdClear, mnuEditClear, "edit-clear"},
                 {cmdBold, mnuFormatBold, "format-text-bold"},
                 {cmdItalic, mnuFormatItalic, "format-text-italic"},
                 {cmdUnderline, mnuFormatUnderline, "format-text-underline"},
                 {cmdLeft, mnuFormatLeft, "format-justify-left"},
                 {cmdCenter, mnuFormatCenter, "format-justify-center"},
                 {cmdRight, mnuFormatRight, "format-justify-right"},
                 {cmdColor, mnuFormatColor, "format-text-color"},
                 {cmdSend, nullptr, "mail-send"},
                 {nullptr, mnuEditUndo, "edit-undo"},
                 {nullptr, mnuEditRedo, "edit-redo"}};
    for (const auto& i : icons) {
        const QString name = QLatin1String(i.name);
        if (!QIcon::hasThemeIcon(name))
            continue;
        if (i.button)
            i.button->setIcon(QIcon::fromTheme(name));
        if (i.action)
            i.action->setIcon(QIcon::fromTheme(name));
    }

    mnuTray = new QMenu(this);
    mnuTray->setObjectName(QStringLiteral("mnuTray"));
    mnuTrayShow = mnuTray->addAction(QStringLiteral("&Show"));
    mnuTrayShow->setObjectName(QStringLiteral("mnuTrayShow"));
    mnuTrayNew = mnuTray->addAction(QStringLiteral("&New Message"));
    mnuTrayNew->setObjectName(QStringLiteral("mnuTrayNew"));
    connect(mnuTrayShow, &QAction::triggered, this, &frmTidings::trayClicked);
    connect(mnuTrayNew, &QAction::triggered, this, [this] {
        if (m.gsUserMode != QLatin1String("a"))
            return;
        trayClicked();
        cmdNew_Click();
    });

    notifier = new DesktopNotifier(this);
    connect(notifier, &DesktopNotifier::activated, this, &frmTidings::trayClicked);

    txtMsgOut->setAccessibleName(fraOutMsg->title());
    txtMsgIn->setAccessibleName(fraIncMsg->title());
    lblPopUpMsg->setAccessibleName(QStringLiteral("Status"));
    for (QWidget* w : findChildren<QWidget*>()) {
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty() && b->toolTip().isEmpty())
            nameForScreenReaders(w, b->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            nameForScreenReaders(w, g->title());
        else
            nameForScreenReaders(w, w->toolTip());
    }
}

void frmTidings::applyTrayState()
{
    const bool admin = m.gsUserMode == QLatin1String("a");
    mnuTrayNew->setVisible(admin);
    if (!trayIcon)
        return;
    const QString name = admin ? QStringLiteral("Tidings Admin") : QStringLiteral("Tidings Client");
    if (m_unread > 0) {
        trayIcon->setIcon(TrayIcons::Attention(admin, m_unread));
        trayIcon->setToolTip(name + QLatin1Char('\n') + unreadText(m_unread));
    } else {
        trayIcon->setIcon(admin ? TrayIcons::Admin() : TrayIcons::Client());
        trayIcon->setToolTip(name);
    }
    trayIcon->setContextMenu(mnuTray);
}

bool frmTidings::windowInUse() const
{
    return isVisible() && isActiveWindow() && !isMinimized() && !m_keepMinimised->active();
}

void frmTidings::markUnread(const QString& from)
{
    ++m_unread;
    applyTrayState();
    qInfo().noquote() << QStringLiteral("Tidings has %1").arg(unreadText(m_unread));
    DesktopNotifier::Request note;
    note.summary = QStringLiteral("Message from ") + from.trimmed();
    if (m_unread > 1)
        note.body = unreadText(m_unread);
    notifier->notify(note);
    // A window on the screen (not minimised: the flash timer alerts for that one) asks for attention
    // until it is activated.
    if (isVisible() && !isMinimized())
        QApplication::alert(this, 0);
}

void frmTidings::clearAttention()
{
    if (m_unread == 0 && !notifier->isShown())
        return;
    m_unread = 0;
    applyTrayState();
    notifier->close();
    qInfo().noquote() << QStringLiteral("Tidings has no unread messages");
}

void frmTidings::allowResize(bool admin)
{
    // The controls' places as laid out in twips, taken once before any widening; the incoming frame's
    // top depends on the mode and is taken each time.
    if (m_designGeometry.isEmpty()) {
        for (QWidget* w : std::initializer_list<QWidget*>{fraOutMsg, picToolBar, txtMsgOut, lblPopUpMsg,
                                                          txtMsgIn, cmdMsgBwd, lblMsgCnt, cmdMsgFwd,
                                                          cmdMsgDelete, lblMsgUser, cmdExit})
            m_designGeometry.insert(w, w->geometry());
        if (!windowSizesPath)
            windowSizesPath = [] {
                return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                       QStringLiteral("/tidings/windows.ini");
            };
        m_saveSize = new QTimer(this);
        m_saveSize->setSingleShot(true);
        m_saveSize->setInterval(500);
        connect(m_saveSize, &QTimer::timeout, this, [this] {
            QSettings sizes(windowSizesPath(), QSettings::IniFormat);
            if (size() == minimumSize()) {
                if (sizes.contains(m_sizeKey))
                    sizes.remove(m_sizeKey);
            } else {
                sizes.setValue(m_sizeKey, size());
            }
        });
    }
    // A size taken in the other mode is not this mode's.
    m_saveSize->stop();
    const QScopedValueRollback<bool> own(m_sizing, true);
    m_designGeometry.insert(fraIncMsg, fraIncMsg->geometry());
    const QSize designCentral = centralWidget()->minimumSize(); // as placeForMode fixed it
    m_sizeKey = admin ? QStringLiteral("frmTidings/admin") : QStringLiteral("frmTidings/client");
    const QSize least = minimumSize();
    centralWidget()->setMinimumSize(designCentral);
    centralWidget()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setMinimumSize(least);
    QSize wanted = QSettings(windowSizesPath(), QSettings::IniFormat).value(m_sizeKey).toSize();
    if (const QScreen* s = screen())
        wanted = wanted.boundedTo(s->availableSize());
    resize(wanted.expandedTo(least));
    fitToWindow();
}

void frmTidings::fitToWindow()
{
    if (m_designGeometry.isEmpty())
        return;
    // Measured on the window: a window not shown yet has its new size before its central widget does.
    const int dx = qMax(0, width() - minimumWidth());
    const int dy = qMax(0, height() - minimumHeight());
    auto place = [this](QWidget* w, int moveX, int moveY, int growX, int growY) {
        const QRect d = m_designGeometry.value(w);
        w->setGeometry(d.x() + moveX, d.y() + moveY, d.width() + growX, d.height() + growY);
    };
    // Wider: every frame and the rows in them; taller: the incoming frame and its viewer, the row under
    // the viewer going down with it.
    for (QWidget* w : std::initializer_list<QWidget*>{fraOutMsg, picToolBar, txtMsgOut, lblPopUpMsg})
        place(w, 0, 0, dx, 0);
    place(fraIncMsg, 0, 0, dx, dy);
    place(txtMsgIn, 0, 0, dx, dy);
    for (QWidget* w : std::initializer_list<QWidget*>{cmdMsgBwd, lblMsgCnt, cmdMsgFwd, cmdMsgDelete})
        place(w, 0, dy, 0, 0);
    place(lblMsgUser, 0, dy, dx, 0);
    place(cmdExit, dx, dy, 0, 0);
    // Only a size the user gave the window in use is kept (not one the window system gives a window
    // while it maps or restores it).
    if (m_saveSize && !m_sizing && windowInUse())
        m_saveSize->start();
}
