/*
 * Checks the statistics taken from a set of samples (median, minimum, maximum) and whether a
 * measured value meets a goal, given as a ratio to a baseline or as an absolute limit.
 */
#include "Figure.h"

#include <gtest/gtest.h>

TEST(FigureTest, MedianMinimumAndMaximum)
{
    struct Case
    {
        std::vector<double> values;
        double median, minimum, maximum;
    } const cases[] = {
        {{}, 0, 0, 0}, {{4}, 4, 4, 4}, {{3, 1, 2}, 2, 1, 3}, {{4, 1, 3, 2}, 2.5, 1, 4}, {{5, 5, 1, 9, 5}, 5, 1, 9},
    };
    for (const Case& c : cases) {
        Samples s;
        for (double v : c.values)
            s.add(v);
        // No samples give 0; an even count averages the middle two, so 4, 1, 3, 2 gives (2 + 3) /
        // 2 = 2.5.
        EXPECT_DOUBLE_EQ(s.median(), c.median) << c.values.size();
        EXPECT_DOUBLE_EQ(s.minimum(), c.minimum) << c.values.size();
        EXPECT_DOUBLE_EQ(s.maximum(), c.maximum) << c.values.size();
    }
}

TEST(FigureTest, GoalsAreMetAtTheirBoundAndNotBeyond)
{
    const Goal ratio{1.3, std::nullopt};
    EXPECT_TRUE(ratio.metBy(1.3, 1.0));
    EXPECT_FALSE(ratio.metBy(1.31, 1.0));
    EXPECT_FALSE(ratio.metBy(0.1, 0.0)); // no baseline, no ratio to meet

    const Goal limit{std::nullopt, 150};
    EXPECT_TRUE(limit.metBy(150, 0));
    EXPECT_FALSE(limit.metBy(150.5, 0));
}
