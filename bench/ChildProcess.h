#pragma once

#include <QString>
#include <QStringList>

// One run of another program as a child process, timed from just before it is spawned to
// just after it has been reaped, with its peak resident memory read just before it ended.
struct ChildRun
{
    bool started = false;
    bool timedOut = false;
    int exitCode = -1; // the exit status, or -1 when it did not exit normally
    int signal = 0;    // the signal that ended it, 0 when none
    double seconds = 0;
    qint64 peakResidentKiB = 0; // 0 when it could not be read
    QString error;              // why it could not be started

    bool succeeded() const { return started && !timedOut && exitCode == 0; }
    // One line for a report of a failed run: the program, and how it ended.
    QString describe(const QString& program) const;
};

struct ChildSpec
{
    QString program; // a path, or a name looked up in PATH
    QStringList arguments;
    QStringList environment; // "NAME=value" entries; the whole environment of the child
    QString stdinFile;       // read as its standard input; /dev/null when empty
    QString stdoutFile;      // its standard output; /dev/null when empty
    QString stderrFile;      // its standard error; /dev/null when empty
    int timeoutMs = 120000;  // killed after this long
};

ChildRun runChild(const ChildSpec& spec);

// A process's peak resident memory so far ("VmHWM" of /proc/<pid>/status), 0 when unknown.
qint64 peakResidentKiB(int pid);

// This process's environment with the given entries set (replacing those of the same name).
QStringList environmentWith(const QStringList& entries);
