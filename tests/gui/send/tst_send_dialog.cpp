// The "Send Message" dialog: lists filled from the directory files, the send types and their captions,
// sorting, finding, selecting, the send list it leaves for the main window, the signed and hidden
// message file, and what happens when the message cannot be saved. Nothing is ever broadcast here.
#include "client/frmTidings.h"
#include "client/modTidings.h"
#include "client/send/frmTidingsSndMsg.h"
#include "common/hiddenfiles.h"
#include "common/rtf/rtfcodec.h"
#include "common/ui/twips.h"
#include "tests/mock/mockclock.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace
{
// A TidingsUsr.dat record, byte for byte: RecNo, Mode, Notify, GrpMask, InSendList, blank, Login (24),
// Desc (40), SndType, WavFile (16), FontSize (2), Color (8), Bold, Italic, 30 blanks, carriage return.
QByteArray usrRecord(int n, const char* inList, const char* login, const char* desc)
{
    // Three-digit record number; rightJustified never truncates, so n must stay below 1000 or the
    // record grows past 147 bytes and the size check in init fails.
    QByteArray r = QByteArray::number(n).rightJustified(3, '0');
    // Mode 'c', Notify 'p', a 16-character group mask marking group 1 only, the in-list flag the
    // dialog filters on ('n' keeps the user out of the list), then one blank: 23 bytes so far.
    r += "cp" + QByteArray("xooooooooooooooo") + inList + " ";
    // Padded to 24 bytes and cut when longer, so every record keeps its length; the list must show
    // the login without this padding.
    r += QByteArray(login).leftJustified(24, ' ', true);
    r += QByteArray(desc).leftJustified(40, ' ', true);
    // Send type, wave file, font size, colour and the two style flags take 29 bytes, bringing the
    // record to 116.
    r +=
        "g" + QByteArray("None").leftJustified(16, ' ') + "10" + QByteArray("0").leftJustified(8, ' ') + "ff";
    // 30 blanks and the carriage return end the record at 147 bytes: 23 + 24 + 40 + 29 + 31.
    r += QByteArray(30, ' ') + "\r";
    return r;
}
QByteArray freeSlot(int n)
{
    // A slot with only its number and blanks, padded to the same 147 bytes; the dialog must skip
    // it rather than list a nameless user.
    return QByteArray::number(n).rightJustified(3, '0') + QByteArray(143, ' ') + "\r";
}

// A TidingsGrp.dat record: GrpNo (2), GrpName (20), carriage return.
QByteArray grpRecord(int n, const char* name)
{
    // Two digits plus a 20-byte name make 23 bytes; a blank name marks an unused group, which the
    // dialog leaves out of its list.
    return QByteArray::number(n).rightJustified(2, '0') + QByteArray(name).leftJustified(20, ' ', true) +
           "\r";
}

// Name the dialog gives the saved message at the mocked clock time: fourteen digits from year down
// to second, then .rtf.
const QString kSent = QStringLiteral("20260704092905.rtf");
// Signature line expected under the message for the configured signature and the 12-hour format
// set in init.
const QString kSignature = QStringLiteral("From: maria, 7/4/26 @ 9:29 am");

// Texts of every top-level item in display order, so a comparison checks both the contents and the
// current sort.
QStringList texts(const QTreeWidget* list, int column = 0)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(column);
    return out;
}
// First-column texts of the selected items in display order, not in the order they were selected.
QStringList selectedTexts(const QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->isSelected())
            out << list->topLevelItem(i)->text(0);
    }
    return out;
}
// Adds matching items to the selection without clearing others; matching is exact and
// case-sensitive. The selection change this causes is what enables Send in the tests that follow.
void select(QTreeWidget* list, const QStringList& names)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (names.contains(list->topLevelItem(i)->text(0)))
            list->topLevelItem(i)->setSelected(true);
    }
}
} // namespace

// Each test gets a fresh temporary directory holding the user and group files, a program state
// pointing at it, and a main window with a composed message; open() then builds the dialog over
// that state.
class TestSendDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Program state shared by the main window and the dialog; tests read the send kind, list,
    // count and flags from it.
    std::unique_ptr<modTidings> mod;
    // Main window whose editor holds the message the dialog signs and saves.
    std::unique_ptr<frmTidings> w;
    // Dialog under test; open() replaces it.
    std::unique_ptr<frmTidingsSndMsg> d;
    // Delays in milliseconds the dialog asked for, recorded instead of waited out.
    QList<int> pauses;

    // Messages folder inside the temporary directory; init also gives it to the program as
    // gsMsgPath.
    QString msgPath() const { return dir->filePath(QStringLiteral("Messages")); }
    QStringList messageFiles() const
    {
        // Hidden files are included because the dialog hides what it saves; sorting by name puts a
        // suffixed second file first, since '-' sorts before '.'.
        return QDir(msgPath()).entryList({QStringLiteral("*.rtf")}, QDir::Files | QDir::Hidden, QDir::Name);
    }
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        // Truncates any earlier content, so writing an empty array really leaves an empty file.
        QFile f(dir->filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    // Opens the dialog the way the main window does, shown but not waiting.
    void open()
    {
        // The previous dialog is destroyed before the next is built, so a test that opens twice
        // never has two alive.
        d.reset();
        // Built on the main window's outgoing message, as the main window does, so a send changes
        // w->txtMsgOut.
        d = std::make_unique<frmTidingsSndMsg>(*mod, w->outgoingMessage());
        // Fixed after construction; emptyMessageIsStillSigned shows the clock is read at send
        // time, not at open.
        mod->clock = std::make_shared<MockClock>(QDateTime(QDate(2026, 7, 4), QTime(9, 29, 5)));
        // Records the retry delays instead of sleeping, which keeps the hiding retries instant.
        d->pause = [this](int ms) { pauses << ms; };
        d->show();
        // Waiting for exposure lets focus settle, so focus checks see the dialog's own focus
        // widget.
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    }
    void composeMessage()
    {
        w->txtMsgOut->clear();
        QTextCursor c(w->txtMsgOut->document());
        // Bold, 14 point and red, so the body's format can be told from the plain 10-point
        // signature appended after it.
        QTextCharFormat f;
        f.setFontWeight(QFont::Bold);
        f.setFontPointSize(14);
        f.setForeground(QColor(Qt::red));
        c.insertText(QStringLiteral("Lunch at noon"), f);
    }
    // Counts signatures in the editor, to show a retry never signs twice.
    int signatureCount() const { return w->txtMsgOut->toPlainText().count(QStringLiteral("From: maria")); }

private slots:
    // Set once for the whole run; init clears what the seam recorded, so each test reads only its
    // own boxes.
    void initTestCase() { MsgBox::Seam::setAnswering(true); }

    void init()
    {
        // A new directory per test, so saved messages and altered data files never carry over.
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("Messages")));
        QByteArray users;
        // Record 1 sorts fourth by login, which lets tests tell the record tag from the list row.
        users += usrRecord(1, "y", "carla", "Zimmer, Carla");
        // Capitalised login: sorting and finding ignore case, while the send list carries it in
        // lower case.
        users += usrRecord(2, "y", "Adele", "Brandt, Adele");
        users += usrRecord(3, "y", "bert", "Meier, Bert");
        // In-list flag 'n': this user is never offered.
        users += usrRecord(4, "n", "ben", "Not offered");
        // Free slot at record 5: twelve records on file, ten users listed.
        users += freeSlot(5);
        users += usrRecord(6, "y", "adam", "Smith, Adam");
        users += usrRecord(7, "y", "dora", "Kent, Dora");
        users += usrRecord(8, "y", "emil", "Roth, Emil");
        users += usrRecord(9, "y", "fritz", "Lang, Fritz");
        users += usrRecord(10, "y", "greta", "Holm, Greta");
        users += usrRecord(11, "y", "hans", "Berg, Hans");
        users += usrRecord(12, "y", "ida", "Falk, Ida");
        // Twelve records of 147 bytes; a helper that drifted in length would shift every later
        // field.
        QCOMPARE(users.size(), 12 * 147);
        writeFile(QStringLiteral("TidingsUsr.dat"), users);
        QByteArray groups;
        // Only groups 1, 2, 5 and 16 get names; the twelve blank ones must not be listed, and the
        // gaps make the mask positions checkable.
        for (int i = 1; i <= 16; ++i)
            groups += grpRecord(i, i == 1    ? "All Users"
                                   : i == 2  ? "Accounts"
                                   : i == 5  ? "Sales"
                                   : i == 16 ? "Night Shift"
                                             : "");
        // Sixteen records of 23 bytes.
        QCOMPARE(groups.size(), 16 * 23);
        writeFile(QStringLiteral("TidingsGrp.dat"), groups);

        mod = std::make_unique<modTidings>();
        // Both paths point at the temporary directory; gsAppPath carries a trailing slash and
        // gsDataPath none.
        mod->gsAppPath = dir->path() + QLatin1Char('/');
        mod->gsDataPath = dir->path();
        mod->gsMsgPath = msgPath();
        mod->gsUserId = QStringLiteral("maria");
        mod->gsSignature = QStringLiteral("maria");
        // 12-hour format gives the am form in kSignature.
        mod->gsTimeFormat = QStringLiteral("12hr");
        mod->gsProfileType = QStringLiteral("login");
        // Users by default; opening checks the user option from this value.
        mod->gsUserSndType = QStringLiteral("u");
        // No group marked; tests check the dialog returns the mask to this when it closes or
        // cancels.
        mod->gsGroupMask = QStringLiteral("oooooooooooooooo");
        w = std::make_unique<frmTidings>(*mod);
        // A label text a send must clear and a good broadcast sets again.
        w->lblPopUpMsg->setText(QStringLiteral("Outgoing message has been sent..."));
        composeMessage();
        // Pauses and boxes recorded by the previous test are dropped.
        pauses.clear();
        MsgBox::Seam::clear();
    }
    void cleanup()
    {
        // Permissions go back first, since the read-only case would otherwise leave a folder the
        // temporary directory cannot remove.
        if (dir)
            QFile::setPermissions(msgPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Dialog first, then the window, then the state both were built on.
        d.reset();
        w.reset();
        mod.reset();
        dir.reset();
    }

    // ---- opening ------------------------------------------------------------------------------------

    void opening_data()
    {
        // Send type and profile type set before opening; option is the index of the radio button
        // expected checked.
        QTest::addColumn<QString>("sndType");
        QTest::addColumn<QString>("profileType");
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("items");
        // Ascending by login regardless of case, without the 'n' user or the free slot.
        const QStringList users{"adam", "Adele", "bert",  "carla", "dora",
                                "emil", "fritz", "greta", "hans",  "ida"};
        // Only named groups, alphabetical rather than by group number.
        const QStringList groups{"Accounts", "All Users", "Night Shift", "Sales"};
        // Profile type "login" gives the Login caption and headers.
        QTest::newRow("users by login")
            << "u"
            << "login" << 1 << "&Login" << QStringList{"Login", "Name"} << "usr" << users;
        // Profile type "computer" renames the user option and both headers.
        QTest::newRow("users by computer")
            << "u"
            << "computer" << 1 << "&Computer" << QStringList{"Computer", "Description"} << "usr" << users;
        // An unknown profile type keeps the Login caption but leaves both headers blank.
        QTest::newRow("unknown profile type: no headers")
            << "u"
            << "other" << 1 << "&Login" << QStringList{"", ""} << "usr" << users;
        // Groups show only a first header.
        QTest::newRow("groups") << "g"
                                << "login" << 0 << "&Login" << QStringList{"Group", ""} << "grp" << groups;
        // Any send type but lower-case 'u' opens on groups; this row and the capital-U row check
        // that.
        QTest::newRow("empty send type")
            << ""
            << "computer" << 0 << "&Computer" << QStringList{"Group", ""} << "grp" << groups;
        // Matching is case-sensitive: 'U' is not 'u'.
        QTest::newRow("capital U is not users")
            << "U"
            << "login" << 0 << "&Login" << QStringList{"Group", ""} << "grp" << groups;
    }
    void opening()
    {
        QFETCH(QString, sndType);
        QFETCH(QString, profileType);
        QFETCH(int, option);
        QFETCH(QString, caption);
        QFETCH(QStringList, headers);
        QFETCH(QString, kind);
        QFETCH(QStringList, items);
        mod->gsUserSndType = sndType;
        mod->gsProfileType = profileType;
        open();
        QCOMPARE(d->windowTitle(), QStringLiteral("Send Message"));
        // optSndType[0] is Group and [1] the user option, so 1 - option names the button that must
        // be off.
        QVERIFY(d->optSndType[option]->isChecked());
        QVERIFY(!d->optSndType[1 - option]->isChecked());
        QCOMPARE(d->optSndType[0]->text(), QStringLiteral("&Group"));
        QCOMPARE(d->optSndType[1]->text(), caption);
        QCOMPARE(d->lvSend->columnCount(), 2);
        QCOMPARE(d->lvSend->headerItem()->text(0), headers[0]);
        QCOMPARE(d->lvSend->headerItem()->text(1), headers[1]);
        // Widths are given in twips and converted along the X axis.
        QCOMPARE(d->lvSend->columnWidth(0), Twips::toPxX(1395));
        QCOMPARE(d->lvSend->columnWidth(1), Twips::toPxX(1725));
        QCOMPARE(d->lvSend->width(), Twips::toPxX(3450));
        // Opening records the list kind in program state straight away.
        QCOMPARE(mod->gsMsgKind, kind);
        QCOMPARE(texts(d->lvSend), items);
        // Nothing chosen yet.
        QVERIFY(d->lvSend->selectedItems().isEmpty());
        // With nothing chosen, Send and Clear All are off, Select All is on and the find box holds
        // focus.
        QVERIFY(!d->cmdSend->isEnabled());
        QVERIFY(!d->cmdSelect[0]->isEnabled());
        QVERIFY(d->cmdSelect[1]->isEnabled());
        QCOMPARE(d->focusWidget(), d->txtFind);
        QCOMPARE(d->cmdSelect[0]->text(), QStringLiteral("Clea&r All"));
        QCOMPARE(d->cmdSelect[1]->text(), QStringLiteral("Select &All"));
        QCOMPARE(d->cmdSend->text(), QStringLiteral("&Send"));
        QCOMPARE(d->cmdCancel->text(), QStringLiteral("&Cancel"));
    }

    void listColumnsAndTags()
    {
        open();
        const QTreeWidget* l = d->lvSend;
        QCOMPARE(l->topLevelItem(0)->text(1), QStringLiteral("Smith, Adam"));
        // Each item carries its record number, zero-padded as in the file, under Qt::UserRole in
        // column 0; record 6 listed first shows the tag, not the row, ties an item to its record.
        QCOMPARE(l->topLevelItem(0)->data(0, Qt::UserRole).toString(), QStringLiteral("006"));
        QCOMPARE(l->topLevelItem(3)->text(0), QStringLiteral("carla"));
        QCOMPARE(l->topLevelItem(3)->data(0, Qt::UserRole).toString(), QStringLiteral("001"));
        d->optSndType[0]->click();
        // Switching to groups refills the list with four items whose second column is blank.
        QCOMPARE(texts(l, 1), QStringList(4, QString()));
        QCOMPARE(l->topLevelItem(2)->text(0), QStringLiteral("Night Shift"));
        // Group tags keep the two-digit form of the group file, so group 16 reads "16".
        QCOMPARE(l->topLevelItem(2)->data(0, Qt::UserRole).toString(), QStringLiteral("16"));
    }

    // Switching the send type clears the find text and the selection, resets the buttons and
    // returns to the first column ascending.
    void changingTypeStartsAfresh()
    {
        open();
        // Typed text and Select All leave something for the switch to reset.
        d->txtFind->setText(QStringLiteral("da"));
        d->cmdSelect[1]->click();
        QVERIFY(d->cmdSend->isEnabled());
        d->optSndType[0]->click();
        QCOMPARE(mod->gsMsgKind, QStringLiteral("grp"));
        QVERIFY(d->txtFind->text().isEmpty());
        QVERIFY(d->lvSend->selectedItems().isEmpty());
        QVERIFY(!d->cmdSend->isEnabled());
        QVERIFY(!d->cmdSelect[0]->isEnabled());
        QVERIFY(d->cmdSelect[1]->isEnabled());
        QCOMPARE(d->sortColumn(), 0);
        QCOMPARE(d->sortOrder(), Qt::AscendingOrder);
    }

    // ---- sorting and finding ------------------------------------------------------------------------

    void sorting_data()
    {
        // clicks are header clicks in order; column and order are the sort expected after them and
        // first the login expected on top.
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("first");
        QTest::newRow("opened: first column ascending")
            << QList<int>{} << 0 << int(Qt::AscendingOrder) << "adam";
        // Clicking the sorted column flips it: descending by login puts ida first.
        QTest::newRow("same column toggles") << QList<int>{0} << 0 << int(Qt::DescendingOrder) << "ida";
        QTest::newRow("and back") << QList<int>{0, 0} << 0 << int(Qt::AscendingOrder) << "adam";
        // A new column always starts ascending; by description "Berg, Hans" leads.
        QTest::newRow("other column starts ascending")
            << QList<int>{1} << 1 << int(Qt::AscendingOrder) << "hans";
        // Descending by description puts "Zimmer, Carla" first.
        QTest::newRow("other column twice") << QList<int>{1, 1} << 1 << int(Qt::DescendingOrder) << "carla";
        // Coming back to column 0 starts ascending again, whatever order it had before.
        QTest::newRow("back to first column ascending")
            << QList<int>{0, 1, 0} << 0 << int(Qt::AscendingOrder) << "adam";
    }
    void sorting()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(QString, first);
        open();
        for (int c : clicks) {
            select(d->lvSend, {QStringLiteral("bert")});
            // One item is selected before each click to show that every resort drops the
            // selection.
            d->lvSend_ColumnClick(c);
            QVERIFY(d->lvSend->selectedItems().isEmpty());
        }
        QCOMPARE(d->sortColumn(), column);
        QCOMPARE(int(d->sortOrder()), order);
        QCOMPARE(d->lvSend->topLevelItem(0)->text(0), first);
        // The header's sort indicator follows the dialog's own sort state.
        QCOMPARE(d->lvSend->header()->sortIndicatorSection(), column);
        QCOMPARE(int(d->lvSend->header()->sortIndicatorOrder()), order);
        // Resorting never adds or loses items.
        QCOMPARE(d->lvSend->topLevelItemCount(), 10);
    }

    // Real mouse clicks on the header reach the same sort logic as lvSend_ColumnClick.
    void sortingByHeaderClick()
    {
        open();
        QHeaderView* h = d->lvSend->header();
        auto click = [h](int section) {
            // Five pixels inside the section's left edge, at half the header's height.
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(section) + 5, h->height() / 2));
        };
        click(1);
        QCOMPARE(d->sortColumn(), 1);
        QCOMPARE(d->sortOrder(), Qt::AscendingOrder);
        QCOMPARE(texts(d->lvSend, 1).first(), QStringLiteral("Berg, Hans"));
        click(1);
        QCOMPARE(d->sortOrder(), Qt::DescendingOrder);
        QCOMPARE(texts(d->lvSend, 1).first(), QStringLiteral("Zimmer, Carla"));
        QCOMPARE(h->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    // With no users on file, Select All and a column click change nothing: the sort stays on
    // column 0 and the buttons keep their opening state.
    void emptyListIgnoresButtonsAndColumns()
    {
        writeFile(QStringLiteral("TidingsUsr.dat"), QByteArray());
        open();
        QCOMPARE(d->lvSend->topLevelItemCount(), 0);
        d->cmdSelect[1]->click();
        d->lvSend_ColumnClick(1);
        QCOMPARE(d->sortColumn(), 0);
        QVERIFY(d->cmdSelect[1]->isEnabled());
        QVERIFY(!d->cmdSelect[0]->isEnabled());
        QVERIFY(!d->cmdSend->isEnabled());
    }

    void find_data()
    {
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        // typed is entered key by key; found is the one item the find must select, empty for none.
        QTest::newRow("prefix") << false << "ad"
                                << "adam";
        QTest::newRow("any case") << false << "AD"
                                  << "adam";
        QTest::newRow("mixed-case item") << false << "adE"
                                         << "Adele";
        QTest::newRow("whole name") << false << "bert"
                                    << "bert";
        // Descending, Adele comes before adam, and the find takes the first match in the current
        // order.
        QTest::newRow("first in descending order") << true << "ad"
                                                   << "Adele";
        QTest::newRow("no match") << false << "zz"
                                  << "";
        // Matching is by prefix only.
        QTest::newRow("middle of a name is no prefix") << false << "ert"
                                                       << "";
        // Descriptions are not searched.
        QTest::newRow("second column not searched") << false << "Smith"
                                                    << "";
    }
    void find()
    {
        QFETCH(bool, descending);
        QFETCH(QString, typed);
        QFETCH(QString, found);
        open();
        // One click on the sorted column turns it descending.
        if (descending)
            d->lvSend_ColumnClick(0);
        select(d->lvSend, {QStringLiteral("ida")}); // dropped by the find
        QVERIFY(d->cmdSend->isEnabled());
        // Each keystroke reruns the find, which replaces the selection rather than adding to it.
        QTest::keyClicks(d->txtFind, typed);
        QCOMPARE(selectedTexts(d->lvSend), found.isEmpty() ? QStringList() : QStringList{found});
        QCOMPARE(d->focusWidget(), d->txtFind);
        // The find leaves Send as it was; Enter brings it in line with the selection.
        QVERIFY(d->cmdSend->isEnabled());
        // Enter neither closes the dialog nor sends: it moves focus to the list, sets Send from
        // the selection and makes the match the current item.
        QTest::keyClick(d->txtFind, Qt::Key_Return);
        QVERIFY(d->isVisible());
        QCOMPARE(d->focusWidget(), d->lvSend);
        QCOMPARE(d->cmdSend->isEnabled(), !found.isEmpty());
        if (!found.isEmpty())
            QCOMPARE(d->lvSend->currentItem()->text(0), found);
    }

    // Emptying the find box deselects everything, including the item the earlier text matched.
    void clearingFindSelectsNothing()
    {
        open();
        QTest::keyClicks(d->txtFind, QStringLiteral("ad"));
        QCOMPARE(selectedTexts(d->lvSend), QStringList{"adam"});
        d->txtFind->clear();
        QVERIFY(d->lvSend->selectedItems().isEmpty());
    }

    // ---- selecting ----------------------------------------------------------------------------------

    void selectAllAndClearAll()
    {
        // Select All disables itself, enables Clear All and Send and moves focus to the list;
        // Clear All undoes each of these and returns focus to the find box.
        open();
        d->cmdSelect[1]->click();
        QCOMPARE(d->lvSend->selectedItems().size(), 10);
        QVERIFY(!d->cmdSelect[1]->isEnabled());
        QVERIFY(d->cmdSelect[0]->isEnabled());
        QVERIFY(d->cmdSend->isEnabled());
        QCOMPARE(d->focusWidget(), d->lvSend);
        d->cmdSelect[0]->click();
        QVERIFY(d->lvSend->selectedItems().isEmpty());
        QVERIFY(d->cmdSelect[1]->isEnabled());
        QVERIFY(!d->cmdSelect[0]->isEnabled());
        QVERIFY(!d->cmdSend->isEnabled());
        QCOMPARE(d->focusWidget(), d->txtFind);
    }

    // Plain clicks add and remove items one at a time rather than replacing the selection, and
    // Send follows whether anything remains selected.
    void clickingItemsTogglesSend()
    {
        open();
        // Rows 2 and 4 in the opening order.
        QTreeWidgetItem* bert = d->lvSend->topLevelItem(2);
        QTreeWidgetItem* dora = d->lvSend->topLevelItem(4);
        auto click = [this](QTreeWidgetItem* item) {
            QTest::mouseClick(d->lvSend->viewport(), Qt::LeftButton, {},
                              d->lvSend->visualItemRect(item).center());
        };
        click(bert);
        click(dora);
        QCOMPARE(selectedTexts(d->lvSend), (QStringList{"bert", "dora"}));
        QVERIFY(d->cmdSend->isEnabled());
        click(bert);
        click(dora);
        QVERIFY(d->lvSend->selectedItems().isEmpty());
        QVERIFY(!d->cmdSend->isEnabled());
    }

    // Cancel resets the dialog and the program's send state but leaves the dialog open.
    void cancelResetsWithoutClosing()
    {
        open();
        QTest::keyClicks(d->txtFind, QStringLiteral("gr"));
        d->cmdSelect[1]->click();
        // Flag and mask are set by hand to show Cancel clears program state it did not set itself.
        mod->gbSendPending = true;
        mod->gsGroupMask = QStringLiteral("xxoooooooooooooo");
        d->cmdCancel->click();
        QVERIFY(d->isVisible());
        QVERIFY(mod->gsMsgKind.isEmpty());
        QCOMPARE(mod->gsGroupMask, QStringLiteral("oooooooooooooooo"));
        QVERIFY(!mod->gbSendPending);
        QVERIFY(d->txtFind->text().isEmpty());
        QVERIFY(d->lvSend->selectedItems().isEmpty());
        QVERIFY(d->cmdSelect[1]->isEnabled());
        QVERIFY(!d->cmdSelect[0]->isEnabled());
        QVERIFY(!d->cmdSend->isEnabled());
        QCOMPARE(d->focusWidget(), d->txtFind);
        // A choice made after Cancel still goes to the list on show.
        select(d->lvSend, {QStringLiteral("emil")});
        // The list is built from the selection made after Cancel.
        d->cmdSend->click();
        QVERIFY(!d->isVisible());
        QVERIFY(mod->gbSendPending);
        QCOMPARE(mod->gsMsgKind, QStringLiteral("usr"));
        QVERIFY(mod->gsSendList.contains(QStringLiteral("usr|emil|maria|") + kSent));
    }

    // Escape, Alt+F4 and the close box end the dialog without a send.
    void closingWithoutSending_data()
    {
        // how selects one of the three ways of closing.
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("Alt+F4") << "alt+f4";
        QTest::newRow("close box") << "close";
    }
    void closingWithoutSending()
    {
        QFETCH(QString, how);
        open();
        d->cmdSelect[1]->click();
        mod->gsGroupMask = QStringLiteral("xooooooooooooooo");
        // Escape goes to the find box and Alt+F4 to the list, as keys from the user would.
        if (how == QLatin1String("escape"))
            QTest::keyClick(d->txtFind, Qt::Key_Escape);
        else if (how == QLatin1String("alt+f4"))
            QTest::keyClick(d->lvSend, Qt::Key_F4, Qt::AltModifier);
        else
            QVERIFY(d->close());
        QVERIFY(!d->isVisible());
        // Every way ends Rejected, with nothing pending, the mask reset, no file saved and the
        // composed text unsigned.
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QVERIFY(!mod->gbSendPending);
        QCOMPARE(mod->gsGroupMask, QStringLiteral("oooooooooooooooo"));
        QVERIFY(messageFiles().isEmpty());
        QCOMPARE(w->txtMsgOut->toPlainText(), QStringLiteral("Lunch at noon"));
    }

    // ---- sending ------------------------------------------------------------------------------------

    void sendToUsers_data()
    {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QStringList>("entries");
        // Shared tail of each user entry: sender and saved file name. Each row lists one slot per
        // listed item in display order, empty where not chosen; Adele, dora and ida sit at rows 1,
        // 4 and 9.
        const QString t = QStringLiteral("|maria|") + kSent;
        // A key listed with capitals goes out in lower case, the name its PC knows itself by.
        QTest::newRow("three of ten")
            << QStringList{"Adele", "dora", "ida"}
            << QStringList{"", "usr|adele" + t, "", "", "usr|dora" + t, "", "", "", "", "usr|ida" + t};
        // A single choice still fills all ten slots.
        QTest::newRow("one") << QStringList{"adam"}
                             << QStringList{"usr|adam" + t, "", "", "", "", "", "", "", "", ""};
    }
    void sendToUsers()
    {
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, entries);
        open();
        select(d->lvSend, chosen);
        QVERIFY(d->cmdSend->isEnabled());
        // A real mouse click, to go through the button's own event handling.
        QTest::mouseClick(d->cmdSend, Qt::LeftButton);
        QVERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(mod->gsMsgKind, QStringLiteral("usr"));
        QCOMPARE(mod->gsSendList, entries);
        // The count is the number of slots, ten, not the number chosen.
        QCOMPARE(int(mod->giSendCount), 10);
        QVERIFY(mod->gbSendPending);
        // No message file name is left in program state once the send is built.
        QVERIFY(mod->gsMsgFile.isEmpty());
        // The popup label is emptied for the send to come.
        QVERIFY(w->lblPopUpMsg->text().isEmpty());
        // A good send raises no box.
        QVERIFY(MsgBox::Seam::shown().isEmpty());
    }

    void sendToGroups_data()
    {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QString>("mask");
        // Each chosen group puts 'x' at its number minus one in the 16-character mask: groups 2
        // and 16 mark the second and last places.
        QTest::newRow("groups 2 and 16") << QStringList{"Accounts", "Night Shift"} << "oxooooooooooooox";
        // Group 1 alone marks the first place.
        QTest::newRow("all users") << QStringList{"All Users"} << "xooooooooooooooo";
        // Groups 1, 2, 5 and 16 mark places 1, 2, 5 and 16.
        QTest::newRow("every named group")
            << QStringList{"Accounts", "All Users", "Night Shift", "Sales"} << "xxooxoooooooooox";
    }
    void sendToGroups()
    {
        QFETCH(QStringList, chosen);
        QFETCH(QString, mask);
        mod->gsUserSndType = QStringLiteral("g");
        open();
        select(d->lvSend, chosen);
        d->cmdSend->click();
        QVERIFY(!d->isVisible());
        QCOMPARE(mod->gsMsgKind, QStringLiteral("grp"));
        // All chosen groups go out as one entry, not one per group.
        QCOMPARE(mod->gsSendList, QStringList{"grp|" + mask + "|maria|" + kSent});
        QVERIFY(mod->gbSendPending);
        // The dialog's mask is reset as it closes; the datagram keeps its copy.
        QCOMPARE(mod->gsGroupMask, QStringLiteral("oooooooooooooooo"));
    }

    // Beside the message its addressing: the broadcast texts, one a line, hidden; nothing with the
    // setting off; a file that cannot be written leaves the send as it was.
    void addressingBesideTheMessage_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QString>("missed");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QByteArray>("addressing");
        // Each line of the addressing file is one send-list entry ended with CR LF.
        const QByteArray t = "|maria|" + kSent.toLatin1() + "\r\n";
        // Users appear in display order, Adele before dora, whatever order they were chosen in.
        QTest::newRow("users") << "u" << QStringList{"dora", "Adele"} << "" << true
                               << QByteArray("usr|adele" + t + "usr|dora" + t);
        // missed is the Missed value written to TidingsSys.ini; empty leaves the file unwritten
        // and the setting absent.
        QTest::newRow("groups") << "g" << QStringList{"Accounts", "Night Shift"} << "True" << true
                                << QByteArray("grp|oxooooooooooooox" + t);
        // Missed=False writes no addressing file.
        QTest::newRow("setting off") << "u" << QStringList{"dora"} << "False" << true << QByteArray();
        // A failing write leaves no file, yet the send stays pending and no box is shown.
        QTest::newRow("cannot be written") << "u" << QStringList{"dora"} << "True" << false << QByteArray();
    }
    void addressingBesideTheMessage()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, chosen);
        QFETCH(QString, missed);
        QFETCH(bool, writable);
        QFETCH(QByteArray, addressing);
        if (!missed.isEmpty())
            writeFile(QStringLiteral("TidingsSys.ini"), "[Messages]\r\nMissed=" + missed.toLatin1() + "\r\n");
        mod->gsUserSndType = type;
        open();
        // The hook returns false with a reason; the row checks that no box follows.
        if (!writable)
            d->writeAddressing = [](const QString&, const QString&, const QStringList&, QString* why) {
                *why = QStringLiteral("disk full");
                return false;
            };
        select(d->lvSend, chosen);
        d->cmdSend->click();
        QVERIFY(!d->isVisible());
        QVERIFY(mod->gbSendPending);
        QVERIFY(MsgBox::Seam::shown().isEmpty());
        // The addressing file takes the message's fourteen-digit stem with a .to extension.
        const QString to = QStringLiteral("20260704092905.to");
        QFile file(QDir(msgPath()).filePath(to));
        QCOMPARE(file.exists(), !addressing.isEmpty());
        if (addressing.isEmpty())
            return;
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), addressing);
        QVERIFY(HiddenFiles::isHidden(msgPath(), to));
        // Both the addressing file and the message end up hidden.
        QVERIFY(HiddenFiles::isHidden(msgPath(), kSent));
        // Written back as a default when the setting was missing.
        if (missed.isEmpty()) {
            // With the setting absent the dialog wrote Missed=True back as the default, in the
            // same CR LF form.
            QFile ini(dir->filePath(QStringLiteral("TidingsSys.ini")));
            QVERIFY(ini.open(QIODevice::ReadOnly));
            QCOMPARE(ini.readAll(), QByteArray("[Messages]\r\nMissed=True\r\n"));
        }
    }

    // After Cancel, BuildSendList builds nothing, although Select All had chosen every user.
    void buildSendListAfterCancelBuildsNothing()
    {
        open();
        d->cmdSelect[1]->click();
        d->cmdCancel_Click();
        // A marker: any list BuildSendList wrote would replace it.
        mod->gsSendList = QStringList{"kept"};
        d->BuildSendList();
        QVERIFY(!mod->gbSendPending);
        QCOMPARE(mod->gsSendList, QStringList{"kept"});
    }

    // Run shows the dialog modally and hands back whether a send waits.
    void runReturnsWhetherASendWaits()
    {
        // Queued with zero delay, this runs once Run's modal loop processes events, the first
        // point at which its dialog can be driven.
        QTimer::singleShot(0, this, [this] {
            // While Run is open its dialog is found among w's children.
            auto* dialog = w->findChild<frmTidingsSndMsg*>();
            QVERIFY(dialog);
            // Run builds its own dialog, so the clock is fixed here, before Send, to get the same
            // file name.
            mod->clock = std::make_shared<MockClock>(QDateTime(QDate(2026, 7, 4), QTime(9, 29, 5)));
            select(dialog->lvSend, {QStringLiteral("greta")});
            dialog->cmdSend->click();
        });
        const OutgoingSend sent = frmTidingsSndMsg::Run(*mod, w->outgoingMessage());
        QVERIFY(sent.pending);
        // greta is row 7 of ten in the opening order.
        QCOMPARE(sent.list.at(7), QStringLiteral("usr|greta|maria|") + kSent);
        QCOMPARE(mod->gsSendList.at(7), QStringLiteral("usr|greta|maria|") + kSent);
        // Run destroys its dialog before returning.
        QVERIFY(w->findChildren<frmTidingsSndMsg*>().isEmpty());
        // Cleared so the second result can come only from the second dialog.
        mod->gbSendPending = false;
        QTimer::singleShot(0, this, [this] {
            auto* dialog = w->findChild<frmTidingsSndMsg*>();
            QVERIFY(dialog);
            dialog->reject();
        });
        // A rejected dialog reports nothing pending.
        QVERIFY(!frmTidingsSndMsg::Run(*mod, w->outgoingMessage()).pending);
    }

    // Given only a document and the window's routines, the dialog signs and saves the document, calls
    // the routines, and hands back what it built; the program state holds the same.
    void handsBackWhatItBuilt_data()
    {
        // Send type and choice per row; kind, list and count are what sent() must return.
        QTest::addColumn<QString>("sndType");
        QTest::addColumn<QStringList>("chosen"); // empty: the dialog is closed with Escape
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<int>("count");
        const QString t = QStringLiteral("|maria|") + kSent;
        QTest::newRow("users") << "u" << QStringList{"bert", "ida"} << "usr"
                               << QStringList{"", "", "usr|bert" + t, "", "", "", "", "", "", "usr|ida" + t}
                               << 10;
        QTest::newRow("groups") << "g" << QStringList{"Sales", "All Users"} << "grp"
                                << QStringList{"grp|xoooxooooooooooo" + t} << 1;
        QTest::newRow("closed without a send") << "u" << QStringList{} << "" << QStringList{} << 0;
    }
    void handsBackWhatItBuilt()
    {
        QFETCH(QString, sndType);
        QFETCH(QStringList, chosen);
        QFETCH(QString, kind);
        QFETCH(QStringList, list);
        QFETCH(int, count);
        // With the main window gone, the dialog must work through the message it is given alone.
        w.reset(); // no main window at all
        mod->gsUserSndType = sndType;
        mod->clock = std::make_shared<MockClock>(QDateTime(QDate(2026, 7, 4), QTime(9, 29, 5)));
        // A bare document and three routines, each recording its call in calls.
        QTextDocument doc(QStringLiteral("Lunch at noon"));
        QStringList calls;
        OutgoingMessage message;
        message.document = &doc;
        message.lockDrawing = [&calls](bool suspend) { calls << (suspend ? "lock" : "unlock"); };
        message.caretToEnd = [&calls] { calls << "caret"; };
        message.setStatus = [&calls](const QString& text) { calls << "status:" + text; };
        frmTidingsSndMsg dialog(*mod, message);
        // No waiting during retries.
        dialog.pause = [](int) {};
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (chosen.isEmpty()) {
            QTest::keyClick(dialog.txtFind, Qt::Key_Escape);
        } else {
            select(dialog.lvSend, chosen);
            dialog.cmdSend->click();
        }
        QVERIFY(!dialog.isVisible());
        const OutgoingSend sent = dialog.sent();
        QCOMPARE(sent.kind, kind);
        QCOMPARE(sent.list, list);
        QCOMPARE(int(sent.count), count);
        QCOMPARE(sent.pending, !chosen.isEmpty());
        if (chosen.isEmpty()) {
            QVERIFY(calls.isEmpty());
            QCOMPARE(doc.toPlainText(), QStringLiteral("Lunch at noon"));
            QVERIFY(!mod->gbSendPending);
            return;
        }
        // On a send the status is cleared, drawing suspended, the caret moved to the end and
        // drawing resumed, in that order; Escape calls none of them.
        QCOMPARE(calls, (QStringList{"status:", "lock", "caret", "unlock"}));
        // The signature goes on a new line after the text.
        QCOMPARE(doc.toPlainText(), QStringLiteral("Lunch at noon\n") + kSignature);
        QCOMPARE(messageFiles(), QStringList{kSent});
        QCOMPARE(mod->gsMsgKind, sent.kind);
        QCOMPARE(mod->gsSendList, sent.list);
        QCOMPARE(mod->gbSendPending, sent.pending);
        // The count is compared for the users row only.
        if (kind == QLatin1String("usr"))
            QCOMPARE(mod->giSendCount, sent.count);
    }

    void savedFileIsSignedAndHidden()
    {
        open();
        select(d->lvSend, {QStringLiteral("bert")});
        d->cmdSend->click();
        QCOMPARE(messageFiles(), QStringList{kSent});
        QVERIFY(HiddenFiles::isHidden(msgPath(), kSent));
        // Hiding worked at the first try, so no pause was asked for.
        QVERIFY(pauses.isEmpty());

        QTextDocument doc;
        QString error;
        // Reads the saved RTF back, to check the file and not only the editor.
        QVERIFY2(Rtf::loadFile(QDir(msgPath()).filePath(kSent), &doc, &error), qPrintable(error));
        QTextBlock last = doc.lastBlock();
        // Trailing empty blocks from loading are skipped to reach the signature.
        while (last.isValid() && last.text().isEmpty())
            last = last.previous();
        QCOMPARE(last.text(), kSignature);
        QCOMPARE(doc.firstBlock().text(), QStringLiteral("Lunch at noon"));
        // Message and signature are adjacent blocks, with no blank line between.
        QCOMPARE(doc.firstBlock().next(), last);
        // Every fragment of the signature is plain 10-point black, whatever the body's format.
        for (auto it = last.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            QCOMPARE(f.fontPointSize(), 10.0);
            QCOMPARE(f.foreground().color(), QColor(Qt::black));
            QVERIFY(f.fontWeight() <= QFont::Normal);
            QVERIFY(!f.fontItalic());
            QVERIFY(!f.fontUnderline());
        }
        // The message itself keeps its own type.
        const QTextCharFormat body = doc.firstBlock().begin().fragment().charFormat();
        // The body keeps its 14-point bold red.
        QCOMPARE(body.fontPointSize(), 14.0);
        QVERIFY(body.fontWeight() >= QFont::Bold);
        QCOMPARE(body.foreground().color(), QColor(Qt::red));
        // The composed text in the main window carries the same line, the caret at its end.
        QCOMPARE(w->txtMsgOut->toPlainText(), QStringLiteral("Lunch at noon\n") + kSignature);
        // characterCount includes the final paragraph separator, so one less is the end of the
        // text.
        QCOMPARE(w->txtMsgOut->textCursor().position(), w->txtMsgOut->document()->characterCount() - 1);
    }

    void emptyMessageIsStillSigned()
    {
        w->txtMsgOut->clear();
        // 24-hour format writes the time as 17:05 with no am or pm.
        mod->gsTimeFormat = QStringLiteral("24hr");
        open();
        // Set after open: both the file name and the signature follow this later time, so both are
        // taken at send.
        mod->clock = std::make_shared<MockClock>(QDateTime(QDate(2026, 11, 30), QTime(17, 5, 0)));
        select(d->lvSend, {QStringLiteral("bert")});
        d->cmdSend->click();
        QTextDocument doc;
        QVERIFY(Rtf::loadFile(QDir(msgPath()).filePath(QStringLiteral("20261130170500.rtf")), &doc));
        // An empty message is signed too; trimmed ignores surrounding whitespace.
        QVERIFY(doc.toPlainText().trimmed().endsWith(QStringLiteral("From: maria, 11/30/26 @ 17:05")));
    }

    // A second send within the same clock second keeps the first file: the new one gets a -2
    // suffix, and both are hidden.
    void twoSendsInOneSecondKeepBothFiles()
    {
        open();
        select(d->lvSend, {QStringLiteral("bert")});
        d->cmdSend->click();
        // Row 2 holds the chosen login.
        const QString first = mod->gsSendList.at(2);
        // A fresh message, since the first send signed the editor text.
        composeMessage();
        open();
        select(d->lvSend, {QStringLiteral("bert")});
        d->cmdSend->click();
        QCOMPARE(first, QStringLiteral("usr|bert|maria|20260704092905.rtf"));
        QCOMPARE(mod->gsSendList.at(2), QStringLiteral("usr|bert|maria|20260704092905-2.rtf"));
        QCOMPARE(messageFiles(), (QStringList{"20260704092905-2.rtf", "20260704092905.rtf"}));
        QVERIFY(HiddenFiles::isHidden(msgPath(), QStringLiteral("20260704092905-2.rtf")));
        QVERIFY(HiddenFiles::isHidden(msgPath(), kSent));
    }

    void hidingIsRetried_data()
    {
        // failures is how many hide calls the hook fails before using the real call; attempts the
        // tries expected.
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("attempts");
        // At most twelve tries with a 500 ms pause between two, so three failures give four tries
        // and three pauses.
        QTest::newRow("first attempt") << 0 << 1;
        QTest::newRow("after three failures") << 3 << 4;
        QTest::newRow("last attempt") << 11 << 12;
        // After twelve failed tries the dialog gives up hiding but still completes the send.
        QTest::newRow("never: the send goes on") << 100 << 12;
    }
    void hidingIsRetried()
    {
        QFETCH(int, failures);
        QFETCH(int, attempts);
        open();
        int tried = 0;
        d->hideFile = [&tried, failures](const QString& dir, const QString& name) {
            // Every call is counted; once past failures the real setHidden decides.
            return ++tried > failures && HiddenFiles::setHidden(dir, name, true);
        };
        select(d->lvSend, {QStringLiteral("bert")});
        d->cmdSend->click();
        QCOMPARE(tried, attempts);
        QCOMPARE(pauses, QList<int>(attempts - 1, 500));
        QVERIFY(!d->isVisible());
        QVERIFY(mod->gbSendPending);
        QCOMPARE(messageFiles(), QStringList{kSent});
        // Hidden only when a try within the twelve succeeded.
        QCOMPARE(HiddenFiles::isHidden(msgPath(), kSent), failures < attempts);
    }

    // ---- failures -----------------------------------------------------------------------------------

    void failures_data()
    {
        // fault picks how the send is made to fail; message is the start of the single box
        // expected.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing selected") << "unselected"
                                          << "Select at least one recipient for the message.";
        // A vanished folder and a file in its place both give error 76.
        QTest::newRow("messages folder vanished") << "missing"
                                                  << "cmdSend_Click Error # 76\r";
        QTest::newRow("messages folder is a file") << "file"
                                                   << "cmdSend_Click Error # 76\r";
        // A read-only folder and a failing save both give error 75.
        QTest::newRow("read-only messages folder") << "readonly"
                                                   << "cmdSend_Click Error # 75\r";
        QTest::newRow("save fails") << "save"
                                    << "cmdSend_Click Error # 75\r";
    }
    void failures()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        open();
        select(d->lvSend, {QStringLiteral("bert")});
        if (fault == QLatin1String("unselected")) {
            // A find without a match drops the selection but leaves Send enabled.
            QTest::keyClicks(d->txtFind, QStringLiteral("zz"));
            QVERIFY(d->cmdSend->isEnabled());
        } else if (fault == QLatin1String("missing")) {
            QVERIFY(QDir(msgPath()).removeRecursively());
        } else if (fault == QLatin1String("file")) {
            QVERIFY(QDir(msgPath()).removeRecursively());
            writeFile(QStringLiteral("Messages"), "not a folder");
        } else if (fault == QLatin1String("readonly")) {
            // Write permission is taken from the folder.
            QVERIFY(QFile::setPermissions(msgPath(), QFile::ReadOwner | QFile::ExeOwner));
            QFile probe(QDir(msgPath()).filePath(QStringLiteral("probe")));
            // When a write still succeeds, as for a superuser, the case cannot be shown and is
            // skipped.
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QSKIP("permissions do not bind this user");
            }
        } else if (fault == QLatin1String("save")) {
            // The save hook fails with a reason, as a real save could.
            d->saveMessage = [](const QString&, const QTextDocument*, QString* error) {
                *error = QStringLiteral("disk full");
                return false;
            };
        }
        // Queues the seam's answer for the box the failed send raises.
        MsgBox::Seam::setNextAnswer(1);
        d->cmdSend->click();

        // Every fault raises exactly one box and leaves the dialog open, nothing pending, no
        // message file name and the editor unsigned.
        QCOMPARE(MsgBox::Seam::shown().size(), 1);
        QVERIFY2(MsgBox::Seam::shown().first().text.startsWith(message),
                 qPrintable(MsgBox::Seam::shown().first().text));
        QVERIFY(d->isVisible());
        QVERIFY(!mod->gbSendPending);
        QVERIFY(mod->gsMsgFile.isEmpty());
        QCOMPARE(w->txtMsgOut->toPlainText(), QStringLiteral("Lunch at noon"));
        // A failed save leaves no file behind.
        if (fault == QLatin1String("save"))
            QVERIFY(messageFiles().isEmpty());
        if (fault == QLatin1String("unselected")) {
            // With nothing selected Send is turned off, and the box is a kind-2 popup with a
            // single OK button.
            QVERIFY(!d->cmdSend->isEnabled());
            QCOMPARE(MsgBox::Seam::shown().first().position, QStringLiteral("popup"));
            QCOMPARE(int(MsgBox::Seam::shown().first().kind), 2);
            QCOMPARE(MsgBox::Seam::shown().first().button1, QStringLiteral("&OK"));
        }

        // Put right, the next attempt sends and signs once.
        cleanup();
        // cleanup and init rebuild the fixture, restoring permissions and the folder, so the retry
        // runs on a fresh setup.
        init();
        open();
        select(d->lvSend, {QStringLiteral("bert")});
        d->cmdSend->click();
        QVERIFY(mod->gbSendPending);
        // Signed once, though the failed attempt ran before it.
        QCOMPARE(signatureCount(), 1);
    }

    // ---- after the dialog: datagrams meanwhile, a failed broadcast -----------------------------------

    // Datagrams handled while the dialog lets events run leave the send as it was: the kind, the list
    // and the console's command are the sender's.
    void datagramsDuringTheSend_data()
    {
        // Each row is one incoming datagram handled in the middle of the send.
        QTest::addColumn<QByteArray>("datagram");
        QTest::newRow("message to this user") << QByteArray("usr|maria|peter|20260704092901.rtf");
        QTest::newRow("message to a group of this user")
            << QByteArray("grp|xooooooooooooooo|peter|20260704092902.rtf");
        QTest::newRow("message to another user") << QByteArray("usr|bert|peter|20260704092903.rtf");
        QTest::newRow("command to another PC") << QByteArray("ctu|bert|plywav|ding|");
        QTest::newRow("scheduler's answer") << QByteArray("schupdpc-accounts");
        QTest::newRow("junk") << QByteArray("xyz|1|2|3");
    }
    void datagramsDuringTheSend()
    {
        QFETCH(QByteArray, datagram);
        // This user is in group 1, so the second row addresses them and the first does so
        // directly; the rest address others or are no messages.
        mod->gsUserGroups = QStringLiteral("xooooooooooooooo");
        mod->gsComputerName = QStringLiteral("pc-accounts");
        mod->gsPort = QStringLiteral("47311");
        // A console command already waiting, which the datagrams must leave as it is.
        mod->gsCtlCommand = QStringLiteral("shtdwn|");
        // Keeps any load retries the window makes while handling a datagram to one millisecond.
        w->loadRetryMs = 1;
        open();
        select(d->lvSend, {QStringLiteral("bert")});
        // Both hooks handle the datagram mid-send, during the save and during the hiding, where
        // the dialog lets events run.
        d->saveMessage = [this, datagram](const QString& path, const QTextDocument* doc, QString* error) {
            w->handleDatagram(datagram);
            return Rtf::saveFile(path, doc, error);
        };
        d->hideFile = [this, datagram](const QString& dir, const QString& name) {
            w->handleDatagram(datagram);
            return HiddenFiles::setHidden(dir, name, true);
        };
        d->cmdSend->click();
        QVERIFY(!d->isVisible());
        QCOMPARE(mod->gsMsgKind, QStringLiteral("usr"));
        QVERIFY(mod->gbSendPending);
        QCOMPARE(mod->gsCtlCommand, QStringLiteral("shtdwn|"));
        QStringList sent;
        // Captures broadcasts instead of sending; empty writes are not recorded and report a size
        // of zero.
        w->broadcastDatagram = [&sent](const QByteArray& bytes, quint16) {
            if (!bytes.isEmpty())
                sent << QString::fromLatin1(bytes);
            return qint64(bytes.size());
        };
        // Only the entry the dialog built goes out, the label is set again and the not-sent flag
        // stays clear.
        QVERIFY(w->sendPending());
        QCOMPARE(sent, QStringList{"usr|bert|maria|" + kSent});
        QCOMPARE(w->lblPopUpMsg->text(), QStringLiteral("Outgoing message has been sent..."));
        QVERIFY(!mod->gbMsgNotSent);
    }

    // The window manager may activate the main window while the list goes out (events run between the
    // datagrams): the activation finds nothing left to send, and every datagram goes out once.
    void activationWhileSendingSendsOnce()
    {
        mod->gsPort = QStringLiteral("47313");
        open();
        select(d->lvSend, {QStringLiteral("bert"), QStringLiteral("dora")});
        d->cmdSend->click();
        QVERIFY(mod->gbSendPending);
        QStringList sent;
        // Each non-empty datagram calls Form_Activate, as an activation between datagrams would.
        w->broadcastDatagram = [this, &sent](const QByteArray& bytes, quint16) {
            if (!bytes.isEmpty()) {
                sent << QString::fromLatin1(bytes);
                w->Form_Activate();
            }
            return qint64(bytes.size());
        };
        QVERIFY(w->sendPending());
        const QString t = QStringLiteral("|maria|") + kSent;
        // Each datagram exactly once, in list order, despite the nested activations.
        QCOMPARE(sent, (QStringList{"usr|bert" + t, "usr|dora" + t}));
        QVERIFY(!mod->gbSendPending);
        QVERIFY(MsgBox::Seam::shown().isEmpty());
    }

    // A broadcast that fails is reported; the file stays, and Send broadcasts the same list again without
    // a second signature or file. Edited after the failure, the text goes through the dialog again.
    void failedBroadcast_data()
    {
        // Whether the text is edited after the failure, before Send is pressed again.
        QTest::addColumn<bool>("editedAfter");
        QTest::newRow("sent again as it was") << false;
        QTest::newRow("edited, then sent afresh") << true;
    }
    void failedBroadcast()
    {
        QFETCH(bool, editedAfter);
        mod->gsPort = QStringLiteral("47312");
        // Marks the window's first activation as already done.
        mod->gbFirstActivate = false;
        open();
        select(d->lvSend, {QStringLiteral("bert"), QStringLiteral("dora")});
        d->cmdSend->click();
        QVERIFY(mod->gbSendPending);
        // Set by the test before the broadcast; the failed broadcast leaves it set and the later
        // good one clears it.
        mod->gbMsgNotSent = true;
        bool fail = true;
        QStringList sent;
        // While fail holds, every non-empty write returns -1; once cleared, writes are recorded
        // and succeed.
        w->broadcastDatagram = [&](const QByteArray& bytes, quint16) -> qint64 {
            if (bytes.isEmpty())
                return 0;
            if (fail)
                return -1;
            sent << QString::fromLatin1(bytes);
            return bytes.size();
        };
        // A failed broadcast returns false, shows a kind-3 error box and sets the label to not
        // sent; the pending flag is cleared but the saved file stays.
        QVERIFY(!w->sendPending());
        const ShownMsgBox report = MsgBox::Seam::shown().last();
        QVERIFY2(report.text.startsWith(QStringLiteral("sendPending Error # ")), qPrintable(report.text));
        QCOMPARE(int(report.kind), 3);
        QCOMPARE(w->lblPopUpMsg->text(), QStringLiteral("Outgoing message has not been sent..."));
        QVERIFY(mod->gbMsgNotSent);
        QVERIFY(!mod->gbSendPending);
        QCOMPARE(messageFiles(), QStringList{kSent});
        QVERIFY(sent.isEmpty());
        // The activation that closing the dialog brings may have made that try before Send's own call:
        // the second call finds nothing waiting and keeps the failure for Send to try again.
        const int reports = MsgBox::Seam::shown().size();
        QVERIFY(!w->sendPending());
        QVERIFY(mod->gbMsgNotSent);
        QCOMPARE(w->lblPopUpMsg->text(), QStringLiteral("Outgoing message has not been sent..."));
        QCOMPARE(MsgBox::Seam::shown().size(), reports);

        int dialogs = 0;
        // Counts dialog openings and returns an empty result, showing whether Send went through
        // the dialog again.
        w->sendDialog = [&dialogs] {
            ++dialogs;
            return OutgoingSend();
        };
        fail = false;
        if (editedAfter) {
            w->txtMsgOut->moveCursor(QTextCursor::End);
            w->txtMsgOut->insertPlainText(QStringLiteral(" PS"));
            // The edited text goes through the dialog, whose empty result broadcasts nothing.
            w->cmdSend_Click();
            QCOMPARE(dialogs, 1);
            QVERIFY(sent.isEmpty());
            return;
        }
        // Unedited, Send rebroadcasts the kept list without the dialog, a second signature or a
        // new file.
        w->cmdSend_Click();
        QCOMPARE(dialogs, 0);
        const QString t = QStringLiteral("|maria|") + kSent;
        QCOMPARE(sent, (QStringList{"usr|bert" + t, "usr|dora" + t}));
        QCOMPARE(w->lblPopUpMsg->text(), QStringLiteral("Outgoing message has been sent..."));
        QVERIFY(!mod->gbMsgNotSent);
        QCOMPARE(signatureCount(), 1);
        QCOMPARE(messageFiles(), QStringList{kSent});
        // Sent now: a further press only says so.
        w->cmdSend_Click();
        QCOMPARE(MsgBox::Seam::shown().last().text,
                 QStringLiteral("The current message has been already sent..."));
        // The further press broadcasts nothing more.
        QCOMPARE(sent.size(), 2);
    }

    // A failed save takes the signature off again, so the retry signs only once.
    void retryAfterSaveErrorSignsOnce()
    {
        open();
        select(d->lvSend, {QStringLiteral("bert")});
        bool fail = true;
        d->saveMessage = [&fail](const QString& path, const QTextDocument* doc, QString* error) {
            if (fail) {
                *error = QStringLiteral("disk full");
                return false;
            }
            return Rtf::saveFile(path, doc, error);
        };
        MsgBox::Seam::setNextAnswer(1);
        d->cmdSend->click();
        QCOMPARE(signatureCount(), 0);
        QVERIFY(d->isVisible());
        // The body keeps its type after the line was taken off again.
        QTextCursor c(w->txtMsgOut->document());
        // The format at the end of the text is the body's, not the signature's.
        c.movePosition(QTextCursor::End);
        QCOMPARE(c.charFormat().fontPointSize(), 14.0);
        fail = false;
        d->cmdSend->click();
        QVERIFY(!d->isVisible());
        QCOMPARE(signatureCount(), 1);
        QCOMPARE(messageFiles(), QStringList{kSent});
        QVERIFY(mod->gbSendPending);
    }
};

// QTEST_MAIN supplies main with a QApplication, which the widgets need.
QTEST_MAIN(TestSendDialog)
#include "tst_send_dialog.moc"
