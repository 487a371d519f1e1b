/*
 * Runs the modal Send Message dialog. It fills a list with groups, or with users or computers,
 * from the data path, and enables Send while a row is chosen. On Send it signs the given document,
 * saves it under a reserved name in the messages folder and hides it, then builds the datagram
 * texts into both the shared modTidings state and m_sent. Saving, hiding, pausing and writing the
 * addressing go through std::function members that the constructor fills. SelectingAll and
 * m_finding keep selection changes made by code away from lvSend_Click, and m_sending blocks a
 * second Send and any close until a send ends.
 */
#include "client/send/frmTidingsSndMsg.h"

#include "client/messagestore.h"
#include "client/modTidings.h"
#include "client/send/sendlist.h"
#include "common/hiddenfiles.h"
#include "common/missed/addressingfile.h"
#include "common/rtf/rtfcodec.h"
#include "common/ui/directorylists.h"
#include "common/ui/growwithwindow.h"
#include "common/ui/listcolumns.h"
#include "common/ui/pointer.h"
#include "common/ui/twips.h"
#include "common/ui/windowutils.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QThread>
#include <QTreeWidget>

#include <algorithm>

namespace
{
// Client-area measures of the dialog, in twips.
constexpr int kMargin = 120;
constexpr int kListWidth = 3450;
constexpr int kListTop = 900, kListHeight = 2775;
// The buttons sit 150 twips right of the list, so kButtonLeft is 120 + 3450 + 150 = 3720, the
// width is 3720 + 1215 + 120 = 5055 and the height is 900 + 2775 + 120 = 3795 twips.
constexpr int kButtonLeft = kMargin + kListWidth + 150, kButtonWidth = 1215, kButtonHeight = 375;
constexpr int kWidth = kButtonLeft + kButtonWidth + kMargin;
constexpr int kHeight = kListTop + kListHeight + kMargin;
constexpr int kColumn1 = 1395, kColumn2 = 1725;

void letEventsRun()
{
    // Paints and timers run, but no key or mouse input is delivered, so a click cannot start
    // another handler in the middle of a send.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Waits without taking the user's clicks, so that Send cannot run twice while a file is being hidden.
void waitMs(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        letEventsRun();
        // Each sleep is clamped to between 1 and 20 ms, so events are handled at least every 20
        // ms; a 500 ms pause takes roughly 25 rounds.
        QThread::msleep(static_cast<unsigned long>(qBound(qint64(1), deadline.remainingTime(), qint64(20))));
    }
}
} // namespace

frmTidingsSndMsg::frmTidingsSndMsg(modTidings& mod, const OutgoingMessage& message)
    : PositionedDialog(message.window), m(mod), m_message(message)
{
    setObjectName(QStringLiteral("frmTidingsSndMsg"));
    setWindowTitle(QStringLiteral("Send Message"));
    setModal(true);
    // The user's clicks wait until the dialog has gone, so that Send cannot start again meanwhile.
    unloadEvents = QEventLoop::ExcludeUserInputEvents;
    // These default hooks are only read inside cmdSend_Click, so a test can replace any of them
    // after construction.
    saveMessage = [](const QString& path, const QTextDocument* doc, QString* error) {
        return Rtf::saveFile(path, doc, error);
    };
    hideFile = [](const QString& dir, const QString& name) {
        return HiddenFiles::setHidden(dir, name, true);
    };
    // The default pause is the input-excluding wait above, so the user's clicks wait during the
    // retries.
    pause = waitMs;
    writeAddressing = [](const QString& dir, const QString& messageFile, const QStringList& datagrams,
                         QString* error) {
        return AddressingFile::write(dir, messageFile, datagrams, error);
    };
    buildControls();
    Form_Load();
}

frmTidingsSndMsg::~frmTidingsSndMsg() = default;

OutgoingSend frmTidingsSndMsg::Run(modTidings& mod, const OutgoingMessage& message)
{
    // The dialog lives on the stack, and sent() is returned by value, so the result is copied out
    // before the dialog is destroyed.
    frmTidingsSndMsg dialog(mod, message);
    dialog.exec();
    return dialog.sent();
}

void frmTidingsSndMsg::buildControls()
{
    setFixedSize(Twips::toPxX(kWidth), Twips::toPxY(kHeight));

    auto* types = new QButtonGroup(this);
    const QString captions[2] = {QStringLiteral("&Group"), QStringLiteral("&Login")};
    for (int i = 0; i < 2; ++i) {
        optSndType[i] = new QRadioButton(captions[i], this);
        optSndType[i]->setObjectName(QStringLiteral("optSndType%1").arg(i));
        Twips::setGeometry(optSndType[i], kMargin + i * 1560, 150, 1500, 285);
        types->addButton(optSndType[i], i);
        // Releasing a type option moves the focus to the find box, so typing right after choosing
        // a type starts a search.
        connect(optSndType[i], &QRadioButton::released, this, [this] { txtFind->setFocus(); });
    }
    // idToggled fires for the button turned off as well as the one turned on; acting only on `on`
    // rebuilds the list once per change.
    connect(types, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            optSndType_Click(id);
    });

    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    Twips::setGeometry(txtFind, kMargin, 510, kListWidth, 315);
    // The filter catches Enter in the find box; see eventFilter.
    txtFind->installEventFilter(this);
    connect(txtFind, &QLineEdit::textChanged, this, &frmTidingsSndMsg::txtFind_Change);

    lvSend = new QTreeWidget(this);
    lvSend->setObjectName(QStringLiteral("lvSend"));
    Twips::setGeometry(lvSend, kMargin, kListTop, kListWidth, kListHeight);
    lvSend->setRootIsDecorated(false);
    lvSend->setUniformRowHeights(true);
    lvSend->setAllColumnsShowFocus(true);
    // A click picks or drops one recipient; several may be chosen at once.
    lvSend->setSelectionMode(QAbstractItemView::MultiSelection);
    lvSend->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvSend->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvSend->setSortingEnabled(false);
    lvSend->header()->setSectionsClickable(true);
    lvSend->header()->setSortIndicatorShown(true);
    lvSend->header()->setStretchLastSection(false);
    lvSend->header()->setSectionsMovable(false);
    connect(lvSend->header(), &QHeaderView::sectionClicked, this, &frmTidingsSndMsg::lvSend_ColumnClick);
    // A selection made by the incremental search is ignored here, so Send keeps its state until
    // Enter or a click.
    connect(lvSend, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_finding)
            lvSend_Click();
    });

    const QString selectCaptions[2] = {QStringLiteral("Clea&r All"), QStringLiteral("Select &All")};
    // Select All sits at the top of the list and Clear All 480 twips below it, although Clear All
    // has index 0.
    const int selectTops[2] = {kListTop + 480, kListTop};
    for (int i = 0; i < 2; ++i) {
        cmdSelect[i] = new QPushButton(selectCaptions[i], this);
        cmdSelect[i]->setObjectName(QStringLiteral("cmdSelect%1").arg(i));
        Twips::setGeometry(cmdSelect[i], kButtonLeft, selectTops[i], kButtonWidth, kButtonHeight);
        connect(cmdSelect[i], &QPushButton::clicked, this, [this, i] { cmdSelect_Click(i); });
    }
    cmdSend = new QPushButton(QStringLiteral("&Send"), this);
    cmdSend->setObjectName(QStringLiteral("cmdSend"));
    // The top of Send is 900 + 2775 - 750 - 105 = 2820; it ends at 3195, which leaves 105 twips
    // above Cancel at 3300.
    Twips::setGeometry(cmdSend, kButtonLeft, kListTop + kListHeight - 2 * kButtonHeight - 105, kButtonWidth,
                       kButtonHeight);
    connect(cmdSend, &QPushButton::clicked, this, &frmTidingsSndMsg::cmdSend_Click);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    Twips::setGeometry(cmdCancel, kButtonLeft, kListTop + kListHeight - kButtonHeight, kButtonWidth,
                       kButtonHeight);
    connect(cmdCancel, &QPushButton::clicked, this, &frmTidingsSndMsg::cmdCancel_Click);
    // Enter belongs to the find box and the list, never to a button the focus happens to rest on.
    for (QPushButton* b : {cmdSelect[0], cmdSelect[1], cmdSend, cmdCancel})
        b->setAutoDefault(false);

    setTabOrder(optSndType[0], optSndType[1]);
    setTabOrder(optSndType[1], txtFind);
    setTabOrder(txtFind, lvSend);
    // The tab order follows the screen from top to bottom, so Select All comes before Clear All.
    setTabOrder(lvSend, cmdSelect[1]);
    setTabOrder(cmdSelect[1], cmdSelect[0]);
    setTabOrder(cmdSelect[0], cmdSend);
    setTabOrder(cmdSend, cmdCancel);

    // The design's size is the least: a larger dialog gives the list the room.
    using namespace GrowWithWindow;
    install(this, {{txtFind, Wider},
                   {lvSend, Wider | Taller},
                   {cmdSelect[0], Right},
                   {cmdSelect[1], Right},
                   {cmdSend, Right | Down},
                   {cmdCancel, Right | Down}});
}

// ---- loading and the send type ----------------------------------------------------------------------

void frmTidingsSndMsg::Form_Load()
{
    Pointer::hourglass();
    WindowUtils::CenterForm(this, QStringLiteral("Form"), m_message.window);
    // Clear All is disabled here because the first optSndType_Click reaches cmdSelect_Click(0)
    // while the list is still empty, and that call changes no button.
    cmdSelect[0]->setEnabled(false);
    optSndType[1]->setText(m.gsProfileType == QLatin1String("computer") ? QStringLiteral("&Computer")
                                                                        : QStringLiteral("&Login"));
    // Only "u" picks the user list; any other value, including an empty one, picks groups.
    const int type = m.gsUserSndType == QLatin1String("u") ? 1 : 0;
    // Checking a button that is already checked emits no toggle, so the handler is called directly
    // and the list is filled either way.
    if (optSndType[type]->isChecked())
        optSndType_Click(type);
    else
        optSndType[type]->setChecked(true); // runs optSndType_Click
    Pointer::normal();
}

void frmTidingsSndMsg::optSndType_Click(int index)
{
    Pointer::hourglass();
    txtFind->clear();
    DirectoryLists::ClearListSelection(lvSend);
    // This resets the buttons to "nothing chosen", but only when the old list has rows.
    cmdSelect_Click(0);

    lvSend->clear();
    lvSend->setColumnCount(2);
    // The list goes back to its design geometry, and then GrowWithWindow fits it to the dialog's
    // current size.
    Twips::setGeometry(lvSend, kMargin, kListTop, kListWidth, kListHeight);
    GrowWithWindow::apply(this);
    QStringList headers;
    FileError error;
    if (index == 1) {
        // The headers follow the profile type; an unknown type gets blank headers.
        if (m.gsProfileType == QLatin1String("login"))
            headers = {QStringLiteral("Login"), QStringLiteral("Name")};
        else if (m.gsProfileType == QLatin1String("computer"))
            headers = {QStringLiteral("Computer"), QStringLiteral("Description")};
        else
            headers = {QString(), QString()};
        lvSend->setHeaderLabels(headers);
        error = DirectoryLists::ShowUsers(m.gsDataPath, lvSend);
        // The kind is set here; Cancel empties it and Send sets it again from the checked option.
        m.gsMsgKind = QStringLiteral("usr");
    } else {
        lvSend->setHeaderLabels({QStringLiteral("Group"), QString()});
        error = DirectoryLists::ShowGroups(m.gsDataPath, lvSend);
        m.gsMsgKind = QStringLiteral("grp");
    }
    // The design's widths, wider for a longer name; a name still cut shows whole in its tool tip.
    ListColumns::fit(lvSend, {Twips::toPxX(kColumn1), Twips::toPxX(kColumn2)});

    // Every new list starts sorted ascending on its first column.
    m_sortColumn = 0;
    m_sortOrder = Qt::AscendingOrder;
    sortList();
    DirectoryLists::ClearListSelection(lvSend);
    // A new list starts with nothing chosen.
    lvSend_Click();
    Pointer::normal();
    // The error is reported only after the pointer is back to normal and the list is complete, so
    // whatever loaded stays shown.
    if (!error.ok())
        m.reportError(index == 1 ? QStringLiteral("ShowUsers") : QStringLiteral("ShowGroups"), error);
}

// ---- choosing ---------------------------------------------------------------------------------------

void frmTidingsSndMsg::showSelectionUnfocused(bool show)
{
    QPalette p = lvSend->palette();
    // true copies the active highlight colours into the inactive group, so chosen rows stay
    // visible while the find box has the focus; false paints inactive selected rows like plain
    // text on the base colour.
    if (show) {
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   p.color(QPalette::Active, QPalette::HighlightedText));
    } else {
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Base));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::Text));
    }
    lvSend->setPalette(p);
}

bool frmTidingsSndMsg::anySelected() const
{
    // A linear scan of the top-level rows; an empty list gives false.
    for (int i = 0; i < lvSend->topLevelItemCount(); ++i) {
        if (lvSend->topLevelItem(i)->isSelected())
            return true;
    }
    return false;
}

void frmTidingsSndMsg::cmdSelect_Click(int index)
{
    // With an empty list the buttons keep their states.
    if (lvSend->topLevelItemCount() == 0)
        return;
    if (index == 1) {
        showSelectionUnfocused(false);
        // SelectingAll makes lvSend_Click return at once for each row changed, so the buttons are
        // set once, here.
        SelectingAll = true;
        for (int i = 0; i < lvSend->topLevelItemCount(); ++i)
            lvSend->topLevelItem(i)->setSelected(true);
        cmdSelect[0]->setEnabled(true);
        cmdSelect[1]->setEnabled(false);
        cmdSend->setEnabled(true);
        lvSend->setFocus();
        SelectingAll = false;
    } else if (index == 0) {
        showSelectionUnfocused(true);
        SelectingAll = true;
        for (int i = 0; i < lvSend->topLevelItemCount(); ++i)
            lvSend->topLevelItem(i)->setSelected(false);
        SelectingAll = false;
        cmdSelect[0]->setEnabled(false);
        cmdSelect[1]->setEnabled(true);
        cmdSend->setEnabled(false);
        txtFind->setFocus();
    }
}

void frmTidingsSndMsg::lvSend_Click()
{
    if (SelectingAll)
        return;
    // Send is toggled only when its state differs from whether any row is chosen.
    m_recipientChosen = anySelected();
    if (m_recipientChosen && !cmdSend->isEnabled())
        cmdSend->setEnabled(true);
    else if (!m_recipientChosen && cmdSend->isEnabled())
        cmdSend->setEnabled(false);
}

void frmTidingsSndMsg::txtFind_Change()
{
    // The selection made here waits for Enter (or a click) before it enables Send.
    m_finding = true;
    // When a row starting with the text is selected, the focus returns to the find box so typing
    // can go on.
    if (DirectoryLists::selectFirstStartingWith(lvSend, txtFind->text()))
        txtFind->setFocus();
    m_finding = false;
}

void frmTidingsSndMsg::txtFind_KeyDown()
{
    // Enter moves to the list and runs lvSend_Click, which now counts the search's selection and
    // can enable Send.
    lvSend->setFocus();
    lvSend_Click();
}

void frmTidingsSndMsg::sortList()
{
    DirectoryLists::sortByColumn(lvSend, m_sortColumn, m_sortOrder);
}

void frmTidingsSndMsg::lvSend_ColumnClick(int column)
{
    if (lvSend->topLevelItemCount() == 0) {
        // Nothing to sort: the indicator the header click moved is put back on the current sort.
        lvSend->header()->setSortIndicator(m_sortColumn, m_sortOrder);
        return;
    }
    // For example, a first click on column 0 turns ascending into descending; a click on column 1
    // then sorts column 1 ascending.
    if (column == m_sortColumn)
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else {
        m_sortColumn = column;
        m_sortOrder = Qt::AscendingOrder;
    }
    sortList();
    // The cleared selection is hidden from lvSend_Click; cmdSend_Click checks anySelected itself,
    // so a send with no row chosen only shows the popup.
    SelectingAll = true;
    lvSend->clearSelection();
    SelectingAll = false;
    // The list is known to have a row here, because of the check above.
    lvSend->scrollToItem(lvSend->topLevelItem(0));
}

void frmTidingsSndMsg::cmdCancel_Click()
{
    // The state the main window reads is reset, so no send is left pending; the dialog stays open
    // for a new choice.
    m.gsMsgKind.clear();
    m.gsGroupMask = SendList::emptyMask();
    m.gbSendPending = false;
    m_finding = true;
    txtFind->clear();
    DirectoryLists::ClearListSelection(lvSend);
    m_finding = false;
    m_recipientChosen = false;
    cmdSelect[1]->setEnabled(true);
    cmdSelect[0]->setEnabled(false);
    cmdSend->setEnabled(false);
    txtFind->setFocus();
}

// ---- sending ----------------------------------------------------------------------------------------

void frmTidingsSndMsg::caretToEnd()
{
    if (m_message.caretToEnd)
        m_message.caretToEnd();
}

void frmTidingsSndMsg::removeTail(int from)
{
    // Selects from `from` to the end and deletes it; the signature's new block starts at `from`,
    // so the paragraph break goes too.
    QTextCursor c(m_message.document);
    c.setPosition(from);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    caretToEnd();
}

void frmTidingsSndMsg::cmdSend_Click()
{
    // pause and letEventsRun process events, so this guard stops a second Send from running inside
    // the first.
    if (m_sending)
        return;
    if (!anySelected()) {
        // Nothing would be addressed: keep the message as it is and let the user choose.
        m.tell(QStringLiteral("popup"), QStringLiteral("Select at least one recipient for the message."));
        lvSend_Click();
        txtFind->setFocus();
        return;
    }
    // Cancel empties the kind; the option still shows what the user is sending to.
    m.gsMsgKind = optSndType[1]->isChecked() ? QStringLiteral("usr") : QStringLiteral("grp");
    m_sending = true;
    Pointer::hourglass();
    if (m_message.setStatus)
        m_message.setStatus(QString());
    // One timestamp serves both the reserved file name and the signature line.
    const QDateTime when = m.clock->now();

    // The file name first: a folder that cannot take the file leaves the message untouched.
    FileError error;
    QString name;
    // A missing or non-folder path is reported as not found before the document is touched.
    if (m.gsMsgPath.isEmpty() || !QFileInfo(m.gsMsgPath).isDir())
        error = FileError::pathNotFound(m.gsMsgPath);
    else
        name = MessageStore::reserveFileName(m.gsMsgPath, when, &error);
    // An empty name always counts as a failure, even when reserveFileName left no error.
    if (name.isEmpty()) {
        if (error.ok())
            error = FileError::accessError(m.gsMsgPath, QStringLiteral("no file name"));
        m_sending = false;
        m.reportError(QStringLiteral("cmdSend_Click"), error.number,
                      QStringLiteral("The message was not sent. ") + error.description);
        return;
    }
    m.gsMsgFile = name;
    const QString path = QDir(m.gsMsgPath).filePath(name);

    // The signature line, at the end of the message in 10-point black regular type.
    if (m_message.lockDrawing)
        m_message.lockDrawing(true);
    QTextCursor c(m_message.document);
    c.movePosition(QTextCursor::End);
    // start is the end of the text before the signature, used both to format the signature and to
    // remove it again.
    const int start = c.position();
    c.insertBlock();
    c.insertText(SendList::signatureLine(m.gsSignature, when, m.gsTimeFormat));
    c.setPosition(start);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    QTextCharFormat plain;
    plain.setFontPointSize(10);
    plain.setForeground(QColor(Qt::black));
    plain.setFontWeight(QFont::Normal);
    plain.setFontItalic(false);
    plain.setFontUnderline(false);
    // mergeCharFormat changes only the properties set in plain, so the font family of the text is
    // kept.
    c.mergeCharFormat(plain);
    caretToEnd();
    if (m_message.lockDrawing)
        m_message.lockDrawing(false);

    QString why;
    // A missing saveMessage hook counts as a failed save.
    if (!saveMessage || !saveMessage(path, m_message.document, &why)) {
        // Take the signature off again, so that the next attempt signs once, and drop the empty file.
        removeTail(start);
        QFile::remove(path);
        m.gsMsgFile.clear();
        m_sending = false;
        const FileError saveError = FileError::accessError(path, why);
        m.reportError(QStringLiteral("cmdSend_Click"), saveError.number,
                      QStringLiteral("The message was not sent. ") + saveError.description);
        return;
    }

    letEventsRun();
    // BuildSendList puts m.gsMsgFile into the datagrams, so it must run after the name is set and
    // before it is cleared below.
    BuildSendList();

    // With 12 attempts there are at most 11 pauses, 11 × 500 = 5500 ms; if every attempt fails,
    // the send still goes on.
    for (int attempt = 1; attempt <= HideAttempts; ++attempt) {
        if (hideFile && hideFile(m.gsMsgPath, name))
            break;
        if (attempt < HideAttempts && pause)
            pause(hideRetryMs);
    }
    // The addressing of the message beside it, hidden too, for the PCs that are off now. Without it
    // the send goes on: only those PCs lose the message, as they always did.
    m.IniMissed(QStringLiteral("get"));
    // The addressing file is written only when that setting is on and BuildSendList left something
    // pending.
    if (m.missedOn() && m.gbSendPending && writeAddressing) {
        QString why;
        if (writeAddressing(m.gsMsgPath, name, m.gsSendList, &why))
            HiddenFiles::setHidden(m.gsMsgPath, AddressingFile::nameFor(name), true);
        else
            qWarning().noquote()
                << QStringLiteral("Tidings could not write the addressing of %1: %2").arg(name, why);
    }

    m.gsMsgFile.clear();
    letEventsRun();
    Pointer::normal();
    // m_sending is cleared before accept because done() ignores every close while it is true.
    m_sending = false;
    accept();
}

void frmTidingsSndMsg::BuildSendList()
{
    // Both results are reset first, so a kind other than "usr" or "grp" leaves nothing pending.
    m.gbSendPending = false;
    m_sent = {};
    QList<SendList::Candidate> items;
    for (int i = 0; i < lvSend->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lvSend->topLevelItem(i);
        // Each row gives its column-0 text, its tag from TagRole and whether it is selected, in
        // the list's current order.
        items.append({item->text(0), item->data(0, DirectoryLists::TagRole).toString(), item->isSelected()});
    }
    if (m.gsMsgKind == QLatin1String("usr")) {
        const SendList::Built b = SendList::forUsers(items, m.gsUserId, m.gsMsgFile);
        m.gsSendList = b.entries;
        m.giSendCount = b.count;
        m.gbSendPending = b.pending;
        m_recipientChosen = b.pending;
        m_sent = {m.gsMsgKind, b.entries, b.count, b.pending};
    } else if (m.gsMsgKind == QLatin1String("grp")) {
        const SendList::Built b = SendList::forGroups(items, m.gsUserId, m.gsMsgFile);
        m.gsSendList = b.entries;
        m.gsGroupMask = b.mask;
        m.gbSendPending = b.pending;
        m_recipientChosen = b.pending;
        // forGroups always returns exactly one entry, so a group send has a count of 1, even when
        // that entry is empty.
        m_sent = {m.gsMsgKind, b.entries, static_cast<qint16>(b.entries.size()), b.pending};
    }
    letEventsRun();
}

// ---- keys, showing and closing ----------------------------------------------------------------------

bool frmTidingsSndMsg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtFind && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return and keypad Enter are both consumed, so neither reaches a button through the
        // dialog's default handling.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            txtFind_KeyDown();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmTidingsSndMsg::afterShow()
{
    txtFind->setFocus();
    Pointer::normal();
}

void frmTidingsSndMsg::unloading()
{
    // Every close resets the mask, so even after a group send no group stays chosen; the mask
    // remains inside the datagram text.
    m.gsGroupMask = SendList::emptyMask();
}

void frmTidingsSndMsg::done(int result)
{
    // A click on Send while the file is being saved cannot close the dialog halfway.
    if (m_sending)
        return;
    Form_Unload();
    QDialog::done(result);
}
