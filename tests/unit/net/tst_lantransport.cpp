// The LAN transport on real sockets: binding and its failures, what a broadcast returns and where it
// comes from, a burst drained while the main thread stands still, and shutting down under a flood.
// It broadcasts, so it refuses to run outside a private network namespace (scripts/netns-run).
#include "common/net/lantransport.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr quint16 kPort = 47311;   // the transports under test
constexpr quint16 kListen = 47312; // a listener of broadcasts they send

// Another program's socket that broadcasts to a port, used from a thread of its own.
class Sender
{
public:
    Sender() : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    }
    ~Sender() { ::close(m_fd); }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    bool send(quint16 port, const QByteArray& bytes) const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
        return ::sendto(m_fd, bytes.constData(), static_cast<size_t>(bytes.size()), 0,
                        reinterpret_cast<const sockaddr*>(&to), sizeof to) == bytes.size();
    }

private:
    int m_fd;
};

QByteArray numbered(int i)
{
    return QByteArray::number(i).rightJustified(5, '0');
}

QList<QByteArray> takeAll(LanTransport& t)
{
    QList<QByteArray> all;
    QByteArray d;
    while (t.takeDatagram(d))
        all.append(d);
    return all;
}
} // namespace

class TestLanTransport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void bindFailureReported();
    void sharedPortHearsBroadcasts();
    void broadcast_data();
    void broadcast();
    void burstDrainedInOrderWhileMainThreadStands();
    void rebindKeepsReceivedCloseDropsThem();
    void shutdownWhileFlooded();
};

void TestLanTransport::initTestCase()
{
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if (!i.flags().testFlag(QNetworkInterface::IsLoopBack))
            QFAIL(
                qPrintable("this test broadcasts: run it in a private network namespace (scripts/netns-run); "
                           "found interface " +
                           i.name()));
    }
}

void TestLanTransport::bindFailureReported()
{
    QUdpSocket holder;
    QVERIFY(holder.bind(QHostAddress::AnyIPv4, kPort, QUdpSocket::DontShareAddress));
    LanTransport t;
    QString why;
    QVERIFY(!t.bind(kPort, &why));
    QCOMPARE(t.error(), QAbstractSocket::AddressInUseError);
    QVERIFY(!why.isEmpty());
    QCOMPARE(why, t.errorString());
    QVERIFY(!t.isBound());
    QCOMPARE(t.localPort(), quint16(0));
    QCOMPARE(t.broadcast("usr|bob|ada|x.rtf", kListen), qint64(-1));

    // Bound once the port is free; a later bind that fails leaves it unbound, not on the old port.
    holder.close();
    QVERIFY2(t.bind(kPort, &why), qPrintable(why));
    QVERIFY(t.isBound());
    QCOMPARE(t.localPort(), kPort);
    QVERIFY(holder.bind(QHostAddress::AnyIPv4, kListen, QUdpSocket::DontShareAddress));
    QVERIFY(!t.bind(kListen));
    QCOMPARE(t.error(), QAbstractSocket::AddressInUseError);
    QVERIFY(!t.isBound());
    QCOMPARE(t.localPort(), quint16(0));
}

void TestLanTransport::sharedPortHearsBroadcasts()
{
    // Two programs on one PC share the port, and each hears every broadcast.
    LanTransport a, b;
    QVERIFY(a.bind(kPort));
    QVERIFY(b.bind(kPort));
    QUdpSocket other;
    QVERIFY(
        other.bind(QHostAddress::AnyIPv4, kPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    QSignalSpy heardA(&a, &LanTransport::datagramsArrived), heardB(&b, &LanTransport::datagramsArrived);
    QVERIFY(Sender().send(kPort, "grp|ada|x.rtf|xooooooooooooooo"));
    QTRY_VERIFY(heardA.count() > 0 && heardB.count() > 0);
    QCOMPARE(takeAll(a), QList<QByteArray>{"grp|ada|x.rtf|xooooooooooooooo"});
    QCOMPARE(takeAll(b), QList<QByteArray>{"grp|ada|x.rtf|xooooooooooooooo"});
    QTRY_VERIFY(other.hasPendingDatagrams());
}

void TestLanTransport::broadcast_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("result");
    QTest::newRow("empty (socket preparation)") << QByteArray() << qint64(0);
    QTest::newRow("addressed message") << QByteArray("usr|bob|ada|20260704092958.rtf") << qint64(30);
    QTest::newRow("largest datagram") << QByteArray(65507, 'f') << qint64(65507);
    QTest::newRow("one byte too many") << QByteArray(65508, 'f') << qint64(-1);
}

void TestLanTransport::broadcast()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, result);
    QUdpSocket listener;
    QVERIFY(listener.bind(QHostAddress::AnyIPv4, kListen, QUdpSocket::ShareAddress));
    LanTransport t;
    QVERIFY(t.bind(kPort));
    QCOMPARE(t.broadcast(bytes, kListen), result);
    if (result < 0) {
        QCOMPARE(t.error(), QAbstractSocket::NetworkError);
        QCOMPARE(t.errorString(), QStringLiteral("Unable to send a message"));
        QTest::qWait(50);
        QVERIFY(!listener.hasPendingDatagrams());
        return;
    }
    // It goes to the broadcast address from the bound port: receivers see that port.
    QTRY_VERIFY(listener.hasPendingDatagrams());
    const QNetworkDatagram d = listener.receiveDatagram();
    QCOMPARE(d.data(), bytes);
    QCOMPARE(d.senderPort(), int(kPort));
    QCOMPARE(d.destinationAddress(), QHostAddress(QHostAddress::Broadcast));
}

void TestLanTransport::burstDrainedInOrderWhileMainThreadStands()
{
    // The kernel buffer holds a few hundred of these; the burst is far more, and the main thread does
    // not run while it comes.
    constexpr int kCount = 5000;
    LanTransport t;
    t.setReceiveBufferSize(128 * 1024);
    QVERIFY(t.bind(kPort));
    QList<QByteArray> got;
    bool inMainThread = true;
    connect(&t, &LanTransport::datagramsArrived, this, [&] {
        inMainThread = inMainThread && QThread::currentThread() == thread();
        got += takeAll(t);
    });
    std::atomic<int> unsent{0};
    std::thread burst([&unsent] {
        const Sender s;
        for (int i = 0; i < kCount; ++i) {
            if (!s.send(kPort, numbered(i)))
                ++unsent;
            if (i % 50 == 49)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    burst.join();
    QThread::msleep(200);
    QCOMPARE(unsent.load(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), kCount, 10000);
    for (int i = 0; i < kCount; ++i)
        QCOMPARE(got.at(i), numbered(i));
    QVERIFY(inMainThread);
    QCOMPARE(t.droppedDatagrams(), qint64(0));
}

void TestLanTransport::rebindKeepsReceivedCloseDropsThem()
{
    LanTransport t;
    QVERIFY(t.bind(kPort));
    QSignalSpy arrived(&t, &LanTransport::datagramsArrived);
    const Sender s;
    for (int i = 0; i < 3; ++i)
        QVERIFY(s.send(kPort, numbered(i)));
    QThread::msleep(100);
    QTRY_VERIFY(arrived.count() > 0);
    // Binding again (before each send) lets go of the port, not of what was received.
    QVERIFY(t.bind(kPort));
    QCOMPARE(takeAll(t), (QList<QByteArray>{numbered(0), numbered(1), numbered(2)}));

    arrived.clear();
    QVERIFY(s.send(kPort, numbered(3)));
    QThread::msleep(100);
    t.close();
    QVERIFY(!t.isBound());
    QByteArray d;
    QVERIFY(!t.takeDatagram(d));
    QTest::qWait(50);
    QCOMPARE(arrived.count(), 0);
}

void TestLanTransport::shutdownWhileFlooded()
{
    std::atomic<bool> stop{false};
    std::thread flood([&stop] {
        const Sender s;
        for (int i = 0; !stop; ++i)
            s.send(kPort, numbered(i % 100000));
    });
    int taken = 0;
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; round < 20; ++round) {
        auto* t = new LanTransport;
        connect(t, &LanTransport::datagramsArrived, this, [t, &taken] { taken += takeAll(*t).size(); });
        QVERIFY(t->bind(kPort));
        const int before = taken;
        QTRY_VERIFY(taken > before);
        QVERIFY(t->bind(kPort)); // the thread of the old binding ends under the flood too
        // Received and announced, the announcement not delivered yet: destroyed with it pending.
        QThread::msleep(5);
        if (round % 2 == 0) {
            t->close();
            QByteArray d;
            QVERIFY(!t->takeDatagram(d));
            QCOMPARE(t->localPort(), quint16(0));
        }
        delete t;
        QCoreApplication::processEvents();
    }
    stop = true;
    flood.join();
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
}

QTEST_GUILESS_MAIN(TestLanTransport)
#include "tst_lantransport.moc"
