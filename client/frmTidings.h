#pragma once
// The client's main window: incoming messages for everybody, the outgoing-message editor in
// administrator mode. It lives in the notification area; closing it only hides it.
#include "client/send/outgoing.h"

#include <QMainWindow>

#include <QDateTime>
#include <QHash>
#include <QRect>

#include <functional>

class modTidings;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTextEdit;
class QTimer;
class QToolButton;
class QTreeWidget;
class QPushButton;
class LanTransport;

class frmTidings : public QMainWindow
{
    Q_OBJECT
public:
    enum class LoadResult { Resident, Exit };

    explicit frmTidings(modTidings& mod, QWidget* parent = nullptr);
    ~frmTidings() override;

    // Test seam: when set, decides whether another copy already runs (the program sets it up in main).
    std::function<bool()> otherCopyRunning;

    // Start-up, in the documented order. Exit: the program must end now.
    LoadResult Form_Load();
    void Form_Activate();
    void SetUsrForm();
    // Empties the message list and gives it its five columns.
    void prepareMsgList();
    void SetUsrDefaults();
    void CheckFontMenu();
    void PurgeMsgFiles();
    // Socket preparation before a burst of sends: bind to the port, send an empty datagram to
    // remotePort on the broadcast address. False (and the reason in *error) when the port cannot be bound:
    // the client then hears nothing.
    bool prepareSocket(quint16 remotePort, QString* error = nullptr);
    // Broadcasts the pending send list. A failed broadcast is reported; the message file stays and the
    // list is kept, so that Send broadcasts it again. False when something was not sent.
    bool sendPending();
    // Puts one datagram on the wire (the broadcast address, port); -1 on failure. Tests give their own.
    std::function<qint64(const QByteArray&, quint16)> broadcastDatagram;
    void ShowMainWindow();
    void hideMainWindow();
    // Ends the program (Ctrl+Alt+X, "dwnapp|").
    void exitProgram();
    // Ctrl+Alt+S: in administrator mode the outgoing editor is cleared, then the password dialog opens.
    void setupKey();
    // The setup button and menu entry: in administrator mode the password dialog of the console.
    void cmdSetup_Click();
    // The help key and Help, "&Help": the help page of the shared folder in the browser.
    void showHelpPage();

    // The editor of outgoing messages.
    void cmdNew_Click();
    void cmdOpen_Click();
    void cmdSave_Click();
    void cmdPrint_Click();
    void cmdCut_Click();
    void cmdCopy_Click();
    void cmdPaste_Click();
    void cmdDelete_Click();
    void cmdClear_Click();
    // Discards the outgoing message: the text, its file name, the pending send kind and the status line.
    void clearOutgoing();
    void cmdBold_Click();
    void cmdItalic_Click();
    void cmdUnderline_Click();
    void cmdLeft_Click();
    void cmdCenter_Click();
    void cmdRight_Click();
    void cmdColor_Click();
    void comFontSize_Click();
    void cmdSend_Click();
    void txtMsgOut_Change();
    // Sets the selection's colour (0x00BBGGRR colour number) and shows it in the size box.
    void setTextColor(qint32 colorNumber);
    // The outgoing message as the send dialog is given it: its document and the routines below.
    OutgoingMessage outgoingMessage();
    // The status line under the outgoing message ("" clears it).
    void setPopUpMsg(const QString& text);
    // Windows the editor opens; empty until they are built, and replaceable in tests.
    std::function<void()> passwordDialog;             // the console's password dialog, modal
    std::function<bool()> openFileDialog;             // sets gsMsgFile, true when a name came back
    std::function<bool()> saveFileDialog;             // the same for saving
    std::function<qint32()> colorDialog;              // applies colours itself; the last one's number, or -1
    std::function<OutgoingSend()> sendDialog;         // the modal send dialog: what it built
    std::function<bool(class QPrinter&)> printDialog; // true when printing was confirmed

    void cmdExit_Click();
    void timFlash_Timer();
    // Handles, one at a time and in arrival order, every datagram the transport has received.
    void winSock_DataArrival();
    // One received datagram, as 8-bit text.
    void handleDatagram(const QByteArray& bytes);
    // Lists an addressed message unless its file is listed already, then presents it.
    void storeAndPresent(const QString& file, const QString& from, const QString& to, const QString& mask);
    // Presents the selected, newly listed message: shown, sound, flash or pop up.
    void presentNewMessage(const QString& from);

    // Messages that arrived while this PC was off (frmTidingsMissed.cpp). Lists every message of the
    // Messages folder's addressing files addressed to this PC that it has not listed yet, oldest first
    // and marked " (while away)" after the sender, tells the user once and presents the newest. Runs
    // after start-up and when the session wakes or the network comes back; nothing while
    // [Messages] Missed is "False". Returns how many it listed.
    int listMissedMessages();
    // Starts the scan after start-up and the watch for waking.
    void watchMissedMessages();
    // Where this user on this computer keeps what was listed (tests give their own).
    std::function<QString()> missedStatePath;
    // Tells the user how many missed messages were listed; by default a box that does not block.
    std::function<void(const QString& text)> missedNotice;
    class SessionWake* sessionWake = nullptr;
    void runCommand(const QString& command);
    void ShowMsg();
    // Loads a message file into the viewer. One missing, empty or cut short is read again, backing off
    // from loadRetryMs, for 25 times loadRetryMs in all.
    void loadShownMessage(const QString& file, int attempt, int generation);
    void UpdateMsgNav();
    void cmdMsgFwd_Click();
    void cmdMsgBwd_Click();
    void cmdMsgDelete_Click();
    // Waits between attempts to load a message file (tests shorten it).
    int loadRetryMs = 200;
    void trayClicked();

    // Controls, named as the rest of the program knows them.
    QMenu *mnuFile = nullptr, *mnuEdit = nullptr, *mnuFormat = nullptr, *mnuFontSize = nullptr,
          *mnuHelp = nullptr;
    QAction *mnuFileNew = nullptr, *mnuFileOpen = nullptr, *mnuFileSave = nullptr, *mnuFilePrint = nullptr,
            *mnuFileSchedule = nullptr, *mnuFileSetup = nullptr, *mnuFileExit = nullptr;
    QAction *mnuEditCut = nullptr, *mnuEditCopy = nullptr, *mnuEditPaste = nullptr, *mnuEditDelete = nullptr,
            *mnuEditClear = nullptr;
    QAction *mnuFormatBold = nullptr, *mnuFormatItalic = nullptr, *mnuFormatUnderline = nullptr,
            *mnuFormatLeft = nullptr, *mnuFormatCenter = nullptr, *mnuFormatRight = nullptr;
    QList<QAction*> mnuFontSizes; // "1&0", "1&2", "1&4", "1&8", "&24"
    QAction *mnuDefault = nullptr, *mnuSendMsg = nullptr, *mnuHelpHelp = nullptr, *mnuHelpAbout = nullptr;

    QWidget* picToolBar = nullptr;
    QToolButton *cmdNew = nullptr, *cmdOpen = nullptr, *cmdSave = nullptr, *cmdPrint = nullptr,
                *cmdSchedule = nullptr, *cmdSetup = nullptr, *cmdCut = nullptr, *cmdCopy = nullptr,
                *cmdPaste = nullptr, *cmdDelete = nullptr, *cmdClear = nullptr, *cmdBold = nullptr,
                *cmdItalic = nullptr, *cmdUnderline = nullptr, *cmdLeft = nullptr, *cmdCenter = nullptr,
                *cmdRight = nullptr, *cmdColor = nullptr, *cmdSend = nullptr;
    QComboBox* comFontSize = nullptr;

    QGroupBox* fraOutMsg = nullptr;
    QTextEdit* txtMsgOut = nullptr;
    QLabel* lblPopUpMsg = nullptr;

    QGroupBox* fraIncMsg = nullptr;
    QTextEdit* txtMsgIn = nullptr;
    QTreeWidget* lvMsg = nullptr;
    QLabel* lblMsgCnt = nullptr;
    QLabel* lblMsgUser = nullptr;
    QPushButton *cmdMsgBwd = nullptr, *cmdMsgFwd = nullptr, *cmdMsgDelete = nullptr, *cmdExit = nullptr;

    QLabel *imgAdmin = nullptr, *imgClient = nullptr;
    QTimer* timFlash = nullptr;
    LanTransport* winSock = nullptr;     // the program's transport (modTidings::transport)
    QSystemTrayIcon* trayIcon = nullptr; // the notification-area icon; null while removed

    // Messages that came while the window was not the active one (Flash mode): the tray icon is marked
    // and its tool tip counts them, a desktop notification says who wrote (clicking it opens the window)
    // and a visible window asks for attention. Activating the window clears all of it.
    void markUnread(const QString& from);
    void clearAttention();
    int unreadCount() const { return m_unread; }
    class DesktopNotifier* notifier = nullptr;
    // The tray icon's menu: "&Show", and "&New Message" in administrator mode.
    QMenu* mnuTray = nullptr;
    QAction *mnuTrayShow = nullptr, *mnuTrayNew = nullptr;
    // Beside the menus' own entries: undo and redo, and the text colour.
    QAction *mnuEditUndo = nullptr, *mnuEditRedo = nullptr, *mnuFormatColor = nullptr;

    // True when the desktop has a notification area; without one the window stays minimised instead of
    // hidden so that it remains reachable.
    bool trayAvailable() const;
    // Test seam: when set, answers trayAvailable() instead of the desktop.
    std::function<bool()> trayProbe;
    // Where the sizes the user gave the window are kept (the user's own settings folder; tests give
    // their own).
    std::function<QString()> windowSizesPath;

protected:
    // Form_Unload: closing only hides the window until the program is really to end.
    void closeEvent(QCloseEvent* event) override;
    // Form_Activate: runs when the window becomes the active one.
    void changeEvent(QEvent* event) override;
    // Form_Resize: the flash stops.
    void resizeEvent(QResizeEvent* event) override;
    // Form_Paint: a moved window is put back inside the work area.
    void moveEvent(QMoveEvent* event) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildFrames();
    void buildShortcuts();
    void connectEditor();
    // The desktop's conventions: common shortcuts, undo and redo, the tray menu, the notifier and the
    // accessible names of the controls.
    void buildDesktopConventions();
    // The tray icon's picture, tool tip and menu for the mode and the unread messages.
    void applyTrayState();
    // The window is on the screen and active (not minimised, nor being kept minimised).
    bool windowInUse() const;
    // The size of placeForMode is the least: the window may be made larger, at the size the user last
    // gave it in this mode. The frames widen with it and the message viewer takes the extra height.
    void allowResize(bool admin);
    void fitToWindow();
    QHash<QWidget*, QRect> m_designGeometry;
    QString m_sizeKey;
    class QTimer* m_saveSize = nullptr;
    bool m_sizing = false; // while the program sizes the window itself
    // Toggles one character style over the selection: entirely in it -> off, entirely without -> on,
    // mixed -> left alone.
    void toggleStyle(int which, class QToolButton* button, class QAction* mark);
    void setAlignment(Qt::Alignment align);
    // Applies character formatting to the editor's selection (or the caret). In an empty editor it
    // also becomes the format of the empty paragraph, so that it holds for the first character typed
    // wherever the caret is put (a click, the focus, the activation).
    void mergeOutFormat(const class QTextCharFormat& format);
    // The style buttons, alignment buttons and their menu marks follow the caret and the selection; a
    // mixed selection leaves them as they are.
    void updateFormatMarks();
    // Shows a size in the size box, also one that is not among its items.
    void showFontSize(const QString& size);
    // Shows the text colour in the size box.
    void showTextColor(const QColor& color);
    // txtMsgIn_GotFocus, txtMsgOut_GotFocus: which box printing means.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showNotice(const QString& text);
    void placeForMode(bool admin);
    void removeNotifyIcon();
    void addNotifyIcon();
    void endProgramNow();
    // A start-up notice before the program ends: screen, Kind 2, "&OK".
    void startupNotice(const QString& text);
    QToolButton* toolButton(const char* name, const QString& tip, const QIcon& icon);
    void selectOnly(int index);
    // Remembers a message heard while running, so that no later scan lists it again.
    void noteHeard(const QString& file, const QString& stamp);
    int m_missedRetries = 0;
    // A send list whose broadcast failed, kept until it is sent or the text is edited.
    struct UnsentList {
        QString kind;
        QStringList list;
        qint16 count = 0;
    } m_unsent;
    // While the program applies the user's defaults: formatting it sets does not make the text new.
    bool m_applyingDefaults = false;
    // Keeps the window minimised while it is mapped (no notification area).
    class KeepMinimised* m_keepMinimised = nullptr;
    // What the bold, italic and underline buttons show.
    bool m_styleShown[3] = {false, false, false};
    bool m_receiving = false;
    int m_loadGeneration = 0;
    int m_unread = 0;

    modTidings& m;
};
