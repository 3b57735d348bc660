#include "preferences/AgentModule.h"

#include "app/App.h"
#include "platform/Date.h"
#include "platform/ShellTools.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinAssert.h"
#include "support/KestrinShared.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLockFile>

namespace AgentModule {

bool TryInstallAgentLater = false;

QString AgentAppFile()
{
    return GlobalFunctions::SupportFolder() + QStringLiteral("/Agent/MerrowinAgent.app");
}

void InstallAgent(bool)
{
    // The agent's installation belongs to the agent control; nothing is installed yet.
}

void LaunchAgent()
{
    // The agent holds "MerrowinAgentLauncher" while it runs; when the lock can be taken it does not.
    App::MuAgent = std::make_unique<QLockFile>(App::LockFolder() + QStringLiteral("/MerrowinAgentLauncher"));
    App::MuAgent->setStaleLockTime(0);
    if (!App::MuAgent->tryLock(0))
        return;
    App::MuAgent->unlock();
    App::MuAgent.reset();
    if (!QFileInfo::exists(AgentAppFile())) {
        KestrinAssert::OutputLog(false, QStringLiteral("Merrowin"), QStringLiteral("AgentModule.LaunchAgent"),
                                 QStringLiteral("Agent app couldn't be found"), false);
        return;
    }
    ShellTools::startDetached(AgentAppFile(), {});
}

void RecordTimePath()
{
    const QString text =
        QString::number(qint64(Date().TotalSeconds())) + QLatin1Char('\n') + QCoreApplication::applicationFilePath();
    KestrinShared::WriteAllText(GlobalFunctions::SupportFolder() + QStringLiteral("/LastLaunch"), text);
}

} // namespace AgentModule
