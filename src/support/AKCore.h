#pragma once

#include <QList>
#include <QtGlobal>
#include <functional>
#include <memory>

class QWidget;
class AKTask;
class AKMoveTask;
class AKTimer;

// A small frame-based engine that moves and resizes windows and controls along an easing curve.
// One repeating 10 ms timer drives every admitted task; each task draws at most FPS frames a second.
// Tasks of the same item run one after another.
namespace AKCore {

// A rectangle in the coordinates in which an item's position is given: QWidget::pos() and size(), so
// for a window the position of its frame on the screen, for a control its position in its parent.
struct AKRect
{
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Width = 0;
    qint32 Height = 0;

    bool operator==(const AKRect&) const = default;
};

// Frames per second of every task.
extern qint32 FPS;

// The admitted tasks, at most one per item, in the order of admission.
const QList<std::shared_ptr<AKTask>>& Tasks();
// The timer, present while the engine runs.
AKTimer* AnimTimer();

// Moves and resizes `window` to `target` over `duration` seconds along the curve `easingMethod`.
// Returns at once; a request for a window that is still animated runs after the earlier one.
void Animate(QWidget* window, const AKRect& target, double duration, qint32 easingMethod);
std::shared_ptr<AKMoveTask> NewMoveTask(QWidget* window);
void Run(const std::shared_ptr<AKTask>& task);

AKRect CreateRect(qint32 top, qint32 left, qint32 height, qint32 width);
AKRect Bounds(const QWidget* item);
// Sets width and height, then top and left.
void SetBounds(QWidget* item, const AKRect& rect);

// Microseconds per frame.
double FramePeriod();
void Start();
void Stop();
// The frame step that the running timer performs every 10 ms (AKTimer::Action).
void Tick();

// The engine's clock: microseconds since the computer started.
double Microseconds();
// Replaces the clock (an empty function restores the system clock).
void SetClock(std::function<double()> clock);
// Replaces how Start makes its timer; the default makes an AKTimer and starts it. An empty function
// restores the default.
void SetTimerFactory(std::function<AKTimer*()> factory);

} // namespace AKCore
