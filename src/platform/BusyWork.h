#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace BusyWork {

// How long work may take before its window shows.
constexpr int ShowAfterMs = 500;

// Runs `work` on a thread of its own and returns once it has finished. Meanwhile the event loop
// goes on (windows repaint, timers run; the user's clicks and keys wait until the work is done),
// and after ShowAfterMs a small window shows `text` with a busy bar, so that nobody takes a long
// upgrade for a hung program; while a dialog that opened meanwhile (a question of the work's) is
// on screen, that window is hidden, so that the dialog can be answered. The message collector
// current on the calling thread is current for the work too. Without widgets, or when called off
// the GUI thread, the work simply runs. An exception thrown by the work is thrown again here.
void run(const QString& text, const std::function<void()>& work, QWidget* parent = nullptr);

// Runs `work` on a thread of its own as run() does (the event loop goes on without the user's
// input, the collector current there, an exception thrown again here), showing nothing of its
// own: `tick` is called every `tickMs` meanwhile, for the caller's progress.
void runTicking(const std::function<void()>& work, const std::function<void()>& tick, int tickMs = 40);

} // namespace BusyWork
