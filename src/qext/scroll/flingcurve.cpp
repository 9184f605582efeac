#include "flingcurve.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// position(t) = alpha * e^(-gamma t) - beta * t - alpha, in pixels for t in
// seconds. The constants are single precision; the curve is evaluated in
// double from them.
constexpr float kAlpha = -5707.62f;
constexpr float kBeta = 172.f;
constexpr float kGamma = 3.7f;
// -alpha * gamma, rounded to single precision as the product of two floats.
constexpr float kVelocityScale = -kAlpha * kGamma;

double PositionAtTime(double t)
{
    return kAlpha * std::exp(-kGamma * t) - kBeta * t - kAlpha;
}

double VelocityAtTime(double t)
{
    return kVelocityScale * std::exp(-kGamma * t) - kBeta;
}

double TimeAtVelocity(double v)
{
    return -std::log((v + kBeta) / kVelocityScale) / kGamma;
}

Vector2dF Scale(const Vector2dF &v, float factor)
{
    return { v.x * factor, v.y * factor };
}

} // namespace

double FlingCurve::MaxStartVelocity()
{
    return VelocityAtTime(0);
}

FlingCurve::FlingCurve(const Vector2dF &velocity, int64_t start_time_ms)
    : curve_duration_(TimeAtVelocity(0))
    , start_time_ms_(start_time_ms)
{
    float max_start_velocity = std::max(std::abs(velocity.x), std::abs(velocity.y));
    max_start_velocity = static_cast<float>(std::min<double>(max_start_velocity, MaxStartVelocity()));
    // A fling without speed goes nowhere; 0/0 would make every offset NaN.
    if (max_start_velocity > 0)
        displacement_ratio_ = { velocity.x / max_start_velocity, velocity.y / max_start_velocity };
    time_offset_ = static_cast<float>(TimeAtVelocity(max_start_velocity));
    position_offset_ = static_cast<float>(PositionAtTime(time_offset_));
}

bool FlingCurve::ComputeScrollOffset(int64_t time_ms, Vector2dF *offset, Vector2dF *velocity) const
{
    const int64_t elapsed_ms = time_ms - start_time_ms_;
    if (elapsed_ms < 0) {
        *offset = Vector2dF();
        *velocity = Vector2dF();
        return true;
    }

    const float offset_time = static_cast<float>(elapsed_ms) / 1000.f + time_offset_;
    float scalar_offset = 0;
    float scalar_velocity = 0;
    bool still_active = true;
    if (offset_time < curve_duration_) {
        scalar_offset = static_cast<float>(PositionAtTime(offset_time) - position_offset_);
        scalar_velocity = static_cast<float>(VelocityAtTime(offset_time));
    } else {
        scalar_offset = static_cast<float>(PositionAtTime(curve_duration_) - position_offset_);
        still_active = false;
    }
    *offset = Scale(displacement_ratio_, scalar_offset);
    *velocity = Scale(displacement_ratio_, scalar_velocity);
    return still_active;
}

} // namespace ui
