#pragma once
// The LAN transport: the one UDP socket through which a program hears the office and broadcasts to it.
//
// How it receives. A burst (a message to many users one by one, many schedules falling due together)
// comes faster than the main thread handles messages, and while it presents one it lets events run or
// waits in a box; the kernel keeps what the socket buffer holds (net.core.rmem_max caps it, 208 KiB by
// default) and drops the rest. So the socket is drained on a thread of its own: it blocks in poll() on
// the socket and on an eventfd that close() signals, reads every waiting datagram with recv() into a
// queue, in arrival order, and tells the main thread through the queued signal datagramsArrived() (once
// for any number that arrived since it was last told). The main thread takes them one at a time with
// takeDatagram().
//
// The kernel buffer holds some hundreds of datagrams: a few milliseconds of a burst. On a busy PC a
// thread of normal priority may wait longer than that for the processor, so the receive thread asks for
// the lowest real-time priority; the system grants it to root, to a program with CAP_SYS_NICE, or under
// an rtprio limit of at least 1 (limits.conf), and otherwise the thread runs at normal priority. It
// sleeps whenever the socket is empty and pauses when a flood keeps it busy, so it never holds the
// processor for long.
//
// Why a plain descriptor and not a QUdpSocket on a QThread: every datagram must leave from the bound
// port (receivers see the source port), and a QUdpSocket may only be used by the thread that owns it. A
// second socket bound to the same port would receive every broadcast again, and sending through the
// receive thread's event loop would make each send a round trip between threads. recv() on the receive
// thread and sendto() on the main thread are plain system calls on one descriptor, safe from two threads,
// and no Qt object is shared between the threads. The port is bound through QUdpSocket, so that the
// options and the error numbers and texts are Qt's; the transport then takes the descriptor over.
//
// Qt Core and Network only; no window code.
#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class LanTransport : public QObject
{
    Q_OBJECT
public:
    // The receive buffer asked of the kernel; it grants at most net.core.rmem_max (doubled).
    static constexpr int DefaultReceiveBuffer = 4 * 1024 * 1024;

    explicit LanTransport(QObject* parent = nullptr);
    ~LanTransport() override;

    // Binds UDP port on every IPv4 address, sharing it with other programs that share it, asks for the
    // receive buffer and starts receiving. A bound transport lets go of its port first; datagrams it
    // received and that were not taken yet stay queued. False, with the reason in errorString() (and in
    // *error when given), when the port cannot be bound; the transport is then unbound.
    bool bind(quint16 port, QString* error = nullptr);
    // Broadcasts bytes to 255.255.255.255:port from the bound port. The number of bytes sent, or -1 with
    // the reason in error() and errorString() (also when the transport is not bound).
    qint64 broadcast(const QByteArray& bytes, quint16 port);
    // Stops receiving and lets go of the port. Like closing a socket, it drops the datagrams received
    // and not taken yet.
    void close();
    bool isBound() const;
    // The bound port; 0 when unbound.
    quint16 localPort() const;
    QAbstractSocket::SocketError error() const;
    QString errorString() const;

    // The oldest received datagram not taken yet, into bytes; false when none waits.
    bool takeDatagram(QByteArray& bytes);
    // Datagrams dropped because the queue held its limit of bytes (the main thread stood still for very
    // long under a flood); counted since construction.
    qint64 droppedDatagrams() const;

    // The receive buffer the next bind asks for (tests make it small to show what the thread drains).
    void setReceiveBufferSize(int bytes);

signals:
    // Datagrams are waiting. Emitted in the thread the transport belongs to, through its event loop.
    void datagramsArrived();

private:
    struct Inbox;
    class Receiver;
    void setError(QAbstractSocket::SocketError error, const QString& text);
    // Ends the receive thread and closes the descriptor; the queue is left as it is.
    void release();
    // Runs in the transport's thread when the receive thread has queued datagrams.
    void announce();

    std::unique_ptr<Inbox> m_inbox;
    std::unique_ptr<Receiver> m_receiver;
    int m_fd = -1;
    quint16 m_port = 0;
    int m_receiveBuffer = DefaultReceiveBuffer;
    QAbstractSocket::SocketError m_error = QAbstractSocket::UnknownSocketError;
    QString m_errorString;
};
