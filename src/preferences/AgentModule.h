#pragma once

#include <QString>

// The diary program's side of the reminder agent: it installs the agent (the program's own
// MerrowinAgent, copied into the support folder's "Agent" folder with its "version" file),
// starts it unless it runs, asks it to quit, and records every start of the diary for it. The
// files they share are described in agent/AgentControlFiles.h.
namespace AgentModule {

// Set when the installed agent could not be removed for a reinstall; the main window's check
// thread then reinstalls it. Never cleared during the run.
extern bool TryInstallAgentLater;

// The installed agent, "Agent/MerrowinAgent" in the support folder, whether or not it exists.
QString AgentAppFile();
// Copies the agent beside this program into the "Agent" folder, removes an old quit marker,
// writes "version" and, with `launch`, starts it.
void InstallAgent(bool launch);
// Installs the agent when it is missing or of another version, then starts it unless it runs.
void LaunchAgent();
// Asks a running agent to quit (the marker "Agent/quit").
void QuitAgent();
// Writes "LastLaunch": when this program started, and where it is.
void RecordTimePath();
// Removes the installed agent and installs it anew; true when it could not be removed and the
// reinstall was put off (the running agent is asked to quit meanwhile).
bool TryInstallAgent();

} // namespace AgentModule
