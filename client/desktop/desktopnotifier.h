#pragma once
// Desktop notifications: the freedesktop notification service on the user's session bus. One
// notification at a time; a new one replaces the one still on show. Clicking it (its default action)
// emits activated().
#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>

class DesktopNotifier : public QObject
{
    Q_OBJECT
public:
    struct Request {
        QString summary;
        QString body;
        bool operator==(const Request& o) const { return summary == o.summary && body == o.body; }
    };

    // Uses the session bus when the session names one (no bus is started for the program).
    explicit DesktopNotifier(QObject* parent = nullptr);
    // Uses the given bus (tests give a private one).
    DesktopNotifier(const QDBusConnection& bus, QObject* parent);

    // Test seam: when set, receives every request instead of the bus.
    std::function<void(const Request&)> record;

    void notify(const Request& request);
    // Takes the notification on show (if any) off the screen.
    void close();
    // Whether a notification is on show (as far as the program knows).
    bool isShown() const { return m_shown; }
    // The id the service gave the notification on show; 0 when none (or not known yet).
    uint shownId() const { return m_id; }

signals:
    void activated();

public slots:
    // The service's signals: an action of a notification chosen, a notification gone.
    void onActionInvoked(uint id, const QString& action);
    void onClosed(uint id, uint reason);

private:
    // The bus to use: the given one, or the session's once it is first needed.
    bool connectBus();

    QDBusConnection m_bus;
    bool m_sessionBus = false;
    bool m_listening = false;
    bool m_shown = false;
    bool m_warned = false;
    uint m_id = 0;
};
