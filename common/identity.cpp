/*
 * Small helpers for who and where the program runs, and for reading numbers and paths out of text.
 * User and computer names are lowercased and cut at any NUL character through StripNull().
 */
#include "common/identity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

QString Identity::GetAppPath(const QString& fallback)
{
    QString dir;
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = fallback;
    // The trailing slash is added to the fallback too, so an empty fallback yields "/".
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString Identity::GetUser()
{
    // The effective user's account name comes first; the USER variable is used when the account
    // has no entry.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return StripNull(QString::fromLocal8Bit(pw->pw_name)).toLower();
    return StripNull(qEnvironmentVariable("USER")).toLower();
}

QString Identity::GetComputer()
{
    QString host = StripNull(QSysInfo::machineHostName());
    const int dot = host.indexOf(QLatin1Char('.'));
    // A dot at the very start keeps the whole name; otherwise only the part before the first dot
    // remains, so "host.example.org" becomes "host".
    if (dot > 0)
        host.truncate(dot);
    return host.toLower();
}

bool Identity::FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    return QFileInfo(path).isFile();
}

bool Identity::FolderExists(const QString& path)
{
    // A blank path counts as an existing folder.
    if (path.trimmed().isEmpty())
        return true;
    return QFileInfo(path).isDir();
}

QString Identity::StripNull(const QString& text)
{
    const int nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

bool Text::isNumeric(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    return number.match(text).hasMatch();
}

double Text::val(const QString& text)
{
    static const QRegularExpression lead(
        QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?)"));
    // Only the leading number counts: " 12.5kg" gives 12.5, "1e" gives 1, and text with no leading
    // number gives 0.
    const auto m = lead.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

QString Text::joinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}
