/*
 * Runs the console's user-profile tab: a find box and a sorted list of profiles on the left, the
 * chosen profile's fields on the right and the group boxes below. A click or Enter in the list
 * reads the record through UsrFile into the boxes and keeps it in m_shown. The options and the
 * send-list box write pending values into the console (UsrMode, UsrNotify, UsrInSendList), and
 * profileFromTab builds the record for Add and Update from them. After a successful Add, Update or
 * Delete the list item and the count are changed, then SendUpdate broadcasts an "updusr|" control
 * datagram to the keys concerned before the tab is cleared.
 */
#include "client/admin/userprofilestab.h"

#include "client/admin/frmTidingsSystem.h"
#include "client/modTidings.h"
#include "common/protocol/datagram.h"
#include "common/records/grprec.h"
#include "common/ui/directorylists.h"
#include "common/ui/pointer.h"
#include "common/ui/twips.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>

#include <iterator>

namespace
{
// Measures inside the frame, in twips. The find box and the list on the left; the profile on the right;
// the sixteen groups in four columns across the frame; the count and the buttons at the bottom.
constexpr int kLeft = 60, kListWidth = 3390;
constexpr int kRight = 3570, kRightWidth = 4365, kLabelWidth = 930, kHalf = 2205;
constexpr int kCurrentWidth = 1365;
constexpr int kBoxHeight = 330, kButtonHeight = 345, kOptionHeight = 255;
constexpr int kGroupsTop = 1950, kGroupsHeight = 1320, kGroupColumns = 4, kGroupRow = 240, kGroupsFirst = 300;
constexpr int kBottom = 3300;
constexpr int kColumn1 = 1395, kColumn2 = 1725;

// One "o" per group; groupMask turns the chosen groups' places into "x".
const QString kEmptyMask = QStringLiteral("oooooooooooooooo");

// List items sort by their text without regard to case, as the profile keys are compared.
class ProfileItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Texts equal without regard to case are ordered by their exact text, so "ABC" comes before
    // "abc", upper-case letters having lower codes.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        // An item not yet in a tree compares by its first column.
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        const int r = text(column).compare(other.text(column), Qt::CaseInsensitive);
        return r != 0 ? r < 0 : text(column) < other.text(column);
    }
};

QString recNoText(int n)
{
    // Zero-padded to the record number's width; were that width 5, record 42 would read "00042",
    // which toInt turns back into 42 as it does the numbers set by UsrRecLst.
    return QStringLiteral("%1").arg(n, UsrRec::RecNo.width, 10, QLatin1Char('0'));
}

void choose(QRadioButton* const (&options)[2], int index)
{
    // Checking 0 or 1 clears its partner through the pair's exclusiveness.
    if (index >= 0) {
        options[index]->setChecked(true);
        return;
    }
    // Neither: the pair lets go of its exclusiveness for a moment.
    for (QRadioButton* o : options) {
        // An auto-exclusive radio button cannot be unchecked while it is checked, so exclusiveness
        // is lifted around setChecked(false).
        o->setAutoExclusive(false);
        o->setChecked(false);
        o->setAutoExclusive(true);
    }
}
} // namespace

// The find box's focus and Enter, and clicks and Enter in the list.
class UserProfilesTab::Filter : public QObject
{
public:
    explicit Filter(UserProfilesTab& tab) : QObject(tab.m_frame), t(tab) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == t.txtFind && event->type() == QEvent::FocusIn) {
            // Coming back from a box or another window is no new visit to the find box.
            const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
            if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
                t.txtFind_GotFocus();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Enter in the find box shows the profile found so far; the event is consumed so
            // nothing else acts on it.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched == t.txtFind) {
                t.txtFind_KeyDown();
                return true;
            }
            // Enter in the list acts as a click on the selected row.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched == t.lvUsr) {
                t.lvUsr_Click();
                return true;
            }
        } else if (watched == t.lvUsr->viewport() && event->type() == QEvent::MouseButtonRelease) {
            // After the list has taken the click and moved its selection.
            QMetaObject::invokeMethod(
                this, [this] { t.lvUsr_Click(); }, Qt::QueuedConnection);
        }
        // Every other event goes on to its widget as usual.
        return false;
    }

private:
    UserProfilesTab& t;
};

UserProfilesTab::UserProfilesTab(modTidings& mod, frmTidingsSystem& console, QWidget* fraUsrSetup)
    : m(mod), m_console(console), m_frame(fraUsrSetup)
{
    // The filter is also the context of every connection: when the tab goes, nothing reaches it.
    m_filter = new Filter(*this);
    buildControls();
    txtFind->installEventFilter(m_filter);
    lvUsr->installEventFilter(m_filter);
    lvUsr->viewport()->installEventFilter(m_filter);
}

UserProfilesTab::~UserProfilesTab()
{
    // Deleting the filter ends every connection made with it as context, so no signal of a control
    // still on the frame reaches the destroyed tab.
    delete m_filter.data();
}

// ---- controls ---------------------------------------------------------------------------------------

void UserProfilesTab::buildControls()
{
    txtFind = new QLineEdit(m_frame);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    // The find box takes no more than a login key can hold.
    txtFind->setMaxLength(UsrRec::Login.width);
    Twips::setGeometry(txtFind, kLeft, 30, kListWidth, kBoxHeight);
    QObject::connect(txtFind, &QLineEdit::textChanged, m_filter, [this] { txtFind_Change(); });

    lvUsr = new QTreeWidget(m_frame);
    lvUsr->setObjectName(QStringLiteral("lvUsr"));
    // The list runs from 420 twips down to 60 twips above the groups.
    Twips::setGeometry(lvUsr, kLeft, 420, kListWidth, kGroupsTop - 60 - 420);
    lvUsr->setRootIsDecorated(false);
    lvUsr->setUniformRowHeights(true);
    lvUsr->setAllColumnsShowFocus(true);
    lvUsr->setSelectionMode(QAbstractItemView::SingleSelection);
    lvUsr->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvUsr->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvUsr->header()->setSectionsMovable(false);
    lvUsr->header()->setStretchLastSection(false);

    lblUsrRecCnt = new QLabel(m_frame);
    lblUsrRecCnt->setObjectName(QStringLiteral("lblUsrRecCnt"));
    Twips::setGeometry(lblUsrRecCnt, kLeft, kBottom + 60, kListWidth, 240);

    lblUsr = new QLabel(m_frame);
    lblUsr->setObjectName(QStringLiteral("lblUsr"));
    Twips::setGeometry(lblUsr, kRight, 75, kLabelWidth, 255);
    txtUsr = new QLineEdit(m_frame);
    txtUsr->setObjectName(QStringLiteral("txtUsr"));
    txtUsr->setMaxLength(UsrRec::Login.width);
    Twips::setGeometry(txtUsr, kRight + kLabelWidth, 30, kRightWidth - kLabelWidth - kCurrentWidth - 90,
                       kBoxHeight);
    lblUsr->setBuddy(txtUsr);
    cmdCurrent = new QPushButton(QStringLiteral("Get Current"), m_frame);
    cmdCurrent->setObjectName(QStringLiteral("cmdCurrent"));
    // Enter in a box of the tab presses no button: Get Current would replace the key being typed.
    cmdCurrent->setAutoDefault(false);
    Twips::setGeometry(cmdCurrent, kRight + kRightWidth - kCurrentWidth, 15, kCurrentWidth,
                       kButtonHeight + 15);
    QObject::connect(cmdCurrent, &QPushButton::clicked, m_filter, [this] { cmdCurrent_Click(); });

    lblDesc = new QLabel(m_frame);
    lblDesc->setObjectName(QStringLiteral("lblDesc"));
    Twips::setGeometry(lblDesc, kRight, 435, kLabelWidth, 255);
    txtDesc = new QLineEdit(m_frame);
    txtDesc->setObjectName(QStringLiteral("txtDesc"));
    txtDesc->setMaxLength(UsrRec::Desc.width);
    Twips::setGeometry(txtDesc, kRight + kLabelWidth, 390, kRightWidth - kLabelWidth, kBoxHeight);
    lblDesc->setBuddy(txtDesc);

    buildOptions();

    chkUsrList = new QCheckBox(QStringLiteral("User &Send List"), m_frame);
    chkUsrList->setObjectName(QStringLiteral("chkUsrList"));
    Twips::setGeometry(chkUsrList, kRight, 1260, kHalf, kOptionHeight + 15);
    QObject::connect(chkUsrList, &QCheckBox::clicked, m_filter, [this] { chkUsrList_Click(); });

    const char* names[4] = {"cmdUsrAdd", "cmdUsrUpdate", "cmdUsrDelete", "cmdUsrCancel"};
    const char* captions[4] = {"&Add", "&Update", "&Delete", "&Cancel"};
    QPushButton** buttons[4] = {&cmdUsrAdd, &cmdUsrUpdate, &cmdUsrDelete, &cmdUsrCancel};
    // Four buttons with three 75-twip gaps across the right side: (4365 - 225) / 4 = 1035 twips
    // each.
    const int buttonWidth = (kRightWidth - 3 * 75) / 4;
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QLatin1String(captions[i]), m_frame);
        b->setObjectName(QLatin1String(names[i]));
        b->setAutoDefault(false);
        Twips::setGeometry(b, kRight + i * (buttonWidth + 75), kBottom, buttonWidth, kButtonHeight);
        *buttons[i] = b;
    }
    QObject::connect(cmdUsrAdd, &QPushButton::clicked, m_filter, [this] { cmdUsrAdd_Click(); });
    QObject::connect(cmdUsrUpdate, &QPushButton::clicked, m_filter, [this] { cmdUsrUpdate_Click(); });
    QObject::connect(cmdUsrDelete, &QPushButton::clicked, m_filter, [this] { cmdUsrDelete_Click(); });
    QObject::connect(cmdUsrCancel, &QPushButton::clicked, m_filter, [this] { cmdUsrCancel_Click(); });

    lblAllUsers = new QLabel(QStringLiteral("By default, any user not in the Tidings database will receive "
                                            "messages sent to the group 'All Users'."),
                             m_frame);
    lblAllUsers->setObjectName(QStringLiteral("lblAllUsers"));
    lblAllUsers->setWordWrap(true);
    // A note, a point smaller than the controls.
    QFont note = lblAllUsers->font();
    note.setPointSizeF(note.pointSizeF() - 1);
    lblAllUsers->setFont(note);
    Twips::setGeometry(lblAllUsers, kRight, 1530, kRightWidth, kGroupsTop - 30 - 1530);

    auto* groups = new QGroupBox(QStringLiteral("User Groups"), m_frame);
    groups->setObjectName(QStringLiteral("fraGroups"));
    fraGroups = groups;
    Twips::setGeometry(fraGroups, kLeft, kGroupsTop, kRight + kRightWidth - kLeft, kGroupsHeight);
    // Four columns across the group frame less a 240-twip border; rows is the number of groups per
    // column, so box i goes to column (i - 1) / rows and row (i - 1) % rows, and with 16 groups
    // box 6 is in column 1, row 1.
    const int columnWidth = (kRight + kRightWidth - kLeft - 240) / kGroupColumns;
    const int rows = GrpRec::Count / kGroupColumns;
    for (int i = 1; i <= GrpRec::Count; ++i) {
        chkUsrGrp[i] = new QCheckBox(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), fraGroups);
        chkUsrGrp[i]->setObjectName(QStringLiteral("chkUsrGrp%1").arg(i));
        // A box stays disabled until setGroupCaption gives its group a name.
        chkUsrGrp[i]->setEnabled(false);
        Twips::setGeometry(chkUsrGrp[i], 120 + ((i - 1) / rows) * columnWidth,
                           kGroupsFirst + ((i - 1) % rows) * kGroupRow, columnWidth - 60, kGroupRow);
    }

    // Tab walks the left side, the profile's fields, the group boxes in number order, then the
    // four buttons.
    QWidget* order[] = {txtFind,    lvUsr,      txtUsr,       cmdCurrent,   txtDesc,
                        optMode[0], optMode[1], optNotify[0], optNotify[1], chkUsrList};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    QWidget* previous = chkUsrList;
    for (int i = 1; i <= GrpRec::Count; ++i) {
        QWidget::setTabOrder(previous, chkUsrGrp[i]);
        previous = chkUsrGrp[i];
    }
    for (QPushButton* b : {cmdUsrAdd, cmdUsrUpdate, cmdUsrDelete, cmdUsrCancel}) {
        QWidget::setTabOrder(previous, b);
        previous = b;
    }
}

void UserProfilesTab::buildOptions()
{
    struct Pair {
        const char* container;
        const char* label;
        const char* name;
        const char* captions[2];
        QLabel** caption;
        QRadioButton** options;
        int left;
    };
    // Each entry names the container, its caption, the options' names and captions, the members to
    // fill and its left edge.
    const Pair pairs[2] = {
        {"fraMode", "User Mode", "optMode", {"Ad&min", "Clien&t"}, &lblMode, optMode, kRight},
        {"fraNotify", "Notify Type", "optNotify", {"Flash", "PopUp"}, &lblNotify, optNotify, kRight + kHalf}};
    for (const Pair& p : pairs) {
        // Each pair of options in a container of its own, so that choosing one clears only its partner.
        auto* box = new QWidget(m_frame);
        box->setObjectName(QLatin1String(p.container));
        Twips::setGeometry(box, p.left, 750, kHalf - 45, 510);
        *p.caption = new QLabel(QLatin1String(p.label), box);
        Twips::setGeometry(*p.caption, 0, 0, kHalf - 45, 240);
        for (int i = 0; i < 2; ++i) {
            p.options[i] = new QRadioButton(QLatin1String(p.captions[i]), box);
            p.options[i]->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(p.name)).arg(i));
            Twips::setGeometry(p.options[i], i * 1080, 255, 1050, kOptionHeight);
        }
    }
    for (int i = 0; i < 2; ++i) {
        // toggled fires for both options when the choice changes; only the one turned on sets the
        // pending value, and nothing fires when the option was chosen already.
        QObject::connect(optMode[i], &QRadioButton::toggled, m_filter, [this, i](bool on) {
            if (on)
                optMode_Click(i);
        });
        QObject::connect(optNotify[i], &QRadioButton::toggled, m_filter, [this, i](bool on) {
            if (on)
                optNotify_Click(i);
        });
    }
}

void UserProfilesTab::relabel(const QString& profileType)
{
    // Any profile type other than "computer" is taken as login names.
    const bool computer = profileType == QLatin1String("computer");
    // The frame has no border: its caption names the tab's subject for assistive tools only.
    m_frame->setWindowTitle(computer ? QStringLiteral("Profile - Computer Name")
                                     : QStringLiteral("Profile - Login Name"));
    m_frame->setAccessibleName(m_frame->windowTitle());
    lblUsr->setText(computer ? QStringLiteral("Computer") : QStringLiteral("Login"));
    lblDesc->setText(computer ? QStringLiteral("Desc") : QStringLiteral("Name"));
    // Columns and widths are set on every reload, with the captions of the current profile type.
    lvUsr->setColumnCount(2);
    lvUsr->setHeaderLabels(computer ? QStringList{QStringLiteral("Computer"), QStringLiteral("Description")}
                                    : QStringList{QStringLiteral("Login"), QStringLiteral("Name")});
    lvUsr->setColumnWidth(0, Twips::toPxX(kColumn1));
    lvUsr->setColumnWidth(1, Twips::toPxX(kColumn2));
}

void UserProfilesTab::setGroupCaption(int group, const QString& caption)
{
    // Group numbers outside 1 to Count are ignored.
    if (group < 1 || group > GrpRec::Count)
        return;
    QCheckBox* box = chkUsrGrp[group];
    // A long name is cut with an ellipsis where the box ends; the whole caption is its tip. An "&" in a
    // name is shown, not taken for a shortcut key.
    const QStyle* style = box->style();
    // The pixel room for text is the box width less the indicator, its spacing and a margin of 4.
    const int room = box->width() - style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) -
                     style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box) - 4;
    QString shown = box->fontMetrics().elidedText(caption, Qt::ElideRight, room);
    box->setText(shown.replace(QLatin1Char('&'), QStringLiteral("&&")));
    box->setToolTip(caption);
    box->setAccessibleName(caption);
    box->setEnabled(true);
}

// ---- loading and showing ----------------------------------------------------------------------------

void UserProfilesTab::load()
{
    // The list is read first; UsrClear then shows no profile with only Add enabled.
    UsrRecLst();
    UsrClear();
    cmdUsrAdd->setEnabled(true);
}

void UserProfilesTab::chosen()
{
    // When the find box gets the focus here, the filter counts it as a new visit and the profile
    // shown is cleared.
    txtFind->setFocus(Qt::OtherFocusReason);
}

void UserProfilesTab::UsrRecLst()
{
    // Sorting is off while the list is refilled and is turned back on for one sort by key.
    lvUsr->setSortingEnabled(false);
    lvUsr->clear();
    relabel(m.gsProfileType);
    FileError error;
    const QVector<UsrRec> profiles = UsrFile::UsrRecLst(m.gsDataPath, &error);
    for (const UsrRec& u : profiles) {
        // Keys and names are shown trimmed; the record number is kept on the item for reading the
        // record later.
        auto* item = new ProfileItem(lvUsr, {u.login.trimmed(), u.desc.trimmed()});
        item->setData(0, DirectoryLists::TagRole, u.recNo);
    }
    lvUsr->setSortingEnabled(true);
    lvUsr->sortByColumn(0, Qt::AscendingOrder);
    // The count is what was listed, also when an error is reported below.
    m_console.ProfileCount = static_cast<qint16>(lvUsr->topLevelItemCount());
    showCount();
    if (!error.ok()) {
        Pointer::normal();
        m.reportError(QStringLiteral("UsrRecLst"), error);
    }
}

void UserProfilesTab::showCount()
{
    lblUsrRecCnt->setText(QStringLiteral("Total Profiles - ") + QString::number(m_console.ProfileCount));
}

void UserProfilesTab::showSelectionUnfocused(bool show)
{
    QPalette p = lvUsr->palette();
    const QPalette::ColorRole back = show ? QPalette::Highlight : QPalette::Base;
    const QPalette::ColorRole text = show ? QPalette::HighlightedText : QPalette::Text;
    // With show, the selection keeps its highlight colours while the list lacks the focus;
    // without, an unfocused selection looks like any other row.
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, back));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, text));
    lvUsr->setPalette(p);
}

void UserProfilesTab::lvUsr_Click()
{
    // An empty list leaves the boxes as they are.
    if (lvUsr->topLevelItemCount() == 0)
        return;
    // The previous profile is cleared first, so a failed read or an empty selection shows none.
    UsrClear();
    const QList<QTreeWidgetItem*> selected = lvUsr->selectedItems();
    // A click that leaves no profile chosen shows none: Update and Delete stay disabled.
    if (selected.isEmpty())
        return;
    // The record number kept on the item by UsrRecLst or UsrRecAdd.
    m_console.CurRecNo = static_cast<qint16>(selected.first()->data(0, DirectoryLists::TagRole).toInt());
    cmdUsrAdd->setEnabled(false);
    cmdUsrDelete->setEnabled(true);
    cmdUsrUpdate->setEnabled(true);
    UsrRecDsp();
}

void UserProfilesTab::UsrRecDsp()
{
    FileError error;
    const UsrRec u = UsrFile::UsrRecDsp(m.gsDataPath, m_console.CurRecNo, &error);
    // A record that cannot be read leaves the tab empty, CurRecNo reset to 0 by UsrClear.
    if (!error.ok()) {
        UsrClear();
        Pointer::normal();
        m.reportError(QStringLiteral("UsrRecDsp"), error);
        return;
    }
    // Kept as read: Update and Delete pass its key as the record's current key, and SendUpdate
    // tells it too.
    m_shown = u;
    txtUsr->setText(u.login.trimmed());
    txtDesc->setText(u.desc.trimmed());
    // "a" chooses Admin and "c" Client; any other value chooses neither and leaves UsrMode as
    // UsrClear set it; the notify options follow the same way with "f" and "p".
    choose(optMode, u.mode == QLatin1String("a") ? 0 : u.mode == QLatin1String("c") ? 1 : -1);
    choose(optNotify, u.notify == QLatin1String("f") ? 0 : u.notify == QLatin1String("p") ? 1 : -1);
    const bool listed = u.inSendList == QLatin1String("y");
    chkUsrList->setChecked(listed);
    // Set here as well, since setChecked does not emit clicked.
    m_console.UsrInSendList = listed ? QStringLiteral("y") : QStringLiteral("n");
    showSelectionUnfocused(true);
    for (int i = 1; i <= GrpRec::Count; ++i)
        chkUsrGrp[i]->setChecked(u.grpMask.mid(i - 1, 1) == QLatin1String("x"));
}

void UserProfilesTab::UsrClear()
{
    txtUsr->clear();
    txtDesc->clear();
    showSelectionUnfocused(false);
    // Choosing sets the pending values even when the option was chosen already.
    optMode[1]->setChecked(true);
    optMode_Click(1);
    optNotify[1]->setChecked(true);
    optNotify_Click(1);
    chkUsrList->setChecked(false);
    chkUsrList_Click();
    // 0 stands for no record chosen.
    m_console.CurRecNo = 0;
    m_shown = UsrRec{};
    for (int i = 1; i <= GrpRec::Count; ++i)
        chkUsrGrp[i]->setChecked(false);
    cmdUsrAdd->setEnabled(true);
    cmdUsrDelete->setEnabled(false);
    cmdUsrUpdate->setEnabled(false);
}

// ---- finding ----------------------------------------------------------------------------------------

void UserProfilesTab::txtFind_Change()
{
    const QString typed = txtFind->text();
    // An emptied box leaves the selection as it was.
    if (typed.isEmpty())
        return;
    // The first row in list order whose key begins with the text, without regard to case, is
    // selected: typing "jo" among "joe" and "john" chooses "joe".
    for (int i = 0; i < lvUsr->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvUsr->topLevelItem(i);
        if (item->text(0).startsWith(typed, Qt::CaseInsensitive)) {
            lvUsr->scrollToItem(item);
            lvUsr->setCurrentItem(item);
            item->setSelected(true);
            // The focus is taken back so typing goes on in the find box.
            txtFind->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // No key begins with the text: Enter must not show the profile an earlier prefix found.
    lvUsr->clearSelection();
}

void UserProfilesTab::txtFind_GotFocus()
{
    // Each new visit to the find box starts with no profile shown.
    UsrClear();
}

void UserProfilesTab::txtFind_KeyDown()
{
    // Shows the row the find selected, or nothing when none matched.
    lvUsr_Click();
}

// ---- the profile's values ---------------------------------------------------------------------------

void UserProfilesTab::cmdCurrent_Click()
{
    // The key of this PC, its computer or login name by the profile type, in lower case.
    const QString key =
        (m.gsProfileType == QLatin1String("computer") ? m.gsComputerName : m.gsLoginName).toLower();
    // gsUserId takes the key as well.
    m.gsUserId = key;
    txtUsr->setText(key);
    txtUsr->setFocus();
}

void UserProfilesTab::optMode_Click(int index)
{
    m_console.UsrMode = index == 0 ? QStringLiteral("a") : QStringLiteral("c");
}

void UserProfilesTab::optNotify_Click(int index)
{
    m_console.UsrNotify = index == 0 ? QStringLiteral("f") : QStringLiteral("p");
}

void UserProfilesTab::chkUsrList_Click()
{
    m_console.UsrInSendList = chkUsrList->isChecked() ? QStringLiteral("y") : QStringLiteral("n");
}

QString UserProfilesTab::groupMask() const
{
    // With groups 2 and 5 checked, for example, the mask is "oxooxooooooooooo".
    QString mask = kEmptyMask;
    for (int i = 1; i <= GrpRec::Count; ++i) {
        if (chkUsrGrp[i]->isChecked())
            mask[i - 1] = QLatin1Char('x');
    }
    return mask;
}

UsrRec UserProfilesTab::profileFromTab() const
{
    // Mode, notify, send list and groups come from the console's pending values, so UsrGrpMask
    // must be set from groupMask first, as UsrRecAdd and UsrRecUpd do.
    UsrRec u;
    u.mode = m_console.UsrMode;
    u.notify = m_console.UsrNotify;
    u.grpMask = m_console.UsrGrpMask;
    u.inSendList = m_console.UsrInSendList;
    u.login = txtUsr->text().trimmed();
    u.desc = txtDesc->text().trimmed();
    return u;
}

int UserProfilesTab::rowOf(int recNo) const
{
    // A linear search by record number; -1 when no row holds it.
    for (int i = 0; i < lvUsr->topLevelItemCount(); ++i) {
        if (lvUsr->topLevelItem(i)->data(0, DirectoryLists::TagRole).toInt() == recNo)
            return i;
    }
    return -1;
}

// ---- adding -----------------------------------------------------------------------------------------

void UserProfilesTab::cmdUsrAdd_Click()
{
    // A key of blanks only would be stored as a free record: it counts as no key.
    if (txtUsr->text().trimmed().isEmpty()) {
        // The focus moves to the find box, which clears the tab.
        txtFind->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Nothing more happens when the check failed, already reported, or the key exists, already
    // told.
    if (!UsrRecChkExist() || m_exists)
        return;
    if (!m.ask(QStringLiteral("system"), QStringLiteral("Add this user profile...\r\r") + txtUsr->text()))
        return;
    if (!UsrRecAdd())
        return;
    // Sent before cmdUsrCancel_Click, which empties the key box that SendUpdate reads.
    SendUpdate();
    cmdUsrCancel_Click();
    // The count follows the file without rereading the list.
    ++m_console.ProfileCount;
    showCount();
}

bool UserProfilesTab::UsrRecChkExist()
{
    // Reset for each check; a true result means only that the check could be made.
    m_exists = false;
    FileError error;
    const int n = UsrFile::UsrRecChkExist(m.gsDataPath, txtUsr->text(), &error);
    if (!error.ok()) {
        Pointer::normal();
        m.reportError(QStringLiteral("UsrRecChkExist"), error);
        return false;
    }
    // A nonzero result means the key is already in the file.
    if (n != 0)
        tellExists();
    return true;
}

void UserProfilesTab::tellExists()
{
    m_exists = true;
    m.tell(QStringLiteral("system"), QStringLiteral("User record already exist..."));
    txtUsr->selectAll();
    txtUsr->setFocus();
}

bool UserProfilesTab::UsrRecAdd()
{
    m_console.UsrGrpMask = groupMask();
    const UsrRec u = profileFromTab();
    Pointer::hourglass();
    FileError error;
    const int n = UsrFile::UsrRecAdd(m.gsDataPath, u, &error);
    Pointer::normal();
    if (error.number == FileError::DuplicateKey) {
        // Another console added the same key since it was checked.
        tellExists();
        return false;
    }
    if (!error.ok()) {
        m.reportError(QStringLiteral("UsrRecAdd"), error);
        return false;
    }
    // The new item holds the record number UsrRecAdd returned, as zero-padded text.
    auto* item = new ProfileItem(lvUsr, {u.login, u.desc});
    item->setData(0, DirectoryLists::TagRole, recNoText(n));
    return true;
}

// ---- updating and deleting --------------------------------------------------------------------------

void UserProfilesTab::cmdUsrUpdate_Click()
{
    if (!m.ask(QStringLiteral("system"), QStringLiteral("Update this user profile...\r\r") + txtUsr->text()))
        return;
    if (!UsrRecUpd())
        return;
    SendUpdate();
    cmdUsrCancel_Click();
}

bool UserProfilesTab::UsrRecUpd()
{
    if (txtUsr->text().trimmed().isEmpty())
        return true;
    // Same order as UsrRecAdd: the mask first, then the record built from it.
    m_console.UsrGrpMask = groupMask();
    const UsrRec u = profileFromTab();
    // The record updated is the one chosen in the list.
    const int n = m_console.CurRecNo;
    Pointer::hourglass();
    FileError error;
    // The user's own defaults are kept as the record holds them now.
    UsrFile::UsrRecUpd(m.gsDataPath, n, u, m_shown.login, &error);
    Pointer::normal();
    if (!written(QStringLiteral("UsrRecUpd"), error))
        return false;
    // The list item is changed in place; a record with no row in the list is left at that.
    const int row = rowOf(n);
    if (row >= 0) {
        QTreeWidgetItem* item = lvUsr->topLevelItem(row);
        item->setText(0, u.login);
        item->setText(1, u.desc);
    }
    m_console.CurRecNo = 0;
    return true;
}

void UserProfilesTab::cmdUsrDelete_Click()
{
    if (!m.ask(QStringLiteral("system"), QStringLiteral("Delete this user profile...\r\r") + txtUsr->text()))
        return;
    if (!UsrRecDel())
        return;
    // The key is still in the box: the deleted user's PC falls back to the values of no profile.
    SendUpdate();
    cmdUsrCancel_Click();
    // The count is never taken below zero.
    if (m_console.ProfileCount >= 1) {
        --m_console.ProfileCount;
        showCount();
    }
}

bool UserProfilesTab::UsrRecDel()
{
    const int n = m_console.CurRecNo;
    Pointer::hourglass();
    FileError error;
    UsrFile::UsrRecDel(m.gsDataPath, n, m_shown.login, &error);
    Pointer::normal();
    if (!written(QStringLiteral("UsrRecDel"), error))
        return false;
    const int row = rowOf(n);
    // The item is taken out of the list and freed.
    if (row >= 0)
        delete lvUsr->takeTopLevelItem(row);
    return true;
}

bool UserProfilesTab::written(const QString& routine, const FileError& error)
{
    if (error.ok())
        return true;
    m.reportError(routine, error);
    // When another console changed the file, the list is reread and the tab cleared, so nothing
    // stale stays open for editing.
    if (error.number == FileError::ChangedElsewhere) {
        // The list as the file holds it now, nothing shown.
        UsrRecLst();
        cmdUsrCancel_Click();
    }
    return false;
}

void UserProfilesTab::cmdUsrCancel_Click()
{
    UsrClear();
    txtFind->clear();
    txtFind->setFocus(Qt::OtherFocusReason);
}

// ---- telling the PC ---------------------------------------------------------------------------------

void UserProfilesTab::SendUpdate()
{
    // Addresses are the lower-case key; a renamed or deleted profile's old key is told too.
    QStringList keys;
    // Renaming "Ann" to "anne" gives the keys "anne" and "ann", one datagram each; the same key in
    // both places gives one.
    for (const QString& typed : {txtUsr->text(), m_shown.login}) {
        const QString key = typed.trimmed().toLower();
        if (!key.isEmpty() && !keys.contains(key))
            keys.append(key);
    }
    // With both keys blank nothing is sent.
    if (keys.isEmpty())
        return;
    m.gsCtlCommand = QStringLiteral("updusr|");
    m.gsMsgKind = QStringLiteral("ctu");
    m.gsSendList.clear();
    for (const QString& key : keys) {
        m.gsMsgTo = key;
        // One "ctu" datagram per key; all go out together with their count.
        m.gsSendList.append(Datagram::ctu(m.gsMsgTo, m.gsCtlCommand));
    }
    m.giSendCount = static_cast<qint16>(m.gsSendList.size());
    m_console.broadcastControl(m.gsSendList, QStringLiteral("SendUpdate"));
}
