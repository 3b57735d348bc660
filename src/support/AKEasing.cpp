/*
 * Computes the value of an eased transition at a given moment. In the curves t is the elapsed
 * time, d the duration in the same unit, b the start value and c the change, so the end value is b
 * + c. With the shapes getEaseValue asks for, an "out" curve is its "in" curve run backwards, and
 * an "in-out" curve passes b + c / 2 at half time. The functions keep no state, and t is not
 * clamped to d: linearTween at t = 2d gives b + 2c.
 */
#include "support/AKEasing.h"

#include <algorithm>
#include <cmath>

// A duration of 0 ends the transition at once (every curve gives b + c), and the circular curves never
// take the square root of a negative number, so no curve yields NaN for an elapsed time past its end.

namespace AKEasing {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoPi = 6.283185307179586;
// Carries the back curves about 10 percent of c beyond the start or the end value.
constexpr double kOvershoot = 1.70158;

double root(double x)
{
    return std::sqrt(std::max(0.0, x));
}

} // namespace

double linearTween(double t, double b, double c, double d)
{
    if (d == 0)
        return b + c;
    return c * t / d + b;
}

double easeInQuad(double t, double b, double c, double d)
{
    if (d == 0)
        return b + c;
    const double u = t / d;
    return c * u * u + b;
}

double easeOutQuad(double t, double b, double c, double d)
{
    if (d == 0)
        return b + c;
    const double u = t / d;
    // The fraction -u * (u - 2) climbs from 0 to 1 while slowing down: at half time it is already
    // -0.5 * -1.5 = 0.75.
    return -c * u * (u - 2) + b;
}

double easeInOutQuad(double t, double b, double c, double d)
{
    if (d == 0)
        return b + c;
    // u counts half durations and runs from 0 to 2. Both branches give b + c / 2 at u = 1; at u =
    // 1.5 the second adds -c / 2 * (0.5 * -1.5 - 1) = 0.875 c.
    const double u = t / (d / 2);
    if (u < 1)
        return c / 2 * u * u + b;
    return -c / 2 * ((u - 1) * (u - 3) - 1) + b;
}

double easeInCubic(double t, double b, double c, double d)
{
    if (d == 0)
        return b + c;
    const double u = t / d;
    return c * u * u * u + b;
}

double easeOutCubic(double t, double b, double c, double d)
{
    if (d == 0)
        return b + c;
    // v runs from -1 to 0 and so does its cube; adding 1 turns that into the fraction covered, at
    // half time 1 - 0.125 = 0.875.
    const double v = t / d - 1;
    return c * (v * v * v + 1) + b;
}

double easeInOutCubic(double t, double b, double c, double d)
{
    if (d == 0)
        return b + c;
    const double u = t / (d / 2);
    if (u < 1)
        return c / 2 * u * u * u + b;
    // w runs from -1 to 0 in the second half. At -1 the bracket is 1, which joins the first half
    // at c / 2.
    const double w = u - 2;
    return c / 2 * (w * w * w + 2) + b;
}

double easeInQuart(double t, double b, double c, double d)
{
    if (d == 0)
        return b + c;
    const double u = t / d;
    return c * u * u * u * u + b;
}

double easeOutQuart(double t, double b, double c, double d)
{
    if (d == 0)
        return b + c;
    const double v = t / d - 1;
    // An even power loses the sign of v, hence the negated form where the cubic adds 1: at half
    // time -(0.0625 - 1) = 0.9375.
    return -c * (v * v * v * v - 1) + b;
}

double easeInOutQuart(double t, double b, double c, double d)
{
    if (d == 0)
        return b + c;
    const double u = t / (d / 2);
    if (u < 1)
        return c / 2 * u * u * u * u + b;
    const double w = u - 2;
    return -c / 2 * (w * w * w * w - 2) + b;
}

double easeInQuint(double t, double b, double c, double d)
{
    if (d == 0)
        return b + c;
    const double u = t / d;
    return c * u * u * u * u * u + b;
}

double easeOutQuint(double t, double b, double c, double d)
{
    if (d == 0)
        return b + c;
    const double v = t / d - 1;
    // The odd power keeps the sign of v, so the cubic's form returns: at half time 1 - 0.03125 =
    // 0.96875.
    return c * (v * v * v * v * v + 1) + b;
}

double easeInOutQuint(double t, double b, double c, double d)
{
    if (d == 0)
        return b + c;
    const double u = t / (d / 2);
    if (u < 1)
        return c / 2 * u * u * u * u * u + b;
    const double w = u - 2;
    return c / 2 * (w * w * w * w * w + 2) + b;
}

double easeInSine(double t, double b, double c, double d)
{
    if (d == 0)
        return b + c;
    // A quarter of a cosine wave, falling from 1 to 0: at half time 1 - 0.707 = 0.293 of c is
    // covered.
    return -c * std::cos(t / d * kHalfPi) + c + b;
}

double easeOutSine(double t, double b, double c, double d)
{
    if (d == 0)
        return b + c;
    return c * std::sin(t / d * kHalfPi) + b;
}

double easeInOutSine(double t, double b, double c, double d)
{
    if (d == 0)
        return b + c;
    // Half a cosine wave: the bracket goes from 0 to -2, which the factor -c / 2 turns into 0 to
    // c.
    return -c / 2 * (std::cos(kPi * t / d) - 1) + b;
}

double easeInExpo(double t, double b, double c, double d)
{
    // At the start the power is 2^-10, not 0; without this test the transition would begin c /
    // 1024 away from b.
    if (t == 0)
        return b;
    if (d == 0)
        return b + c;
    return c * std::pow(2.0, 10 * (t / d - 1)) + b;
}

double easeOutExpo(double t, double b, double c, double d)
{
    // The formula stops at 1 - 1 / 1024 of the change, so the exact end value is returned here.
    if (t == d)
        return b + c;
    if (d == 0)
        return b + c;
    return c * (1 - std::pow(2.0, -10 * t / d)) + b;
}

double easeInOutExpo(double t, double b, double c, double d)
{
    if (t == 0)
        return b;
    if (t == d || d == 0)
        return b + c;
    // Both powers are 1 at u = 1, so the halves meet at c / 2. The tests above cover the outer
    // ends, which the formula would miss by c / 2048.
    const double u = t / (d / 2);
    if (u < 1)
        return c / 2 * std::pow(2.0, 10 * (u - 1)) + b;
    return c / 2 * (2 - std::pow(2.0, -10 * (u - 1))) + b;
}

double easeInCirc(double t, double b, double c, double d)
{
    if (d == 0)
        return b + c;
    const double u = t / d;
    // Follows a quarter circle: at half time 1 - sqrt(0.75) = 0.134 of c. Once t passes d, root
    // gives 0 and the value stays at b + c.
    return -c * (root(1 - u * u) - 1) + b;
}

double easeOutCirc(double t, double b, double c, double d)
{
    if (d == 0)
        return b + c;
    const double v = t / d - 1;
    return c * root(1 - v * v) + b;
}

double easeInOutCirc(double t, double b, double c, double d)
{
    if (d == 0)
        return b + c;
    const double u = t / (d / 2);
    if (u < 1)
        return -c / 2 * (root(1 - u * u) - 1) + b;
    const double w = u - 2;
    return c / 2 * (root(1 - w * w) + 1) + b;
}

namespace {

// Amplitude and phase of the elastic curves.
void elasticShape(double c, double a, double p, double& amplitude, double& phase)
{
    // An amplitude below the size of c is replaced by c, since asin has no result for a ratio
    // beyond 1. The phase makes amplitude * sin(phase * kTwoPi / p) equal c, which the curves need
    // to meet their end points. With c = 10 and a = 20 it is p / 12, as asin(0.5) is a twelfth of
    // a turn.
    if (a == 0 || a < std::abs(c)) {
        amplitude = c;
        phase = p / 4;
    } else {
        amplitude = a;
        phase = p / kTwoPi * std::asin(c / a);
    }
}

} // namespace

double easeInElastic(double t, double b, double c, double d, double a, double p)
{
    if (t == 0)
        return b;
    if (d == 0)
        return b + c;
    const double u = t / d;
    if (u == 1)
        return b + c;
    // The period is in the unit of t; 0.3 d lets the curve swing about 3.3 times.
    if (p == -1)
        p = d * 0.3;
    double amplitude, phase;
    elasticShape(c, a, p, amplitude, phase);
    const double v = u - 1;
    return -(amplitude * std::pow(2.0, 10 * v) * std::sin((v * d - phase) * kTwoPi / p)) + b;
}

double easeOutElastic(double t, double b, double c, double d, double a, double p)
{
    if (t == 0)
        return b;
    if (d == 0)
        return b + c;
    const double u = t / d;
    // The swing has not died out at the end: with the default shape 2^-10 * 0.5 would leave the
    // value c / 2048 off.
    if (u == 1)
        return b + c;
    if (p == 0)
        p = d * 0.3;
    double amplitude, phase;
    elasticShape(c, a, p, amplitude, phase);
    return amplitude * std::pow(2.0, -10 * u) * std::sin((u * d - phase) * kTwoPi / p) + c + b;
}

double easeInOutElastic(double t, double b, double c, double d, double a, double p)
{
    if (t == 0)
        return b;
    if (d == 0)
        return b + c;
    const double u = t / (d / 2);
    if (u == 2)
        return b + c;
    // v * d covers 2d in the course of the transition, so a period of 0.45 d gives about 4.4
    // swings.
    if (p == 0)
        p = d * 0.45;
    double amplitude, phase;
    elasticShape(c, a, p, amplitude, phase);
    const double v = u - 1;
    if (u < 1)
        return -0.5 * (amplitude * std::pow(2.0, 10 * v) * std::sin((v * d - phase) * kTwoPi / p)) + b;
    return amplitude * std::pow(2.0, -10 * v) * std::sin((v * d - phase) * kTwoPi / p) * 0.5 + c + b;
}

double easeInBack(double t, double b, double c, double d, double s)
{
    if (d == 0)
        return b + c;
    if (s == -1)
        s = kOvershoot;
    const double u = t / d;
    // The bracket is negative while u is below s / (s + 1), so the motion first backs away from
    // the target: with the default s, half time gives 0.25 * (1.35079 - 1.70158) = -0.088 of c.
    return c * u * u * ((s + 1) * u - s) + b;
}

double easeOutBack(double t, double b, double c, double d, double s)
{
    if (d == 0)
        return b + c;
    if (s == -1)
        s = kOvershoot;
    const double v = t / d - 1;
    return c * (v * v * ((s + 1) * v + s) + 1) + b;
}

double easeInOutBack(double t, double b, double c, double d, double s)
{
    if (d == 0)
        return b + c;
    if (s == -1)
        s = kOvershoot;
    // Each half covers only c / 2; the larger k brings the swing beyond the ends back to about 10
    // percent of the whole c.
    const double k = s * 1.525;
    const double u = t / (d / 2);
    if (u < 1)
        return c / 2 * (u * u * ((k + 1) * u - k)) + b;
    const double w = u - 2;
    return c / 2 * (w * w * ((k + 1) * w + k) + 2) + b;
}

double easeOutBounce(double t, double b, double c, double d)
{
    if (d == 0)
        return b + c;
    // Four parabolas of equal curvature, 7.5625 being 2.75 squared. The first reaches 1 at u = 1 /
    // 2.75; the later ones dip to 0.75, 0.9375 and 0.984375 at their centres and are back at 1 on
    // their edges, so the pieces join without a jump. At u = 1 / 2.75 the second has x = -0.5 /
    // 2.75, giving 0.25 + 0.75 = 1.
    const double u = t / d;
    if (u < 1 / 2.75)
        return c * (7.5625 * u * u) + b;
    if (u < 2 / 2.75) {
        const double x = u - 1.5 / 2.75;
        return c * (7.5625 * x * x + 0.75) + b;
    }
    if (u < 2.5 / 2.75) {
        const double x = u - 2.25 / 2.75;
        return c * (7.5625 * x * x + 0.9375) + b;
    }
    const double x = u - 2.625 / 2.75;
    return c * (7.5625 * x * x + 0.984375) + b;
}

double easeInBounce(double t, double b, double c, double d)
{
    if (d == 0)
        return b + c;
    // Plays easeOutBounce backwards. The start value is passed as 0 and added afterwards, because
    // it would cancel out in the subtraction.
    return c - easeOutBounce(d - t, 0, c, d) + b;
}

double easeInOutBounce(double t, double b, double c, double d)
{
    if (d == 0)
        return b + c;
    // Each half runs a whole bounce at double speed and half height. With d = 2 and t = 0.5,
    // easeInBounce is asked for time 1 and gives 0.234375 c, so the result is b + 0.1171875 c.
    if (t < d / 2)
        return easeInBounce(2 * t, 0, c, d) * 0.5 + b;
    return easeOutBounce(2 * t - d, 0, c, d) * 0.5 + c * 0.5 + b;
}

// After 0 for linear, the numbers run in threes of in, out and in-out: method 14 is (14 - 1) / 3 =
// 4, the fifth family, with remainder 1, so easeOutSine. Callers store these numbers as easing
// methods, so the order must stay.
double getEaseValue(qint32 method, double t, double b, double c, double d)
{
    switch (method) {
    case 0:
        return linearTween(t, b, c, d);
    case 1:
        return easeInQuad(t, b, c, d);
    case 2:
        return easeOutQuad(t, b, c, d);
    case 3:
        return easeInOutQuad(t, b, c, d);
    case 4:
        return easeInCubic(t, b, c, d);
    case 5:
        return easeOutCubic(t, b, c, d);
    case 6:
        return easeInOutCubic(t, b, c, d);
    case 7:
        return easeInQuart(t, b, c, d);
    case 8:
        return easeOutQuart(t, b, c, d);
    case 9:
        return easeInOutQuart(t, b, c, d);
    case 10:
        return easeInQuint(t, b, c, d);
    case 11:
        return easeOutQuint(t, b, c, d);
    case 12:
        return easeInOutQuint(t, b, c, d);
    case 13:
        return easeInSine(t, b, c, d);
    case 14:
        return easeOutSine(t, b, c, d);
    case 15:
        return easeInOutSine(t, b, c, d);
    case 16:
        return easeInExpo(t, b, c, d);
    case 17:
        return easeOutExpo(t, b, c, d);
    case 18:
        return easeInOutExpo(t, b, c, d);
    case 19:
        return easeInCirc(t, b, c, d);
    case 20:
        return easeOutCirc(t, b, c, d);
    case 21:
        return easeInOutCirc(t, b, c, d);
    case 22:
        // easeInElastic takes a period of -1 as the request for its default, the next two take 0;
        // the values are not interchangeable.
        return easeInElastic(t, b, c, d, -1, -1);
    case 23:
        return easeOutElastic(t, b, c, d, 0, 0);
    case 24:
        return easeInOutElastic(t, b, c, d, 0, 0);
    case 25:
        return easeInBack(t, b, c, d, -1);
    case 26:
        return easeOutBack(t, b, c, d, -1);
    case 27:
        return easeInOutBack(t, b, c, d, -1);
    case 28:
        return easeInBounce(t, b, c, d);
    case 29:
        return easeOutBounce(t, b, c, d);
    case 30:
        return easeInOutBounce(t, b, c, d);
    default:
        // Any number outside 0 to 30 gives 0.0, whatever b and c are.
        return 0.0;
    }
}

} // namespace AKEasing
