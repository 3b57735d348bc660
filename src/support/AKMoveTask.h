#pragma once

#include "support/AKCore.h"
#include "support/AKTask.h"

// Moves and resizes a window or a control from its rectangle at the start to NewRect over Duration
// seconds, along the easing curve EasingMethod.
class AKMoveTask : public AKTask
{
public:
    // Target: the item's present rectangle; duration 0; method 0.
    explicit AKMoveTask(QObject* item);
    AKMoveTask(QObject* item, const AKCore::AKRect& rect, double duration, qint32 method);

    bool HasCompleted() override;
    void Perform(bool lastFrame) override;

    // NewRect minus OriginalRect, field by field.
    AKCore::AKRect Delta() const;
    // The item's rectangle; zeros for an item that is neither a window nor a control.
    AKCore::AKRect GetCurrentRect() const;
    // The item's rectangle when the task started.
    AKCore::AKRect OriginalRect() const;
    void SetRectNow(const AKCore::AKRect& rect);

    double Duration = 0; // seconds
    qint32 EasingMethod = 0;
    AKCore::AKRect NewRect;

protected:
    void Started() override;

private:
    AKCore::AKRect pStartRect;
};
