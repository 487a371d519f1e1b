/*
 * Turns a program folder into the folders it uses. knownInstalls lists the configured prefix's
 * installation before the system's, or the system's alone when both name the same programs'
 * folder. forProgram takes the first installation whose programs' folder is appPath, and otherwise
 * keeps everything in appPath. soundFile then looks through the resulting sound folders in order.
 */
#include "common/installlayout.h"

#include <QDir>
#include <QFileInfo>

// The configured prefix's folders come from the build (common/CMakeLists.txt); a build without them
// knows only the system's installation.
#ifndef TIDINGS_INSTALL_BINDIR
#define TIDINGS_INSTALL_BINDIR "/usr/bin"
#define TIDINGS_INSTALL_SYSCONFDIR "/etc"
#define TIDINGS_INSTALL_DATADIR "/usr/share"
#endif

namespace
{
QString withSeparator(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Cleaned text is compared first, then canonical paths, so a symbolic link to the folder matches.
// A missing folder has an empty canonical path, so two missing folders match only by their text.
bool sameFolder(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (QDir::cleanPath(a) == QDir::cleanPath(b))
        return true;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}
} // namespace

QList<InstallLayout::Install> InstallLayout::knownInstalls()
{
    const Install system{
        QStringLiteral("/usr/bin"),
        QStringLiteral("/etc/tidings"),
        {QStringLiteral("/usr/local/share/tidings/sounds"), QStringLiteral("/usr/share/tidings/sounds")}};
    const QString bin = QStringLiteral(TIDINGS_INSTALL_BINDIR);
    // A prefix of /usr would list the same folder twice; the system's entry alone keeps both of
    // its sound folders.
    if (sameFolder(bin, system.bin))
        return {system};
    const Install configured{bin,
                             QStringLiteral(TIDINGS_INSTALL_SYSCONFDIR "/tidings"),
                             {QStringLiteral(TIDINGS_INSTALL_DATADIR "/tidings/sounds")}};
    // The configured installation comes first, so forProgram picks it whenever both could match.
    return {configured, system};
}

InstallLayout::Folders InstallLayout::forProgram(const QString& appPath, const QList<Install>& installs)
{
    for (const Install& install : installs) {
        if (!sameFolder(appPath, install.bin))
            continue;
        Folders f;
        f.installed = true;
        f.settings = withSeparator(install.settings);
        for (const QString& folder : install.sounds)
            f.sounds.append(withSeparator(folder));
        f.work = withSeparator(QDir::homePath());
        return f;
    }
    Folders f;
    f.settings = appPath;
    f.sounds = {appPath};
    f.work = appPath;
    return f;
}

QString InstallLayout::soundFile(const Folders& folders, const QString& fileName)
{
    for (const QString& folder : folders.sounds) {
        if (QFileInfo(folder + fileName).isFile())
            return folder + fileName;
    }
    // Sound folders "/a/" and "/b/" with no "x.wav" in either give "/b/x.wav"; an empty list gives
    // the bare file name.
    return folders.sounds.isEmpty() ? fileName : folders.sounds.last() + fileName;
}
