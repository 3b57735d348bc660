/*
 * Queues work on another thread and blocks on a semaphore that is released once the work has run.
 * Run does only that and may leave the work to run after it has given up. RunHere wraps its work
 * in a state under a mutex, which settles whether the work began before the caller gave up.
 */
#include "platform/EventLoopCall.h"

#include <QCoreApplication>
#include <QMutex>
#include <QObject>
#include <QSemaphore>
#include <QThread>
#include <memory>

namespace EventLoopCall {

bool Run(QObject* context, const std::function<void()>& work)
{
    if (QThread::currentThread() == context->thread()) {
        work();
        return true;
    }
    // Shared with the queued call, which may run after this function has returned; `work` is
    // copied into it for the same reason.
    auto done = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        context,
        [work, done] {
            work();
            done->release();
        },
        Qt::QueuedConnection);
    // Wakes every 50 ms to look for a request to stop.
    while (!done->tryAcquire(1, 50))
        if (QThread::currentThread()->isInterruptionRequested())
            return false;
    return true;
}

bool RunHere(const std::function<void()>& work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        work();
        return true;
    }
    struct State
    {
        QMutex mutex;
        bool started = false;
        bool abandoned = false;
        QSemaphore done;
    };
    const auto state = std::make_shared<State>();
    // `work` may be held by reference: an abandoned call returns before touching it, and a started
    // one is waited for below.
    if (Run(app, [state, &work] {
            {
                const QMutexLocker lock(&state->mutex);
                if (state->abandoned)
                    return;
                state->started = true;
            }
            work();
            state->done.release();
        }))
        return true;
    {
        const QMutexLocker lock(&state->mutex);
        if (!state->started) {
            state->abandoned = true;
            return false;
        }
    }
    // Begun on the event loop, which waits for nothing of this thread's: it ends.
    state->done.acquire();
    return true;
}

} // namespace EventLoopCall
