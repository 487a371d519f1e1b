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
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QTextEdit>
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
