#pragma once
// Where a program finds its local settings file, its sounds, and the folder that programs it starts on
// request ("shella|") run in.
//
// A program run from the programs' folder of an installation (/usr/bin, or the bin folder of the prefix
// the build was configured with) uses that installation's folders: the settings files Tidings.ini and
// TidingsSch.ini under /etc/tidings, the sounds under /usr/share/tidings/sounds (sounds the office adds
// itself under /usr/local/share/tidings/sounds come first), and the user's home folder for started
// programs. A program run from anywhere else (a build tree, a copy on a share) keeps all of them beside
// itself, in its program folder.
#include <QList>
#include <QString>
#include <QStringList>

namespace InstallLayout
{
// The folders of one installation, absolute.
struct Install {
    QString bin;        // the programs
    QString settings;   // the local settings files
    QStringList sounds; // sound folders, the first that holds a file wins
};

// The folders one program uses, each ending with a separator.
struct Folders {
    bool installed = false;
    QString settings;
    QStringList sounds;
    QString work;
};

// The installations this build knows: the one of the configured prefix and the system's (/usr).
QList<Install> knownInstalls();

// The folders of a program whose program folder is appPath (as Identity::GetAppPath gives it). Outside
// an installation every folder is appPath itself, unchanged.
Folders forProgram(const QString& appPath, const QList<Install>& installs = knownInstalls());

// The sound file fileName ("Tidings.wav"): in the first sound folder that holds it; in the last one when
// none does.
QString soundFile(const Folders& folders, const QString& fileName);
} // namespace InstallLayout
