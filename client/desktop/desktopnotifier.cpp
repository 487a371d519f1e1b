/*
 * Shows one desktop notification at a time through the freedesktop Notifications service on D-Bus.
 * connectBus connects on first use and subscribes once to the service's action and close signals.
 * notify sends the request, and the asynchronous reply stores the id the server gave. close,
 * onClosed and onActionInvoked all compare against that id. When the record hook is set, requests
 * go to it instead of the bus.
 */
#include "client/desktop/desktopnotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>
#include <QVariantMap>

namespace
{
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The program's desktop entry and icon name, as installed.
const QString kDesktopId = QStringLiteral("org.tidings.Tidings");
} // namespace

DesktopNotifier::DesktopNotifier(QObject* parent) : QObject(parent), m_bus(QString()), m_sessionBus(true) {}

DesktopNotifier::DesktopNotifier(const QDBusConnection& bus, QObject* parent) : QObject(parent), m_bus(bus) {}

bool DesktopNotifier::connectBus()
{
    // Only a session that names its bus has one: asking for it otherwise would have the bus library
    // start a bus of its own for the program.
    if (m_sessionBus && !m_bus.isConnected() && !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        m_bus = QDBusConnection::sessionBus();
    if (!m_bus.isConnected())
        return false;
    // The signal subscriptions are made only once per notifier, however often connectBus runs.
    if (!m_listening) {
        m_listening = true;
        m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                      SLOT(onActionInvoked(uint, QString)));
        m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                      SLOT(onClosed(uint, uint)));
    }
    return true;
}

void DesktopNotifier::notify(const Request& request)
{
    // With the record hook, nothing reaches the bus; id 1 marks a notification as up, and close
    // then clears it locally.
    if (record) {
        m_shown = true;
        record(request);
        m_id = 1;
        return;
    }
    if (!connectBus())
        return;
    m_shown = true;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), kDesktopId);
    hints.insert(QStringLiteral("category"), QStringLiteral("im.received"));
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
    // Passing m_id as the replaces id means 0 asks for a new notification and a nonzero id
    // replaces the one still shown. A timeout of -1 leaves expiry to the server, and "default" is
    // the action invoked by clicking the notification.
    call << QStringLiteral("Tidings") << m_id << kDesktopId << request.summary << request.body
         << QStringList{QStringLiteral("default"), QStringLiteral("Show")} << hints << qint32(-1);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<uint> reply = *w;
        w->deleteLater();
        if (reply.isError()) {
            // Only the first failure is logged; later failures just clear the shown flag.
            if (!m_warned)
                qWarning().noquote() << QStringLiteral("Tidings cannot show a desktop notification: %1")
                                            .arg(reply.error().message());
            m_warned = true;
            m_shown = false;
            return;
        }
        // Taken off the screen meanwhile: the one that has just come up goes too.
        if (!m_shown) {
            m_id = reply.value();
            close();
            return;
        }
        m_id = reply.value();
    });
}

void DesktopNotifier::close()
{
    m_shown = false;
    const uint id = m_id;
    m_id = 0;
    // Local state is always cleared first; the bus is asked to close only a real id on a connected
    // bus.
    if (record || id == 0 || !m_bus.isConnected())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
    call << id;
    m_bus.asyncCall(call);
}

void DesktopNotifier::onActionInvoked(uint id, const QString& action)
{
    if (id != 0 && id == m_id && action == QLatin1String("default"))
        emit activated();
}

void DesktopNotifier::onClosed(uint id, uint /*reason*/)
{
    // Signals for other notifications on the same service are ignored.
    if (id != 0 && id == m_id) {
        m_id = 0;
        m_shown = false;
    }
}
