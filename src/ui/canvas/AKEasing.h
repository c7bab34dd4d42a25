#pragma once

#include <QtGlobal>

// Penner's easing equations. Each takes the time elapsed t, the start value b, the change c and the
// duration d (t in the same unit as d, not clamped) and answers the value at t: b at 0, b + c at d.
namespace AKEasing {

double linearTween(double t, double b, double c, double d);
double easeInQuad(double t, double b, double c, double d);
double easeOutQuad(double t, double b, double c, double d);
double easeInOutQuad(double t, double b, double c, double d);
double easeInCubic(double t, double b, double c, double d);
double easeOutCubic(double t, double b, double c, double d);
double easeInOutCubic(double t, double b, double c, double d);
double easeInQuart(double t, double b, double c, double d);
double easeOutQuart(double t, double b, double c, double d);
double easeInOutQuart(double t, double b, double c, double d);
double easeInQuint(double t, double b, double c, double d);
double easeOutQuint(double t, double b, double c, double d);
double easeInOutQuint(double t, double b, double c, double d);
double easeInSine(double t, double b, double c, double d);
double easeOutSine(double t, double b, double c, double d);
double easeInOutSine(double t, double b, double c, double d);
double easeInExpo(double t, double b, double c, double d);
double easeOutExpo(double t, double b, double c, double d);
double easeInOutExpo(double t, double b, double c, double d);
double easeInCirc(double t, double b, double c, double d);
double easeOutCirc(double t, double b, double c, double d);
double easeInOutCirc(double t, double b, double c, double d);
// The period is "not given" at -1 for the in form and at 0 for the others; an amplitude of 0 or below
// |c| becomes c.
double easeInElastic(double t, double b, double c, double d, double amplitude = -1, double period = -1);
double easeOutElastic(double t, double b, double c, double d, double amplitude = 0, double period = 0);
double easeInOutElastic(double t, double b, double c, double d, double amplitude = 0, double period = 0);
// An overshoot of -1 means the usual 1.70158.
double easeInBack(double t, double b, double c, double d, double overshoot = -1);
double easeOutBack(double t, double b, double c, double d, double overshoot = -1);
double easeInOutBack(double t, double b, double c, double d, double overshoot = -1);
double easeInBounce(double t, double b, double c, double d);
double easeOutBounce(double t, double b, double c, double d);
double easeInOutBounce(double t, double b, double c, double d);

// The curve of an index, 0 (linear) to 30 (in-out bounce), in the order above; any other index
// answers 0.
double getEaseValue(qint64 index, double t, double b, double c, double d);

} // namespace AKEasing
