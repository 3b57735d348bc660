#pragma once

#include <functional>

class QObject;

// Hands work from another thread to the event loop and waits for it.
namespace EventLoopCall {

// Runs `work` on the thread of `context` (the event loop) and waits until it has run; on that
// thread itself it runs at once. While waiting it gives up, returning false, when the calling
// thread is asked to stop (the event loop may be waiting for that thread); the work still runs
// later unless `context` is gone by then.
bool Run(QObject* context, const std::function<void()>& work);

// As Run, on the thread of the application object; but work that has not begun when the calling
// thread gives up never runs, and work that has begun is waited for, so that `work` may use what
// the caller holds. False when it did not run.
bool RunHere(const std::function<void()>& work);

} // namespace EventLoopCall
