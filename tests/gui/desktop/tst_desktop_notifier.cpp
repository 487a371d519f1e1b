// Desktop notifications on a bus of the test's own with a stand-in notification service: the Notify
// call as the service receives it, the replacement of the notification on show, closing it, and the
// service's signals (the default action chosen, the notification gone).
#include "client/desktop/desktopnotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The stand-in service: records the calls, answers ids from 41 on.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString app;
        uint replaces = 0;
        QString icon, summary, body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };
    QList<Call> calls;
    QList<uint> closed;
    // Id handed out for a Notify that replaces nothing; it rises by one each time and init does
    // not reset it, so the first test's first notification gets 41 and the later test gets 42.
    uint next = 41;
public slots:
    // Exported as a D-Bus method through ExportAllSlots, so the returned uint is the reply the
    // notifier reads as its shown id: a replacement keeps its id (replaces 41 answers 41),
    // anything else takes a fresh one.
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        calls.append({app, replaces, icon, summary, body, actions, hints, timeout});
        return replaces != 0 ? replaces : next++;
    }
    // Records the id only and emits no NotificationClosed, so after close() the notifier has to
    // clear its own state without a signal from the service.
    void CloseNotification(uint id) { closed.append(id); }
};

// Runs a private dbus-daemon so the tests stay off the user's session bus; the fake service and
// the notifier under test connect to it under the connection names "service" and "program".
class TestDesktopNotifier : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // Started in initTestCase with --nofork so it stays this child process, and killed in
    // cleanupTestCase.
    QProcess daemon;
    QString address;
    // Registered on the bus once for the whole run, so it must outlive every test function.
    FakeNotifications service;

    // Sends the signal from the "service" connection, the one that owns the notification name,
    // with the service's object path and interface; a failed QVERIFY here only leaves this helper.
    void emitSignal(const QString& name, const QVariantList& args)
    {
        QDBusMessage m = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                    QStringLiteral("org.freedesktop.Notifications"), name);
        m.setArguments(args);
        QVERIFY(QDBusConnection(QStringLiteral("service")).send(m));
    }

private slots:
    // The config makes a session-type bus on a Unix socket in the temporary folder with a policy
    // that lets anyone send, receive and own names, so the fake can take the well-known
    // notification name; --print-address=1 writes the address to stdout as the first line.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon is not installed (package dbus)");
        QFile conf(dir.filePath(QStringLiteral("bus.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("<busconfig><type>session</type><listen>unix:path=" + dir.filePath("bus").toUtf8() +
                   "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
                   "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>");
        conf.close();
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--config-file=") + conf.fileName(), QStringLiteral("--nofork"),
                      QStringLiteral("--print-address=1")});
        // Waits up to 5 s for that address line; nothing can connect without it.
        QVERIFY(daemon.waitForReadyRead(5000));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        // Named connection: emitSignal later reaches this same connection by the name "service".
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("service"));
        QVERIFY(bus.isConnected());
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                   QDBusConnection::ExportAllSlots));
        // Owning the well-known name is what routes the notifier's Notify calls to this process.
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
    }
    void cleanupTestCase()
    {
        // Both named connections are dropped before the daemon is killed; waitForFinished then
        // reaps the process.
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("program"));
        daemon.kill();
        daemon.waitForFinished();
    }
    void init()
    {
        // Only the records are cleared; the id counter carries on between test functions.
        service.calls.clear();
        service.closed.clear();
    }

    void notifyReplaceAndClose()
    {
        // The only place the "program" connection is opened; closedByTheService reuses it by name,
        // so it relies on this test running first.
        DesktopNotifier notifier(QDBusConnection::connectToBus(address, QStringLiteral("program")), nullptr);
        notifier.notify({QStringLiteral("Message from peter"), QString()});
        // QTRY_COMPARE spins the event loop because the Notify reply arrives asynchronously.
        QTRY_COMPARE(notifier.shownId(), 41u);
        QVERIFY(notifier.isShown());
        QCOMPARE(service.calls.size(), 1);
        const FakeNotifications::Call c = service.calls.first();
        QCOMPARE(c.app, QStringLiteral("Tidings"));
        QCOMPARE(c.replaces, 0u);
        QCOMPARE(c.icon, QStringLiteral("org.tidings.Tidings"));
        QCOMPARE(c.summary, QStringLiteral("Message from peter"));
        QCOMPARE(c.body, QString());
        // Actions come in key/label pairs; "default" is the key for clicking the notification
        // itself.
        QCOMPARE(c.actions, (QStringList{"default", "Show"}));
        QCOMPARE(c.hints.value(QStringLiteral("desktop-entry")).toString(),
                 QStringLiteral("org.tidings.Tidings"));
        QCOMPARE(c.hints.value(QStringLiteral("category")).toString(), QStringLiteral("im.received"));
        // The type check catches an urgency hint sent as an int instead of a byte.
        QCOMPARE(c.hints.value(QStringLiteral("urgency")).userType(), int(QMetaType::UChar));
        QCOMPARE(c.hints.value(QStringLiteral("urgency")).toInt(), 1);
        QCOMPARE(c.timeout, -1);

        // The next message replaces the notification on show.
        notifier.notify({QStringLiteral("Message from anna"), QStringLiteral("2 unread messages")});
        QTRY_COMPARE(service.calls.size(), 2);
        // The second message goes out with the first one's id, so the service updates that
        // notification rather than adding another.
        QCOMPARE(service.calls.last().replaces, 41u);
        QCOMPARE(service.calls.last().body, QStringLiteral("2 unread messages"));

        // Clicked: the default action of this notification only.
        QSignalSpy activated(&notifier, &DesktopNotifier::activated);
        // Id 42 belongs to no shown notification and must be ignored; only the signal for 41 may
        // raise activated.
        emitSignal(QStringLiteral("ActionInvoked"), {42u, QStringLiteral("default")});
        emitSignal(QStringLiteral("ActionInvoked"), {41u, QStringLiteral("default")});
        QTRY_COMPARE(activated.size(), 1);
        // Gives a late-delivered signal time to arrive, so the second count proves the stray one
        // was really ignored.
        QTest::qWait(50);
        QCOMPARE(activated.size(), 1);

        notifier.close();
        // close() sends CloseNotification with the shown id and then resets shownId to 0.
        QTRY_COMPARE(service.closed, QList<uint>{41u});
        QVERIFY(!notifier.isShown());
        QCOMPARE(notifier.shownId(), 0u);
    }

    // The service closed it (expired, dismissed): the next one is a new notification.
    void closedByTheService()
    {
        DesktopNotifier notifier(QDBusConnection(QStringLiteral("program")), nullptr);
        notifier.notify({QStringLiteral("Message from peter"), QString()});
        QTRY_VERIFY(notifier.shownId() != 0);
        const uint id = notifier.shownId();
        // The closed signal carries the notifier's own id, so the notifier has to forget it.
        emitSignal(QStringLiteral("NotificationClosed"), {id, 1u});
        QTRY_VERIFY(!notifier.isShown());
        notifier.notify({QStringLiteral("Message from anna"), QString()});
        QTRY_COMPARE(service.calls.size(), 2);
        // Having forgotten the id, the notifier replaces nothing; the service answers 43 here,
        // after 41 and 42.
        QCOMPARE(service.calls.last().replaces, 0u);
        notifier.close();
    }

    // A session without a bus: nothing is shown, and no bus is started for the program.
    void noSessionBus()
    {
        // Saved so the variable can be restored after the test runs without a session bus address.
        const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        DesktopNotifier notifier;
        notifier.notify({QStringLiteral("Message from peter"), QString()});
        QVERIFY(!notifier.isShown());
        QCOMPARE(notifier.shownId(), 0u);
        // An empty saved value is not put back, so the variable stays unset in that case.
        if (!saved.isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
    }
};

QTEST_MAIN(TestDesktopNotifier)
#include "tst_desktop_notifier.moc"
