#pragma once

#include <cstdint>

namespace ui {

// A 2D vector in single precision: fling offsets and velocities.
struct Vector2dF
{
    float x = 0;
    float y = 0;

    bool operator==(const Vector2dF &o) const { return x == o.x && y == o.y; }
};

// The path of a fling: the content keeps the direction of the release
// velocity and slows down exponentially until it stops, about 1.3 s after a
// fling at the fastest speed. Faster starts are capped at that speed. A plain
// value; one thread.
class FlingCurve
{
public:
    // `velocity` in pixels per second; `start_time_ms` on the same clock as
    // the times given to ComputeScrollOffset.
    FlingCurve(const Vector2dF &velocity, int64_t start_time_ms);

    // The distance travelled since the start and the velocity at `time_ms`.
    // Returns whether the fling is still moving; once it is not, the offset
    // stays at the total distance and the velocity is zero. A time before
    // the start gives no distance and no velocity, still moving.
    bool ComputeScrollOffset(int64_t time_ms, Vector2dF *offset, Vector2dF *velocity) const;

    double curve_duration() const { return curve_duration_; }
    float time_offset() const { return time_offset_; }
    float position_offset() const { return position_offset_; }
    Vector2dF displacement_ratio() const { return displacement_ratio_; }

    // The speed at the start of the curve, the cap of every fling.
    static double MaxStartVelocity();

private:
    double curve_duration_;
    int64_t start_time_ms_;
    Vector2dF displacement_ratio_;
    float time_offset_;
    float position_offset_;
};

} // namespace ui
