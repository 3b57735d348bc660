#pragma once

#include <QString>
#include <functional>

// The system log. Levels are the program's own numbers (1003 for assertion entries, 1000
// for the update check's and the agent's notes, 1006 for the automatic update check's outcome);
// one table maps them to syslog priorities.
namespace SysLog {

constexpr int LevelError = 1003;
constexpr int LevelNotice = 1000;
constexpr int LevelInfo = 1006;

// The syslog priority for a program level; never an emergency priority.
int priorityFor(int level);

void write(int level, const QString& text);

// Tests can watch what is written (nullptr restores plain syslog only).
void setObserver(std::function<void(int level, const QString& text)> observer);

} // namespace SysLog
