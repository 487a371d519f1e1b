#pragma once
// A shared data file held open under an fcntl record lock for the length of one routine, so that
// programs on several PCs never interleave their reads and writes of it: a reader takes a shared lock,
// a writer an exclusive one, both over the whole file. fcntl locks are what NFS (lockd or NFSv4) and
// SMB mounts pass on to the server; on NFS taking a lock also makes the client read the file afresh and
// releasing it sends the writes on, so what one PC wrote under the lock is what the next one reads.
//
// The lock belongs to the open file (an open-file-description lock where the system has them), not to
// the process: closing another descriptor of the same file elsewhere in the program does not drop it,
// and two locks taken in one program exclude each other as two PCs do. Where the system lacks them the
// classic process lock is taken; all reads and writes under the lock then go through this descriptor.
#include "common/records/recordfile.h"

class LockedFile
{
public:
    enum class Mode {
        Shared,   // read only; a missing file stays missing and reads as empty
        Exclusive // read and write; created, empty, when missing
    };

    LockedFile(QString path, Mode mode);
    ~LockedFile();
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    // Opens the file and locks it, waiting while another program holds a conflicting lock, at most
    // waitLimitMs(). False with the reason in error: the file cannot be opened, the wait ran out, or
    // (Exclusive) the file system takes no locks. A reader on a file system that takes no locks reads
    // unlocked rather than not at all.
    bool open(FileError* error);
    // False when a Shared open found no file.
    bool exists() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }

    qint64 size(FileError* error) const;
    // Up to length bytes from offset; fewer at the end of the file.
    QByteArray readAt(qint64 offset, qint64 length, FileError* error) const;
    // Writes all bytes at offset in one call of the system where it takes them whole.
    bool writeAt(qint64 offset, const QByteArray& bytes, FileError* error);

    // How long open() waits for a lock another program holds. Locks are held for the few milliseconds
    // a routine reads or writes, so running out means a program or a PC hangs with the file locked.
    static int waitLimitMs();
    static void setWaitLimitMs(int ms);

private:
    void close();

    QString m_path;
    Mode m_mode;
    int m_fd = -1;
};
