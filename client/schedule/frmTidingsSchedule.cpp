/*
 * Builds and runs the schedule editor's window. The constructor lays out the controls, registers
 * the window and its scheduler-answer callback with the module, then runs Form_Load, which fills
 * the recipient, message file and schedule lists, clears the entry and probes the scheduler.
 * Widget signals reach the handlers only while m_quiet is zero; changes the code makes itself
 * raise m_quiet through a scoped rollback, so its own clearing and sorting fire no clicks.
 * Recipient, message file and entry changes end in CheckReady. On close, done runs Form_Unload,
 * whose unloading part probes again after a change and drops the callback.
 */
#include "client/schedule/frmTidingsSchedule.h"

#include "client/modTidings.h"
#include "client/schedule/frmTidingsCalendar.h"
#include "common/codepage.h"
#include "common/hiddenfiles.h"
#include "common/identity.h"
#include "common/protocol/datagram.h"
#include "common/timetext.h"
#include "common/ui/directorylists.h"
#include "common/ui/pointer.h"
#include "common/ui/twips.h"
#include "common/ui/windowutils.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>

namespace
{
// Client-area measures of the window, in twips.
constexpr int kWidth = 8835;
// One margin of 120 twips surrounds the schedule list and the left column.
constexpr int kMargin = 120;
constexpr int kListWidth = 8565;
// The recipient column's right edge meets the schedule list's right edge: 120 + 8565 - 3450 = 5235
// twips from the left.
constexpr int kSendLeft = kMargin + kListWidth - 3450, kSendWidth = 3450;
constexpr int kButtonTop = 6960, kButtonWidth = 1035, kButtonHeight = 375, kButtonGap = 105;
// One margin below the button row: 6960 + 375 + 120 = 7455 twips.
constexpr int kHeight = kButtonTop + kButtonHeight + kMargin;
// Design widths in twips, one per schedule column, in header order; buildControls may widen them.
constexpr int kScheduleColumns[] = {850, 1100, 600, 900, 1200, 600, 1200, 3435};
// The two recipient columns together take 3120 of the 3450 twips.
constexpr int kSendColumn1 = 1395, kSendColumn2 = 1725;

} // namespace

frmTidingsSchedule::frmTidingsSchedule(modTidings& mod, QWidget* owner) : PositionedDialog(owner), m(mod)
{
    setObjectName(QStringLiteral("frmTidingsSchedule"));
    setWindowTitle(QStringLiteral("Schedule Message Delivery"));
    setModal(true);
    // The default picker lives on the stack for one exec and writes back through putDate before
    // exec returns.
    runCalendar = [this] {
        frmTidingsCalendar calendar(m, *this);
        calendar.exec();
    };
    buildControls();
    // The module keeps a pointer to this window and the callback; the callback is cleared in
    // unloading and in the destructor, so a late answer finds no callback once the window is gone.
    m.frmTidingsSchedule = this;
    m.onSchedulerAnswer = [this] { schedulerAnswered(); };
    // Form_Load runs last because it uses every control buildControls made.
    Form_Load();
}

frmTidingsSchedule::~frmTidingsSchedule()
{
    m.onSchedulerAnswer = nullptr;
}

void frmTidingsSchedule::Run(modTidings& mod, QWidget* owner)
{
    // exec returns only after done, so the editor lives exactly as long as the modal run.
    frmTidingsSchedule editor(mod, owner);
    editor.exec();
}

// ---- building ---------------------------------------------------------------------------------------

void frmTidingsSchedule::buildControls()
{
    // The client size in twips is turned into pixels here; the window cannot be resized.
    setFixedSize(Twips::toPxX(kWidth), Twips::toPxY(kHeight));

    lvSchedule = new QTreeWidget(this);
    lvSchedule->setObjectName(QStringLiteral("lvSchedule"));
    Twips::setGeometry(lvSchedule, kMargin, kMargin, kListWidth, 2535);
    lvSchedule->setRootIsDecorated(false);
    lvSchedule->setUniformRowHeights(true);
    lvSchedule->setAllColumnsShowFocus(true);
    lvSchedule->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvSchedule->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvSchedule->setHeaderLabels({QStringLiteral("Schedule"), QStringLiteral("Date"), QStringLiteral("Day"),
                                 QStringLiteral("Time"), QStringLiteral("Sent By"), QStringLiteral("Type"),
                                 QStringLiteral("Send To"), QStringLiteral("Message File")});
    // The design's widths, widened where a date, a weekday, a time or a title would not fit the font.
    const QFontMetrics fm(lvSchedule->font());
    // Sample text for each column's widest content; an empty string leaves that column at its
    // design width.
    const char* const widest[8] = {"Schedule", "00/00/0000", "Wed", "00:00 PM", "", "Type", "", ""};
    // Two M widths of padding, so a column of width w in the font becomes max(design, w +
    // padding): with 60 px for "00/00/0000" and 9 px per M, at least 78 px.
    const int padding = fm.horizontalAdvance(QStringLiteral("MM"));
    for (int i = 0; i < 8; ++i)
        lvSchedule->setColumnWidth(i, qMax(Twips::toPxX(kScheduleColumns[i]),
                                           fm.horizontalAdvance(QLatin1String(widest[i])) + padding));
    // Sorting is done by sortList on a header click, not by the view, so the header only shows the
    // indicator.
    lvSchedule->header()->setStretchLastSection(false);
    lvSchedule->header()->setSectionsClickable(true);
    lvSchedule->header()->setSortIndicatorShown(true);
    lvSchedule->header()->setSectionsMovable(false);
    connect(lvSchedule->header(), &QHeaderView::sectionClicked, this,
            &frmTidingsSchedule::lvSchedule_ColumnClick);
    // Selection changes made by the code itself run while m_quiet is above zero and are not taken
    // as clicks.
    connect(lvSchedule, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_quiet)
            lvSchedule_Click();
    });

    buildEntryControls();
    buildTimeControls();

    fraUserType = new QGroupBox(this);
    fraUserType->setObjectName(QStringLiteral("fraUserType"));
    Twips::setGeometry(fraUserType, kSendLeft, 3705, kSendWidth, 540);
    auto* sndTypes = new QButtonGroup(this);
    const QString sndCaptions[2] = {QStringLiteral("&Group"), QStringLiteral("&Login")};
    for (int i = 0; i < 2; ++i) {
        optSndType[i] = new QRadioButton(sndCaptions[i], fraUserType);
        optSndType[i]->setObjectName(QStringLiteral("optSndType%1").arg(i));
        Twips::setGeometry(optSndType[i], 240 + i * 1680, 150, 1400, 285);
        sndTypes->addButton(optSndType[i], i);
        // optSndType_MouseUp: the find box takes the keys.
        connect(optSndType[i], &QRadioButton::released, this, [this] { txtFind->setFocus(); });
    }
    // idClicked fires on clicks only, not on setChecked, so chooseSndType checks the option
    // quietly and calls the handler itself.
    connect(sndTypes, &QButtonGroup::idClicked, this, &frmTidingsSchedule::optSndType_Click);

    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    Twips::setGeometry(txtFind, kSendLeft, 4350, kSendWidth, 315);
    // The filter catches Enter in the find box and the focus and key events of the time and date
    // boxes.
    txtFind->installEventFilter(this);
    connect(txtFind, &QLineEdit::textChanged, this, &frmTidingsSchedule::txtFind_Change);

    lvSend = new QTreeWidget(this);
    lvSend->setObjectName(QStringLiteral("lvSend"));
    Twips::setGeometry(lvSend, kSendLeft, 4740, kSendWidth, 2040);
    lvSend->setRootIsDecorated(false);
    lvSend->setUniformRowHeights(true);
    lvSend->setAllColumnsShowFocus(true);
    // A click picks or drops one recipient, as in the send dialog.
    lvSend->setSelectionMode(QAbstractItemView::MultiSelection);
    lvSend->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvSend->header()->setStretchLastSection(false);
    lvSend->header()->setSectionsClickable(true);
    lvSend->header()->setSortIndicatorShown(true);
    lvSend->header()->setSectionsMovable(false);
    connect(lvSend->header(), &QHeaderView::sectionClicked, this, &frmTidingsSchedule::lvSend_ColumnClick);
    connect(lvSend, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_quiet)
            lvSend_Click();
    });

    lblSchedule[3] = new QLabel(QStringLiteral("Message File"), this);
    Twips::setGeometry(lblSchedule[3], kMargin, 4440, 2000, 240);
    filMsgFile = new QListWidget(this);
    filMsgFile->setObjectName(QStringLiteral("filMsgFile"));
    // The file list stops 195 twips short of the recipient column: 5235 - 120 - 195 = 4920 twips
    // wide.
    Twips::setGeometry(filMsgFile, kMargin, 4680, kSendLeft - kMargin - 195, 2100);
    filMsgFile->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(filMsgFile, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_quiet)
            filMsgFile_Click();
    });

    lblSchMsg = new QLabel(QStringLiteral("Scheduler is not active..."), this);
    lblSchMsg->setObjectName(QStringLiteral("lblSchMsg"));
    // The status line stays red until schedulerAnswered sets the window's button text colour.
    Twips::setGeometry(lblSchMsg, kMargin, kButtonTop + 45, 3600, 285);
    QPalette notActive = lblSchMsg->palette();
    notActive.setColor(QPalette::WindowText, Qt::red);
    lblSchMsg->setPalette(notActive);

    const QString captions[4] = {QStringLiteral("&Add"), QStringLiteral("&Update"), QStringLiteral("&Delete"),
                                 QStringLiteral("&Cancel")};
    const char* names[4] = {"cmdSchAdd", "cmdSchUpdate", "cmdSchDelete", "cmdSchCancel"};
    QPushButton** buttons[4] = {&cmdSchAdd, &cmdSchUpdate, &cmdSchDelete, &cmdSchCancel};
    // The four buttons are right-aligned with the schedule list: 120 + 8565 - 4 × 1035 - 3 × 105 =
    // 4230 twips.
    const int left = kMargin + kListWidth - 4 * kButtonWidth - 3 * kButtonGap;
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(captions[i], this);
        b->setObjectName(QLatin1String(names[i]));
        Twips::setGeometry(b, left + i * (kButtonWidth + kButtonGap), kButtonTop, kButtonWidth,
                           kButtonHeight);
        // Enter belongs to the boxes and lists, never to a button the focus happens to rest on.
        b->setAutoDefault(false);
        *buttons[i] = b;
    }
    connect(cmdSchAdd, &QPushButton::clicked, this, &frmTidingsSchedule::cmdSchAdd_Click);
    connect(cmdSchUpdate, &QPushButton::clicked, this, &frmTidingsSchedule::cmdSchUpdate_Click);
    connect(cmdSchDelete, &QPushButton::clicked, this, &frmTidingsSchedule::cmdSchDelete_Click);
    connect(cmdSchCancel, &QPushButton::clicked, this, &frmTidingsSchedule::cmdSchCancel_Click);
    connectEntry();

    // Tab order follows the layout top to bottom, each control chained to the one after it.
    QList<QWidget*> order{lvSchedule};
    for (QRadioButton* o : optSchTyp)
        order << o;
    for (QCheckBox* c : chkDay)
        order << c;
    order << txtDate << cmdCalendar << txtHour << txtMin << txtAmPm << filMsgFile << optSndType[0]
          << optSndType[1] << txtFind << lvSend << cmdSchAdd << cmdSchUpdate << cmdSchDelete << cmdSchCancel;
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

// ---- loading, activation and unloading -------------------------------------------------------------

void frmTidingsSchedule::Form_Load()
{
    // The hourglass covers the directory and file reads below and is reset at the end and again in
    // afterShow.
    Pointer::hourglass();
    // 3. The AM/PM box is used on the 12-hour clock only.
    txtAmPm->setEnabled(twelveHour());
    if (!twelveHour())
        txtAmPm->clear();
    // 4. - 5.
    chooseSndType(0);
    listMessageFiles();
    // 6. - 7.
    SchRecLst();
    ClearEntry();
    // Add, Update and Delete stay off until CheckReady or a schedule selection enables them.
    for (QPushButton* b : {cmdSchAdd, cmdSchUpdate, cmdSchDelete})
        b->setEnabled(false);
    cmdCalendar->setEnabled(false);
    // afterShow uses the flag to move the focus only on the first activation.
    mFirstActivate = true;
    // Starting unchanged means a close without edits sends no second reload request.
    mChanged = false;
    // 8. - 9.
    WindowUtils::CenterForm(this, QStringLiteral("Form"), parentWidget());
    // The probe is sent after the window is centered; the answer, if any, arrives through
    // onSchedulerAnswer.
    ProbeScheduler();
    Pointer::normal();
}

void frmTidingsSchedule::afterShow()
{
    // Later activations keep wherever the focus was left.
    if (mFirstActivate) {
        cmdSchCancel->setFocus();
        mFirstActivate = false;
    }
    Pointer::normal();
}

void frmTidingsSchedule::unloading()
{
    // Only a changed schedule file is announced; a close without changes leaves the module state
    // alone.
    if (mChanged) {
        qInfo().noquote() << QStringLiteral(
            "Tidings schedule editor: schedules changed, the scheduler is told");
        m.gbSendPending = true;
        m.gsMsgKind = QStringLiteral("sch");
        ProbeScheduler();
    }
    // Dropping the callback here means the answer to this last probe never reaches the status
    // line.
    m.onSchedulerAnswer = nullptr;
}

void frmTidingsSchedule::done(int result)
{
    Form_Unload();
    QDialog::done(result);
}

void frmTidingsSchedule::ProbeScheduler()
{
    // Errors while sending are ignored: without an answer the status line says the scheduler is not
    // active, and nothing else depends on it.
    const double port = Text::val(m.gsPort);
    if (port < 1 || port > 65534)
        return;
    const auto p = static_cast<quint16>(port);
    // The transport is bound once and reused for later probes.
    if (!m.transport.isBound())
        m.transport.bind(p);
    m.transport.broadcast(QByteArray(), static_cast<quint16>(p + 1));
    // User input is excluded, so no click handler can run between the two datagrams.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The request is encoded to the code page before it is broadcast.
    m.transport.broadcast(CodePage::fromUnicode(Datagram::schupd(m.gsComputerName)),
                          static_cast<quint16>(p + 1));
}

void frmTidingsSchedule::schedulerAnswered()
{
    QPalette active = lblSchMsg->palette();
    // The red set in buildControls is replaced by the window's button text colour.
    active.setColor(QPalette::WindowText, palette().color(QPalette::ButtonText));
    lblSchMsg->setPalette(active);
    lblSchMsg->setText(QStringLiteral("Scheduler is active..."));
    qInfo().noquote() << QStringLiteral("Tidings schedule editor: Scheduler is active...");
}

bool frmTidingsSchedule::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter in the find box is consumed here, so it never reaches the dialog's default
        // handling.
        if (watched == txtFind && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            txtFind_KeyDown();
            return true;
        }
        // The key handlers return true only for keys they swallow; other keys pass on to the box.
        if ((watched == txtHour && txtHour_KeyDown(key)) || (watched == txtMin && txtMin_KeyDown(key)) ||
            (watched == txtAmPm && txtAmPm_KeyDown(key)))
            return true;
    } else if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
        // Another window taking or giving back the keys is no entering or leaving of a box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return QDialog::eventFilter(watched, event);
        const bool in = type == QEvent::FocusIn;
        if (watched == txtHour)
            in ? txtHour_GotFocus() : txtHour_LostFocus();
        else if (watched == txtMin)
            in ? txtMin_GotFocus() : txtMin_LostFocus();
        else if (watched == txtAmPm)
            in ? txtAmPm_GotFocus() : txtAmPm_LostFocus();
        else if (watched == txtDate && !in)
            txtDate_Validate();
    }
    return QDialog::eventFilter(watched, event);
}

// ---- the entry --------------------------------------------------------------------------------------

void frmTidingsSchedule::ClearEntry()
{
    // Every change below happens quietly, so no click handler runs while the entry is being
    // cleared.
    const QScopedValueRollback<int> quiet(m_quiet, m_quiet + 1);
    mSchType.clear();
    mSavedDate.clear();
    mMode.clear();
    mMsgFile.clear();
    mDayName.clear();
    mAmPm.clear();
    // -1 marks no hour or minute; mRecNo 0 marks no schedule shown.
    mHour = -1;
    mMinute = -1;
    mRecNo = 0;
    for (QLineEdit* box : {txtDate, txtHour, txtMin, txtAmPm})
        box->clear();
    // An exclusive group will not let its checked button be unchecked, so exclusivity is lifted
    // while all three are cleared.
    optSchTyp[0]->group()->setExclusive(false);
    for (QRadioButton* o : optSchTyp)
        o->setChecked(false);
    optSchTyp[0]->group()->setExclusive(true);
    // Back to the groups: the list follows the option.
    if (!optSndType[0]->isChecked())
        chooseSndType(0);
    txtDate->setEnabled(true);
    // The date box goes back to the window's palette, dropping any colour set on it.
    txtDate->setPalette(palette());
    // The date picker belongs to a one-time schedule; no type is chosen now. Keys it had go to Cancel
    // rather than on to the hour box.
    if (cmdCalendar->hasFocus())
        cmdSchCancel->setFocus();
    cmdCalendar->setEnabled(false);
    ClearDayBoxes();
    EnableDayBoxes(true);
    filMsgFile->clearSelection();
    // No current row stays behind, so nothing in the file list looks chosen.
    filMsgFile->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
    DirectoryLists::ClearListSelection(lvSend);
}

bool frmTidingsSchedule::entryReady() const
{
    // Without a type no schedule would be written.
    if (mSchType.isEmpty())
        return false;
    // A one-time schedule needs a date that parses.
    if (mSchType == QLatin1String("Once") && !TimeText::parseDate(txtDate->text()).isValid())
        return false;
    // A weekday schedule needs at least one checked day and an empty date box.
    if (mSchType == QLatin1String("Day") && (checkedDays().isEmpty() || !txtDate->text().isEmpty()))
        return false;
    // A time the scheduler's clock shows: 01-12 with AM or PM, or 00-23.
    if (txtHour->text().isEmpty() || txtMin->text().isEmpty())
        return false;
    bool hourOk = false, minuteOk = false;
    const int h = txtHour->text().toInt(&hourOk);
    const int mi = txtMin->text().toInt(&minuteOk);
    // toInt accepts "7" as well as "07"; the minute must be 0 to 59.
    if (!hourOk || !minuteOk || mi < 0 || mi > 59)
        return false;
    // On the 12-hour clock "7", "05", "PM" passes while "13" fails; on the 24-hour clock "00" to
    // "23" pass.
    if (twelveHour()) {
        const QString ap = txtAmPm->text();
        if (h < 1 || h > 12 || (ap != QLatin1String("AM") && ap != QLatin1String("PM")))
            return false;
    } else if (h < 0 || h > 23) {
        return false;
    }
    // The message file must still be in the Messages folder (a hidden one too: a stored schedule keeps
    // its file): a schedule naming a file that is gone would send nothing anybody can read.
    return messageFileExists() && !selectedRecipients().isEmpty();
}

void frmTidingsSchedule::CheckReady()
{
    const bool ready = entryReady();
    // Mode "dsp" drives Update, an empty mode drives Add, and any other mode changes neither
    // button.
    if (mMode == QLatin1String("dsp"))
        cmdSchUpdate->setEnabled(ready);
    else if (mMode.isEmpty())
        cmdSchAdd->setEnabled(ready);
}

// ---- recipients and message files -----------------------------------------------------------------

void frmTidingsSchedule::chooseSndType(int index)
{
    {
        // The check is quiet; the handler is called directly below, so the list reloads even when
        // the option was already checked.
        const QScopedValueRollback<int> quiet(m_quiet, m_quiet + 1);
        optSndType[index]->setChecked(true);
    }
    optSndType_Click(index);
}

void frmTidingsSchedule::optSndType_Click(int index)
{
    // The error is kept outside the quiet scope and reported only after the focus has moved to the
    // find box.
    FileError error;
    {
        const QScopedValueRollback<int> quiet(m_quiet, m_quiet + 1);
        txtFind->clear();
        DirectoryLists::ClearListSelection(lvSend);
        lvSend->clear();
        lvSend->setColumnCount(2);
        if (index == 1) {
            mRcptType = QStringLiteral("Usr");
            // The profile type picks the headers; any other type gets blank ones.
            if (m.gsProfileType == QLatin1String("login"))
                lvSend->setHeaderLabels({QStringLiteral("Login"), QStringLiteral("Name")});
            else if (m.gsProfileType == QLatin1String("computer"))
                lvSend->setHeaderLabels({QStringLiteral("Computer"), QStringLiteral("Description")});
            else
                lvSend->setHeaderLabels({QString(), QString()});
            error = DirectoryLists::ShowUsers(m.gsDataPath, lvSend);
        } else {
            mRcptType = QStringLiteral("Grp");
            lvSend->setHeaderLabels({QStringLiteral("Group"), QString()});
            error = DirectoryLists::ShowGroups(m.gsDataPath, lvSend);
        }
        lvSend->setColumnWidth(0, Twips::toPxX(kSendColumn1));
        lvSend->setColumnWidth(1, Twips::toPxX(kSendColumn2));
        // Each reload starts sorted by the first column, ascending.
        m_sendSortColumn = 0;
        m_sendSortOrder = Qt::AscendingOrder;
        sortList(lvSend, m_sendSortColumn, m_sendSortOrder);
    }
    txtFind->setFocus();
    // The error is reported under the name of the listing routine that failed.
    if (!error.ok())
        m.reportError(index == 1 ? QStringLiteral("ShowUsers") : QStringLiteral("ShowGroups"), error);
}

QList<QTreeWidgetItem*> frmTidingsSchedule::selectedRecipients() const
{
    QList<QTreeWidgetItem*> chosen;
    // Items are gathered in list order, so the order follows the current sort.
    for (int i = 0; i < lvSend->topLevelItemCount(); ++i) {
        if (lvSend->topLevelItem(i)->isSelected())
            chosen << lvSend->topLevelItem(i);
    }
    return chosen;
}

void frmTidingsSchedule::lvSend_Click()
{
    CheckReady();
}

void frmTidingsSchedule::txtFind_Change()
{
    // Clearing first means typing drops every picked recipient; the quiet scope keeps lvSend_Click
    // from running.
    const QScopedValueRollback<int> quiet(m_quiet, m_quiet + 1);
    DirectoryLists::ClearListSelection(lvSend);
    const QString typed = txtFind->text();
    // An empty find box leaves nothing selected.
    if (typed.isEmpty())
        return;
    for (int i = 0; i < lvSend->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvSend->topLevelItem(i);
        // The first item whose first column starts with the text, case ignored, is selected: "ad"
        // picks "Admins" and stops there.
        if (item->text(0).startsWith(typed, Qt::CaseInsensitive)) {
            lvSend->scrollToItem(item);
            // The current row moves without touching the selection, so only this item ends up
            // selected.
            lvSend->selectionModel()->setCurrentIndex(lvSend->indexFromItem(item),
                                                      QItemSelectionModel::NoUpdate);
            item->setSelected(true);
            txtFind->setFocus();
            return;
        }
    }
}

void frmTidingsSchedule::txtFind_KeyDown()
{
    // Enter passes the keys to the list and runs the readiness check that the quiet search
    // skipped.
    lvSend->setFocus();
    lvSend_Click();
}

void frmTidingsSchedule::listMessageFiles()
{
    const QScopedValueRollback<int> quiet(m_quiet, m_quiet + 1);
    filMsgFile->clear();
    const QDir dir(m.gsMsgPath);
    // An empty path or a missing folder leaves the list empty.
    if (m.gsMsgPath.isEmpty() || !dir.exists())
        return;
    // Names in the folder's hidden list are left out even when they end in .rtf.
    const QStringList hidden = HiddenFiles::hiddenNames(m.gsMsgPath);
    for (const QString& name :
         dir.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        if (!hidden.contains(name))
            filMsgFile->addItem(name);
    }
}

void frmTidingsSchedule::filMsgFile_Click()
{
    const QList<QListWidgetItem*> chosen = filMsgFile->selectedItems();
    // With nothing selected the chosen file is cleared, which keeps Add and Update off.
    mMsgFile = chosen.isEmpty() ? QString() : chosen.first()->text();
    CheckReady();
}

// ---- sorting ----------------------------------------------------------------------------------------

void frmTidingsSchedule::sortList(QTreeWidget* list, int column, Qt::SortOrder order)
{
    QList<QTreeWidgetItem*> items;
    // Every item is taken out, sorted and put back.
    while (list->topLevelItemCount() > 0)
        items.append(list->takeTopLevelItem(0));
    const bool ascending = order == Qt::AscendingOrder;
    // A stable sort keeps items with equal text in their previous order.
    std::stable_sort(items.begin(), items.end(), [column, ascending](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        const int r = a->text(column).compare(b->text(column), Qt::CaseInsensitive);
        // The case-insensitive comparison is flipped for descending order.
        return ascending ? r < 0 : r > 0;
    });
    list->addTopLevelItems(items);
    list->header()->setSortIndicator(column, order);
}

void frmTidingsSchedule::columnClick(QTreeWidget* list, int column, int& sortColumn, Qt::SortOrder& order)
{
    // With no items nothing is sorted; the indicator goes back to the stored column and order.
    if (list->topLevelItemCount() == 0) {
        list->header()->setSortIndicator(sortColumn, order);
        return;
    }
    // The same column flips the order; a new column starts ascending: a click on Date, then Date
    // again, gives ascending, then descending.
    if (column == sortColumn) {
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        sortColumn = column;
        order = Qt::AscendingOrder;
    }
    // The re-sort and the cleared selection run quietly, so no click handler runs.
    const QScopedValueRollback<int> quiet(m_quiet, m_quiet + 1);
    sortList(list, sortColumn, order);
    list->clearSelection();
    // The view returns to the first item after the sort.
    list->scrollToItem(list->topLevelItem(0));
}

void frmTidingsSchedule::lvSchedule_ColumnClick(int column)
{
    columnClick(lvSchedule, column, m_scheduleSortColumn, m_scheduleSortOrder);
}

void frmTidingsSchedule::lvSend_ColumnClick(int column)
{
    columnClick(lvSend, column, m_sendSortColumn, m_sendSortOrder);
}
