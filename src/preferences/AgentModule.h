#pragma once

#include <QString>

// The reminder agent's control from the diary program.
namespace AgentModule {

// Set when the start-up could not remove the old agent; the main window's check retries.
extern bool TryInstallAgentLater;

// The agent bundle in the support folder's "Agent" folder.
QString AgentAppFile();
// Unpacks the agent into the support folder and, when asked, launches it.
void InstallAgent(bool launch);
// Installs the agent when missing or out of date and starts it unless it runs.
void LaunchAgent();
// Writes "LastLaunch": the launch time in whole seconds, a line end and the program's path.
void RecordTimePath();

} // namespace AgentModule
