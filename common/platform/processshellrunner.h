#pragma once
// Starting programs detached from the client with QProcess.
#include "common/platform/platform.h"

class ProcessShellRunner : public ShellRunner
{
public:
    // The first word of commandLine is the program (looked up on PATH unless it has a folder), the rest
    // its arguments; double quotes group words as QProcess::splitCommand reads them. An empty command,
    // a program that cannot be started or a working folder that does not exist gives false. An empty
    // workingDir keeps the client's own.
    bool startDetached(const QString& commandLine, const QString& workingDir) override;
};
