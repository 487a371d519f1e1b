// The schedule editor's list of schedules and what its buttons do to the schedule file: listing,
// showing one schedule, adding, updating and deleting, each after its question.
#include "client/modTidings.h"
#include "client/schedule/frmTidingsSchedule.h"
#include "common/identity.h"
#include "common/timetext.h"
#include "common/ui/directorylists.h"
#include "common/ui/pointer.h"
#include "common/ui/windowutils.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTreeWidget>

namespace
{
using DirectoryLists::TagRole;

const QString CR = QStringLiteral("\r");

QString scheduleTag(int number)
{
    return Record::number(number, SchRec::RecNo.width);
}

int tagNumber(const QTreeWidgetItem* item)
{
    return static_cast<int>(Text::val(item->data(0, TagRole).toString()));
}
} // namespace

// ---- the schedule list ------------------------------------------------------------------------------

void frmTidingsSchedule::showRecord(QTreeWidgetItem* item, const SchRec& rec, int number)
{
    const QString values[8] = {rec.schType, rec.schDate,  rec.schDay, rec.schTime,
                               rec.sentBy,  rec.rcptType, rec.sendTo, rec.msgFile};
    for (int i = 0; i < 8; ++i)
        item->setText(i, values[i].trimmed());
    item->setData(0, TagRole, scheduleTag(number));
}

QTreeWidgetItem* frmTidingsSchedule::scheduleItem(int number) const
{
    for (int i = 0; i < lvSchedule->topLevelItemCount(); ++i) {
        if (tagNumber(lvSchedule->topLevelItem(i)) == number)
            return lvSchedule->topLevelItem(i);
    }
    return nullptr;
}

void frmTidingsSchedule::SchRecLst()
{
    const QScopedValueRollback<int> quiet(m_quiet, m_quiet + 1);
    lvSchedule->clear();
    FileError error;
    QVector<int> numbers;
    const QVector<SchRec> listed = SchFile::SchRecLst(m.gsDataPath, &error, &numbers);
    for (int i = 0; i < listed.size(); ++i) {
        // The tag is the number of the record that holds the schedule: its RecNo, unless a damaged
        // file says otherwise there.
        showRecord(new QTreeWidgetItem(lvSchedule), listed.at(i), numbers.at(i));
    }
    sortList(lvSchedule, m_scheduleSortColumn, m_scheduleSortOrder);
    DirectoryLists::ClearListSelection(lvSchedule);
    if (!error.ok())
        m.reportError(QStringLiteral("SchRecLst"), error);
}

void frmTidingsSchedule::lvSchedule_Click()
{
    Pointer::hourglass();
    mRecNo = 0;
    const QList<QTreeWidgetItem*> chosen = lvSchedule->selectedItems();
    mSelCount = static_cast<qint16>(chosen.size());
    if (mSelCount != 1) {
        ClearEntry();
        cmdSchUpdate->setEnabled(false);
        cmdSchAdd->setEnabled(false);
    } else {
        mRecNo = static_cast<qint16>(tagNumber(chosen.first()));
        SchRecDsp();
    }
    // One or several schedules can be deleted, none cannot.
    cmdSchDelete->setEnabled(mSelCount > 0);
    lvSchedule->setFocus();
    Pointer::normal();
}

void frmTidingsSchedule::SchRecDsp()
{
    mMode = QStringLiteral("dsp");
    FileError error;
    const SchRec rec = SchFile::SchRecDsp(m.gsDataPath, mRecNo, &error).trimmed();
    if (!error.ok()) {
        m.reportError(QStringLiteral("SchRecDsp"), error);
        return;
    }
    // 2. The option of the type; a type the editor does not know is shown by the record's shape, as the
    //    scheduler reads it. A daily schedule is shown as daily.
    mSchType = rec.schType;
    int type = 2;
    if (rec.schType == QLatin1String("Once"))
        type = 0;
    else if (rec.schType == QLatin1String("Day"))
        type = 1;
    else if (rec.schType != QLatin1String("Daily"))
        type = !rec.schDate.isEmpty() ? 0 : !rec.schDay.isEmpty() ? 1 : 2;
    ClearDayBoxes();
    chooseType(type);
    // 3. A one-time schedule shows the weekday box of its own date (none for a date that is none).
    if (type == 0)
        ClearDayBoxes();
    txtDate->setText(rec.schDate);
    CheckDayBox(type == 0 ? WindowUtils::DayOfWeekName(TimeText::parseDate(rec.schDate)) : rec.schDay);
    mDayName = rec.schDay;
    // 4. The time by position: hour, minute, AM/PM. A time written on the other clock is shown on the
    //    editor's own, so that an update keeps the moment it names.
    const QTime at = TimeText::parse(rec.schTime);
    const QString time =
        (at.isValid() ? TimeText::clock(at, m.gsTimeFormat, TimeText::Form::Schedule) : rec.schTime)
            .leftJustified(8, QLatin1Char(' '));
    txtHour->setText(time.mid(0, 2).trimmed());
    mHour = static_cast<qint16>(Text::val(txtHour->text()));
    txtMin->setText(time.mid(3, 2).trimmed());
    mMinute = static_cast<qint16>(Text::val(txtMin->text()));
    txtAmPm->setText(twelveHour() ? time.mid(6, 2).trimmed() : QString());
    mAmPm = txtAmPm->text();
    // 5. - 7. The recipient, when the directory still has it.
    mMsgFile = rec.msgFile;
    chooseSndType(rec.rcptType == QLatin1String("Grp") ? 0 : 1);
    mRcptType = rec.rcptType == QLatin1String("Grp") ? QStringLiteral("Grp") : QStringLiteral("Usr");
    {
        const QScopedValueRollback<int> quiet(m_quiet, m_quiet + 1);
        DirectoryLists::ClearListSelection(lvSend);
        for (int i = 0; i < lvSend->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = lvSend->topLevelItem(i);
            if (item->text(0) == rec.sendTo) {
                item->setSelected(true);
                lvSend->scrollToItem(item);
                break;
            }
        }
        // 8. The message file, when it is still there.
        filMsgFile->clearSelection();
        const QList<QListWidgetItem*> files = filMsgFile->findItems(mMsgFile, Qt::MatchExactly);
        if (!files.isEmpty()) {
            filMsgFile->setCurrentItem(files.first());
            filMsgFile->scrollToItem(files.first());
        }
    }
    // 9. Update is offered only for an entry that makes a whole schedule: never an empty recipient.
    cmdSchAdd->setEnabled(false);
    cmdSchDelete->setEnabled(true);
    cmdSchUpdate->setEnabled(entryReady());
}

// ---- adding, updating, deleting ---------------------------------------------------------------------

void frmTidingsSchedule::cmdSchCancel_Click()
{
    ClearEntry();
    cmdCalendar->setEnabled(false);
    mSelCount = 0;
    {
        const QScopedValueRollback<int> quiet(m_quiet, m_quiet + 1);
        DirectoryLists::ClearListSelection(lvSchedule);
    }
    for (QPushButton* b : {cmdSchAdd, cmdSchDelete, cmdSchUpdate}) {
        if (b->isEnabled())
            b->setEnabled(false);
    }
}

void frmTidingsSchedule::cmdSchAdd_Click()
{
    if (mMsgFile.isEmpty())
        return;
    // The find box selects without re-checking: the entry must still make whole schedules, and a
    // message file deleted since it was chosen is reported.
    if (!messageFileThere(QStringLiteral("SchRecAdd")) || !entryReady()) {
        CheckReady();
        return;
    }
    if (!m.ask(QStringLiteral("schedule"),
               QStringLiteral("Add this scheduled message...") + CR + CR + mMsgFile))
        return;
    SchRecAdd();
}

void frmTidingsSchedule::cmdSchUpdate_Click()
{
    if (!messageFileThere(QStringLiteral("SchRecUpd")) || !entryReady()) {
        CheckReady();
        return;
    }
    if (!m.ask(QStringLiteral("schedule"),
               QStringLiteral("Update this scheduled message...") + CR + CR + mMsgFile))
        return;
    SchRecUpd();
}

void frmTidingsSchedule::cmdSchDelete_Click()
{
    const QString text = mSelCount == 1
                             ? QStringLiteral("Delete this scheduled message...") + CR + CR + mMsgFile
                             : QStringLiteral("Delete these scheduled messages...");
    if (m.ask(QStringLiteral("schedule"), text))
        SchRecDel();
    cmdSchCancel_Click();
    cmdSchCancel->setFocus();
}

SchRec frmTidingsSchedule::entryRecord(const QTreeWidgetItem* recipient, const QString& dayName) const
{
    SchRec rec;
    rec.schType = mSchType;
    rec.schDate = entryDate();
    rec.schDay = dayName;
    rec.schTime = entryTime();
    rec.rcptType = mRcptType;
    rec.rcptNo = SchRec::recipientNumber(tagNumber(recipient));
    rec.sentBy = m.gsUserId;
    rec.sendTo = recipient->text(0);
    rec.msgFile = mMsgFile;
    return rec;
}

void frmTidingsSchedule::SchRecAdd()
{
    mMode = QStringLiteral("add");
    if (lvSend->topLevelItemCount() == 0) {
        cmdSchCancel_Click();
        return;
    }
    if (!messageFileThere(QStringLiteral("SchRecAdd"))) {
        mMode.clear();
        CheckReady();
        return;
    }
    QVector<SchRec> recs;
    for (const QTreeWidgetItem* recipient : selectedRecipients()) {
        if (optSchTyp[1]->isChecked()) {
            for (const QString& day : checkedDays())
                recs << entryRecord(recipient, day);
        } else {
            recs << entryRecord(recipient, QString());
        }
    }
    Pointer::hourglass();
    QVector<int> written;
    FileError error;
    SchFile::SchRecAdd(m.gsDataPath, recs, &written, &error);
    {
        const QScopedValueRollback<int> quiet(m_quiet, m_quiet + 1);
        for (int i = 0; i < written.size(); ++i)
            showRecord(new QTreeWidgetItem(lvSchedule), recs.at(i), written.at(i));
        sortList(lvSchedule, m_scheduleSortColumn, m_scheduleSortOrder);
    }
    Pointer::normal();
    if (!written.isEmpty())
        mChanged = true;
    if (!error.ok()) {
        m.reportError(QStringLiteral("SchRecAdd"), error);
        // Nothing was added: the entry stays for another try.
        if (written.isEmpty()) {
            mMode.clear();
            CheckReady();
            return;
        }
    }
    cmdSchCancel_Click();
}

void frmTidingsSchedule::SchRecUpd()
{
    mMode = QStringLiteral("upd");
    const QList<QTreeWidgetItem*> recipients = selectedRecipients();
    if (recipients.isEmpty() || mRecNo < 1 || !messageFileThere(QStringLiteral("SchRecUpd"))) {
        mMode = QStringLiteral("dsp");
        CheckReady();
        return;
    }
    // A weekly schedule takes its checked weekday (the last, were there several), a one-time schedule
    // the weekday of its date, a daily schedule none.
    QString day;
    if (mSchType == QLatin1String("Once"))
        day = WindowUtils::DayOfWeekName(TimeText::parseDate(txtDate->text()));
    else if (mSchType == QLatin1String("Day") && !checkedDays().isEmpty())
        day = checkedDays().last();
    mDayName = day;
    SchRec rec = entryRecord(recipients.first(), day);
    rec.sendTo = rec.sendTo.trimmed();
    // The record is rewritten only while it holds the schedule listed here.
    FileError error;
    QTreeWidgetItem* item = scheduleItem(mRecNo);
    if (item && SchFile::SchRecUpd(m.gsDataPath, mRecNo, rec, listedRecord(item), &error)) {
        mChanged = true;
        const QScopedValueRollback<int> quiet(m_quiet, m_quiet + 1);
        showRecord(item, rec, mRecNo);
        sortList(lvSchedule, m_scheduleSortColumn, m_scheduleSortOrder);
    }
    if (!error.ok()) {
        m.reportError(QStringLiteral("SchRecUpd"), error);
        if (error.number == FileError::ChangedElsewhere) {
            relist();
            return;
        }
        // The schedule stays on show for another try.
        mMode = QStringLiteral("dsp");
        return;
    }
    mRecNo = 0;
    cmdSchCancel_Click();
}

void frmTidingsSchedule::SchRecDel()
{
    mMode = QStringLiteral("del");
    FileError error;
    const QScopedValueRollback<int> quiet(m_quiet, m_quiet + 1);
    for (int i = lvSchedule->topLevelItemCount() - 1; i >= 0 && error.ok(); --i) {
        QTreeWidgetItem* item = lvSchedule->topLevelItem(i);
        if (!item->isSelected())
            continue;
        mRecNo = static_cast<qint16>(tagNumber(item));
        // The item goes only with its record, and a record is freed only while it holds the schedule
        // listed here: a schedule that stays in the file stays listed.
        if (SchFile::SchRecDel(m.gsDataPath, mRecNo, listedRecord(item), &error)) {
            delete item;
            mChanged = true;
        }
    }
    mRecNo = 0;
    if (!error.ok()) {
        m.reportError(QStringLiteral("SchRecDel"), error);
        if (error.number == FileError::ChangedElsewhere)
            relist();
    }
}

bool frmTidingsSchedule::messageFileExists() const
{
    return !mMsgFile.isEmpty() && QFileInfo(Text::joinPath(m.gsMsgPath, mMsgFile)).isFile();
}

bool frmTidingsSchedule::messageFileThere(const QString& routine)
{
    if (messageFileExists())
        return true;
    m.reportError(routine, FileError::fileNotFound(Text::joinPath(m.gsMsgPath, mMsgFile)));
    listMessageFiles();
    return false;
}

SchRec frmTidingsSchedule::listedRecord(const QTreeWidgetItem* item)
{
    SchRec rec;
    QString* fields[8] = {&rec.schType, &rec.schDate,  &rec.schDay, &rec.schTime,
                          &rec.sentBy,  &rec.rcptType, &rec.sendTo, &rec.msgFile};
    for (int i = 0; i < 8; ++i)
        *fields[i] = item->text(i);
    return rec;
}

void frmTidingsSchedule::relist()
{
    // Another PC changed the file: the list shows it as it is now, and nothing stays chosen.
    SchRecLst();
    cmdSchCancel_Click();
}
