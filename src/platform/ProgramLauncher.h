#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Opens a program as a process of its own: the program and each argument are passed separately,
// never through a shell, and its standard streams go to the null device. The desktop decides
// which window comes to the front.
namespace ProgramLauncher {

// False when the program could not be started.
bool open(const QString& program, const QStringList& arguments = {});

// Test seam: called in place of starting a process (nullptr restores the real start).
using Starter = std::function<bool(const QString& program, const QStringList& arguments)>;
void setStarter(Starter starter);

} // namespace ProgramLauncher
