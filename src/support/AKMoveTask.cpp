/*
 * Moves a widget along an easing curve, one step for each Perform call. Started records the start
 * rectangle, so Start must run before the first ordinary frame; Delta is worked out afresh from
 * that record and NewRect on each such frame. Perform turns the elapsed microseconds into four
 * eased fields and passes them to SetRectNow.
 */
#include "support/AKMoveTask.h"

#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

#include "support/AKEasing.h"

AKMoveTask::AKMoveTask(QObject* item)
{
    // The item must be set first: GetCurrentRect reads it through Item().
    SetItem(item);
    NewRect = GetCurrentRect();
}

AKMoveTask::AKMoveTask(QObject* item, const AKCore::AKRect& rect, double duration, qint32 method)
    : Duration(duration), EasingMethod(method), NewRect(rect)
{
    SetItem(item);
}

void AKMoveTask::Started()
{
    pStartRect = GetCurrentRect();
}

AKCore::AKRect AKMoveTask::OriginalRect() const
{
    return pStartRect;
}

AKCore::AKRect AKMoveTask::Delta() const
{
    AKCore::AKRect delta;
    delta.Left = NewRect.Left - pStartRect.Left;
    delta.Top = NewRect.Top - pStartRect.Top;
    delta.Width = NewRect.Width - pStartRect.Width;
    delta.Height = NewRect.Height - pStartRect.Height;
    return delta;
}

AKCore::AKRect AKMoveTask::GetCurrentRect() const
{
    // The cast gives null both for a destroyed item and for one that is not a widget.
    if (const auto* widget = qobject_cast<const QWidget*>(Item()))
        return AKCore::Bounds(widget);
    return {};
}

void AKMoveTask::SetRectNow(const AKCore::AKRect& rect)
{
    if (auto* widget = qobject_cast<QWidget*>(Item()))
        AKCore::SetBounds(widget, rect);
}

bool AKMoveTask::HasCompleted()
{
    // A task whose item has been destroyed has nothing left to do.
    return !Item() || RunTime() >= Duration * 1000000;
}

void AKMoveTask::Perform(bool lastFrame)
{
    // The last frame skips the curve, so the widget ends exactly on NewRect however late the frame
    // comes.
    if (lastFrame) {
        SetRectNow(NewRect);
        return;
    }
    const AKCore::AKRect start = OriginalRect();
    const AKCore::AKRect change = Delta();
    const double duration = Duration * 1000000;
    // The elapsed time is kept within the duration, and a zero duration shows the target, so no
    // frame ever overshoots or gets an undefined value.
    auto field = [&](qint32 from, qint32 by) {
        // Written as a negation so that a negative or NaN duration also takes this way out.
        if (!(duration > 0))
            return from + by;
        const double t = std::clamp(RunTime(), 0.0, duration);
        const double value = AKEasing::getEaseValue(EasingMethod, t, from, by, duration);
        // Rounds to whole pixels, 79.6 to 80, and clamps before the cast, since converting an
        // out-of-range double to an integer is undefined.
        return qint32(std::clamp(std::round(value), double(std::numeric_limits<qint32>::min()),
                                 double(std::numeric_limits<qint32>::max())));
    };
    AKCore::AKRect rect;
    rect.Top = field(start.Top, change.Top);
    rect.Left = field(start.Left, change.Left);
    rect.Width = field(start.Width, change.Width);
    rect.Height = field(start.Height, change.Height);
    SetRectNow(rect);
}
