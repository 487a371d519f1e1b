#include "common/net/lantransport.h"

#include <QCoreApplication>
#include <QUdpSocket>
#include <QVariant>
#include <QtDebug>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// The largest UDP payload, and a little more, so that no datagram is cut by the read.
constexpr size_t kReadBuffer = 65536;
// Datagrams read before the receive thread looks at the wake-up descriptor again.
constexpr size_t kBatch = 64;
// A receive thread that has read this many datagrams without emptying the socket is flooded: it pauses
// so that, at real-time priority, it never keeps the processor from everything else.
constexpr int kFlooded = 2048;
constexpr int kFloodPauseUs = 2000;
// What the queue may hold, counting each datagram's bytes and a share for its bookkeeping. A main thread
// that stands still under a flood costs memory up to this much, then newer datagrams are dropped.
constexpr qint64 kQueueLimit = 64 * 1024 * 1024;
constexpr qint64 kEntryCost = 64;

qint64 charge(const QByteArray& datagram)
{
    return datagram.size() + kEntryCost;
}
} // namespace

struct LanTransport::Inbox {
    std::mutex lock;
    std::deque<QByteArray> queue;
    qint64 charged = 0;
    qint64 dropped = 0;
    bool told = false; // a datagramsArrived() is on its way to the transport's thread
};

// The receive thread of one bound descriptor: started by bind, ended (and joined) by release.
class LanTransport::Receiver
{
public:
    Receiver(int fd, LanTransport* owner) : m_fd(fd), m_owner(owner), m_inbox(*owner->m_inbox)
    {
        m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wake < 0)
            throw std::system_error(errno, std::generic_category(), "eventfd");
        try {
            m_thread = std::thread([this] { run(); });
        } catch (...) {
            ::close(m_wake);
            throw;
        }
    }
    ~Receiver()
    {
        const quint64 one = 1;
        while (::write(m_wake, &one, sizeof one) < 0 && errno == EINTR) {
        }
        m_thread.join();
        ::close(m_wake);
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

private:
    void run()
    {
        // Real-time priority (the lowest) where the system grants it: root, CAP_SYS_NICE, or an rtprio
        // limit of at least 1. Otherwise the thread runs at the normal priority.
        sched_param priority{};
        priority.sched_priority = 1;
        pthread_setschedparam(pthread_self(), SCHED_RR, &priority);
        std::vector<char> buffer(kReadBuffer);
        int unemptied = 0;
        std::vector<QByteArray> batch;
        batch.reserve(kBatch);
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
        for (;;) {
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                qWarning().noquote() << QStringLiteral("LAN transport: receiving stopped: %1")
                                            .arg(QString::fromLocal8Bit(std::strerror(errno)));
                return;
            }
            if (fds[1].revents != 0)
                return;
            // Up to a batch, then back to poll: a flood never keeps close() waiting.
            while (batch.size() < kBatch) {
                const ssize_t n = ::recv(m_fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
                if (n < 0) {
                    if (errno == EINTR)
                        continue;
                    unemptied = 0;
                    break; // drained (EAGAIN), or an error the socket reports once
                }
                batch.emplace_back(buffer.data(), static_cast<qsizetype>(n));
                ++unemptied;
            }
            if (!batch.empty())
                deliver(batch);
            if (unemptied >= kFlooded) {
                unemptied = 0;
                ::usleep(kFloodPauseUs);
            }
        }
    }

    void deliver(std::vector<QByteArray>& batch)
    {
        bool tell = false;
        qint64 dropped = 0;
        {
            const std::lock_guard<std::mutex> guard(m_inbox.lock);
            for (QByteArray& datagram : batch) {
                if (m_inbox.charged + charge(datagram) > kQueueLimit) {
                    ++dropped;
                    continue;
                }
                m_inbox.charged += charge(datagram);
                m_inbox.queue.push_back(std::move(datagram));
            }
            m_inbox.dropped += dropped;
            tell = !m_inbox.told && !m_inbox.queue.empty();
            m_inbox.told = m_inbox.told || tell;
        }
        batch.clear();
        if (dropped > 0 && !m_overflowing)
            qWarning().noquote() << QStringLiteral(
                "LAN transport: the receive queue is full; datagrams are dropped");
        m_overflowing = dropped > 0;
        if (tell) {
            LanTransport* owner = m_owner;
            QMetaObject::invokeMethod(
                owner, [owner] { owner->announce(); }, Qt::QueuedConnection);
        }
    }

    int m_fd;
    int m_wake = -1;
    LanTransport* m_owner;
    Inbox& m_inbox;
    bool m_overflowing = false; // receive thread only
    std::thread m_thread;
};

LanTransport::LanTransport(QObject* parent) : QObject(parent), m_inbox(std::make_unique<Inbox>()) {}

LanTransport::~LanTransport()
{
    release();
}

bool LanTransport::bind(quint16 port, QString* error)
{
    release();
    QUdpSocket binder;
    if (!binder.bind(QHostAddress::AnyIPv4, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        setError(binder.error(), binder.errorString());
    } else {
        binder.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(m_receiveBuffer));
        // The descriptor outlives the QUdpSocket: its close only closes its own copy.
        const int fd = ::fcntl(static_cast<int>(binder.socketDescriptor()), F_DUPFD_CLOEXEC, 0);
        const quint16 bound = binder.localPort();
        binder.close();
        if (fd < 0) {
            setError(QAbstractSocket::SocketResourceError, QString::fromLocal8Bit(std::strerror(errno)));
        } else {
            try {
                m_receiver = std::make_unique<Receiver>(fd, this);
                m_fd = fd;
                m_port = bound;
                setError(QAbstractSocket::UnknownSocketError, QString());
            } catch (const std::system_error& e) {
                ::close(fd);
                setError(QAbstractSocket::SocketResourceError, QString::fromLocal8Bit(e.what()));
            }
        }
    }
    if (!isBound() && error)
        *error = m_errorString;
    return isBound();
}

qint64 LanTransport::broadcast(const QByteArray& bytes, quint16 port)
{
    if (m_fd < 0) {
        setError(QAbstractSocket::NetworkError, tr("The socket is not bound"));
        return -1;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    ssize_t sent;
    do {
        sent = ::sendto(m_fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr*>(&to), sizeof to);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        // Qt's own wording (and translation) for a datagram the system would not send.
        setError(QAbstractSocket::NetworkError,
                 QCoreApplication::translate("QNativeSocketEngine", "Unable to send a message"));
        return -1;
    }
    return sent;
}

void LanTransport::close()
{
    release();
    const std::lock_guard<std::mutex> guard(m_inbox->lock);
    m_inbox->queue.clear();
    m_inbox->charged = 0;
}

void LanTransport::release()
{
    m_receiver.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_port = 0;
}

bool LanTransport::isBound() const
{
    return m_fd >= 0;
}

quint16 LanTransport::localPort() const
{
    return m_port;
}

QAbstractSocket::SocketError LanTransport::error() const
{
    return m_error;
}

QString LanTransport::errorString() const
{
    return m_errorString;
}

bool LanTransport::takeDatagram(QByteArray& bytes)
{
    const std::lock_guard<std::mutex> guard(m_inbox->lock);
    if (m_inbox->queue.empty())
        return false;
    bytes = std::move(m_inbox->queue.front());
    m_inbox->queue.pop_front();
    m_inbox->charged -= charge(bytes);
    return true;
}

qint64 LanTransport::droppedDatagrams() const
{
    const std::lock_guard<std::mutex> guard(m_inbox->lock);
    return m_inbox->dropped;
}

void LanTransport::setReceiveBufferSize(int bytes)
{
    m_receiveBuffer = bytes;
}

void LanTransport::setError(QAbstractSocket::SocketError error, const QString& text)
{
    m_error = error;
    m_errorString = text;
}

void LanTransport::announce()
{
    bool waiting = false;
    {
        const std::lock_guard<std::mutex> guard(m_inbox->lock);
        m_inbox->told = false;
        waiting = !m_inbox->queue.empty();
    }
    if (waiting)
        emit datagramsArrived();
}
