/*
 * Decides from the folder the executable lies in whether and how the agent runs. In the temporary
 * folder it only relaunches the diary, with no lock and no login item. In the support folder's
 * agent folder it takes the lock, writes the login item and starts the timer, in that order;
 * anywhere else it ends.
 */
#include "agent/App.h"

#include "agent/AgentControlFiles.h"
#include "agent/CreateLoginItem.h"
#include "agent/Handler.h"
#include "platform/SysLog.h"
#include "platform/UserLock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace Agent {

namespace {

bool samePath(const QString& a, const QString& b)
{
    // canonicalFilePath resolves links but is empty for a path that does not exist; the cleaned
    // absolute paths are compared then.
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

} // namespace

App::App(const QString& program, QObject* parent) : QObject(parent), m_program(QFileInfo(program).absoluteFilePath()) {}

App::~App() = default;

bool App::Event_Open()
{
    const QString agentFolder = QFileInfo(m_program).absolutePath();
    if (samePath(agentFolder, QDir::tempPath())) {
        LaunchMainApp = true;
        RunTimer();
        return true;
    }
    const QString support = AgentControlFiles::SupportFolder();
    if (!QFileInfo(support).isDir())
        return false;
    if (!samePath(agentFolder, support + QLatin1Char('/') + AgentControlFiles::AgentFolder)) {
        SysLog::write(SysLog::LevelNotice, QStringLiteral("*** MerrowinAgent: Wrong Location, Have to Quit ***"));
        return false;
    }
    Mu = UserLock::make(support, AgentControlFiles::LockName);
    // Does not wait: a second agent gives up at once, before it touches the login item.
    if (!Mu->tryLock(0)) {
        Mu.reset();
        return false;
    }
    CreateLoginItem({m_program, QStringLiteral("true")});
    RunTimer();
    return true;
}

bool App::Event_UnhandledException(const QString& message, const QStringList& stack)
{
    if (stack.size() <= 1)
        SysLog::write(SysLog::LevelNotice, QStringLiteral("*** MerrowinAgent: ") + message + QStringLiteral(" ***"));
    else
        SysLog::write(SysLog::LevelNotice, QStringLiteral("*** MerrowinAgent: ") + stack.at(1) + QStringLiteral(" | ") +
                                               message + QStringLiteral(" ***"));
    return false;
}

void App::RunTimer()
{
    h = std::make_unique<Handler>(this, QFileInfo(m_program).absolutePath());
    h->start();
}

void App::Quit(int code)
{
    // The Handler may be the caller, inside its own timeout, so it is stopped here and not
    // deleted.
    if (h)
        h->stop();
    Q_EMIT Finished(code);
}

} // namespace Agent
