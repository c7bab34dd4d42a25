#include "AKEasing.h"

#include <cmath>
#include <numbers>

namespace AKEasing {

namespace {
constexpr double pi = std::numbers::pi;
}

double linearTween(double t, double b, double c, double d) { return c * t / d + b; }

double easeInQuad(double t, double b, double c, double d)
{
    t /= d;
    return c * t * t + b;
}

double easeOutQuad(double t, double b, double c, double d)
{
    t /= d;
    return -c * t * (t - 2) + b;
}

double easeInOutQuad(double t, double b, double c, double d)
{
    t /= d / 2;
    if (t < 1)
        return c / 2 * t * t + b;
    t -= 1;
    return -c / 2 * (t * (t - 2) - 1) + b;
}

double easeInCubic(double t, double b, double c, double d)
{
    t /= d;
    return c * t * t * t + b;
}

double easeOutCubic(double t, double b, double c, double d)
{
    t = t / d - 1;
    return c * (t * t * t + 1) + b;
}

double easeInOutCubic(double t, double b, double c, double d)
{
    t /= d / 2;
    if (t < 1)
        return c / 2 * t * t * t + b;
    t -= 2;
    return c / 2 * (t * t * t + 2) + b;
}

double easeInQuart(double t, double b, double c, double d)
{
    t /= d;
    return c * t * t * t * t + b;
}

double easeOutQuart(double t, double b, double c, double d)
{
    t = t / d - 1;
    return -c * (t * t * t * t - 1) + b;
}

double easeInOutQuart(double t, double b, double c, double d)
{
    t /= d / 2;
    if (t < 1)
        return c / 2 * t * t * t * t + b;
    t -= 2;
    return -c / 2 * (t * t * t * t - 2) + b;
}

double easeInQuint(double t, double b, double c, double d)
{
    t /= d;
    return c * t * t * t * t * t + b;
}

double easeOutQuint(double t, double b, double c, double d)
{
    t = t / d - 1;
    return c * (t * t * t * t * t + 1) + b;
}

double easeInOutQuint(double t, double b, double c, double d)
{
    t /= d / 2;
    if (t < 1)
        return c / 2 * t * t * t * t * t + b;
    t -= 2;
    return c / 2 * (t * t * t * t * t + 2) + b;
}

double easeInSine(double t, double b, double c, double d) { return -c * std::cos(t / d * (pi / 2)) + c + b; }

double easeOutSine(double t, double b, double c, double d) { return c * std::sin(t / d * (pi / 2)) + b; }

double easeInOutSine(double t, double b, double c, double d) { return -c / 2 * (std::cos(pi * t / d) - 1) + b; }

double easeInExpo(double t, double b, double c, double d)
{
    return t == 0 ? b : c * std::pow(2, 10 * (t / d - 1)) + b;
}

double easeOutExpo(double t, double b, double c, double d)
{
    return t == d ? b + c : c * (-std::pow(2, -10 * t / d) + 1) + b;
}

double easeInOutExpo(double t, double b, double c, double d)
{
    if (t == 0)
        return b;
    if (t == d)
        return b + c;
    t /= d / 2;
    if (t < 1)
        return c / 2 * std::pow(2, 10 * (t - 1)) + b;
    t -= 1;
    return c / 2 * (-std::pow(2, -10 * t) + 2) + b;
}

double easeInCirc(double t, double b, double c, double d)
{
    t /= d;
    return -c * (std::sqrt(1 - t * t) - 1) + b;
}

double easeOutCirc(double t, double b, double c, double d)
{
    t = t / d - 1;
    return c * std::sqrt(1 - t * t) + b;
}

double easeInOutCirc(double t, double b, double c, double d)
{
    t /= d / 2;
    if (t < 1)
        return -c / 2 * (std::sqrt(1 - t * t) - 1) + b;
    t -= 2;
    return c / 2 * (std::sqrt(1 - t * t) + 1) + b;
}

namespace {

// The amplitude used and the phase shift of an elastic curve.
void elasticShape(double c, double& amplitude, double period, double& shift)
{
    if (amplitude == 0 || amplitude < std::abs(c)) {
        amplitude = c;
        shift = period / 4;
    } else {
        shift = period / (2 * pi) * std::asin(c / amplitude);
    }
}

} // namespace

double easeInElastic(double t, double b, double c, double d, double amplitude, double period)
{
    if (t == 0)
        return b;
    t /= d;
    if (t == 1)
        return b + c;
    if (period == -1)
        period = d * 0.3;
    double s = 0;
    elasticShape(c, amplitude, period, s);
    t -= 1;
    return -(amplitude * std::pow(2, 10 * t) * std::sin((t * d - s) * (2 * pi) / period)) + b;
}

double easeOutElastic(double t, double b, double c, double d, double amplitude, double period)
{
    if (t == 0)
        return b;
    t /= d;
    if (t == 1)
        return b + c;
    if (period == 0)
        period = d * 0.3;
    double s = 0;
    elasticShape(c, amplitude, period, s);
    return amplitude * std::pow(2, -10 * t) * std::sin((t * d - s) * (2 * pi) / period) + c + b;
}

double easeInOutElastic(double t, double b, double c, double d, double amplitude, double period)
{
    if (t == 0)
        return b;
    t /= d / 2;
    if (t == 2)
        return b + c;
    if (period == 0)
        period = d * (0.3 * 1.5);
    double s = 0;
    elasticShape(c, amplitude, period, s);
    if (t < 1) {
        t -= 1;
        return -0.5 * (amplitude * std::pow(2, 10 * t) * std::sin((t * d - s) * (2 * pi) / period)) + b;
    }
    t -= 1;
    return amplitude * std::pow(2, -10 * t) * std::sin((t * d - s) * (2 * pi) / period) * 0.5 + c + b;
}

double easeInBack(double t, double b, double c, double d, double overshoot)
{
    const double s = overshoot == -1 ? 1.70158 : overshoot;
    t /= d;
    return c * t * t * ((s + 1) * t - s) + b;
}

double easeOutBack(double t, double b, double c, double d, double overshoot)
{
    const double s = overshoot == -1 ? 1.70158 : overshoot;
    t = t / d - 1;
    return c * (t * t * ((s + 1) * t + s) + 1) + b;
}

double easeInOutBack(double t, double b, double c, double d, double overshoot)
{
    const double s = (overshoot == -1 ? 1.70158 : overshoot) * 1.525;
    t /= d / 2;
    if (t < 1)
        return c / 2 * (t * t * ((s + 1) * t - s)) + b;
    t -= 2;
    return c / 2 * (t * t * ((s + 1) * t + s) + 2) + b;
}

double easeOutBounce(double t, double b, double c, double d)
{
    t /= d;
    if (t < 1 / 2.75)
        return c * (7.5625 * t * t) + b;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return c * (7.5625 * t * t + 0.75) + b;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return c * (7.5625 * t * t + 0.9375) + b;
    }
    t -= 2.625 / 2.75;
    return c * (7.5625 * t * t + 0.984375) + b;
}

double easeInBounce(double t, double b, double c, double d) { return c - easeOutBounce(d - t, 0, c, d) + b; }

double easeInOutBounce(double t, double b, double c, double d)
{
    if (t < d / 2)
        return easeInBounce(t * 2, 0, c, d) * 0.5 + b;
    return easeOutBounce(t * 2 - d, 0, c, d) * 0.5 + c * 0.5 + b;
}

double getEaseValue(qint64 index, double t, double b, double c, double d)
{
    switch (index) {
    case 0: return linearTween(t, b, c, d);
    case 1: return easeInQuad(t, b, c, d);
    case 2: return easeOutQuad(t, b, c, d);
    case 3: return easeInOutQuad(t, b, c, d);
    case 4: return easeInCubic(t, b, c, d);
    case 5: return easeOutCubic(t, b, c, d);
    case 6: return easeInOutCubic(t, b, c, d);
    case 7: return easeInQuart(t, b, c, d);
    case 8: return easeOutQuart(t, b, c, d);
    case 9: return easeInOutQuart(t, b, c, d);
    case 10: return easeInQuint(t, b, c, d);
    case 11: return easeOutQuint(t, b, c, d);
    case 12: return easeInOutQuint(t, b, c, d);
    case 13: return easeInSine(t, b, c, d);
    case 14: return easeOutSine(t, b, c, d);
    case 15: return easeInOutSine(t, b, c, d);
    case 16: return easeInExpo(t, b, c, d);
    case 17: return easeOutExpo(t, b, c, d);
    case 18: return easeInOutExpo(t, b, c, d);
    case 19: return easeInCirc(t, b, c, d);
    case 20: return easeOutCirc(t, b, c, d);
    case 21: return easeInOutCirc(t, b, c, d);
    case 22: return easeInElastic(t, b, c, d, -1, -1);
    case 23: return easeOutElastic(t, b, c, d, 0, 0);
    case 24: return easeInOutElastic(t, b, c, d, 0, 0);
    case 25: return easeInBack(t, b, c, d, -1);
    case 26: return easeOutBack(t, b, c, d, -1);
    case 27: return easeInOutBack(t, b, c, d, -1);
    case 28: return easeInBounce(t, b, c, d);
    case 29: return easeOutBounce(t, b, c, d);
    case 30: return easeInOutBounce(t, b, c, d);
    default: return 0;
    }
}

} // namespace AKEasing
