// Messages that arrived while this PC was off: the addressing files of the Messages folder read after
// start-up and whenever the session wakes or the network comes back.
#include "client/frmTidings.h"
#include "client/modTidings.h"
#include "common/config/configentry.h"
#include "common/missed/missedscan.h"
#include "common/platform/sessionwake.h"

#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeWidget>

namespace
{
constexpr int kColFile = 1; // "Msg File" of the message list
// What follows the sender of a message listed by the scan.
const QString kAwayMarker = QStringLiteral(" (while away)");
// A Messages folder that cannot be read (the network not back yet) is looked at again this often.
constexpr int kRetryMs = 30000;
constexpr int kRetries = 10;
// The retention setting as the scan reads it: never written back from here.
const ConfigEntry kRetention{"MsgRetention", "Days", 3, nullptr};

QString noticeText(int count)
{
    return count == 1 ? QStringLiteral("1 message arrived while this PC was off")
                      : QStringLiteral("%1 messages arrived while this PC was off").arg(count);
}

// The notice: a box that does not block, one at a time.
void showMissedNotice(QWidget* over, const QString& text)
{
    static QPointer<QMessageBox> shown;
    if (shown)
        shown->close();
    auto* box =
        new QMessageBox(QMessageBox::Information, QStringLiteral("Tidings"), text, QMessageBox::Ok, over);
    box->setObjectName(QStringLiteral("missedNotice"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->show();
    box->raise();
    shown = box;
}
} // namespace

void frmTidings::watchMissedMessages()
{
    if (!missedStatePath)
        missedStatePath = [this] {
            return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QLatin1Char('/') +
                   MissedScan::State::fileName(m.gsComputerName, m.gsUserId);
        };
    if (!missedNotice)
        missedNotice = [this](const QString& text) { showMissedNotice(this, text); };
    if (!sessionWake) {
        sessionWake = new SessionWake([this] { return m.clock->now(); }, this);
        connect(sessionWake, &SessionWake::woke, this, [this](const QString& reason) {
            qInfo().noquote() << QStringLiteral("Tidings looks for missed messages (%1)").arg(reason);
            m_missedRetries = 0;
            listMissedMessages();
        });
    }
    // After start-up, so that the program is resident before the folder is read.
    QTimer::singleShot(0, this, [this] { listMissedMessages(); });
}

int frmTidings::listMissedMessages()
{
    m.IniMissed(QStringLiteral("get"));
    if (!m.missedOn() || m.gsMsgPath.isEmpty() || m.gsUserId.isEmpty())
        return 0;
    const QString statePath = missedStatePath ? missedStatePath() : QString();
    MissedScan::State state;
    if (!state.load(statePath))
        qWarning().noquote() << QStringLiteral("Tidings cannot read %1").arg(statePath);
    const QDateTime now = m.clock->now();
    const QString retention = Config::get(m.systemIniPath(), kRetention);
    const MissedScan::Result r = MissedScan::scan(m.gsMsgPath, {m.gsUserId, m.gsUserGroups}, state.scanFrom(),
                                                  MissedScan::purgedThrough(retention, now.date()));
    if (!r.reachable) {
        if (m_missedRetries++ < kRetries)
            QTimer::singleShot(kRetryMs, this, [this] { listMissedMessages(); });
        return 0;
    }
    m_missedRetries = 0;
    QTreeWidgetItem* newest = nullptr;
    int listed = 0;
    for (const MissedScan::Entry& e : state.unlisted(r.entries)) {
        state.noteListed(e.file, e.stamp);
        // Heard while running, or listed already by another scan of this run.
        if (!lvMsg->findItems(e.file, Qt::MatchExactly, kColFile).isEmpty())
            continue;
        newest = new QTreeWidgetItem(lvMsg, {e.stamp, e.file, e.sender + kAwayMarker, e.to, e.mask});
        newest->setData(0, Qt::UserRole, true);
        ++listed;
        qInfo().noquote() << QStringLiteral("Tidings listed missed message %1 from %2").arg(e.file, e.sender);
    }
    state.scanned(now);
    if (!state.save(statePath))
        qWarning().noquote() << QStringLiteral("Tidings cannot write %1").arg(statePath);
    qInfo().noquote() << QStringLiteral("Tidings found %1 missed messages (%2 files read, %3 broken)")
                             .arg(listed)
                             .arg(r.filesRead)
                             .arg(r.broken);
    if (listed == 0)
        return 0;
    selectOnly(lvMsg->indexOfTopLevelItem(newest));
    presentNewMessage(newest->text(2));
    const QString text = noticeText(listed);
    qInfo().noquote() << QStringLiteral("Tidings tells: %1").arg(text);
    if (missedNotice)
        missedNotice(text);
    return listed;
}

void frmTidings::noteHeard(const QString& file, const QString& stamp)
{
    if (!m.missedOn() || !missedStatePath)
        return;
    const QString path = missedStatePath();
    MissedScan::State state;
    if (!state.load(path))
        return;
    state.noteListed(file, stamp);
    state.save(path);
}
