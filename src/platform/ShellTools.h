#pragma once

#include <QString>
#include <QStringList>

// Runs command-line tools with an argument list; never a command line built from text.
namespace ShellTools {

struct Result
{
    bool started = false;
    int exitCode = -1;
    bool crashed = false;
    bool timedOut = false;
    QByteArray output;  // standard output
    QByteArray errors;  // standard error

    bool ok() const { return started && !crashed && !timedOut && exitCode == 0; }
};

// Runs the program (looked up in PATH) with the arguments and waits up to timeoutMs.
Result run(const QString& program, const QStringList& arguments, int timeoutMs = 120000,
           const QString& workingDirectory = QString());

// Starts a program without waiting; false when it could not be started.
bool startDetached(const QString& program, const QStringList& arguments,
                   const QString& workingDirectory = QString());

}  // namespace ShellTools
