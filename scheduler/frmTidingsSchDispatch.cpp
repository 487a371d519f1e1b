// The scheduler's window, its dispatch: the schedule list loaded from the file, the clock and the scans
// at the minute boundaries, sending a schedule, and the reload request with its echo.
#include "common/protocol/datagram.h"
#include "common/ui/pointer.h"
#include "common/ui/windowutils.h"
#include "scheduler/frmTidingsSch.h"
#include "scheduler/modTidingsSch.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>

namespace
{
// A scan examines schedules for at most this long before it lets other events run.
constexpr int kScanSliceMs = 15;
} // namespace

void frmTidingsSch::LoadSchRec()
{
    WindowUtils::LockUpdate(this, WindowUtils::True);
    lvSchedule->clear();
    hideSelection(true);
    FileError error;
    m_entries = SchDispatch::loadEntries(m.gsDataPath, &error);
    QList<QTreeWidgetItem*> items;
    items.reserve(m_entries.size());
    for (const SchEntry& e : m_entries) {
        auto* item = new QTreeWidgetItem(QStringList{e.schType, e.schDate, e.schDay, e.schTime, e.sentBy,
                                                     e.rcptType, e.sendTo, e.msgFile, e.status});
        item->setData(ColSchedule, Qt::UserRole, e.recNo);
        items.append(item);
    }
    lvSchedule->addTopLevelItems(items);
    QCoreApplication::processEvents();
    WindowUtils::LockUpdate(this, WindowUtils::False);
    if (!error.ok())
        m.reportError(QStringLiteral("LoadSchRec"), error);
}

// ---- the clock and the scan ----------------------------------------------------------------------------

void frmTidingsSch::armClock()
{
    // Once a second, just after the second changes: the label stays exact and the program sleeps in
    // between.
    const int msec = m.clock->now().time().msec();
    timClock->start(1000 - msec + 5);
}

void frmTidingsSch::timClock_Timer()
{
    const QDateTime now = m.clock->now();
    ClockText = SchDispatch::clockText(now, m.gsTimeFormat);
    lblTime->setText(ClockText + QLatin1Char(' '));
    // Every minute is handled once, at the first reading in it, and never again (see MinuteWatch); a
    // paused scheduler lets its minutes pass.
    const QVector<QDateTime> minutes = m_watch.advance(now);
    if (m_watch.lastSkipped() > 0)
        qWarning().noquote() << QStringLiteral(
                                    "TidingsSch: the clock jumped; %1 minutes before %2 were not handled")
                                    .arg(m_watch.lastSkipped())
                                    .arg(now.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
    if (!minutes.isEmpty() && !Paused) {
        // A settings file that cannot be read (the share is away for a moment) reassigns nothing.
        if (QFileInfo(m.systemIniPath()).isReadable()) {
            m.IniScheduler(QStringLiteral("get"));
            if (m.gsSchedulerPc != m.gsComputerName) {
                qInfo().noquote() << QStringLiteral(
                                         "TidingsSch: the scheduler PC is now '%1'; the program ends")
                                         .arg(m.gsSchedulerPc);
                Reassigned = true;
                Form_Unload();
                return;
            }
        }
        if (!m_entries.isEmpty()) {
            for (const QDateTime& minute : minutes)
                m_scanQueue.append(SchDispatch::minuteTexts(minute, m.gsTimeFormat));
            startScan();
        }
    }
    armClock();
}

bool frmTidingsSch::scanning() const
{
    return timSend->isActive();
}

void frmTidingsSch::startScan()
{
    if (scanning() || m_scanQueue.isEmpty())
        return;
    const SchDispatch::MinuteTexts minute = m_scanQueue.takeFirst();
    ClockDate = minute.date;
    ClockTime = minute.time;
    ClockDay = minute.day;
    ScanIndex = 0;
    m_scanSent = 0;
    hideSelection(false);
    timSend->start();
}

void frmTidingsSch::timSend_Timer()
{
    // The design examined one schedule per 250 ms tick, so a list of more than about 240 schedules was
    // still being scanned when the next minute began, and the schedules further down were compared
    // with the next minute and never sent. A scan now examines schedules for a short slice at a time and
    // lets other events run in between: every schedule due in a minute is sent within that minute,
    // whatever the length of the list, and the list still shows the scan moving down.
    QElapsedTimer slice;
    slice.start();
    const SchDispatch::MinuteTexts minute{ClockDate, ClockTime, ClockDay};
    QTreeWidgetItem* shown = nullptr;
    while (slice.elapsed() < kScanSliceMs) {
        ++ScanIndex;
        if (ScanIndex > m_entries.size()) {
            endScan();
            return;
        }
        const int row = ScanIndex - 1;
        shown = lvSchedule->topLevelItem(row);
        if (!SchDispatch::isDue(m_entries.at(row), minute))
            continue;
        if (m_scanSent == 0)
            m.prepareSocket();
        setStatus(row, m.sendSchedule(m_entries.at(row)));
        ++m_scanSent;
    }
    if (shown) {
        lvSchedule->setCurrentItem(shown);
        lvSchedule->scrollToItem(shown);
    }
}

void frmTidingsSch::endScan()
{
    if (m_scanSent > 0)
        qInfo().noquote() << QStringLiteral("TidingsSch: %1 %2: %3 schedules due")
                                 .arg(ClockDate, ClockTime)
                                 .arg(m_scanSent);
    ScanIndex = 0;
    // The minutes a jump of the clock left are scanned one after another.
    if (!m_scanQueue.isEmpty()) {
        timSend->stop();
        startScan();
        return;
    }
    timSend->stop();
    lvSchedule->clearSelection();
    lvSchedule->setCurrentItem(nullptr);
    hideSelection(true);
    if (lvSchedule->topLevelItemCount() > 0)
        lvSchedule->scrollToItem(lvSchedule->topLevelItem(0));
    if (!m_pendingReloads.isEmpty()) {
        const QStringList reloads = m_pendingReloads;
        m_pendingReloads.clear();
        reloadAndEcho(reloads);
    }
}

void frmTidingsSch::setStatus(int row, const QString& status)
{
    if (row < 0 || row >= m_entries.size())
        return;
    m_entries[row].status = status;
    if (QTreeWidgetItem* item = lvSchedule->topLevelItem(row))
        item->setText(ColStatus, status);
}

int frmTidingsSch::rowOf(int hint, const QString& recNo, const QString& file) const
{
    auto same = [&](int row) {
        return row >= 0 && row < m_entries.size() && m_entries.at(row).recNo == recNo &&
               m_entries.at(row).msgFile == file;
    };
    if (same(hint))
        return hint;
    for (int row = 0; row < m_entries.size(); ++row) {
        if (same(row))
            return row;
    }
    return -1;
}

void frmTidingsSch::SendMessage()
{
    if (PendingIndex <= 0)
        return;
    SchEntry entry;
    entry.recNo = PendingRecNo;
    entry.sentBy = PendingSentBy;
    entry.rcptType = PendingType;
    entry.sendTo = PendingSendTo;
    entry.msgFile = PendingFile;
    QCoreApplication::processEvents();
    m.prepareSocket();
    const QString status = m.sendSchedule(entry);
    // The list may have been reloaded since the schedule was chosen.
    setStatus(rowOf(PendingIndex - 1, PendingRecNo, PendingFile), status);
    Pointer::normal();
}

// ---- datagrams -----------------------------------------------------------------------------------------

void frmTidingsSch::winSchedule_DataArrival()
{
    QByteArray bytes;
    while (winSchedule->takeDatagram(bytes))
        handleDatagram(bytes);
}

void frmTidingsSch::handleDatagram(const QByteArray& bytes)
{
    const QString text = Datagram::decodeBytes(bytes);
    if (!text.startsWith(QLatin1String("schupd")))
        return;
    qInfo().noquote() << QStringLiteral("TidingsSch: reload requested by '%1'").arg(text.mid(6));
    if (scanning())
        m_pendingReloads.append(text);
    else
        reloadAndEcho({text});
}

void frmTidingsSch::reloadAndEcho(const QStringList& texts)
{
    timClock->stop();
    LoadSchRec();
    if (m.prepareSocket()) {
        for (const QString& text : texts)
            m.broadcast(text);
    }
    timClock_Timer();
}
