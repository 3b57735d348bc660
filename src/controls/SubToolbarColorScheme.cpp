/*
 * Turns a platform version and a brush lookup into the bar's whole palette, then serves the button
 * faces from it. The version picks the brushes for the active bands only; inactive bands, faces,
 * frames and captions come out the same for every version. Drawing code asks FaceColors() for the
 * row colours of a segment's state, so the palette has to be filled before the first paint.
 */
#include "controls/SubToolbarColorScheme.h"

#include "support/KestrinShared.h"

namespace {

void appendGreys(QList<QColor>& list, std::initializer_list<int> levels)
{
    for (int g : levels)
        list.append(KestrinShared::GreyColor(g));
}

} // namespace

std::optional<qint32> SubToolbarColorScheme::SystemVersion()
{
    // The version comes from the Gestalt service's selector "sysv", which this platform does
    // not have: no answer, so the bands take the old look's brushes.
    return std::nullopt;
}

// The face lists are appended to and not cleared, so this runs once per object: a second run would
// leave 36 entries in each, the first 18 still in front.
void SubToolbarColorScheme::FillColors(std::optional<qint32> systemVersion, const BrushLookup& brush)
{
    const QColor white(255, 255, 255);
    // 0x1050 already counts as new, 0x1049 as old, and an empty version as old too.
    const bool newLook = systemVersion.has_value() && *systemVersion >= 0x1050;

    if (newLook) {
        TopLineColor = brush(43, white);
        BackgroundColor = brush(44, white);
        const QColor sep = brush(27, white);
        // Levels below 3 go to the colour constructor as they are; QColor clamps them to 0.
        SeparatorColor = QColor(qMax(0, sep.red() - 3), qMax(0, sep.green() - 3), qMax(0, sep.blue() - 3));
    } else {
        TopLineColor = brush(38, white);
        BackgroundColor = brush(46, white);
        SeparatorColor = brush(27, white);
    }

    // The same brushes as the old look, whose active and inactive bands therefore match.
    InactiveTopLineColor = brush(38, white);
    InactiveBackgroundColor = brush(46, white);
    InactiveSeparatorColor = brush(27, white);

    appendGreys(NormalButtonColors,
                {242, 238, 233, 228, 223, 218, 212, 209, 206, 204, 203, 200, 197, 191, 186, 180, 175, 170});
    appendGreys(SelectedButtonColors,
                {198, 195, 191, 187, 184, 181, 177, 174, 171, 170, 169, 168, 163, 158, 153, 148, 142, 137});
    appendGreys(PressedButtonColors,
                {211, 208, 203, 200, 196, 192, 188, 185, 182, 181, 180, 179, 176, 172, 168, 163, 160, 156});
    appendGreys(PressedSelectedButtonColors,
                {170, 158, 155, 152, 149, 146, 143, 140, 137, 136, 134, 131, 129, 126, 123, 120, 118, 127});
    appendGreys(InactiveButtonColors,
                {254, 250, 246, 241, 236, 231, 227, 223, 222, 221, 220, 219, 214, 208, 203, 198, 192, 184});
    appendGreys(InactiveSelectedButtonColors,
                {214, 211, 207, 203, 198, 194, 191, 188, 186, 185, 184, 183, 178, 171, 164, 159, 154, 149});

    ItemTextColor = KestrinShared::GreyColor(45);
    ItemShadowTextColor = KestrinShared::GreyColor(194);
    ItemInactiveTextColor = KestrinShared::GreyColor(69);
    ItemDisabledTextColor = KestrinShared::GreyColor(85);
    ActiveFrameColor = KestrinShared::GreyColor(106);
    ActiveFrameShadowColor = KestrinShared::GreyColor(182);
    InactiveFrameShadowColor = KestrinShared::GreyColor(224);
    InactiveFrameColor = KestrinShared::GreyColor(155);
}

// An inactive or disabled segment ignores `pressed`. The reference points into this object and
// lives only as long as it does.
const QList<QColor>& SubToolbarColorScheme::FaceColors(bool activeAndEnabled, bool pressed, bool selected) const
{
    if (activeAndEnabled) {
        if (pressed)
            return selected ? PressedSelectedButtonColors : PressedButtonColors;
        return selected ? SelectedButtonColors : NormalButtonColors;
    }
    return selected ? InactiveSelectedButtonColors : InactiveButtonColors;
}
