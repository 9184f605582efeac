#pragma once

#include "bitset32.h"
#include "velocitytrackerstrategy.h"

#include <memory>

namespace ui {

class MotionEvent;

// Measures how fast pointers move from the events of one gesture. A press
// starts a new gesture; a pause of 40 ms between moves, or of 80 ms before
// the release, forgets the samples before it, so a pointer that stopped
// reads as still. A plain value; one thread.
class VelocityTracker
{
public:
    enum class Strategy {
        kLeastSquares2 = 1, // least squares of degree 2
    };

    explicit VelocityTracker(Strategy strategy = Strategy::kLeastSquares2);
    ~VelocityTracker();

    void Clear();
    // Presses, moves and releases count; other events are ignored.
    void AddMovement(const MotionEvent &event);
    // The velocity of pointer `id` in pixels per second; false (and zero)
    // while there are not two samples to take it from.
    bool GetVelocity(uint32_t id, float *out_vx, float *out_vy) const;
    bool GetEstimator(uint32_t id, Estimator *out_estimator) const;

    int32_t active_pointer_id() const { return active_pointer_id_; }

private:
    static constexpr int64_t kAssumePointerMoveStoppedUs = 40 * 1000;
    static constexpr int64_t kAssumePointerUpStoppedUs = 80 * 1000;

    void AddMovement(int64_t event_time_us, BitSet32 id_bits, const VelocityTrackerStrategy::Position *positions);

    int64_t last_event_time_us_ = 0;
    BitSet32 current_pointer_id_bits_;
    int32_t active_pointer_id_ = -1;
    std::unique_ptr<VelocityTrackerStrategy> strategy_;
};

} // namespace ui
