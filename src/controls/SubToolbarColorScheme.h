#pragma once

#include <QColor>
#include <QList>
#include <functional>
#include <optional>

// The colours the sub-toolbar draws with, fixed once when the bar is created: the three bands
// come from the platform's theme brushes, the faces, frames and captions are fixed greys.
class SubToolbarColorScheme
{
public:
    // (theme-brush number, default colour) -> colour
    using BrushLookup = std::function<QColor(qint32, const QColor&)>;

    // Fills every colour. `systemVersion` is the platform's version code (0x1050 is 10.5.0),
    // empty when the platform gives none; it chooses between the new and the old band brushes.
    void FillColors(std::optional<qint32> systemVersion, const BrushLookup& brush);

    // The platform's system version code; there is no such service here, so it gives none.
    static std::optional<qint32> SystemVersion();

    // The face array for a segment in the given state.
    const QList<QColor>& FaceColors(bool activeAndEnabled, bool pressed, bool selected) const;

    QColor TopLineColor, BackgroundColor, SeparatorColor;
    QColor InactiveTopLineColor, InactiveBackgroundColor, InactiveSeparatorColor;
    QColor ActiveFrameColor, ActiveFrameShadowColor, InactiveFrameColor, InactiveFrameShadowColor;
    QColor ItemTextColor, ItemShadowTextColor, ItemDisabledTextColor, ItemInactiveTextColor;
    // 18 colours each, one per pixel row of a segment face from the top.
    QList<QColor> NormalButtonColors, SelectedButtonColors, PressedButtonColors, PressedSelectedButtonColors,
        InactiveButtonColors, InactiveSelectedButtonColors;
};
