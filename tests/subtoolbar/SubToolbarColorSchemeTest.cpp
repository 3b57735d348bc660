#include <gtest/gtest.h>

#include "SubToolbarFixture.h"
#include "controls/SubToolbarColorScheme.h"

namespace {

// Every brush n has its own colour (n, n + 1, n + 2).
QColor fakeBrush(qint32 n, const QColor&)
{
    return QColor(n, n + 1, n + 2);
}

// Acts as a system without theme colours, so each colour looked up comes out as its default.
QColor noBrush(qint32, const QColor& fallback)
{
    return fallback;
}

} // namespace

TEST(SubToolbarColorSchemeTest, SystemVersionChoosesTheBandBrushes)
{
    struct Case
    {
        std::optional<qint32> version;
        QColor top, body, separator;
    };
    // The red part is the brush number: QColor(38, 39, 40) means brush 38. 0x104F and 0x1050 lie
    // on either side of the change, and a missing version counts as the older look.
    const QList<Case> cases = {
        {std::nullopt, QColor(38, 39, 40), QColor(46, 47, 48), QColor(27, 28, 29)},
        {0x104F, QColor(38, 39, 40), QColor(46, 47, 48), QColor(27, 28, 29)},
        {0x1050, QColor(43, 44, 45), QColor(44, 45, 46), QColor(24, 25, 26)},
        {0x1068, QColor(43, 44, 45), QColor(44, 45, 46), QColor(24, 25, 26)},
    };
    for (const Case& c : cases) {
        SubToolbarColorScheme s;
        s.FillColors(c.version, fakeBrush);
        EXPECT_EQ(s.TopLineColor, c.top);
        EXPECT_EQ(s.BackgroundColor, c.body);
        EXPECT_EQ(s.SeparatorColor, c.separator);
        // The inactive bands never depend on the version.
        EXPECT_EQ(s.InactiveTopLineColor, QColor(38, 39, 40));
        EXPECT_EQ(s.InactiveBackgroundColor, QColor(46, 47, 48));
        EXPECT_EQ(s.InactiveSeparatorColor, QColor(27, 28, 29));
    }
}

TEST(SubToolbarColorSchemeTest, WithoutThemeColoursEveryBandIsWhite)
{
    SubToolbarColorScheme oldLook, newLook;
    oldLook.FillColors(std::nullopt, noBrush);
    newLook.FillColors(0x1050, noBrush);
    EXPECT_EQ(oldLook.TopLineColor, QColor(255, 255, 255));
    EXPECT_EQ(oldLook.SeparatorColor, QColor(255, 255, 255));
    EXPECT_EQ(newLook.BackgroundColor, QColor(255, 255, 255));
    // The newer look has its own default for the separator, 252, where the older one falls back to
    // 255.
    EXPECT_EQ(newLook.SeparatorColor, QColor(252, 252, 252));
}

TEST(SubToolbarColorSchemeTest, FaceArraysAndTheFixedGreys)
{
    SubToolbarColorScheme s;
    s.FillColors(std::nullopt, noBrush);
    for (const QList<QColor>* a :
         {&s.NormalButtonColors, &s.SelectedButtonColors, &s.PressedButtonColors, &s.PressedSelectedButtonColors,
          &s.InactiveButtonColors, &s.InactiveSelectedButtonColors})
        EXPECT_EQ(a->size(), 18);
    // The arrays run from index 0 to 17; the normal face goes from light 242 down to 170.
    EXPECT_EQ(s.NormalButtonColors.first(), QColor(242, 242, 242));
    EXPECT_EQ(s.NormalButtonColors.last(), QColor(170, 170, 170));
    EXPECT_EQ(s.PressedSelectedButtonColors[0], QColor(170, 170, 170));
    EXPECT_EQ(s.PressedSelectedButtonColors[16], QColor(118, 118, 118));
    EXPECT_EQ(s.PressedSelectedButtonColors[17], QColor(127, 127, 127));
    EXPECT_EQ(s.InactiveButtonColors[8], QColor(222, 222, 222));
    EXPECT_EQ(s.ItemTextColor, QColor(45, 45, 45));
    EXPECT_EQ(s.ItemShadowTextColor, QColor(194, 194, 194));
    EXPECT_EQ(s.ItemInactiveTextColor, QColor(69, 69, 69));
    EXPECT_EQ(s.ItemDisabledTextColor, QColor(85, 85, 85));
    EXPECT_EQ(s.ActiveFrameColor, QColor(106, 106, 106));
    EXPECT_EQ(s.ActiveFrameShadowColor, QColor(182, 182, 182));
    EXPECT_EQ(s.InactiveFrameShadowColor, QColor(224, 224, 224));
    EXPECT_EQ(s.InactiveFrameColor, QColor(155, 155, 155));

    // Another scheme builds arrays of its own.
    SubToolbarColorScheme other;
    other.FillColors(std::nullopt, noBrush);
    // If schemes shared their arrays, this red would show up in the first one.
    other.NormalButtonColors[0] = Qt::red;
    EXPECT_EQ(s.NormalButtonColors[0], QColor(242, 242, 242));
}

TEST(SubToolbarColorSchemeTest, FaceArrayByState)
{
    SubToolbarColorScheme s;
    s.FillColors(std::nullopt, noBrush);
    // Addresses are compared, not colours, so the check names the exact array even where two hold
    // equal values. The arguments stand for active, pressed and selected, in that order.
    EXPECT_EQ(&s.FaceColors(true, false, false), &s.NormalButtonColors);
    EXPECT_EQ(&s.FaceColors(true, false, true), &s.SelectedButtonColors);
    EXPECT_EQ(&s.FaceColors(true, true, false), &s.PressedButtonColors);
    EXPECT_EQ(&s.FaceColors(true, true, true), &s.PressedSelectedButtonColors);
    // Inactive or disabled: pressed is ignored.
    EXPECT_EQ(&s.FaceColors(false, true, false), &s.InactiveButtonColors);
    EXPECT_EQ(&s.FaceColors(false, false, true), &s.InactiveSelectedButtonColors);
    EXPECT_EQ(&s.FaceColors(false, true, true), &s.InactiveSelectedButtonColors);
}
