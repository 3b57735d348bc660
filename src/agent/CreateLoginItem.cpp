/*
 * Turns a list of two values into writing or removing the autostart entry. Both use the same name,
 * so a removal finds what an earlier call wrote.
 */
#include "agent/CreateLoginItem.h"

#include "agent/AgentControlFiles.h"
#include "platform/AutostartEntry.h"

namespace Agent {

void CreateLoginItem(const QVariantList& values)
{
    if (values.size() < 2)
        return;
    if (values.at(1).toString() == QLatin1String("true"))
        AutostartEntry::write(AgentControlFiles::LoginItemName, values.at(0).toString(),
                              QStringLiteral("Opens Merrowin at the time of the daily reminder"));
    else
        AutostartEntry::remove(AgentControlFiles::LoginItemName);
}

} // namespace Agent
