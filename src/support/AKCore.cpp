/*
 * Keeps the list of running tasks and steps them all from a single repeating timer. Run admits a
 * task, starting the timer if needed, or hangs it behind the task that already holds the same
 * item. Each Tick starts new tasks, draws the frames that are due, then removes finished tasks and
 * admits their successors; an empty list stops the timer. The list, timer, clock and timer factory
 * are shared state without a lock, so calls belong on one thread.
 */
#include "support/AKCore.h"

#include <QPointer>
#include <QWidget>
#include <chrono>

#include "support/AKMoveTask.h"
#include "support/AKTimer.h"

namespace AKCore {

qint32 FPS = 32;

namespace {

QList<std::shared_ptr<AKTask>> tasks;
// Becomes null by itself when the timer is destroyed elsewhere, so the next Run starts another.
QPointer<AKTimer> animTimer;
std::function<double()> clock;
std::function<AKTimer*()> timerFactory;

double systemMicroseconds()
{
    using namespace std::chrono;
    return double(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

const QList<std::shared_ptr<AKTask>>& Tasks()
{
    return tasks;
}

AKTimer* AnimTimer()
{
    return animTimer;
}

void Animate(QWidget* window, const AKRect& target, double duration, qint32 easingMethod)
{
    std::shared_ptr<AKMoveTask> task = NewMoveTask(window);
    task->Duration = duration;
    task->NewRect = target;
    task->EasingMethod = easingMethod;
    Run(task);
}

std::shared_ptr<AKMoveTask> NewMoveTask(QWidget* window)
{
    return std::make_shared<AKMoveTask>(window);
}

void Run(const std::shared_ptr<AKTask>& task)
{
    if (!task)
        return;
    if (!animTimer)
        Start();
    QObject* item = task->Item();
    for (const auto& entry : std::as_const(tasks)) {
        // A task without an item matches no entry and is admitted beside the others.
        if (item && entry->Item() == item) {
            entry->SetNextTask(task);
            return;
        }
    }
    tasks.append(task);
}

AKRect CreateRect(qint32 top, qint32 left, qint32 height, qint32 width)
{
    AKRect rect;
    rect.Left = left;
    rect.Top = top;
    rect.Width = width;
    rect.Height = height;
    return rect;
}

AKRect Bounds(const QWidget* item)
{
    AKRect rect;
    rect.Left = item->x();
    rect.Top = item->y();
    rect.Width = item->width();
    rect.Height = item->height();
    return rect;
}

void SetBounds(QWidget* item, const AKRect& rect)
{
    item->resize(rect.Width, rect.Height);
    item->move(rect.Left, rect.Top);
}

double FramePeriod()
{
    // With FPS at 32 this is 31250 microseconds, so under 10 ms ticks a frame falls due about
    // every fourth tick.
    return 1000000.0 / FPS;
}

void Start()
{
    if (animTimer)
        return;
    if (timerFactory) {
        animTimer = timerFactory();
    } else {
        animTimer = new AKTimer;
        animTimer->start();
    }
}

void Stop()
{
    if (!animTimer)
        return;
    // The timer may be running its own action: it is deleted once control is back in the event loop.
    animTimer->stop();
    animTimer->deleteLater();
    // Cleared at once, so that a Start before the deferred deletion makes a fresh timer.
    animTimer = nullptr;
}

double Microseconds()
{
    return clock ? clock() : systemMicroseconds();
}

void SetClock(std::function<double()> newClock)
{
    clock = std::move(newClock);
}

void SetTimerFactory(std::function<AKTimer*()> factory)
{
    timerFactory = std::move(factory);
}

void Tick()
{
    // Start new tasks and draw the frames that are due. A task's Perform may admit further tasks,
    // so the list is read by position.
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const std::shared_ptr<AKTask> task = tasks.at(i);
        if (!task->HasStarted())
            task->Start();
        if (Microseconds() - task->LastFrameTime >= FramePeriod()) {
            task->Perform(false);
            task->LastFrameTime = Microseconds();
        }
    }
    // Finish the completed tasks; the chain behind a task enters the list and starts in the next tick.
    for (qsizetype i = tasks.size() - 1; i >= 0; --i) {
        // Perform may have shortened the list since this position was chosen.
        if (i >= tasks.size())
            continue;
        const std::shared_ptr<AKTask> task = tasks.at(i);
        if (!task->HasCompleted())
            continue;
        task->Perform(true);
        // Removed before Run, which would otherwise find this finished task under the same item
        // and chain the successor back onto it.
        tasks.removeAt(i);
        if (std::shared_ptr<AKTask> next = task->NextTask())
            Run(next);
    }
    if (tasks.isEmpty())
        Stop();
}

} // namespace AKCore
