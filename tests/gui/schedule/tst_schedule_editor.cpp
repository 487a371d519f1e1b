// The schedule editor: what it lists, when Add and Update are offered, the questions it asks, the time
// boxes' keys, the records it writes (byte for byte), free slots, the full file, stored schedules shown
// and updated, damaged files, the reload request and the scheduler's answer, and the date picker.
#include "client/modTidings.h"
#include "client/schedule/frmTidingsCalendar.h"
#include "client/schedule/frmTidingsSchedule.h"
#include "common/ui/directorylists.h"
#include "tests/mock/mockclock.h"
#include "tests/mock/readonlyfiles.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkInterface>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUdpSocket>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

namespace
{
// A TidingsGrp.dat record: GrpNo (2), GrpName (20), carriage return.
QByteArray grpRecord(int n, const char* name)
{
    // GrpNo is zero-padded to two digits and the name is padded or, with the truncate flag, cut to
    // exactly 20 bytes, so each group record is 23 bytes; grpRecord(2, "Accounts") gives "02",
    // then "Accounts" with 12 spaces, then the carriage return.
    return QByteArray::number(n).rightJustified(2, '0') + QByteArray(name).leftJustified(20, ' ', true) +
           "\r";
}
// A TidingsUsr.dat record offered in the send lists.
QByteArray usrRecord(int n, const char* login, const char* desc)
{
    // RecNo is zero-padded to three digits; the fixed run of letters after it is the same for
    // every user.
    QByteArray r = QByteArray::number(n).rightJustified(3, '0') + "cpxoooooooooooooooy ";
    // Login and description are padded to 24 and 40 bytes but not cut, so a longer text would
    // lengthen the record; the fixtures keep to short names.
    r += QByteArray(login).leftJustified(24, ' ') + QByteArray(desc).leftJustified(40, ' ');
    // The tail of fixed letters and blank runs is the same for each user, so only the number,
    // login and description differ between anna, ben and bert.
    r += "g" + QByteArray(16, ' ') + "10" + QByteArray(8, ' ') + "ff" + QByteArray(30, ' ') + "\r";
    return r;
}
// A TidingsSch.dat record: RecNo, then bytes 3..34 (type, date, day, time, recipient type and number)
// written out, then sender, recipient and message file.
QByteArray schRecord(int n, const char* typeToNo, const char* by, const char* to, const char* file)
{
    // typeToNo must be exactly 32 bytes; in the fixtures that is a 6-byte type word, a 10-byte
    // date, a 3-byte weekday, a 5-byte time, a 3-byte AM/PM, a 3-byte Grp/Usr tag and a 2-byte
    // number, as in "Once  07/20/2026   08:15 AMGrp02".
    QByteArray r = QByteArray::number(n).rightJustified(3, '0') + typeToNo;
    // Sender and recipient are padded to 24 bytes each, so they end at offset 83, where the
    // 128-byte message file field starts.
    r += QByteArray(by).leftJustified(24, ' ') + QByteArray(to).leftJustified(24, ' ');
    // 3 + 32 + 24 + 24 + 128 + 1 carriage return makes 212 bytes; a typeToNo of the wrong width
    // stops the whole run at the check below rather than shifting every later offset in a written
    // file.
    r += QByteArray(file).leftJustified(128, ' ') + "\r";
    if (r.size() != 212)
        qFatal("schedule fixture of %d bytes", int(r.size()));
    return r;
}
QByteArray freeRecord(int n)
{
    // A free slot keeps its RecNo and blanks the other 208 bytes before the carriage return, so it
    // is the same 212 bytes as a stored schedule; deletedSlotReused expects a deleted record to
    // become exactly this.
    return QByteArray::number(n).rightJustified(3, '0') + QByteArray(208, ' ') + "\r";
}
// Five stored schedules: once, weekly, daily, a user's, and one whose recipient left the directory.
QByteArray fiveSchedules()
{
    // The recipient numbers point into the init() fixtures: Grp02 is Accounts, Grp05 Sales, Grp01
    // All Users and Usr03 bert, while Usr09 names no user and missing.rtf no file, which is what
    // makes record 5 the one whose recipient and file are gone.
    return schRecord(1, "Once  07/20/2026   08:15 AMGrp02", "anna", "Accounts", "a.rtf") +
           schRecord(2, "Day             Mon05:30 PMGrp05", "anna", "Sales", "b.rtf") +
           schRecord(3, "Daily              12:00 PMGrp01", "ben", "All Users", "a.rtf") +
           schRecord(4, "Day             Fri09:00 AMUsr03", "anna", "bert", "b.rtf") +
           schRecord(5, "Once  01/02/2026   11:45 PMUsr09", "ben", "gone", "missing.rtf");
}

// Reads one column in the list's current top-level order, so comparing the result also checks how
// the editor sorted the rows.
QStringList column(const QTreeWidget* list, int c)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(c);
    return out;
}
// Gives the first-column text of each selected item; an empty result means nothing is selected.
QStringList selected(const QTreeWidget* list)
{
    QStringList out;
    for (const QTreeWidgetItem* item : list->selectedItems())
        out << item->text(0);
    return out;
}
// Walks the weekday boxes in their own order, Sunday first, so typeSwitching gets Tue before Sat
// even though Sat was checked first.
QStringList checkedDays(const frmTidingsSchedule& e)
{
    QStringList out;
    for (const QCheckBox* c : e.chkDay) {
        if (c->isChecked())
            out << c->text();
    }
    return out;
}
// Lists the offered message files in the order the list shows them.
QStringList files(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

// Each test gets a fresh temporary data folder and module from init(), but the editor is built
// only by open(), so a test can first write TidingsSch.dat or change the module's settings and
// then have the editor read them.
class TestScheduleEditor : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // The module carries the paths, user, computer name, clock and time format that the editor
    // picks up when open() builds it.
    std::unique_ptr<modTidings> mod;
    // Declared after mod, so even without cleanup() the editor is destroyed before the module it
    // was built from.
    std::unique_ptr<frmTidingsSchedule> e;

    // The schedule file sits directly in the data folder, beside TidingsGrp.dat and
    // TidingsUsr.dat.
    QString schPath() const { return dir->filePath(QStringLiteral("TidingsSch.dat")); }
    void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        // A failed open or short write fails the current test; the caller goes on with whatever
        // was written.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    QByteArray schFile() const
    {
        QFile f(schPath());
        // An absent or unreadable file reads as "missing", seven bytes that match no 212-byte
        // fixture, so a file that was not created fails every byte-for-byte comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
    }
    void open()
    {
        // Destroying the previous editor first means a test that opens twice starts again from
        // what the files hold now, with no window left over from the first open.
        e.reset();
        e = std::make_unique<frmTidingsSchedule>(*mod, nullptr);
        e->show();
        // Waiting until the window is exposed and then active lets the focus checks and the real
        // mouse clicks in later tests land on this window.
        QVERIFY(QTest::qWaitForWindowExposed(e.get()));
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e.get()));
    }
    void pickRecipients(const QStringList& names)
    {
        // Adds to the current selection without clearing it and skips names not in the list as it
        // now stands, so the "users" step must come before a login is picked.
        for (int i = 0; i < e->lvSend->topLevelItemCount(); ++i) {
            if (names.contains(e->lvSend->topLevelItem(i)->text(0)))
                e->lvSend->topLevelItem(i)->setSelected(true);
        }
    }
    void pickFile(const QString& name)
    {
        // Exact, case-sensitive match, so C.RTF must be named as listed; a name that is not
        // offered fails the test at once.
        const QList<QListWidgetItem*> found = e->filMsgFile->findItems(name, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        e->filMsgFile->setCurrentItem(found.first());
    }
    void showSchedule(int number)
    {
        // Selecting through the model rather than with a click still drives the editor's selection
        // handling; clearing first makes this a single selection.
        e->lvSchedule->clearSelection();
        for (int i = 0; i < e->lvSchedule->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = e->lvSchedule->topLevelItem(i);
            // The tag holds the record number as text, "001" for record 1, so toInt() gives 1 to
            // compare with number.
            if (item->data(0, DirectoryLists::TagRole).toString().toInt() == number)
                item->setSelected(true);
        }
        // If no row carries the number, nothing is selected and recNo() cannot match, so a wrong
        // number fails here.
        QCOMPARE(e->recNo(), number);
    }
    // Runs an entry script: "once", "days", "daily", "file NAME", "to NAME,NAME", "drop" (no recipient),
    // "users", "day NAME",
    // "date TEXT", "hour TEXT", "min TEXT", "ampm TEXT".
    void enter(const QStringList& steps)
    {
        for (const QString& step : steps) {
            // section() splits at the first space: "to All Users" gives verb "to" and arg "All
            // Users", and "hour " gives an empty arg that clears the hour box.
            const QString verb = step.section(QLatin1Char(' '), 0, 0);
            const QString arg = step.section(QLatin1Char(' '), 1);
            // In this script optSchTyp 0, 1 and 2 are Once, Days and Daily, and optSndType[1]
            // switches the send list from groups to users.
            if (verb == QLatin1String("once"))
                e->optSchTyp[0]->click();
            else if (verb == QLatin1String("days"))
                e->optSchTyp[1]->click();
            else if (verb == QLatin1String("daily"))
                e->optSchTyp[2]->click();
            else if (verb == QLatin1String("users"))
                e->optSndType[1]->click();
            else if (verb == QLatin1String("file"))
                pickFile(arg);
            else if (verb == QLatin1String("to"))
                pickRecipients(arg.split(QLatin1Char(',')));
            else if (verb == QLatin1String("drop"))
                e->lvSend->clearSelection();
            else if (verb == QLatin1String("day")) {
                // A click toggles the box, so "day Mon" twice leaves Monday unchecked, which the
                // "on and off" enablement row relies on.
                for (QCheckBox* c : e->chkDay) {
                    if (c->text() == arg)
                        c->click();
                }
            } else if (verb == QLatin1String("date"))
                e->txtDate->setText(arg);
            else if (verb == QLatin1String("hour"))
                e->txtHour->setText(arg);
            else if (verb == QLatin1String("min"))
                e->txtMin->setText(arg);
            else if (verb == QLatin1String("ampm"))
                e->txtAmPm->setText(arg);
            else
                QFAIL(qPrintable("unknown step " + step));
        }
    }
    // Presses a button whose question is answered with button (2: Yes, 1: No); returns the box's text.
    QString press(QPushButton* b, int button)
    {
        // The recorded boxes are cleared first, so shown() holds only what this press raised;
        // returning the last box gives an error that follows the question rather than the question
        // itself, and "<no box>" when nothing was asked.
        MsgBox::Seam::clear();
        // The answer is queued before the click because the question is raised inside the click.
        MsgBox::Seam::setNextAnswer(button);
        b->click();
        const QList<ShownMsgBox> boxes = MsgBox::Seam::shown();
        return boxes.isEmpty() ? QStringLiteral("<no box>") : boxes.last().text;
    }

private slots:
    // Turns answering on for the whole run, so the boxes take the answers queued by press()
    // instead of waiting for a user.
    void initTestCase() { MsgBox::Seam::setAnswering(true); }

    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        ::chmod(QFile::encodeName(dir->path()).constData(), 0755);
        // The Messages folder is the one gsMsgPath points at below; the files in it are what the
        // editor offers.
        QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("Messages")));
        QByteArray groups;
        // Only groups 1, 2 and 5 get names and the rest of the array stays null; the i <= 5 test
        // keeps those null entries from being read, so groups 3, 4 and 6 to 16 are written with
        // blank names and never listed.
        const char* names[16] = {"All Users", "Accounts", "", "", "Sales"};
        for (int i = 1; i <= 16; ++i)
            groups += grpRecord(i, i <= 5 ? names[i - 1] : "");
        writeFile(dir->filePath(QStringLiteral("TidingsGrp.dat")), groups);
        // Users 1 to 3 are anna, ben and bert, so Usr03 in a schedule names bert and Usr09 names
        // no one.
        writeFile(dir->filePath(QStringLiteral("TidingsUsr.dat")), usrRecord(1, "anna", "Anna A.") +
                                                                       usrRecord(2, "ben", "Ben B.") +
                                                                       usrRecord(3, "bert", "Bert C."));
        const QString msg = dir->filePath(QStringLiteral("Messages"));
        // Of these six, only a.rtf, b.rtf and C.RTF are offered: .dot.rtf starts with a dot,
        // notes.txt is not .rtf, and sent.rtf is named in .hidden; the offered order a, b, C shows
        // that the sort ignores case.
        for (const char* f : {"b.rtf", "a.rtf", "sent.rtf", ".dot.rtf", "notes.txt", "C.RTF"})
            writeFile(QDir(msg).filePath(QLatin1String(f)), "{\\rtf1 x}");
        writeFile(QDir(msg).filePath(QStringLiteral(".hidden")), "sent.rtf\n");

        // Settings the editor reads when open() builds it; tests that need the 24-hour clock
        // change gsTimeFormat before calling open().
        mod = std::make_unique<modTidings>();
        mod->gsDataPath = dir->path();
        mod->gsMsgPath = msg;
        mod->gsUserId = QStringLiteral("maria");
        // The computer name comes back in the reload request, "schupd" followed by pc-admin.
        mod->gsComputerName = QStringLiteral("pc-admin");
        mod->gsTimeFormat = QStringLiteral("12hr");
        mod->gsProfileType = QStringLiteral("login");
        // Saturday, 4 July 2026, 9:29 pm.
        mod->clock = std::make_shared<MockClock>(QDateTime(QDate(2026, 7, 4), QTime(21, 29, 5)));
        MsgBox::Seam::clear();
    }
    void cleanup()
    {
        // Reset in reverse order of creation: the editor before the module it was built from, and
        // both before the folder their paths point into.
        e.reset();
        mod.reset();
        dir.reset();
    }

    // ---- opening ------------------------------------------------------------------------------------

    // The addressing of sent messages and the scheduler's journals are not message files.
    void addressingFilesNotOffered()
    {
        const QDir msg(mod->gsMsgPath);
        // Even 20260704.sch.to, which names a.rtf inside, adds nothing: only the .rtf files
        // already in the folder are expected.
        writeFile(msg.filePath(QStringLiteral("20260704092905.to")), "usr|anna|maria|20260704092905.rtf\r\n");
        writeFile(msg.filePath(QStringLiteral("20260704.sch.to")), "20260704093000 usr|anna|maria|a.rtf\r\n");
        open();
        QCOMPARE(files(e->filMsgFile), (QStringList{"a.rtf", "b.rtf", "C.RTF"}));
    }

    void opensEmpty()
    {
        open();
        QCOMPARE(e->windowTitle(), QStringLiteral("Schedule Message Delivery"));
        // Opening creates TidingsSch.dat when it is absent, before anything has been added.
        QVERIFY(QFile::exists(schPath()));
        QCOMPARE(e->lvSchedule->topLevelItemCount(), 0);
        QCOMPARE(e->lvSchedule->columnCount(), 8);
        QCOMPARE(e->lvSchedule->headerItem()->text(7), QStringLiteral("Message File"));
        QVERIFY(e->optSndType[0]->isChecked());
        // Blank-named groups are left out and the rest come sorted by name, so Accounts comes
        // before All Users.
        QCOMPARE(column(e->lvSend, 0), (QStringList{"Accounts", "All Users", "Sales"}));
        QCOMPARE(e->lvSend->headerItem()->text(0), QStringLiteral("Group"));
        // Hidden files (listed in .hidden or starting with ".") and other files are not offered.
        QCOMPARE(files(e->filMsgFile), (QStringList{"a.rtf", "b.rtf", "C.RTF"}));
        for (const QRadioButton* o : e->optSchTyp)
            QVERIFY(!o->isChecked());
        // With no type chosen and nothing selected, none of Add, Update, Delete or the date picker
        // is offered.
        for (const QPushButton* b : {e->cmdSchAdd, e->cmdSchUpdate, e->cmdSchDelete, e->cmdCalendar})
            QVERIFY(!b->isEnabled());
        QCOMPARE(e->lblSchMsg->text(), QStringLiteral("Scheduler is not active..."));
        QCOMPARE(e->focusWidget(), e->cmdSchCancel);
        QCOMPARE(e->changed(), false);
    }

    void listsStoredSchedulesByDate()
    {
        // The free slot 6 is not listed, leaving the five schedules.
        writeFile(schPath(), fiveSchedules() + freeRecord(6));
        open();
        // Rows start sorted by date ascending, with the three schedules that have no date first.
        QCOMPARE(column(e->lvSchedule, 1), (QStringList{"", "", "", "01/02/2026", "07/20/2026"}));
        const QTreeWidgetItem* once = e->lvSchedule->topLevelItem(4);
        QCOMPARE(once->text(0), QStringLiteral("Once"));
        QCOMPARE(once->text(3), QStringLiteral("08:15 AM"));
        QCOMPARE(once->text(6), QStringLiteral("Accounts"));
        // The tag keeps RecNo as written, zero-padded to three digits.
        QCOMPARE(once->data(0, DirectoryLists::TagRole).toString(), QStringLiteral("001"));
        // Date descending, ascending again, then by time.
        e->lvSchedule_ColumnClick(1);
        QCOMPARE(column(e->lvSchedule, 1).first(), QStringLiteral("07/20/2026"));
        e->lvSchedule_ColumnClick(1);
        QCOMPARE(column(e->lvSchedule, 1).first(), QString());
        // Sorting by the time column compares the text, so 05:30 PM comes before 08:15 AM and
        // 12:00 PM comes last.
        e->lvSchedule_ColumnClick(3);
        QCOMPARE(column(e->lvSchedule, 3),
                 (QStringList{"05:30 PM", "08:15 AM", "09:00 AM", "11:45 PM", "12:00 PM"}));
    }

    void recipientsAndFind()
    {
        open();
        enter({"users"});
        QCOMPARE(e->rcptType(), QStringLiteral("Usr"));
        QCOMPARE(e->lvSend->headerItem()->text(1), QStringLiteral("Name"));
        QCOMPARE(column(e->lvSend, 0), (QStringList{"anna", "ben", "bert"}));
        // Find matches the start of the name without regard to case and selects the first match in
        // list order: "BE" gives ben, which comes before bert, and "ber" moves the selection to
        // bert.
        e->txtFind->setText(QStringLiteral("BE"));
        QCOMPARE(selected(e->lvSend), QStringList{"ben"});
        e->txtFind->setText(QStringLiteral("ber"));
        QCOMPARE(selected(e->lvSend), QStringList{"bert"});
        // Return in the find box hands the keys to the recipient list.
        QTest::keyClick(e->txtFind, Qt::Key_Return);
        QCOMPARE(e->focusWidget(), e->lvSend);
        // A click on the title of the sorted column turns the order round, on another column sorts by
        // that one; the recipient chosen is dropped.
        auto clickTitle = [this](int c) {
            // The click lands 5 pixels into section c at half the header's height, inside that
            // column's title.
            QHeaderView* titles = e->lvSend->header();
            QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                              QPoint(titles->sectionViewportPosition(c) + 5, titles->height() / 2));
        };
        // Column 0 is already sorted ascending, so this click reverses it and drops bert's
        // selection.
        clickTitle(0);
        QCOMPARE(column(e->lvSend, 0), (QStringList{"bert", "ben", "anna"}));
        QVERIFY(e->lvSend->selectedItems().isEmpty());
        // A first click on the Name column sorts it ascending, a second descending.
        clickTitle(1);
        QCOMPARE(column(e->lvSend, 1), (QStringList{"Anna A.", "Ben B.", "Bert C."}));
        clickTitle(1);
        QCOMPARE(column(e->lvSend, 1), (QStringList{"Bert C.", "Ben B.", "Anna A."}));
    }

    // ---- when Add and Update are offered ------------------------------------------------------------

    void enablement_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("add");
        // ready supplies a file and a recipient; each row adds or removes one condition, so each
        // row shows a single reason why Add is offered or refused.
        const QStringList ready{"file a.rtf", "to Accounts"};
        QTest::newRow("nothing entered") << "12hr" << QStringList{} << false;
        QTest::newRow("no type") << "12hr" << ready << false;
        // Choosing a type fills the date and time from the clock, so Once plus ready is enough for
        // Add.
        QTest::newRow("once") << "12hr" << QStringList{"once"} + ready << true;
        QTest::newRow("once, no recipient") << "12hr" << QStringList{"once", "file a.rtf"} << false;
        QTest::newRow("once, no file") << "12hr" << QStringList{"once", "to Sales"} << false;
        // February has no 30th, so this date is refused, while 7/4/2026 without leading zeros is
        // accepted.
        QTest::newRow("once, not a date")
            << "12hr" << QStringList{"once", "date 02/30/2026"} + ready << false;
        QTest::newRow("once, date typed short")
            << "12hr" << QStringList{"once", "date 7/4/2026"} + ready << true;
        QTest::newRow("days, no weekday") << "12hr" << QStringList{"days"} + ready << false;
        QTest::newRow("days, Mon") << "12hr" << QStringList{"days", "day Mon"} + ready << true;
        QTest::newRow("days, Mon on and off")
            << "12hr" << QStringList{"days", "day Mon", "day Mon"} + ready << false;
        QTest::newRow("daily") << "12hr" << QStringList{"daily"} + ready << true;
        QTest::newRow("no hour") << "12hr" << QStringList{"daily", "hour "} + ready << false;
        QTest::newRow("no minute") << "12hr" << QStringList{"daily", "min "} + ready << false;
        // On the 12-hour clock hours run 01 to 12, so 13 and 00 are refused; on the 24-hour clock
        // 00 is accepted and 24 is not.
        QTest::newRow("hour 13 on the 12-hour clock")
            << "12hr" << QStringList{"daily", "hour 13"} + ready << false;
        QTest::newRow("hour 00 on the 12-hour clock")
            << "12hr" << QStringList{"daily", "hour 00"} + ready << false;
        QTest::newRow("minute 60") << "12hr" << QStringList{"daily", "min 60"} + ready << false;
        QTest::newRow("no AM/PM") << "12hr" << QStringList{"daily", "ampm "} + ready << false;
        QTest::newRow("hour 00 on the 24-hour clock")
            << "24hr" << QStringList{"daily", "hour 00"} + ready << true;
        QTest::newRow("hour 24 never comes") << "24hr" << QStringList{"daily", "hour 24"} + ready << false;
        // ready comes first here, and the final drop clears the recipient it chose.
        QTest::newRow("recipient dropped") << "12hr" << ready + QStringList{"daily", "drop"} << false;
    }
    void enablement()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, steps);
        QFETCH(bool, add);
        mod->gsTimeFormat = format;
        open();
        enter(steps);
        QCOMPARE(e->cmdSchAdd->isEnabled(), add);
        // Update is never offered without a shown schedule, whatever was entered.
        QVERIFY(!e->cmdSchUpdate->isEnabled());
    }

    void shownScheduleEnablesUpdate_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("update");
        // Record 2 shown unchanged already meets every condition, so Update is on before any edit.
        QTest::newRow("as shown") << 2 << QStringList{} << true;
        // Record 5 names Usr09, who is not in TidingsUsr.dat, so no recipient is selected and
        // Update stays off.
        QTest::newRow("recipient left the directory") << 5 << QStringList{} << false;
        // ... and its message file is gone from the Messages folder: never rewritten naming it.
        QTest::newRow("... recipient chosen, file still gone") << 5 << QStringList{"to ben"} << false;
        QTest::newRow("... recipient and file chosen") << 5 << QStringList{"to ben", "file a.rtf"} << true;
        // Month 13 makes record 1's date invalid.
        QTest::newRow("date made invalid") << 1 << QStringList{"date 13/01/2026"} << false;
        // Record 2's only weekday is Monday, so clicking it leaves no day; clicking Wednesday
        // instead moves the schedule there and keeps Update on.
        QTest::newRow("weekday unchecked") << 2 << QStringList{"day Mon"} << false;
        QTest::newRow("other weekday") << 2 << QStringList{"day Wed"} << true;
    }
    void shownScheduleEnablesUpdate()
    {
        QFETCH(int, number);
        QFETCH(QStringList, steps);
        QFETCH(bool, update);
        writeFile(schPath(), fiveSchedules());
        open();
        showSchedule(number);
        enter(steps);
        // While a schedule is shown the mode is "dsp", Add is withdrawn and Delete stays on, even
        // when Update is refused.
        QCOMPARE(e->mode(), QStringLiteral("dsp"));
        QCOMPARE(e->cmdSchUpdate->isEnabled(), update);
        QVERIFY(e->cmdSchDelete->isEnabled());
        QVERIFY(!e->cmdSchAdd->isEnabled());
    }

    // ---- showing a stored schedule ------------------------------------------------------------------

    void showsStoredSchedule_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<QStringList>("time");
        QTest::addColumn<QStringList>("recipients");
        QTest::addColumn<QString>("file");
        // Record 1 stores no weekday, yet Monday is checked because 07/20/2026 is a Monday; record
        // 5's 01/02/2026 likewise checks Friday.
        QTest::newRow("once: the weekday of its date")
            << 1 << 0 << "07/20/2026" << QStringList{"Mon"} << QStringList{"08", "15", "AM"}
            << QStringList{"Accounts"} << "a.rtf";
        QTest::newRow("weekly") << 2 << 1 << "" << QStringList{"Mon"} << QStringList{"05", "30", "PM"}
                                << QStringList{"Sales"} << "b.rtf";
        // Daily has no date and no weekday, so nothing is checked.
        QTest::newRow("daily under Daily") << 3 << 2 << "" << QStringList{} << QStringList{"12", "00", "PM"}
                                           << QStringList{"All Users"} << "a.rtf";
        QTest::newRow("a user's") << 4 << 1 << "" << QStringList{"Fri"} << QStringList{"09", "00", "AM"}
                                  << QStringList{"bert"} << "b.rtf";
        // Record 5's recipient and file are gone, so neither list has a selection, but its date
        // and time are still shown.
        QTest::newRow("recipient and file gone") << 5 << 0 << "01/02/2026" << QStringList{"Fri"}
                                                 << QStringList{"11", "45", "PM"} << QStringList{} << "";
    }
    void showsStoredSchedule()
    {
        QFETCH(int, number);
        QFETCH(int, type);
        QFETCH(QString, date);
        QFETCH(QStringList, days);
        QFETCH(QStringList, time);
        QFETCH(QStringList, recipients);
        QFETCH(QString, file);
        writeFile(schPath(), fiveSchedules());
        open();
        // Another schedule shown first leaves nothing behind.
        showSchedule(number == 4 ? 2 : 4);
        showSchedule(number);
        QVERIFY(e->optSchTyp[type]->isChecked());
        QCOMPARE(e->txtDate->text(), date);
        QCOMPARE(checkedDays(*e), days);
        QCOMPARE((QStringList{e->txtHour->text(), e->txtMin->text(), e->txtAmPm->text()}), time);
        QCOMPARE(selected(e->lvSend), recipients);
        // The file list is read through its selection; an empty selection compares as the empty
        // string expected for record 5.
        const QList<QListWidgetItem*> chosen = e->filMsgFile->selectedItems();
        QCOMPARE(chosen.isEmpty() ? QString() : chosen.first()->text(), file);
    }

    // A click on a schedule, as the user makes it, shows it; a click on another shows that one.
    void clickShowsSchedule()
    {
        writeFile(schPath(), fiveSchedules());
        open();
        // Clicks go to the viewport, which holds the rows, at the centre of each row's rectangle.
        QWidget* rows = e->lvSchedule->viewport();
        // The order 3, 2, 4 moves between a daily, a weekly and a user's schedule, so each click
        // must replace what the last one showed.
        for (int number : {3, 2, 4}) {
            QTreeWidgetItem* item = nullptr;
            // The loop keeps the last row whose tag matches; the tags are unique here, so it finds
            // the one row for number.
            for (int i = 0; i < e->lvSchedule->topLevelItemCount(); ++i) {
                if (e->lvSchedule->topLevelItem(i)->data(0, DirectoryLists::TagRole).toString().toInt() ==
                    number)
                    item = e->lvSchedule->topLevelItem(i);
            }
            QVERIFY(item);
            QTest::mouseClick(rows, Qt::LeftButton, {}, e->lvSchedule->visualItemRect(item).center());
            QCOMPARE(e->mode(), QStringLiteral("dsp"));
            QCOMPARE(e->recNo(), number);
            // Only the clicked row stays selected: the click replaces the selection rather than
            // adding to it.
            QCOMPARE(selected(e->lvSchedule), QStringList{item->text(0)});
            QVERIFY(e->cmdSchUpdate->isEnabled());
            QCOMPARE(e->focusWidget(), e->lvSchedule);
        }
    }

    // ---- questions ----------------------------------------------------------------------------------

    void questions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("listed"); // schedules listed afterwards
        QTest::addColumn<bool>("written");
        // Adding daily to Sales writes one record, one recipient and no weekdays, so six are
        // listed; the question ends with two carriage returns and the message file name, which the
        // three-row delete leaves out.
        QTest::newRow("add, yes") << "add" << 2 << "Add this scheduled message...\r\ra.rtf" << 6 << true;
        QTest::newRow("add, no") << "add" << 1 << "Add this scheduled message...\r\ra.rtf" << 5 << false;
        QTest::newRow("update, yes") << "update" << 2 << "Update this scheduled message...\r\rb.rtf" << 5
                                     << true;
        QTest::newRow("update, no") << "update" << 1 << "Update this scheduled message...\r\rb.rtf" << 5
                                    << false;
        QTest::newRow("delete one, yes")
            << "delete1" << 2 << "Delete this scheduled message...\r\rb.rtf" << 4 << true;
        QTest::newRow("delete one, no")
            << "delete1" << 1 << "Delete this scheduled message...\r\rb.rtf" << 5 << false;
        // delete3 selects the first three rows in list order, which after the date sort are the
        // three undated schedules, so two are left.
        QTest::newRow("delete three, yes")
            << "delete3" << 2 << "Delete these scheduled messages..." << 2 << true;
        QTest::newRow("delete three, no")
            << "delete3" << 1 << "Delete these scheduled messages..." << 5 << false;
    }
    void questions()
    {
        QFETCH(QString, action);
        QFETCH(int, answer);
        QFETCH(QString, text);
        QFETCH(int, listed);
        QFETCH(bool, written);
        writeFile(schPath(), fiveSchedules());
        open();
        QPushButton* button = e->cmdSchDelete;
        if (action == QLatin1String("add")) {
            // Daily to Sales with a.rtf: the clock has already filled the time, so Add is offered.
            enter({"daily", "file a.rtf", "to Sales"});
            button = e->cmdSchAdd;
        } else if (action == QLatin1String("update")) {
            showSchedule(2);
            // Checking Tue while record 2 is shown moves it from Monday to Tuesday, giving Update
            // something to write.
            enter({"day Tue"});
            button = e->cmdSchUpdate;
        } else if (action == QLatin1String("delete1")) {
            showSchedule(2);
        } else {
            // Three rows selected at once: the editor counts them and offers only Delete.
            for (int i = 0; i < 3; ++i)
                e->lvSchedule->topLevelItem(i)->setSelected(true);
            QCOMPARE(e->selCount(), 3);
            QVERIFY(e->cmdSchDelete->isEnabled());
        }
        QVERIFY(button->isEnabled());
        QCOMPARE(press(button, answer), text);
        // The question is recorded with kind 1 and position "schedule"; its buttons are No then
        // Yes, matching the answers 1 and 2 passed to press().
        const ShownMsgBox box = MsgBox::Seam::shown().last();
        QCOMPARE(box.kind, 1);
        QCOMPARE(box.position, QStringLiteral("schedule"));
        QCOMPARE((QStringList{box.button1, box.button2, box.button3}), (QStringList{"&No", "&Yes", ""}));
        QCOMPARE(e->lvSchedule->topLevelItemCount(), listed);
        // Any written change makes the file differ from the fixture, and a declined question must
        // leave it byte for byte.
        QCOMPARE(schFile() != fiveSchedules(), written);
        QCOMPARE(e->changed(), written);
        if (written || action.startsWith(QLatin1String("delete"))) {
            // Done, or a delete declined: back to composing, nothing selected.
            QCOMPARE(e->mode(), QString());
            QVERIFY(e->lvSchedule->selectedItems().isEmpty());
            QVERIFY(!e->cmdSchDelete->isEnabled());
        } else {
            QVERIFY(button->isEnabled()); // a declined Add or Update keeps the entry
        }
    }

    // ---- records written ----------------------------------------------------------------------------

    void addsOneRecordPerRecipientAndWeekday()
    {
        open();
        enter({"days", "day Mon", "day Wed", "day Fri", "hour 07", "min 05", "ampm AM", "file a.rtf",
               "to Accounts,Sales"});
        QCOMPARE(press(e->cmdSchAdd, 2), QStringLiteral("Add this scheduled message...\r\ra.rtf"));
        // Records are numbered recipient by recipient, each in weekday order: Accounts gets 1 to 3
        // for Mon, Wed, Fri and Sales 4 to 6, with Grp02 and Grp05 as their group numbers and
        // maria, the user, as sender.
        QByteArray expected;
        int n = 0;
        for (const char* to : {"Accounts", "Sales"}) {
            const QByteArray no = to == QByteArray("Accounts") ? "02" : "05";
            for (const char* day : {"Mon", "Wed", "Fri"})
                expected += schRecord(++n, "Day             " + QByteArray(day) + "07:05 AMGrp" + no, "maria",
                                      to, "a.rtf");
        }
        QCOMPARE(schFile(), expected);
        // The list follows the file's order here, and the last record is tagged 006.
        QCOMPARE(e->lvSchedule->topLevelItemCount(), 6);
        QCOMPARE(column(e->lvSchedule, 2), (QStringList{"Mon", "Wed", "Fri", "Mon", "Wed", "Fri"}));
        QCOMPARE(column(e->lvSchedule, 4), QStringList(6, "maria"));
        QCOMPARE(e->lvSchedule->topLevelItem(5)->data(0, DirectoryLists::TagRole).toString(),
                 QStringLiteral("006"));
        // After the add the entry is ready for another: no recipient stays chosen, so Add is off.
        QVERIFY(e->changed());
        QVERIFY(!e->cmdSchAdd->isEnabled());
        QVERIFY(e->lvSend->selectedItems().isEmpty());
    }

    void recordsOfEachType_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QByteArray>("bytes3to34");
        // hour 9 and min 5 are written as 09:05 because single digits are zero-padded; "users"
        // comes before "to bert" so the login is in the list when it is picked, and bert is user
        // 3, hence Usr03.
        const QStringList at{"hour 9", "min 5", "file b.rtf", "users", "to bert"};
        QTest::newRow("once 12hr") << "12hr" << QStringList{"once", "date 7/4/2026", "ampm PM"} + at
                                   << QByteArray("Once  07/04/2026   09:05 PMUsr03");
        // On the 24-hour clock the three AM/PM bytes are blanks; a new Once record also leaves its
        // weekday bytes blank.
        QTest::newRow("once 24hr") << "24hr" << QStringList{"once", "date 07/04/2026"} + at
                                   << QByteArray("Once  07/04/2026   09:05   Usr03");
        QTest::newRow("day 12hr") << "12hr" << QStringList{"days", "day Sun", "ampm AM"} + at
                                  << QByteArray("Day             Sun09:05 AMUsr03");
        QTest::newRow("day 24hr") << "24hr" << QStringList{"days", "day Sat"} + at
                                  << QByteArray("Day             Sat09:05   Usr03");
        QTest::newRow("daily 12hr") << "12hr" << QStringList{"daily", "ampm PM"} + at
                                    << QByteArray("Daily              09:05 PMUsr03");
        // The later "hour 21" step overrides the hour 9 from at, since the last text set wins.
        QTest::newRow("daily 24hr") << "24hr" << QStringList{"daily"} + at + QStringList{"hour 21"}
                                    << QByteArray("Daily              21:05   Usr03");
    }
    void recordsOfEachType()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, steps);
        QFETCH(QByteArray, bytes3to34);
        mod->gsTimeFormat = format;
        open();
        enter(steps);
        QVERIFY(e->cmdSchAdd->isEnabled());
        press(e->cmdSchAdd, 2);
        QCOMPARE(schFile(), schRecord(1, bytes3to34, "maria", "bert", "b.rtf"));
    }

    void updateRewritesShownRecord_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QByteArray>("record");
        // Update rewrites the whole record in its own slot, with the current user, maria, as
        // sender.
        QTest::newRow("weekly to Wed")
            << 2 << QStringList{"day Wed", "min 45"}
            << schRecord(2, "Day             Wed05:45 PMGrp05", "maria", "Sales", "b.rtf");
        QTest::newRow("daily stays daily")
            << 3 << QStringList{"file b.rtf"}
            << schRecord(3, "Daily              12:00 PMGrp01", "maria", "All Users", "b.rtf");
        // An updated Once record gets its weekday written: 07/22/2026 is a Wednesday.
        QTest::newRow("once gets its weekday")
            << 1 << QStringList{"date 7/22/2026"}
            << schRecord(1, "Once  07/22/2026Wed08:15 AMGrp02", "maria", "Accounts", "a.rtf");
        // Record 5 gets a recipient again, anna as Usr01, and a file, and its date 01/02/2026 gets
        // Fri.
        QTest::newRow("recipient chosen again")
            << 5 << QStringList{"to anna", "file a.rtf"}
            << schRecord(5, "Once  01/02/2026Fri11:45 PMUsr01", "maria", "anna", "a.rtf");
    }
    void updateRewritesShownRecord()
    {
        QFETCH(int, number);
        QFETCH(QStringList, steps);
        QFETCH(QByteArray, record);
        writeFile(schPath(), fiveSchedules());
        open();
        showSchedule(number);
        enter(steps);
        // Daily records keep no weekday, and a shown weekly or Once schedule holds exactly one, so
        // checking Wed on record 2 replaces Mon rather than adding to it.
        QCOMPARE(checkedDays(*e).size(), number == 3 ? 0 : 1);
        press(e->cmdSchUpdate, 2);
        QByteArray expected = fiveSchedules();
        // Record n sits at offset (n - 1) * 212, so record 3's 212 bytes start at 424; only that
        // slice may change.
        expected.replace((number - 1) * 212, 212, record);
        QCOMPARE(schFile(), expected);
        const QTreeWidgetItem* item = nullptr;
        for (int i = 0; i < e->lvSchedule->topLevelItemCount(); ++i) {
            if (e->lvSchedule->topLevelItem(i)->data(0, DirectoryLists::TagRole).toString().toInt() == number)
                item = e->lvSchedule->topLevelItem(i);
        }
        QVERIFY(item);
        QCOMPARE(item->text(4), QStringLiteral("maria"));
        // The list's file column is the 128-byte file field at offset 83 with its padding trimmed.
        QCOMPARE(item->text(7), QString::fromLatin1(record.mid(83, 128)).trimmed());
    }

    void deletedSlotReused()
    {
        writeFile(schPath(), fiveSchedules());
        open();
        showSchedule(2);
        // A deleted record becomes a free slot in place: the file keeps its size, and slot 2 still
        // starts at offset 212 with RecNo 002.
        press(e->cmdSchDelete, 2);
        QCOMPARE(schFile().mid(212, 212), freeRecord(2));
        // The add fills the first free slot instead of appending, so the file stays 5 * 212 = 1060
        // bytes and the new record takes RecNo 2.
        enter({"daily", "hour 06", "min 00", "ampm AM", "file C.RTF", "to All Users"});
        press(e->cmdSchAdd, 2);
        QCOMPARE(schFile().size(), 5 * 212);
        QCOMPARE(schFile().mid(212, 212),
                 schRecord(2, "Daily              06:00 AMGrp01", "maria", "All Users", "C.RTF"));
        QCOMPARE(e->lvSchedule->topLevelItemCount(), 5);
    }

    void fullFileRefused()
    {
        QByteArray full;
        // 999 records use every three-digit RecNo from 001, so there is neither a free slot nor a
        // next number; the file is 999 * 212 = 211788 bytes.
        for (int n = 1; n <= 999; ++n)
            full += schRecord(n, "Daily              12:00 PMGrp01", "ben", "All Users", "a.rtf");
        writeFile(schPath(), full);
        open();
        QCOMPARE(e->lvSchedule->topLevelItemCount(), 999);
        enter({"daily", "file b.rtf", "to Sales"});
        press(e->cmdSchAdd, 2);
        const ShownMsgBox box = MsgBox::Seam::shown().last();
        // The error box starts with the routine name and a number, then the reason on the next
        // line.
        QVERIFY2(box.text.startsWith(
                     QLatin1String("SchRecAdd Error # 6\rThe schedule file is full (999 schedules)")),
                 qPrintable(box.text));
        QCOMPARE(schFile(), full);
        QCOMPARE(e->lvSchedule->topLevelItemCount(), 999);
        QVERIFY(!e->changed());
        // The entry stays for another try.
        QVERIFY(e->cmdSchAdd->isEnabled());
    }

    // Another PC put another schedule into the record on show: Update and Delete leave it alone, say
    // so, and the list shows the file as it is now.
    void changedOnAnotherPc_data()
    {
        QTest::addColumn<bool>("update");
        QTest::newRow("update") << true;
        QTest::newRow("delete") << false;
    }
    void changedOnAnotherPc()
    {
        QFETCH(bool, update);
        writeFile(schPath(), fiveSchedules());
        open();
        showSchedule(2);
        // The file is rewritten behind the editor's back after record 2 is shown: slot 2 now holds
        // a daily schedule for Accounts with new.rtf, so the shown record no longer matches the
        // file.
        QByteArray changed = fiveSchedules();
        changed.replace(212, 212,
                        schRecord(2, "Daily              06:00 AMGrp02", "ben", "Accounts", "new.rtf"));
        writeFile(schPath(), changed);
        // The edit serves only to enable Update; Delete needs none.
        enter({"day Wed"});
        press(update ? e->cmdSchUpdate : e->cmdSchDelete, 2);
        const QString prefix = update ? "SchRecUpd Error # 17\r" : "SchRecDel Error # 17\r";
        QVERIFY2(MsgBox::Seam::shown().last().text.startsWith(prefix),
                 qPrintable(MsgBox::Seam::shown().last().text));
        QCOMPARE(schFile(), changed);
        // The editor reloads the list from the file as it now stands, so new.rtf appears and the
        // count stays at five.
        QVERIFY(column(e->lvSchedule, 7).contains(QStringLiteral("new.rtf")));
        QCOMPARE(e->lvSchedule->topLevelItemCount(), 5);
        // The shown schedule is dropped and the editor is back to composing.
        QCOMPARE(e->mode(), QString());
    }

    // ---- damaged files and folders ------------------------------------------------------------------

    void damagedFileShownAsFarAsItGoes()
    {
        QByteArray bytes = fiveSchedules();
        // Record 6 has a blank type, date and day; record 7 has a type word no other fixture uses
        // and an impossible date; the seven trailing bytes are too short to be a record.
        bytes += schRecord(6, "                   10:00   Grp02", "x", "Accounts", "blank type.rtf");
        bytes += schRecord(7, "Weekly07/35/2026   10:00   Grp02", "x", "Accounts", "odd date.rtf");
        bytes += "0080ops"; // a cut-off record
        writeFile(schPath(), bytes);
        open();
        // The short tail is not listed, so the seven whole records give seven rows.
        QCOMPARE(e->lvSchedule->topLevelItemCount(), 7);
        showSchedule(6);
        QVERIFY(e->optSchTyp[2]->isChecked()); // blank date and day: daily
        showSchedule(7);
        QVERIFY(e->optSchTyp[0]->isChecked()); // a date: once
        // The impossible date is shown as stored, and because no weekday can be taken from it none
        // is checked.
        QCOMPARE(e->txtDate->text(), QStringLiteral("07/35/2026"));
        QVERIFY(checkedDays(*e).isEmpty());
        // Update waits until the date is valid, an AM/PM is given for the stored 10:00 and a file
        // that exists is chosen; each step below removes one of these reasons.
        QVERIFY(!e->cmdSchUpdate->isEnabled());
        enter({"date 07/25/2026"});
        QVERIFY(!e->cmdSchUpdate->isEnabled()); // a time without AM/PM on the 12-hour clock
        enter({"ampm AM"});
        QVERIFY(!e->cmdSchUpdate->isEnabled()); // its message file is not in the Messages folder
        enter({"file a.rtf"});
        QVERIFY(e->cmdSchUpdate->isEnabled());
    }

    // Records whose RecNo does not say where they are (a wrong number, none): each list item stands for
    // the record that holds its schedule, which is shown, updated (RecNo written right) and deleted.
    void recordNumberNotItsPlace()
    {
        QByteArray bytes = fiveSchedules();
        // Offset 212 is record 2's RecNo and 424 is record 3's: record 2 now claims number 4 and
        // record 3 claims none.
        bytes.replace(212, 3, "004"); // record 2 says 004
        bytes.replace(424, 3, "   "); // record 3 says nothing
        writeFile(schPath(), bytes);
        open();
        // All five are still listed, and showSchedule(2) and showSchedule(3) still find their
        // rows, so each row is tied to the record at its place rather than to the number that
        // record states.
        QCOMPARE(e->lvSchedule->topLevelItemCount(), 5);
        showSchedule(2);
        QCOMPARE(e->txtHour->text(), QStringLiteral("05")); // record 2's own time, not record 4's
        QCOMPARE(checkedDays(*e), QStringList{"Mon"});
        enter({"day Wed"});
        // The update writes 002 back into slot 2 along with the new weekday.
        press(e->cmdSchUpdate, 2);
        QByteArray expected = bytes;
        expected.replace(212, 212,
                         schRecord(2, "Day             Wed05:30 PMGrp05", "maria", "Sales", "b.rtf"));
        QCOMPARE(schFile(), expected);
        showSchedule(3);
        QCOMPARE(e->mode(), QStringLiteral("dsp"));
        QVERIFY(e->optSchTyp[2]->isChecked());
        // Deleting the record with the blank RecNo frees slot 3 with 003 written into it.
        press(e->cmdSchDelete, 2);
        expected.replace(424, 212, freeRecord(3));
        QCOMPARE(schFile(), expected);
        QCOMPARE(e->lvSchedule->topLevelItemCount(), 4);
    }

    void readOnlyFolderRefusesWrites()
    {
        writeFile(schPath(), fiveSchedules());
        open();
        // From here until guard goes out of scope at the end of the test, writes into the data
        // folder are expected to fail.
        ReadOnlyFiles guard(dir->path(), schPath());
        enter({"daily", "file a.rtf", "to Sales"});
        press(e->cmdSchAdd, 2);
        // The question is still asked first and the error follows only after Yes, so the first and
        // last recorded boxes differ.
        QCOMPARE(MsgBox::Seam::shown().first().text,
                 QStringLiteral("Add this scheduled message...\r\ra.rtf"));
        QVERIFY(MsgBox::Seam::shown().last().text.startsWith(QLatin1String("SchRecAdd Error # 75\r")));
        // After the failed delete the schedule is selected again before Update is tried.
        showSchedule(2);
        press(e->cmdSchDelete, 2);
        QVERIFY(MsgBox::Seam::shown().last().text.startsWith(QLatin1String("SchRecDel Error # 75\r")));
        showSchedule(2);
        enter({"day Wed"});
        press(e->cmdSchUpdate, 2);
        QVERIFY(MsgBox::Seam::shown().last().text.startsWith(QLatin1String("SchRecUpd Error # 75\r")));
        QCOMPARE(e->mode(), QStringLiteral("dsp"));      // the schedule stays on show for another try
        QCOMPARE(e->lvSchedule->topLevelItemCount(), 5); // what stays in the file stays listed
        // None of the three attempts changed a byte or marked the editor changed.
        QCOMPARE(schFile(), fiveSchedules());
        QVERIFY(!e->changed());
    }

    // A message file deleted from the Messages folder after the editor listed it: Add and Update say
    // so, write nothing, and the file is no longer offered.
    void messageFileGoneMeanwhile_data()
    {
        QTest::addColumn<bool>("update");
        QTest::newRow("add") << false;
        QTest::newRow("update") << true;
    }
    void messageFileGoneMeanwhile()
    {
        QFETCH(bool, update);
        writeFile(schPath(), fiveSchedules());
        open();
        // Update shows record 2 and chooses a.rtf, while Add enters a new daily schedule with
        // a.rtf; either way the button is on before the file is removed.
        if (update) {
            showSchedule(2);
            enter({"file a.rtf"});
        } else {
            enter({"daily", "file a.rtf", "to Sales"});
        }
        QPushButton* button = update ? e->cmdSchUpdate : e->cmdSchAdd;
        QVERIFY(button->isEnabled());
        // Removing a.rtf after enablement is checked leaves only the press itself to notice that
        // the file is gone.
        QVERIFY(QFile::remove(QDir(mod->gsMsgPath).filePath(QStringLiteral("a.rtf"))));
        press(button, 2);
        const QString text = MsgBox::Seam::shown().last().text;
        // The error ends with the path of the missing file, so only its start and its a.rtf ending
        // are matched.
        QVERIFY2(text.startsWith(update ? QLatin1String("SchRecUpd Error # 53\rFile not found: ")
                                        : QLatin1String("SchRecAdd Error # 53\rFile not found: ")) &&
                     text.endsWith(QLatin1String("a.rtf")),
                 qPrintable(text));
        QCOMPARE(schFile(), fiveSchedules());
        QVERIFY(!e->changed());
        // The file list is read again without a.rtf, leaving no file chosen, so the button goes
        // off; an update keeps its schedule on show.
        QCOMPARE(files(e->filMsgFile), (QStringList{"b.rtf", "C.RTF"}));
        QVERIFY(!button->isEnabled());
        QCOMPARE(e->mode(), update ? QStringLiteral("dsp") : QString());
    }

    // A stored schedule whose message file was hidden from the list since (it was sent by hand) keeps
    // its file when it is updated.
    void hiddenMessageFileKept()
    {
        // sent.rtf is on disk but named in .hidden, so it is not offered.
        writeFile(schPath(),
                  schRecord(1, "Daily              09:00 AMGrp01", "ben", "All Users", "sent.rtf"));
        open();
        showSchedule(1);
        // No file is selected, yet Update is on: unlike record 5's missing.rtf, which keeps Update
        // off even with a recipient chosen, sent.rtf exists, so the stored name counts.
        QVERIFY(e->filMsgFile->selectedItems().isEmpty());
        QVERIFY(e->cmdSchUpdate->isEnabled());
        enter({"min 30"});
        press(e->cmdSchUpdate, 2);
        // The minute changes to 30 and the sender to maria, while sent.rtf is written back
        // unchanged.
        QCOMPARE(schFile(),
                 schRecord(1, "Daily              09:30 AMGrp01", "maria", "All Users", "sent.rtf"));
    }

    // A stored time written on the other clock is shown on the editor's own clock, so that an update
    // keeps the moment it names; a text that is no time is shown by position and cannot be rewritten.
    void storedTimeOnTheEditorsClock_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("stored"); // bytes 3..34
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QByteArray>("written"); // empty: Update stays disabled
        // 09:15 PM on a 24-hour editor shows as 21 and is rewritten as 21:15 with blank AM/PM
        // bytes; 12:30 AM becomes 00:30.
        QTest::newRow("PM on the 24-hour clock")
            << "24hr" << QByteArray("Daily              09:15 PMGrp01") << QStringList{"21", "15", ""}
            << QByteArray("Daily              21:15   Grp01");
        QTest::newRow("12:30 AM on the 24-hour clock")
            << "24hr" << QByteArray("Daily              12:30 AMGrp01") << QStringList{"00", "30", ""}
            << QByteArray("Daily              00:30   Grp01");
        // The other way round, 21:05 shows as 09 PM and 00:30 as 12 AM.
        QTest::newRow("21:05 on the 12-hour clock")
            << "12hr" << QByteArray("Daily              21:05   Grp01") << QStringList{"09", "05", "PM"}
            << QByteArray("Daily              09:05 PMGrp01");
        QTest::newRow("00:30 on the 12-hour clock")
            << "12hr" << QByteArray("Daily              00:30   Grp01") << QStringList{"12", "30", "AM"}
            << QByteArray("Daily              12:30 AMGrp01");
        QTest::newRow("same clock") << "12hr" << QByteArray("Day             Tue07:45 AMGrp01")
                                    << QStringList{"07", "45", "AM"}
                                    << QByteArray("Day             Tue07:45 AMGrp01");
        // 25:61 is no time, so hour and minute are shown from their byte positions and Update
        // stays off.
        QTest::newRow("no time") << "24hr" << QByteArray("Daily              25:61   Grp01")
                                 << QStringList{"25", "61", ""} << QByteArray();
    }
    void storedTimeOnTheEditorsClock()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, shown);
        QFETCH(QByteArray, written);
        mod->gsTimeFormat = format;
        writeFile(schPath(), schRecord(1, stored, "ben", "All Users", "a.rtf"));
        open();
        showSchedule(1);
        QCOMPARE((QStringList{e->txtHour->text(), e->txtMin->text(), e->txtAmPm->text()}), shown);
        // An empty written value means Update must be off, and then there is nothing more to
        // check.
        QCOMPARE(e->cmdSchUpdate->isEnabled(), !written.isEmpty());
        if (written.isEmpty())
            return;
        press(e->cmdSchUpdate, 2);
        QCOMPARE(schFile(), schRecord(1, written, "maria", "All Users", "a.rtf"));
    }

    // Cancel pressed with its key while the date picker's button has the keys: the keys go to Cancel,
    // not on to the hour box (which would show 00 in an entry just cleared).
    void cancelFromTheCalendarButton()
    {
        open();
        enter({"once"});
        // Focus goes to the date picker's button, which choosing Once enabled.
        e->cmdCalendar->setFocus();
        QCOMPARE(e->focusWidget(), e->cmdCalendar);
        // Cancel clears the entry and withdraws the type, so the picker's button is disabled while
        // it holds focus; focus must end on Cancel with the hour box still empty.
        e->cmdSchCancel->click();
        QVERIFY(!e->cmdCalendar->isEnabled());
        QCOMPARE(e->focusWidget(), e->cmdSchCancel);
        QCOMPARE(e->timeField(), QString());
        QVERIFY(e->txtHour->text().isEmpty());
    }

    // Several schedules selected, or none: the entry is cleared, no type is chosen and so the date
    // picker is not offered; Delete is offered for one or several.
    void selectionOfSeveralOrNone_data()
    {
        QTest::addColumn<QVector<int>>("numbers");
        QTest::newRow("two") << QVector<int>{1, 5};
        QTest::newRow("none") << QVector<int>{};
    }
    void selectionOfSeveralOrNone()
    {
        QFETCH(QVector<int>, numbers);
        writeFile(schPath(), fiveSchedules());
        open();
        // Record 1 is a Once schedule, so showing it enables the date picker, which the new
        // selection must then withdraw.
        showSchedule(1);
        QVERIFY(e->cmdCalendar->isEnabled());
        e->lvSchedule->clearSelection();
        for (int i = 0; i < e->lvSchedule->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = e->lvSchedule->topLevelItem(i);
            if (numbers.contains(item->data(0, DirectoryLists::TagRole).toString().toInt()))
                item->setSelected(true);
        }
        // selCount() counts the selected rows: two for {1, 5}, none for the empty row.
        QCOMPARE(e->selCount(), numbers.size());
        QCOMPARE(e->mode(), QString());
        for (const QRadioButton* o : e->optSchTyp)
            QVERIFY(!o->isChecked());
        QVERIFY(e->txtDate->text().isEmpty());
        QVERIFY(!e->cmdCalendar->isEnabled());
        QVERIFY(!e->cmdSchUpdate->isEnabled());
        QVERIFY(!e->cmdSchAdd->isEnabled());
        // Delete follows the selection alone: on for two, off for none.
        QCOMPARE(e->cmdSchDelete->isEnabled(), !numbers.isEmpty());
    }

    // ---- schedule types and time entry --------------------------------------------------------------

    void typeSwitching()
    {
        open();
        // Once fills today's date from the clock and checks its weekday, Saturday, with the
        // weekday boxes locked because the date decides the day.
        enter({"once"});
        QCOMPARE(e->txtDate->text(), QStringLiteral("07/04/2026"));
        QCOMPARE(checkedDays(*e), QStringList{"Sat"});
        for (const QCheckBox* c : e->chkDay)
            QVERIFY(!c->isEnabled());
        QCOMPARE((QStringList{e->txtHour->text(), e->txtMin->text(), e->txtAmPm->text()}),
                 (QStringList{"09", "29", "PM"}));
        QVERIFY(e->cmdCalendar->isEnabled());
        // txtDate_Validate() pads month and day to two digits: 3/10/2026 becomes 03/10/2026.
        e->txtDate->setText(QStringLiteral("3/10/2026"));
        e->txtDate_Validate();
        QCOMPARE(e->txtDate->text(), QStringLiteral("03/10/2026"));
        // Days clears and disables the date and the picker and unlocks the weekday boxes.
        enter({"days"});
        QVERIFY(e->txtDate->text().isEmpty());
        QVERIFY(!e->txtDate->isEnabled());
        QVERIFY(!e->cmdCalendar->isEnabled());
        QVERIFY(e->chkDay[2]->isEnabled());
        // Daily keeps the days already checked, Tue and the Saturday from Once, but locks the
        // boxes again.
        enter({"day Tue", "daily"});
        QCOMPARE(checkedDays(*e), (QStringList{"Tue", "Sat"}));
        QVERIFY(!e->chkDay[2]->isEnabled());
        // Going back to Once brings back the date last entered, 03/10/2026, not today's.
        enter({"once"});
        QCOMPARE(e->txtDate->text(), QStringLiteral("03/10/2026"));
    }

    void timeKeys_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("shown");
        // Up and Down step the value and stop at the bounds: hours 01 to 12 on the 12-hour clock
        // and 00 to 24 on the 24-hour one, minutes 00 to 59.
        const int up = Qt::Key_Up, down = Qt::Key_Down;
        QTest::newRow("hour 11 up") << "12hr"
                                    << "hh"
                                    << "11" << up << "12";
        QTest::newRow("hour 12 up stays") << "12hr"
                                          << "hh"
                                          << "12" << up << "12";
        QTest::newRow("hour 01 down stays") << "12hr"
                                            << "hh"
                                            << "01" << down << "01";
        QTest::newRow("hour 00 down stays") << "24hr"
                                            << "hh"
                                            << "00" << down << "00";
        // An empty hour goes to 00 on Down and to 01 on Up.
        QTest::newRow("empty hour down") << "12hr"
                                         << "hh"
                                         << "" << down << "00";
        QTest::newRow("empty hour up") << "12hr"
                                       << "hh"
                                       << "" << up << "01";
        // A typed 7 is read as 7 and stepped to 08, padded.
        QTest::newRow("hour typed 7 up") << "12hr"
                                         << "hh"
                                         << "7" << up << "08";
        QTest::newRow("24hr hour 23 up") << "24hr"
                                         << "hh"
                                         << "23" << up << "24";
        QTest::newRow("24hr hour 24 up stays") << "24hr"
                                               << "hh"
                                               << "24" << up << "24";
        QTest::newRow("minute 58 up") << "12hr"
                                      << "mm"
                                      << "58" << up << "59";
        QTest::newRow("minute 59 up stays") << "12hr"
                                            << "mm"
                                            << "59" << up << "59";
        QTest::newRow("minute 00 down stays") << "12hr"
                                              << "mm"
                                              << "00" << down << "00";
        QTest::newRow("minute 10 down") << "12hr"
                                        << "mm"
                                        << "10" << down << "09";
        // In the AM/PM box Up gives PM and Down gives AM, and each stays put at its end.
        QTest::newRow("AM up") << "12hr"
                               << "ap"
                               << "AM" << up << "PM";
        QTest::newRow("PM up") << "12hr"
                               << "ap"
                               << "PM" << up << "PM";
        QTest::newRow("PM down") << "12hr"
                                 << "ap"
                                 << "PM" << down << "AM";
        QTest::newRow("AM down") << "12hr"
                                 << "ap"
                                 << "AM" << down << "AM";
        // The P key sets PM directly, while other letters are refused.
        QTest::newRow("key P") << "12hr"
                               << "ap"
                               << "AM" << int(Qt::Key_P) << "PM";
        QTest::newRow("other letters not taken") << "12hr"
                                                 << "ap"
                                                 << "AM" << int(Qt::Key_X) << "AM";
        // The Z is refused in the minute box, and 3 shows as 03.
        QTest::newRow("minute takes no letters") << "12hr"
                                                 << "mm"
                                                 << "3" << int(Qt::Key_Z) << "03";
    }
    void timeKeys()
    {
        QFETCH(QString, format);
        QFETCH(QString, box);
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(QString, shown);
        mod->gsTimeFormat = format;
        open();
        // box picks the line edit: hh the hour, mm the minute, anything else the AM/PM box.
        QLineEdit* b = box == QLatin1String("hh")   ? e->txtHour
                       : box == QLatin1String("mm") ? e->txtMin
                                                    : e->txtAmPm;
        b->setText(start);
        b->setFocus();
        // timeField() names the time box that has focus, and is empty once focus has left all
        // three.
        QCOMPARE(e->timeField(), box);
        QTest::keyClick(b, Qt::Key(key));
        QCOMPARE(b->text(), shown);
        // Leaving the box keeps the stepped value as it is.
        e->cmdSchCancel->setFocus();
        QCOMPARE(e->timeField(), QString());
        QCOMPARE(b->text(), shown);
    }

    void typedMinuteLeftTwoDigits()
    {
        open();
        e->txtMin->setFocus();
        // The x is refused, and leaving the box pads 5 to 05; minute() reads it as the number 5.
        QTest::keyClicks(e->txtMin, QStringLiteral("5x"));
        e->txtHour->setFocus();
        QCOMPARE(e->txtMin->text(), QStringLiteral("05"));
        QCOMPARE(e->minute(), 5);
    }

    void spinActsOnTheBoxBeingEdited()
    {
        open();
        // The spin never takes focus, so its arrows act on the box that has it.
        QCOMPARE(e->vsSetTime->focusPolicy(), Qt::NoFocus);
        e->txtHour->setText(QStringLiteral("11"));
        e->txtHour->setFocus();
        e->vsSetTime->triggerAction(QAbstractSlider::SliderSingleStepSub); // the up arrow
        QCOMPARE(e->txtHour->text(), QStringLiteral("12"));
        // A second step at 12 stays at 12, the 12-hour upper bound, and the hour box keeps focus.
        e->vsSetTime->triggerAction(QAbstractSlider::SliderSingleStepSub);
        QCOMPARE(e->txtHour->text(), QStringLiteral("12"));
        QCOMPARE(e->focusWidget(), e->txtHour);
        e->txtAmPm->setText(QStringLiteral("PM"));
        e->txtAmPm->setFocus();
        e->vsSetTime->triggerAction(QAbstractSlider::SliderSingleStepAdd); // the down arrow
        QCOMPARE(e->txtAmPm->text(), QStringLiteral("AM"));
        e->txtMin->clear();
        e->txtMin->setFocus();
        // An empty minute goes to 01 on the up arrow, as an empty hour does with Up.
        e->vsSetTime->triggerAction(QAbstractSlider::SliderSingleStepSub);
        QCOMPARE(e->txtMin->text(), QStringLiteral("01"));
    }

    void twentyFourHourClock()
    {
        mod->gsTimeFormat = QStringLiteral("24hr");
        open();
        // On the 24-hour clock the AM/PM box is disabled, and a new time shows 21 29 with no
        // AM/PM.
        QVERIFY(!e->txtAmPm->isEnabled());
        enter({"daily"});
        QCOMPARE((QStringList{e->txtHour->text(), e->txtMin->text(), e->txtAmPm->text()}),
                 (QStringList{"21", "29", ""}));
    }

    // ---- the reload request and the scheduler's answer ----------------------------------------------

    void reloadRequestOnOpenAndAfterChange()
    {
        // Any interface other than loopback means the broadcasts could leave the machine, so the
        // test is skipped unless loopback is all there is.
        for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
            if (!i.flags().testFlag(QNetworkInterface::IsLoopBack))
                QSKIP("this test broadcasts: run it in a private network namespace (scripts/netns-run)");
        }
        constexpr quint16 port = 47420;
        mod->gsPort = QString::number(port);
        QUdpSocket scheduler;
        // The scheduler's socket listens one port above gsPort, which is where the requests
        // arrive.
        QVERIFY(scheduler.bind(QHostAddress::AnyIPv4, port + 1,
                               QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
        // heard() waits 200 ms, then drains every pending datagram in arrival order, leaving the
        // socket empty for the next check.
        auto heard = [&scheduler] {
            QList<QByteArray> all;
            QTest::qWait(200);
            while (scheduler.hasPendingDatagrams()) {
                // Each buffer is sized to the pending datagram, so readDatagram() takes it whole.
                QByteArray d(int(scheduler.pendingDatagramSize()), '\0');
                scheduler.readDatagram(d.data(), d.size());
                all << d;
            }
            return all;
        };
        open();
        // Opening sends two datagrams: an empty one, then "schupd" followed by the computer name
        // pc-admin.
        QCOMPARE(heard(), (QList<QByteArray>{"", "schupdpc-admin"}));
        // Closed without a change: nothing more.
        e->reject();
        QVERIFY(heard().isEmpty());
        // Nothing changed, so nothing is left pending on the module.
        QVERIFY(!mod->gbSendPending);

        open();
        // Drains the two datagrams from this second open, so later checks see only what follows.
        heard();
        enter({"daily", "file a.rtf", "to Sales"});
        press(e->cmdSchAdd, 2);
        // The add itself sends nothing; the request waits until the editor closes.
        QVERIFY(heard().isEmpty());
        e->reject();
        QCOMPARE(heard(), (QList<QByteArray>{"", "schupdpc-admin"}));
        // Closing after a change marks a send pending on the module with message kind "sch".
        QVERIFY(mod->gbSendPending);
        QCOMPARE(mod->gsMsgKind, QStringLiteral("sch"));
    }

    void schedulerAnswerShown()
    {
        open();
        // open() installs onSchedulerAnswer on the module; calling it stands for the scheduler
        // answering the request.
        QVERIFY(mod->onSchedulerAnswer);
        mod->onSchedulerAnswer();
        QCOMPARE(e->lblSchMsg->text(), QStringLiteral("Scheduler is active..."));
        // Once the scheduler has answered, the label takes the normal button text colour.
        QCOMPARE(e->lblSchMsg->palette().color(QPalette::WindowText),
                 e->palette().color(QPalette::ButtonText));
        e->reject();
        // Closing the editor removes the callback from the module.
        QVERIFY(!mod->onSchedulerAnswer);
    }

    // ---- the date picker ----------------------------------------------------------------------------

    void calendarWritesTheDate()
    {
        open();
        enter({"once", "date 03/10/2026"});
        QDate opened;
        // runCalendar replaces how the editor shows the picker, so the test builds and drives the
        // picker itself.
        e->runCalendar = [&] {
            frmTidingsCalendar picker(*mod, *e);
            QCOMPARE(picker.windowTitle(), QStringLiteral("Select Scheduled Date"));
            // Weeks run Sunday to Saturday, as the weekday boxes do.
            QCOMPARE(picker.calSend->firstDayOfWeek(), Qt::Sunday);
            // The picker opens on the date in the box, 03/10/2026.
            opened = picker.calSend->selectedDate();
            picker.show();
            picker.calSend->setSelectedDate(QDate(2026, 7, 6));
            // Emitting clicked stands for the user clicking 6 July, and the picker closes on it.
            emit picker.calSend->clicked(picker.calSend->selectedDate());
            QVERIFY(!picker.isVisible());
        };
        e->cmdCalendar->click();
        QCOMPARE(opened, QDate(2026, 3, 10));
        // The chosen date goes into the box as 07/06/2026 and, being a Monday, checks chkDay[1].
        QCOMPARE(e->txtDate->text(), QStringLiteral("07/06/2026"));
        QVERIFY(e->chkDay[1]->isChecked()); // Monday
    }

    void calendarEscapeKeepsTheDate()
    {
        open();
        enter({"once"});
        // A box text that is no date makes the picker open on today's date from the clock.
        e->txtDate->setText(QStringLiteral("not a date"));
        e->runCalendar = [&] {
            frmTidingsCalendar picker(*mod, *e);
            QCOMPARE(picker.calSend->selectedDate(), QDate(2026, 7, 4)); // today for a box without a date
            picker.show();
            QVERIFY(QTest::qWaitForWindowExposed(&picker));
            // Escape closes the picker without choosing, so the box keeps its text.
            QTest::keyClick(picker.calSend, Qt::Key_Escape);
            QVERIFY(!picker.isVisible());
        };
        e->cmdCalendar->click();
        QCOMPARE(e->txtDate->text(), QStringLiteral("not a date"));
    }
};

// QTEST_MAIN supplies main() with a GUI application, which the windows and focus checks need; the
// .moc include below is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestScheduleEditor)
#include "tst_schedule_editor.moc"
