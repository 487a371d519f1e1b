#pragma once
// While alive, a folder and a file in it cannot be written to (a shared folder mounted read-only): their
// permissions are taken away and, when the test runs as root (who ignores them), the test acts as the
// unprivileged user "nobody". The folder must be open to others (0755) for "nobody" to reach the file.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <sys/stat.h>
#include <unistd.h>

class ReadOnlyFiles
{
public:
    ReadOnlyFiles(const QString& folder, const QString& file)
        : m_folder(QFile::encodeName(folder)), m_file(QFile::encodeName(file))
    {
        ::chmod(m_file.constData(), 0444);
        ::chmod(m_folder.constData(), 0555);
        if (::geteuid() == 0)
            m_dropped = ::seteuid(65534) == 0;
    }
    ~ReadOnlyFiles()
    {
        if (m_dropped && ::seteuid(0) != 0)
            qFatal("cannot return to root");
        ::chmod(m_folder.constData(), 0755);
        ::chmod(m_file.constData(), 0644);
    }
    ReadOnlyFiles(const ReadOnlyFiles&) = delete;
    ReadOnlyFiles& operator=(const ReadOnlyFiles&) = delete;

private:
    QByteArray m_folder, m_file;
    bool m_dropped = false;
};
