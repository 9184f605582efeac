#include "cubicbezier.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kEpsilon = 1e-7;
constexpr int kNewtonSteps = 8;
// Below this slope a Newton step would overshoot wildly; bisection takes over.
constexpr double kMinNewtonSlope = 1e-6;

} // namespace

CubicBezier::CubicBezier(double x1, double y1, double x2, double y2)
{
    InitCoefficients(x1, y1, x2, y2);
    InitGradients(x1, y1, x2, y2);
    InitRange(y1, y2);
}

void CubicBezier::InitCoefficients(double x1, double y1, double x2, double y2)
{
    cx_ = 3.0 * x1;
    bx_ = 3.0 * (x2 - x1) - cx_;
    ax_ = 1.0 - cx_ - bx_;
    cy_ = 3.0 * y1;
    by_ = 3.0 * (y2 - y1) - cy_;
    ay_ = 1.0 - cy_ - by_;
}

void CubicBezier::InitGradients(double x1, double y1, double x2, double y2)
{
    if (x1 > 0)
        start_gradient_ = y1 / x1;
    else if (y1 == 0 && x2 > 0)
        start_gradient_ = y2 / x2;
    else
        start_gradient_ = 0;

    if (x2 < 1)
        end_gradient_ = (y2 - 1) / (x2 - 1);
    else if (x2 == 1 && x1 < 1)
        end_gradient_ = (y1 - 1) / (x1 - 1);
    else
        end_gradient_ = 0;
}

// y(t) can only leave [0, 1] at a turning point of y inside (0, 1); those are
// the roots of y'(t).
void CubicBezier::InitRange(double y1, double y2)
{
    range_min_ = 0;
    range_max_ = 1;
    if (0 <= y1 && y1 < 1 && 0 <= y2 && y2 <= 1)
        return;

    const double a = 3.0 * ay_;
    const double b = 2.0 * by_;
    const double c = cy_;
    double roots[2];
    int count = 0;
    if (std::abs(a) < kEpsilon) {
        if (std::abs(b) < kEpsilon)
            return;
        roots[count++] = -c / b;
    } else {
        const double discriminant = b * b - 4 * a * c;
        if (discriminant < 0)
            return;
        const double root = std::sqrt(discriminant);
        roots[count++] = (-b + root) / (2 * a);
        roots[count++] = (-b - root) / (2 * a);
    }
    for (int i = 0; i < count; ++i) {
        if (roots[i] <= 0 || roots[i] >= 1)
            continue;
        const double y = SampleY(roots[i]);
        range_min_ = std::min(range_min_, y);
        range_max_ = std::max(range_max_, y);
    }
}

double CubicBezier::SolveCurveX(double x, double epsilon) const
{
    double t = x;
    for (int i = 0; i < kNewtonSteps; ++i) {
        const double error = SampleX(t) - x;
        if (std::abs(error) < epsilon)
            return t;
        const double slope = SampleDerivativeX(t);
        if (std::abs(slope) < kMinNewtonSlope)
            break;
        t -= error / slope;
    }

    double low = 0.0;
    double high = 1.0;
    t = x;
    while (low < high) {
        const double value = SampleX(t);
        if (std::abs(value - x) < epsilon)
            return t;
        if (x > value)
            low = t;
        else
            high = t;
        const double middle = (high - low) / 2.0 + low;
        // Only a curve whose x(t) is not monotonic can leave x unreached
        // until the bounds meet; stop there rather than spin.
        if (middle == t)
            break;
        t = middle;
    }
    return t;
}

double CubicBezier::Solve(double x) const
{
    if (x < 0.0)
        return x * start_gradient_;
    if (x > 1.0)
        return 1.0 + (x - 1.0) * end_gradient_;
    return SampleY(SolveCurveX(x, kEpsilon));
}

double CubicBezier::Slope(double x) const
{
    const double t = SolveCurveX(std::clamp(x, 0.0, 1.0), kEpsilon);
    const double dx = SampleDerivativeX(t);
    // x'(t) vanishes only at an end whose neighbouring control point has
    // the end's x; there y'/x' tends to the end's gradient, where computing
    // it would give 0/0 or rounding noise.
    if (std::abs(dx) < kMinNewtonSlope)
        return t < 0.5 ? start_gradient_ : end_gradient_;
    return SampleDerivativeY(t) / dx;
}
