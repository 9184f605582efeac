/*
 * Builds cubic Bezier easing functions, either from one of four fixed control-point sets chosen by
 * ease number or from caller-given points. Value, slope and range are read from the stored
 * CubicBezier and narrowed from double to float. Instances come only from the static factories;
 * Clone copies both the curve and its ease type.
 */
#include "timingfunction.h"

#include <iterator>

namespace cc {

namespace {

struct ControlPoints
{
    double x1, y1, x2, y2;
};

// Row i holds the control points of EaseType i, so the rows must follow the order kEase to
// kEaseInOut; kCustom (4) has no row.
constexpr ControlPoints kPresets[] = {
    { 0.25, 0.1, 0.25, 1.0 }, // ease
    { 0.42, 0.0, 1.0, 1.0 }, // ease-in
    { 0.0, 0.0, 0.58, 1.0 }, // ease-out
    { 0.42, 0.0, 0.58, 1.0 }, // ease-in-out
};

} // namespace

CubicBezierTimingFunction::CubicBezierTimingFunction(EaseType ease_type, const CubicBezier &bezier)
    : bezier_(bezier)
    , ease_type_(ease_type)
{
}

std::unique_ptr<CubicBezierTimingFunction> CubicBezierTimingFunction::CreatePreset(int ease_type)
{
    // Any number outside 0 to 3, kCustom included, gives null rather than a curve.
    if (ease_type < 0 || ease_type >= static_cast<int>(std::size(kPresets)))
        return nullptr;
    const ControlPoints &p = kPresets[ease_type];
    return std::unique_ptr<CubicBezierTimingFunction>(new CubicBezierTimingFunction(
        static_cast<EaseType>(ease_type), CubicBezier(p.x1, p.y1, p.x2, p.y2)));
}

std::unique_ptr<CubicBezierTimingFunction> CubicBezierTimingFunction::Create(
    double x1, double y1, double x2, double y2)
{
    return std::unique_ptr<CubicBezierTimingFunction>(
        new CubicBezierTimingFunction(EaseType::kCustom, CubicBezier(x1, y1, x2, y2)));
}

float CubicBezierTimingFunction::GetValue(double x) const
{
    return static_cast<float>(bezier_.Solve(x));
}

float CubicBezierTimingFunction::Velocity(double x) const
{
    return static_cast<float>(bezier_.Slope(x));
}

void CubicBezierTimingFunction::Range(float *min, float *max) const
{
    *min = static_cast<float>(bezier_.range_min());
    *max = static_cast<float>(bezier_.range_max());
}

std::unique_ptr<TimingFunction> CubicBezierTimingFunction::Clone() const
{
    return std::unique_ptr<TimingFunction>(new CubicBezierTimingFunction(*this));
}

} // namespace cc
