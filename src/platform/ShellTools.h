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
    bool ended = false; // ended because the run ends with nobody there (UnattendedEnd)
    QByteArray output;  // standard output
    QByteArray errors;  // standard error

    bool ok() const { return started && !crashed && !timedOut && !ended && exitCode == 0; }
};

// Runs the program (looked up in PATH) with the arguments and waits up to timeoutMs (-1: as long
// as it runs). A program started here never outlives this one: it is ended when the run ends with
// nobody there (UnattendedEnd::asked(); nothing is started from then on) and killed by the system
// when this program is.
Result run(const QString& program, const QStringList& arguments, int timeoutMs = 120000,
           const QString& workingDirectory = QString());

// Starts a program without waiting; false when it could not be started, or when the run ends with
// nobody there.
bool startDetached(const QString& program, const QStringList& arguments, const QString& workingDirectory = QString());

} // namespace ShellTools
