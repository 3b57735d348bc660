#include "preferences/AgentModule.h"

#include "platform/Date.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinShared.h"

#include <QCoreApplication>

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
    // The agent's installation and launch belong to the agent control; nothing is started yet.
}

void RecordTimePath()
{
    const QString text =
        QString::number(qint64(Date().TotalSeconds())) + QLatin1Char('\n') + QCoreApplication::applicationFilePath();
    KestrinShared::WriteAllText(GlobalFunctions::SupportFolder() + QStringLiteral("/LastLaunch"), text);
}

} // namespace AgentModule
