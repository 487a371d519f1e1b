#pragma once
// Tells when the PC may have missed datagrams: the session woke from sleep (the login manager's
// PrepareForSleep(false) on the system bus), the network came back (the system's reachability went
// online again), or the wall clock jumped ahead of the time the program ran (a sleep the other two did
// not report). Each source is optional: without a system bus or a reachability backend the clock watch
// still works. A burst of reports from several sources comes out as one woke(), after a settling time
// that lets the network and the shared folder come back.
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>

#include <functional>

class QTimer;

class SessionWake : public QObject
{
    Q_OBJECT
public:
    // now: the program's wall clock.
    explicit SessionWake(std::function<QDateTime()> now, QObject* parent = nullptr);

    // How long after the first report woke() follows.
    int settleMs = 3000;
    // How often the clock is compared with the time the program ran, and by how much it must have
    // run ahead to count as a sleep.
    int clockCheckMs = 30000;
    int clockJumpSeconds = 90;

    // Whether the login manager's signal and the reachability backend could be listened to.
    bool listensToLoginManager() const { return m_login; }
    bool listensToNetwork() const { return m_network; }

signals:
    void woke(const QString& reason);

public slots:
    // A report from one of the sources ("sleep", "network", "clock"); tests call it directly.
    void report(const QString& reason);
    // The login manager's signal: false means the session has woken.
    void prepareForSleep(bool sleeping);

private:
    void checkClock();

    std::function<QDateTime()> m_now;
    QTimer* m_settle = nullptr;
    QTimer* m_clock = nullptr;
    QElapsedTimer m_ran;
    QDateTime m_wallAtStart;
    QString m_reason;
    bool m_login = false;
    bool m_network = false;
};
