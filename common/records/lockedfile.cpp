#include "common/records/lockedfile.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
int gWaitLimitMs = 10000;

QString systemReason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

enum class LockResult { Taken, Busy, Unsupported, Failed };

// One attempt at the lock over the whole file, without waiting.
LockResult tryLock(int fd, short type, int* err)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0; // to the end of the file, however far it grows
    for (;;) {
        int rc = -1;
#ifdef F_OFD_SETLK
        rc = ::fcntl(fd, F_OFD_SETLK, &fl);
        if (rc != 0 && errno == EINVAL) // a system without open-file-description locks
#endif
            rc = ::fcntl(fd, F_SETLK, &fl);
        if (rc == 0)
            return LockResult::Taken;
        *err = errno;
        if (*err == EINTR)
            continue;
        if (*err == EAGAIN || *err == EACCES)
            return LockResult::Busy;
        if (*err == ENOLCK || *err == EOPNOTSUPP || *err == ENOSYS)
            return LockResult::Unsupported;
        return LockResult::Failed;
    }
}
} // namespace

LockedFile::LockedFile(QString path, Mode mode) : m_path(std::move(path)), m_mode(mode) {}

LockedFile::~LockedFile()
{
    close();
}

int LockedFile::waitLimitMs()
{
    return gWaitLimitMs;
}

void LockedFile::setWaitLimitMs(int ms)
{
    gWaitLimitMs = ms;
}

bool LockedFile::open(FileError* error)
{
    close();
    if (error)
        *error = {};
    const QByteArray native = QFile::encodeName(m_path);
    const bool exclusive = m_mode == Mode::Exclusive;
    const int flags = exclusive ? (O_RDWR | O_CREAT | O_CLOEXEC) : (O_RDONLY | O_CLOEXEC);
    do
        m_fd = ::open(native.constData(), flags, 0666);
    while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        const int err = errno;
        if (!exclusive && err == ENOENT)
            return true;
        if (error)
            *error = FileError::accessError(m_path, systemReason(err));
        return false;
    }
    struct stat st;
    if (::fstat(m_fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        close();
        if (error)
            *error = FileError::accessError(m_path, QStringLiteral("not a file"));
        return false;
    }

    const QDeadlineTimer deadline(gWaitLimitMs);
    unsigned long pause = 1;
    for (;;) {
        int err = 0;
        switch (tryLock(m_fd, exclusive ? F_WRLCK : F_RDLCK, &err)) {
        case LockResult::Taken:
            return true;
        case LockResult::Unsupported:
            if (!exclusive)
                return true;
            close();
            if (error)
                *error = FileError::accessError(
                    m_path, QStringLiteral("the shared folder takes no record locks: ") + systemReason(err));
            return false;
        case LockResult::Failed:
            close();
            if (error)
                *error = FileError::accessError(m_path, systemReason(err));
            return false;
        case LockResult::Busy:
            break;
        }
        if (deadline.hasExpired()) {
            close();
            if (error)
                *error = FileError::locked(m_path);
            return false;
        }
        // Short pauses first: a lock is normally let go within milliseconds.
        QThread::msleep(pause);
        pause = qMin<unsigned long>(pause * 2, 50);
    }
}

void LockedFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd); // lets go of the lock
    m_fd = -1;
}

qint64 LockedFile::size(FileError* error) const
{
    if (error)
        *error = {};
    if (m_fd < 0)
        return 0;
    struct stat st;
    if (::fstat(m_fd, &st) != 0) {
        if (error)
            *error = FileError::accessError(m_path, systemReason(errno));
        return 0;
    }
    return static_cast<qint64>(st.st_size);
}

QByteArray LockedFile::readAt(qint64 offset, qint64 length, FileError* error) const
{
    if (error)
        *error = {};
    QByteArray out;
    if (m_fd < 0 || length <= 0)
        return out;
    out.resize(static_cast<int>(length));
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(m_fd, out.data() + done, static_cast<size_t>(length - done),
                                  static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (error)
                *error = FileError::accessError(m_path, systemReason(errno));
            return {};
        }
        if (n == 0)
            break;
        done += n;
    }
    out.truncate(static_cast<int>(done));
    return out;
}

bool LockedFile::writeAt(qint64 offset, const QByteArray& bytes, FileError* error)
{
    if (error)
        *error = {};
    if (m_fd < 0 || m_mode != Mode::Exclusive) {
        if (error)
            *error = FileError::accessError(m_path, QStringLiteral("not open for writing"));
        return false;
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(m_fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done),
                                   static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (error)
                *error = FileError::accessError(m_path, systemReason(n < 0 ? errno : EIO));
            return false;
        }
        done += n;
    }
    return true;
}
