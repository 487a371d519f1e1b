#pragma once
// The "Send Message" dialog: the administrator picks groups or single users (or computers) for the
// message composed in the main window. Send signs the message with a "From:" line, saves it as a hidden
// file in the shared Messages folder and hands back the datagram texts; the dialog itself never
// broadcasts anything.
//
// Use from the main window:
//     if (frmTidingsSndMsg::Run(mod, outgoingMessage()).pending) ... // a send is pending
// The dialog is given the message (its document and the window's routines it calls) and hands back what
// it built as one value. It also leaves the same in the program state, as the main window's activation
// reads it: mod.gsMsgKind ("usr" or "grp"), mod.gsSendList, for a user send mod.giSendCount, and
// mod.gbSendPending. The message file is already on disk. Escape, Alt+F4, the close box and a failed save
// build nothing, and the composed text is never lost.
#include "client/send/outgoing.h"
#include "common/ui/positioneddialog.h"

#include <QDateTime>

#include <functional>

class modTidings;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextDocument;
class QTreeWidget;

class frmTidingsSndMsg : public PositionedDialog
{
    Q_OBJECT
public:
    // Builds the dialog and runs Form_Load (the list is filled for the user's default send type).
    frmTidingsSndMsg(modTidings& mod, const OutgoingMessage& message);
    ~frmTidingsSndMsg() override;

    // Shows the dialog modally over the message's window and returns what it built.
    static OutgoingSend Run(modTidings& mod, const OutgoingMessage& message);
    // What Send built; nothing (pending false) until a send has succeeded.
    const OutgoingSend& sent() const { return m_sent; }

    // Number of attempts to make a saved message file hidden.
    static constexpr int HideAttempts = 12;

    void Form_Load();
    // 0: groups, 1: users or computers. Rebuilds the list and returns to "nothing selected".
    void optSndType_Click(int index);
    // 0: Clear All, 1: Select All. Nothing happens while the list is empty.
    void cmdSelect_Click(int index);
    // Enables Send when something is selected, disables it when nothing is.
    void lvSend_Click();
    // Selects the first item whose text begins with the text typed (any case).
    void txtFind_Change();
    // The same column toggles ascending/descending; another column starts ascending.
    void lvSend_ColumnClick(int column);
    // Resets the choice without closing the dialog.
    void cmdCancel_Click();
    // Signs, saves and hides the message, builds the send list and closes the dialog.
    void cmdSend_Click();
    // Fills gsSendList, giSendCount, gsGroupMask and gbSendPending from the selection.
    void BuildSendList();

    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // Writes the message file as rich text (tests give failing ones).
    std::function<bool(const QString& path, const QTextDocument* doc, QString* error)> saveMessage;
    // Marks a file of a folder hidden; true on success (tests give failing or recording ones).
    std::function<bool(const QString& dir, const QString& name)> hideFile;
    // Waits between attempts to hide the file, in milliseconds (tests record instead of waiting).
    std::function<void(int ms)> pause;
    // Writes the addressing file of a saved message (the datagram texts); tests give failing ones.
    std::function<bool(const QString& dir, const QString& messageFile, const QStringList& datagrams,
                       QString* error)>
        writeAddressing;
    int hideRetryMs = 500;

    QRadioButton* optSndType[2] = {nullptr, nullptr};
    QTreeWidget* lvSend = nullptr;
    QLineEdit* txtFind = nullptr;
    QPushButton* cmdSelect[2] = {nullptr, nullptr};
    QPushButton* cmdSend = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Form_Activate.
    void afterShow() override;
    // The dialog's part of Form_Unload: no group stays chosen.
    void unloading() override;

public slots:
    // Every way out (Send, Escape, Alt+F4, the close box) passes here: Form_Unload.
    void done(int result) override;

private:
    void buildControls();
    void txtFind_KeyDown();
    // Whether the list shows its selection while it does not have the focus.
    void showSelectionUnfocused(bool show);
    bool anySelected() const;
    // Puts the items in the order of the sort column, ignoring case.
    void sortList();
    // Removes text from position `from` to the end of the message (an appended signature line).
    void removeTail(int from);
    void caretToEnd();

    modTidings& m;
    OutgoingMessage m_message;
    OutgoingSend m_sent;
    bool SelectingAll = false;
    bool m_recipientChosen = false;
    bool m_finding = false;
    bool m_sending = false;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
