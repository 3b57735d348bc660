#include "platform/EventLoopCall.h"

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
    auto done = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        context,
        [work, done] {
            work();
            done->release();
        },
        Qt::QueuedConnection);
    while (!done->tryAcquire(1, 50))
        if (QThread::currentThread()->isInterruptionRequested())
            return false;
    return true;
}

} // namespace EventLoopCall
