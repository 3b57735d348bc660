#pragma once

#include <QString>

#include "platform/Date.h"

// The small files through which the diary program and the reminder agent meet, all in the
// support folder. Each is written whole and read whole; none ends with a line end.
//   "AgentSettings"      launch=true;hour=08;minute=05 (the reminder, written by Preferences)
//   "LastLaunch"         the diary's last start (seconds), a line end, the diary program's path
//   "Agent"              the installed agent, its "version" file and the "quit" marker
// The lock "MerrowinAgentLauncher" in the support folder is held by the running agent.
namespace AgentControlFiles {

inline const QString SettingsFile = QStringLiteral("AgentSettings");
inline const QString LastLaunchFile = QStringLiteral("LastLaunch");
inline const QString AgentFolder = QStringLiteral("Agent");
inline const QString VersionFile = QStringLiteral("version");
inline const QString QuitFile = QStringLiteral("quit");
inline const QString LockName = QStringLiteral("MerrowinAgentLauncher");
// The agent this diary program installs: any other content of "version" is another agent.
inline const QString AgentVersion = QStringLiteral("20100120");
// The executables' names.
inline const QString AgentProgram = QStringLiteral("MerrowinAgent");
inline const QString DiaryProgram = QStringLiteral("Merrowin");
// The name of the agent's login item.
inline const QString LoginItemName = QStringLiteral("MerrowinAgent");

// The support folder, ~/.local/share/Merrowin, worked out without creating anything.
QString SupportFolder();

// The text of "AgentSettings": "launch=" true or false, ";hour=" and ";minute=" with the texts
// given (the rows of the preferences window's menus, two digits each).
QString SettingsText(bool launch, const QString& hour, const QString& minute);

// "LastLaunch": line 1 the moment of the start as whole seconds since 1904-01-01 00:00:00 UTC
// (Clock::MomentSeconds; no sign, no leading zeros), "\n", line 2 the running diary program.
QString LastLaunchText(const Date& started, const QString& program);

struct LastLaunch
{
    qint64 seconds = 0; // 0 when line 1 is not a number
    QString program;    // empty when there is no line 2
};
LastLaunch ReadLastLaunch(const QString& text);

} // namespace AgentControlFiles
