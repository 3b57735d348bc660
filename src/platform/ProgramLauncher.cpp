#include "platform/ProgramLauncher.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>

namespace ProgramLauncher {

namespace {
QMutex g_mutex;
Starter g_starter;
} // namespace

bool open(const QString& program, const QStringList& arguments)
{
    {
        QMutexLocker lock(&g_mutex);
        if (g_starter)
            return g_starter(program, arguments);
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(QDir::homePath());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

void setStarter(Starter starter)
{
    QMutexLocker lock(&g_mutex);
    g_starter = std::move(starter);
}

} // namespace ProgramLauncher
