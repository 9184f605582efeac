#include "scrolloffsetanimationcurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cc {

namespace {

// Distances and durations closer than this count as none. Single precision on
// purpose: the threshold is 0.01f widened to double.
constexpr double kEpsilon = 0.01f;
constexpr double kFramesPerSecond = 60.0;
constexpr double kInverseDeltaMaxFrames = 12.0;
constexpr double kInverseDeltaMinFrames = 6.0;
constexpr double kInverseDeltaOffsetFrames = 14.0;
constexpr double kInverseDeltaSlope = 1.0 / 60.0;
constexpr double kConstantFrames = 9.0;
// The tangent of the new segment's easing is capped so that a huge velocity
// ratio cannot bend the curve into a spike.
constexpr double kMaxVelocity = 1000.0;
// A new segment may take at most this multiple of the time the old velocity
// would need for the new distance.
constexpr double kDurationBoundFactor = 2.5;

// The component of larger magnitude (y on a tie), sign kept.
double MaximumDimension(const ScrollOffset &delta)
{
    return std::abs(delta.x) > std::abs(delta.y) ? delta.x : delta.y;
}

float Interpolate(double start, double target, float progress)
{
    const float from = static_cast<float>(start);
    return from + (static_cast<float>(target) - from) * progress;
}

} // namespace

ScrollOffsetAnimationCurve::ScrollOffsetAnimationCurve(
    const ScrollOffset &target, std::unique_ptr<TimingFunction> timing_function, DurationBehavior behavior)
    : target_value_(target)
    , timing_function_(std::move(timing_function))
    , duration_behavior_(behavior)
{
}

ScrollOffsetAnimationCurve::ScrollOffsetAnimationCurve(const ScrollOffsetAnimationCurve &other)
    : initial_value_(other.initial_value_)
    , target_value_(other.target_value_)
    , total_animation_duration_(other.total_animation_duration_)
    , last_retarget_(other.last_retarget_)
    , timing_function_(other.timing_function_->Clone())
    , duration_behavior_(other.duration_behavior_)
    , has_set_initial_value_(other.has_set_initial_value_)
{
}

std::unique_ptr<ScrollOffsetAnimationCurve> ScrollOffsetAnimationCurve::Create(
    const ScrollOffset &target, std::unique_ptr<TimingFunction> timing_function, DurationBehavior behavior)
{
    return std::unique_ptr<ScrollOffsetAnimationCurve>(
        new ScrollOffsetAnimationCurve(target, std::move(timing_function), behavior));
}

std::unique_ptr<AnimationCurve> ScrollOffsetAnimationCurve::Clone() const
{
    return std::unique_ptr<AnimationCurve>(new ScrollOffsetAnimationCurve(*this));
}

base::TimeDelta ScrollOffsetAnimationCurve::SegmentDuration(const ScrollOffset &delta, DurationBehavior behavior)
{
    const double distance = std::abs(MaximumDimension(delta));
    double frames = kConstantFrames;
    switch (behavior) {
    case DurationBehavior::kDeltaBased:
        frames = std::sqrt(distance);
        break;
    case DurationBehavior::kInverseDelta:
        frames = kInverseDeltaOffsetFrames - distance * kInverseDeltaSlope;
        frames = std::clamp(frames, kInverseDeltaMinFrames, kInverseDeltaMaxFrames);
        break;
    case DurationBehavior::kConstant:
        break;
    }
    return base::TimeDelta::FromSecondsD(frames / kFramesPerSecond);
}

void ScrollOffsetAnimationCurve::SetInitialValue(const ScrollOffset &initial)
{
    initial_value_ = initial;
    has_set_initial_value_ = true;
    total_animation_duration_ = SegmentDuration(target_value_ - initial, duration_behavior_);
}

ScrollOffset ScrollOffsetAnimationCurve::GetValue(base::TimeDelta t) const
{
    const base::TimeDelta duration = total_animation_duration_ - last_retarget_;
    const base::TimeDelta elapsed = t - last_retarget_;
    if (elapsed <= base::TimeDelta())
        return initial_value_;
    if (elapsed >= duration)
        return target_value_;
    const float progress = timing_function_->GetValue(elapsed / duration);
    return { Interpolate(initial_value_.x, target_value_.x, progress),
        Interpolate(initial_value_.y, target_value_.y, progress) };
}

double ScrollOffsetAnimationCurve::VelocityBasedDurationBound(
    const ScrollOffset &old_delta, double old_velocity, double old_duration, const ScrollOffset &new_delta) const
{
    const double new_distance = MaximumDimension(new_delta);
    const double old_distance = MaximumDimension(old_delta);
    if (std::abs(new_distance) < kEpsilon)
        return 0.0;
    if (std::abs(old_distance) < kEpsilon || std::abs(old_velocity) < kEpsilon)
        return std::numeric_limits<double>::infinity();
    // The old velocity in pixels per second.
    const double bound = new_distance / (old_velocity * old_distance / old_duration) * kDurationBoundFactor;
    return bound < 0 ? std::numeric_limits<double>::infinity() : bound;
}

void ScrollOffsetAnimationCurve::UpdateTarget(double t, const ScrollOffset &new_target)
{
    if (std::abs(MaximumDimension(target_value_ - new_target)) < kEpsilon) {
        target_value_ = new_target;
        return;
    }

    const base::TimeDelta at = base::TimeDelta::FromSecondsD(t);
    const ScrollOffset current = GetValue(at);
    const ScrollOffset old_delta = target_value_ - initial_value_;
    const ScrollOffset new_delta = new_target - current;

    // A segment that has already collapsed to nothing has no velocity to
    // carry; dividing by its zero length would fill the curve with NaN.
    const double old_duration = (total_animation_duration_ - last_retarget_).InSecondsF();
    const double old_velocity = old_duration > 0
        ? timing_function_->Velocity((t - last_retarget_.InSecondsF()) / old_duration)
        : 0.0;

    const double new_duration = std::min(SegmentDuration(new_delta, duration_behavior_).InSecondsF(),
        VelocityBasedDurationBound(old_delta, old_velocity, old_duration, new_delta));
    if (new_duration < kEpsilon) {
        target_value_ = new_target;
        total_animation_duration_ = at;
        return;
    }

    initial_value_ = current;
    target_value_ = new_target;
    total_animation_duration_ = base::TimeDelta::FromSecondsD(t + new_duration);
    last_retarget_ = at;

    // Scale the old velocity to the new segment's distance and length, so the
    // motion keeps its speed across the retarget.
    const double new_velocity = old_duration > 0
        ? std::clamp(old_velocity * (new_duration / old_duration)
                  * (MaximumDimension(old_delta) / MaximumDimension(new_delta)),
              -kMaxVelocity, kMaxVelocity)
        : 0.0;
    timing_function_ = CubicBezierTimingFunction::Create(0.42, 0.42 * new_velocity, 0.58, 1.0);
}

} // namespace cc
