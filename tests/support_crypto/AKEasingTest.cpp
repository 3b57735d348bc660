/*
 * Pins the easing curves to known values, through the dispatcher getEaseValue and through direct
 * calls to the back, elastic and bounce functions. Arguments run as elapsed time t, start value b,
 * total change c and duration d, so a curve leads from b at t = 0 to b + c at t = d. The loops
 * rely on method numbers 0 to 30 being the valid range.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/AKEasing.h"

using namespace AKEasing;

// Values at t = 0.25, 0.5 and 0.75 for b = 0, c = 1, d = 1, by method number.
TEST(AKEasingTest, MethodTable)
{
    // The row index is the method number, so a moved row breaks the match. The tolerance of
    // 0.00005 is half a unit in the fourth decimal: row 7 lists 0.0039 for 0.25^4 = 0.00390625.
    const double table[31][3] = {
        {0.25, 0.5, 0.75},           {0.0625, 0.25, 0.5625},      {0.4375, 0.75, 0.9375},     {0.125, 0.5, 0.875},
        {0.015625, 0.125, 0.421875}, {0.578125, 0.875, 0.984375}, {0.0625, 0.5, 0.9375},      {0.0039, 0.0625, 0.3164},
        {0.6836, 0.9375, 0.9961},    {0.03125, 0.5, 0.96875},     {0.0010, 0.03125, 0.2373},  {0.7627, 0.96875, 0.9990},
        {0.015625, 0.5, 0.984375},   {0.0761, 0.2929, 0.6173},    {0.3827, 0.7071, 0.9239},   {0.1464, 0.5000, 0.8536},
        {0.0055, 0.03125, 0.1768},   {0.8232, 0.96875, 0.9945},   {0.015625, 0.5, 0.984375},  {0.0318, 0.1340, 0.3386},
        {0.6614, 0.8660, 0.9682},    {0.0670, 0.5, 0.9330},       {-0.0055, -0.0156, 0.0884}, {0.9116, 1.0156, 1.0055},
        {0.0120, 0.5, 0.9880},       {-0.0641, -0.0877, 0.1826},  {0.8174, 1.0877, 1.0641},   {-0.0997, 0.5, 1.0997},
        {0.0273, 0.234375, 0.5273},  {0.4727, 0.765625, 0.9727},  {0.1172, 0.5, 0.8828},
    };
    for (int method = 0; method <= 30; ++method) {
        const double ts[3] = {0.25, 0.5, 0.75};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(getEaseValue(method, ts[i], 0, 1, 1), table[method][i], 0.00005)
                << "method " << method << " t " << ts[i];
    }
}

TEST(AKEasingTest, EndsAndMiddle)
{
    // Going from 3 down to -4 over 2 units catches a curve that ignores the sign of c or assumes d
    // = 1. The step d / 16 is 0.125, exact in binary, so the inner loop does reach t = d.
    const double b = 3, c = -7, d = 2;
    for (int method = 0; method <= 30; ++method) {
        EXPECT_NEAR(getEaseValue(method, 0, b, c, d), b, 1e-12) << method;
        EXPECT_NEAR(getEaseValue(method, d, b, c, d), b + c, 1e-12) << method;
        // With no change every curve stays at b.
        for (double t = 0; t <= d; t += d / 16)
            EXPECT_NEAR(getEaseValue(method, t, b, 0, d), b, 1e-12) << method << " t " << t;
    }
    // Exact at both ends for the exponential and elastic curves.
    for (int method : {16, 17, 18, 22, 23, 24}) {
        // A plain 2^(10 * (t / d - 1)) is about 0.001 at t = 0, not 0, so an exact match needs the
        // ends handled on their own.
        EXPECT_EQ(getEaseValue(method, 0, b, c, d), b) << method;
        EXPECT_EQ(getEaseValue(method, d, b, c, d), b + c) << method;
    }
    // Every InOut curve is half-way at half time.
    for (int method : {3, 6, 9, 12, 15, 18, 21, 24, 27, 30})
        EXPECT_NEAR(getEaseValue(method, d / 2, b, c, d), b + c / 2, 1e-12) << method;
}

TEST(AKEasingTest, UnknownMethodGivesZero)
{
    for (qint32 method : {31, -1, 1000})
        EXPECT_EQ(getEaseValue(method, 0.5, 42, 1, 1), 0.0) << method;
}

TEST(AKEasingTest, BackOvershootMarker)
{
    for (double t : {0.2, 0.6, 0.9}) {
        EXPECT_NEAR(easeInBack(t, 1, 2, 1, 0), 2 * t * t * t + 1, 1e-12);
        // -1 selects the default overshoot 1.70158, whereas 0 is honoured and leaves the plain
        // cubic.
        EXPECT_EQ(easeInBack(t, 1, 2, 1, -1), easeInBack(t, 1, 2, 1, 1.70158));
        EXPECT_EQ(easeOutBack(t, 1, 2, 1, -1), easeOutBack(t, 1, 2, 1, 1.70158));
        EXPECT_EQ(easeInOutBack(t, 1, 2, 1, -1), easeInOutBack(t, 1, 2, 1, 1.70158));
    }
}

TEST(AKEasingTest, ElasticPeriodAndAmplitude)
{
    const double d = 2, t = 0.7;
    // Only the curve's own marker selects the default period.
    EXPECT_EQ(easeInElastic(t, 0, 1, d, 0, -1), easeInElastic(t, 0, 1, d, 0, 0.3 * d));
    // The last two arguments are amplitude and period. With d = 2 the default period is 0.6 here
    // and 0.9 for InOut.
    EXPECT_EQ(easeOutElastic(t, 0, 1, d, 0, 0), easeOutElastic(t, 0, 1, d, 0, 0.3 * d));
    EXPECT_EQ(easeInOutElastic(t, 0, 1, d, 0, 0), easeInOutElastic(t, 0, 1, d, 0, 0.45 * d));
    EXPECT_NE(easeOutElastic(t, 0, 1, d, 0, -1), easeOutElastic(t, 0, 1, d, 0, 0));
    EXPECT_NE(easeInOutElastic(t, 0, 1, d, 0, -1), easeInOutElastic(t, 0, 1, d, 0, 0));
    EXPECT_NE(easeInElastic(t, 0, 1, d, 0, 0.5), easeInElastic(t, 0, 1, d, 0, -1));

    // Amplitude 2 makes the phase shift 0.3 / 12 = 0.025 and the sine -0.5, so the value is 1 - 2
    // * 0.03125 * 0.5. Amplitude 0 gives the same result as amplitude 1, the size of the change.
    EXPECT_NEAR(easeOutElastic(0.5, 0, 1, 1, 2, 0.3), 0.96875, 0.00005);
    EXPECT_NEAR(easeOutElastic(0.5, 0, 1, 1, 0, 0.3), 1.015625, 0.00005);
    EXPECT_NEAR(easeOutElastic(0.5, 0, 1, 1, 1, 0.3), 1.015625, 0.00005);
}

TEST(AKEasingTest, BounceThresholdsTakeTheLaterSegment)
{
    for (double u : {1 / 2.75, 2 / 2.75, 2.5 / 2.75, 1.0})
        EXPECT_NEAR(easeOutBounce(u, 5, 2, 1), 7, 1e-12) << u;
    EXPECT_NEAR(easeInOutBounce(1, 5, 2, 2), 6, 1e-12);
}

TEST(AKEasingTest, NoNaNPastTheEndOrWithZeroDuration)
{
    for (int method = 0; method <= 30; ++method) {
        // Outside the duration a circular curve can meet sqrt(1 - 1.5^2), and with d = 0 the ratio
        // t / d is 0 / 0 at t = 0; both are NaN unless handled.
        for (double t : {-0.5, 0.0, 0.5, 1.5, 3.0}) {
            EXPECT_FALSE(std::isnan(getEaseValue(method, t, 10, 20, 1))) << method << " t " << t;
            EXPECT_FALSE(std::isnan(getEaseValue(method, t, 10, 20, 0))) << method << " t " << t;
        }
        // A zero duration has already ended.
        EXPECT_EQ(getEaseValue(method, 0.5, 10, 20, 0), 30) << method;
    }
}
