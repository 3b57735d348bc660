#include "platform/ShellTools.h"

#include <QProcess>

namespace ShellTools {

Result run(const QString& program, const QStringList& arguments, int timeoutMs, const QString& workingDirectory)
{
    Result r;
    QProcess p;
    if (!workingDirectory.isEmpty())
        p.setWorkingDirectory(workingDirectory);
    p.start(program, arguments, QIODevice::ReadOnly);
    if (!p.waitForStarted(10000)) {
        return r;
    }
    r.started = true;
    if (!p.waitForFinished(timeoutMs)) {
        r.timedOut = true;
        p.kill();
        p.waitForFinished(2000);
    }
    r.output = p.readAllStandardOutput();
    r.errors = p.readAllStandardError();
    r.crashed = p.exitStatus() == QProcess::CrashExit;
    r.exitCode = p.exitCode();
    return r;
}

bool startDetached(const QString& program, const QStringList& arguments, const QString& workingDirectory)
{
    return QProcess::startDetached(program, arguments, workingDirectory);
}

}  // namespace ShellTools
