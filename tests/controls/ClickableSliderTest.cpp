/*
 * Checks how the slider turns mouse positions and assigned numbers into values. `setUp` gives a
 * slider a fixed width of 225 pixels, on which the expected positions depend, and `pressAt`
 * performs one full press and release and reads the value. The remaining tests cover dragging on
 * after the jump, negative values and a slider without width.
 */
#include <QSignalSpy>
#include <QTest>

#include "MerTest.h"
#include "controls/ClickableSlider.h"

class ClickableSliderTest : public MerTest
{
protected:
    // Not GoogleTest's SetUp hook: tests call it themselves with their own range. The range has to
    // precede the value, because QAbstractSlider clamps to the current range and its default
    // minimum is 0, which would turn -5 into 0.
    static void setUp(ClickableSlider& s, int min, int max, int step, int value)
    {
        s.resize(225, 16);
        s.setRange(min, max);
        s.setSingleStep(step);
        s.setPageStep(step * 2);
        s.setValue(value);
        s.show();
    }
    static int pressAt(ClickableSlider& s, int x)
    {
        QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(x, 8));
        QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(x, 8));
        return s.value();
    }
};

TEST_F(ClickableSliderTest, PressJumpsToPointSnappedToStep)
{
    ClickableSlider mood;
    setUp(mood, 0, 10, 1, 0);
    // The pairs sit on either side of the switching points of x * 10 / 225 rounded to the nearest:
    // 11 gives 0.49 and so 0, 12 gives 0.53 and so 1.
    const QList<QPair<int, int>> moodCases = {{0, 0},  {11, 0},  {12, 1},   {33, 1},
                                              {34, 2}, {213, 9}, {214, 10}, {224, 10}};
    for (const auto& [x, v] : moodCases)
        EXPECT_EQ(pressAt(mood, x), v) << "x=" << x;

    ClickableSlider exercise;
    setUp(exercise, -5, 60, 5, -5);
    // Each range of x as the exercise slider answers it: from, to, value.
    const int table[][3] = {{0, 15, -5},    {16, 32, 0},    {33, 50, 5},    {51, 67, 10},   {68, 84, 15},
                            {85, 102, 20},  {103, 119, 25}, {120, 129, 30}, {130, 147, 35}, {148, 164, 40},
                            {165, 181, 45}, {182, 199, 50}, {200, 216, 55}, {217, 224, 60}};
    // The bands cover x = 0 to 224 without a gap but differ in width: 30 has ten pixels, 35 has
    // eighteen. ASSERT ends the test at the first mismatch instead of reporting each pixel.
    for (const auto& row : table)
        for (int x = row[0]; x <= row[1]; ++x)
            ASSERT_EQ(pressAt(exercise, x), row[2]) << "x=" << x;
}

TEST_F(ClickableSliderTest, JumpThenDragMovesFromThePressedPoint)
{
    ClickableSlider s;
    setUp(s, 0, 10, 1, 0);
    QSignalSpy changed(&s, &ClickableSlider::ValueChanged);
    // 112 * 10 / 225 is 4.98, hence 5. The button stays down, so the following move drags the
    // handle from there and causes a second notification.
    QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(112, 8));
    EXPECT_EQ(s.value(), 5);
    EXPECT_TRUE(s.isSliderDown());
    QTest::mouseMove(&s, QPoint(200, 8));
    QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(200, 8));
    EXPECT_GE(s.value(), 8);
    EXPECT_GE(changed.count(), 2);
}

TEST_F(ClickableSliderTest, NegativeValuesFallBackToMinimumAndStillNotify)
{
    ClickableSlider s;
    setUp(s, -5, 60, 5, -5);
    QSignalSpy changed(&s, &ClickableSlider::ValueChanged);
    // The value is already -5 and falls back to -5. A plain QAbstractSlider would emit nothing
    // here, yet ValueChanged has to be raised.
    s.setValue(-2);
    EXPECT_EQ(s.value(), -5);
    EXPECT_GE(changed.count(), 1);
    s.setValue(0);
    EXPECT_EQ(s.value(), 0);
}

TEST_F(ClickableSliderTest, ZeroWidthPressIsHarmless)
{
    ClickableSlider s;
    s.setRange(0, 10);
    s.setValue(3);
    s.resize(0, 16);
    // Without width there is no position to turn into a value, so the press has to leave 3 in
    // place.
    QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(0, 0));
    EXPECT_EQ(s.value(), 3);
    // Released, as the user does: a button left down would make the next test's press a drag.
    QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(0, 0));
    EXPECT_EQ(s.value(), 3);
}
