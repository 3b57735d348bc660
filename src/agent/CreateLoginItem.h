#pragma once

#include <QVariantList>

namespace Agent {

// The agent's login item. The values are the agent program's path and "true" to make the agent
// start at every login (its autostart entry is written), or anything else to stop that (the
// entry is removed). Fewer values do nothing. Nothing is reported back.
void CreateLoginItem(const QVariantList& values);

} // namespace Agent
