#pragma once

#include "timedelta.h"
#include "timingfunction.h"

#include <memory>

namespace cc {

// A scroll position or distance in pixels.
struct ScrollOffset
{
    double x = 0;
    double y = 0;

    ScrollOffset operator-(const ScrollOffset &o) const { return { x - o.x, y - o.y }; }
    ScrollOffset operator+(const ScrollOffset &o) const { return { x + o.x, y + o.y }; }
    bool operator==(const ScrollOffset &o) const { return x == o.x && y == o.y; }
    bool operator!=(const ScrollOffset &o) const { return !(*this == o); }
};

// An animation of some value over time; owns nothing outside itself.
class AnimationCurve
{
public:
    enum class CurveType { kScrollOffset = 4 };

    virtual ~AnimationCurve() = default;
    virtual base::TimeDelta Duration() const = 0;
    virtual CurveType Type() const = 0;
    virtual std::unique_ptr<AnimationCurve> Clone() const = 0;
};

// An eased scroll from an initial offset to a target offset. The target can
// move while the animation runs; the curve then continues from where it is,
// carrying its velocity into the new segment. A plain value; one thread.
class ScrollOffsetAnimationCurve : public AnimationCurve
{
public:
    // How long a segment lasts for a given distance.
    enum class DurationBehavior {
        kDeltaBased = 0, // the square root of the distance, in frames
        kConstant = 1, // nine frames
        kInverseDelta = 2, // from 12 frames (short) down to 6 frames (long)
    };

    static std::unique_ptr<ScrollOffsetAnimationCurve> Create(const ScrollOffset &target,
        std::unique_ptr<TimingFunction> timing_function, DurationBehavior behavior);

    // The duration of one segment covering `delta`, truncated to whole
    // microseconds.
    static base::TimeDelta SegmentDuration(const ScrollOffset &delta, DurationBehavior behavior);

    // Starts the curve at `initial`; the duration becomes that of the
    // segment from there to the target.
    void SetInitialValue(const ScrollOffset &initial);
    // The offset at time t (from the curve's start): the initial value up to
    // the start of the current segment, the target from its end on.
    ScrollOffset GetValue(base::TimeDelta t) const;
    // Moves the target at time t (seconds from the curve's start). A target
    // less than 0.01 away only replaces the old one; otherwise a new segment
    // starts at t from the value at t.
    void UpdateTarget(double t, const ScrollOffset &new_target);

    base::TimeDelta Duration() const override { return total_animation_duration_; }
    CurveType Type() const override { return CurveType::kScrollOffset; }
    std::unique_ptr<AnimationCurve> Clone() const override;

    ScrollOffset initial_value() const { return initial_value_; }
    ScrollOffset target_value() const { return target_value_; }
    base::TimeDelta last_retarget() const { return last_retarget_; }
    const TimingFunction &timing_function() const { return *timing_function_; }
    bool has_set_initial_value() const { return has_set_initial_value_; }

private:
    ScrollOffsetAnimationCurve(const ScrollOffset &target, std::unique_ptr<TimingFunction> timing_function,
        DurationBehavior behavior);
    ScrollOffsetAnimationCurve(const ScrollOffsetAnimationCurve &other);

    // The longest the new segment may last so that it does not start slower
    // than the old one was moving (seconds; +inf when unbounded).
    double VelocityBasedDurationBound(
        const ScrollOffset &old_delta, double old_velocity, double old_duration, const ScrollOffset &new_delta) const;

    ScrollOffset initial_value_;
    ScrollOffset target_value_;
    base::TimeDelta total_animation_duration_;
    base::TimeDelta last_retarget_;
    std::unique_ptr<TimingFunction> timing_function_;
    DurationBehavior duration_behavior_;
    bool has_set_initial_value_ = false;
};

} // namespace cc
