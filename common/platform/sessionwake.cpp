/*
 * Feeds wake reports from three sources into report(): login1's PrepareForSleep on the system bus,
 * reachability turning online, and a periodic comparison of the wall clock with the monotonic
 * clock. report() keeps the first reason and starts the single-shot settle timer. Later reports
 * only add to the burst while that timer runs. When the timer fires, the reason is cleared and
 * woke() is emitted once.
 */
#include "common/platform/sessionwake.h"

#include <QDBusConnection>
#include <QDebug>
#include <QNetworkInformation>
#include <QTimer>

SessionWake::SessionWake(std::function<QDateTime()> now, QObject* parent)
    : QObject(parent), m_now(std::move(now))
{
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    connect(m_settle, &QTimer::timeout, this, [this] {
        // The reason is cleared before the emit, so a report made by a receiver of woke() starts a
        // new round with its own reason.
        const QString reason = m_reason;
        m_reason.clear();
        emit woke(reason);
    });

    // Any sender may raise the signal: a false report costs one scan of the Messages folder.
    QDBusConnection bus = QDBusConnection::systemBus();
    // m_login is false when there is no bus or the connection fails; the string form needs
    // prepareForSleep to be a slot.
    m_login = bus.isConnected() &&
              bus.connect(QString(), QStringLiteral("/org/freedesktop/login1"),
                          QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                          this, SLOT(prepareForSleep(bool)));

    if (QNetworkInformation::loadDefaultBackend() && QNetworkInformation::instance() &&
        QNetworkInformation::instance()->supports(QNetworkInformation::Feature::Reachability)) {
        m_network = true;
        connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
                [this](QNetworkInformation::Reachability r) {
                    // Only a change to Online reports; every other change is ignored.
                    if (r == QNetworkInformation::Reachability::Online)
                        report(QStringLiteral("network"));
                });
    }

    m_clock = new QTimer(this);
    connect(m_clock, &QTimer::timeout, this, &SessionWake::checkClock);
    // Deferred to the event loop, so that clockCheckMs set right after construction is used when
    // the timer starts.
    QTimer::singleShot(0, this, [this] {
        m_ran.start();
        m_wallAtStart = m_now();
        m_clock->start(clockCheckMs);
    });
}

void SessionWake::report(const QString& reason)
{
    if (m_reason.isEmpty())
        m_reason = reason;
    if (!m_settle->isActive())
        m_settle->start(settleMs);
}

void SessionWake::prepareForSleep(bool sleeping)
{
    if (!sleeping)
        report(QStringLiteral("sleep"));
}

void SessionWake::checkClock()
{
    // The monotonic clock stands still while the PC sleeps; the wall clock does not.
    const QDateTime wall = m_now();
    // For example, 30 s of run time while the wall clock moved 600 s gives 570, which is more than
    // 90, so "clock" is reported. Both baselines reset at each check, so a jump is reported once.
    const qint64 ahead = m_wallAtStart.secsTo(wall) - m_ran.elapsed() / 1000;
    m_ran.restart();
    m_wallAtStart = wall;
    if (ahead > clockJumpSeconds)
        report(QStringLiteral("clock"));
}
