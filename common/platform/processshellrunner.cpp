/*
 * Splits a command line into a program and its arguments and starts it detached, logging a warning
 * when it cannot start.
 */
#include "common/platform/processshellrunner.h"

#include <QLoggingCategory>
#include <QProcess>

Q_LOGGING_CATEGORY(lcShell, "tidings.platform.shell", QtWarningMsg)

bool ProcessShellRunner::startDetached(const QString& commandLine, const QString& workingDir)
{
    QStringList args = QProcess::splitCommand(commandLine);
    // A blank line, or one whose first word is an empty quoted word, is refused.
    if (args.isEmpty() || args.first().isEmpty())
        return false;
    const QString program = args.takeFirst();
    qint64 pid = 0;
    if (!QProcess::startDetached(program, args, workingDir, &pid)) {
        qCWarning(lcShell).noquote() << "cannot start" << commandLine << "in" << workingDir;
        return false;
    }
    return true;
}
