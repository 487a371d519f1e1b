/*
 * Keeps one copy of a program running per program, user and computer key. acquire() takes a lock
 * file in the temporary folder without waiting, and the holder then listens on a local server
 * under the same key. A later copy that finds the lock taken calls activateRunningCopy(), which
 * connects to that server, and the holder emits activationRequested() for each connection.
 */
#include "common/net/singleinstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QRegularExpression>

SingleInstance::SingleInstance(const QString& program, const QString& user, const QString& computer,
                               QObject* parent)
    : QObject(parent)
{
    QString who = user + QLatin1Char('-') + computer;
    // Anything but ASCII letters, digits, dot, underscore and hyphen becomes "_", so the key also
    // works as a file name and a server name; for example "x y-PC:1" gives "x_y-PC_1".
    who.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    m_key = program + QLatin1Char('-') + who;
}

bool SingleInstance::acquire()
{
    m_lock = std::make_unique<QLockFile>(QDir::temp().filePath(m_key + QStringLiteral(".lock")));
    // With 0, the lock's age alone never makes it stale.
    m_lock->setStaleLockTime(0);
    // tryLock(0) answers at once. LockFailedError means another process holds the lock; any other
    // error lets this copy run.
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() == QLockFile::LockFailedError)
            return false;
        // The lock folder cannot be used: do not keep the user from working.
        return true;
    }
    // Only the lock holder gets here; a server file left by a copy that ended without closing
    // would make listen() fail.
    QLocalServer::removeServer(m_key);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    // When listen() fails this copy still runs, but later copies cannot reach it.
    if (m_server.listen(m_key)) {
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* s = m_server.nextPendingConnection()) {
                // What the other copy wrote is never read: each connection counts as one request,
                // and the socket is deleted when the other side hangs up.
                connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
                emit activationRequested();
            }
        });
    }
    return true;
}

void SingleInstance::activateRunningCopy()
{
    QLocalSocket socket;
    socket.connectToServer(m_key);
    // Up to 1 s to connect and 1 s to write; when no server listens, nothing is sent.
    if (socket.waitForConnected(1000)) {
        socket.write("show\n");
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
    }
}
