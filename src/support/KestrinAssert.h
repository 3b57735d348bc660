#pragma once

#include <QString>
#include <functional>

// The one channel for states that should never occur: a "Failed Assert" box that lets the
// user go on or quit, and a framed entry in the system log. Every operation does nothing
// when the condition holds or the report is suppressed. Safe to call from any thread: the
// box is shown by the event loop and the caller waits for the answer.
namespace KestrinAssert {

// Shows the box; on "Quit" asks the application to quit with exit code 0.
void Assert(bool condition, const QString& location, const QString& position, const QString& description,
            bool suppress = false);

// Writes the framed entry to the system log at level 1003; shows nothing.
void OutputLog(bool condition, const QString& location, const QString& position, const QString& description,
               bool suppress = false);

// Writes the log entry, then shows the box.
void LogAndAssert(bool condition, const QString& location, const QString& position, const QString& description,
                  bool suppress = false);

// Shows the box only.
void LogOrAssert(bool condition, const QString& location, const QString& position, const QString& description,
                 bool suppress = false);

// What "Quit" does. By default it asks the running application to leave its event loop with
// the exit code; tests install their own handler. An empty handler restores the default.
using QuitHandler = std::function<void(int exitCode)>;
void setQuitHandler(QuitHandler handler);

} // namespace KestrinAssert
