#include "platform/ShellTools.h"

#include "platform/UnattendedEnd.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace ShellTools {

namespace {
// How often a wait for a tool looks whether the run is ending with nobody there.
constexpr int kLookEveryMs = 50;

// In the child, before the tool runs: no file of the program's stays open in it beyond its
// standard streams (a socket of the web engine's would keep the engine's helper processes waiting
// for the tool after the program has ended).
void keepProgramFilesFromTool()
{
    ::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);
}

// Ends the tool and collects it; what it printed so far stays readable.
void end(QProcess& p)
{
    p.kill();
    p.waitForFinished(2000);
}
} // namespace

Result run(const QString& program, const QStringList& arguments, int timeoutMs, const QString& workingDirectory)
{
    Result r;
    // Nothing is started into a run that is ending with nobody there.
    if (UnattendedEnd::asked())
        return r;
    QProcess p;
    if (!workingDirectory.isEmpty())
        p.setWorkingDirectory(workingDirectory);
    // The tool ends with the program, also when the program is killed: the signal comes when the
    // thread that started it ends, and that thread waits here until the tool has ended.
    const pid_t parent = ::getpid();
    p.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        keepProgramFilesFromTool();
    });
    p.start(program, arguments, QIODevice::ReadOnly);
    if (!p.waitForStarted(10000)) {
        return r;
    }
    r.started = true;
    const QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs));
    const auto slice = [&deadline] {
        return deadline.isForever() ? kLookEveryMs
                                    : int(qBound(qint64(0), deadline.remainingTime(), qint64(kLookEveryMs)));
    };
    while (!p.waitForFinished(slice()) && p.state() != QProcess::NotRunning) {
        // A run that ends with nobody there waits for no tool: the tool ends with the run.
        if (UnattendedEnd::asked()) {
            r.ended = true;
            end(p);
            break;
        }
        if (deadline.hasExpired()) {
            r.timedOut = true;
            end(p);
            break;
        }
    }
    r.output = p.readAllStandardOutput();
    r.errors = p.readAllStandardError();
    r.crashed = p.exitStatus() == QProcess::CrashExit;
    r.exitCode = p.exitCode();
    return r;
}

bool startDetached(const QString& program, const QStringList& arguments, const QString& workingDirectory)
{
    if (UnattendedEnd::asked())
        return false;
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    p.setWorkingDirectory(workingDirectory);
    p.setChildProcessModifier(&keepProgramFilesFromTool);
    return p.startDetached();
}

} // namespace ShellTools
