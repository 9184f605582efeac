/*
 * Turns press, move and release events into per-pointer velocities. The event overload picks the
 * action and gathers up to 16 pointer positions in id order. The raw overload decides when older
 * samples belong to a finished motion and forwards the rest to a degree-2 least-squares strategy
 * that does the fitting. GetVelocity reads the first-order coefficient of that fit.
 */
#include "velocitytracker.h"

#include "leastsquaresvelocitytrackerstrategy.h"
#include "motionevent.h"

#include <algorithm>

namespace ui {

namespace {

// Every Strategy value yields the degree-2 least-squares strategy.
std::unique_ptr<VelocityTrackerStrategy> CreateStrategy(VelocityTracker::Strategy strategy)
{
    switch (strategy) {
    case VelocityTracker::Strategy::kLeastSquares2:
        break;
    }
    return std::make_unique<LeastSquaresVelocityTrackerStrategy>(2);
}

} // namespace

VelocityTracker::VelocityTracker(Strategy strategy)
    : strategy_(CreateStrategy(strategy))
{
}

VelocityTracker::~VelocityTracker() = default;

void VelocityTracker::Clear()
{
    current_pointer_id_bits_ = BitSet32();
    active_pointer_id_ = -1;
    strategy_->Clear();
}

void VelocityTracker::AddMovement(const MotionEvent &event)
{
    switch (event.GetAction()) {
    case MotionEvent::Action::kDown:
        // A press wipes the previous gesture and then falls through, so its position becomes the
        // first sample of the new one.
        Clear();
        break;
    // A release adds no sample; it only forgets the samples when it comes 80 ms or more after the
    // last recorded event.
    case MotionEvent::Action::kUp:
        // A release long after the last move means the pointer stood still.
        if (event.GetEventTimeUs() >= last_event_time_us_ + kAssumePointerUpStoppedUs)
            strategy_->Clear();
        return;
    case MotionEvent::Action::kMove:
        break;
    case MotionEvent::Action::kNone:
        return;
    }

    const size_t pointer_count = std::min<size_t>(event.GetPointerCount(), VelocityTrackerStrategy::kMaxPointers);
    BitSet32 id_bits;
    for (size_t i = 0; i < pointer_count; ++i)
        id_bits.mark_bit(static_cast<uint32_t>(event.GetPointerId(i)));

    // Mouse events carry no coalesced history, so the current positions are
    // the only sample.
    VelocityTrackerStrategy::Position positions[VelocityTrackerStrategy::kMaxPointers];
    for (size_t i = 0; i < pointer_count; ++i) {
        // Slots are packed by each id's rank among the marked ids: ids 2 and 5 land in
        // positions[0] and positions[1].
        const uint32_t index = id_bits.index_of_bit(static_cast<uint32_t>(event.GetPointerId(i)));
        positions[index] = { event.GetX(i), event.GetY(i) };
    }
    AddMovement(event.GetEventTimeUs(), id_bits, positions);
}

void VelocityTracker::AddMovement(
    int64_t event_time_us, BitSet32 id_bits, const VelocityTrackerStrategy::Position *positions)
{
    // The raw overload trims too, unmarking ids until at most 16 remain.
    while (id_bits.count() > VelocityTrackerStrategy::kMaxPointers)
        id_bits.clear_last_marked_bit();

    // The same pointers after a pause: what came before belongs to another
    // motion.
    if (current_pointer_id_bits_.shares_bits_with(id_bits)
        && event_time_us >= last_event_time_us_ + kAssumePointerMoveStoppedUs)
        strategy_->Clear();

    last_event_time_us_ = event_time_us;
    current_pointer_id_bits_ = id_bits;
    // The active pointer is kept while its id is still marked; otherwise the first marked id takes
    // over, or -1 when none is marked.
    if (active_pointer_id_ < 0 || !id_bits.has_bit(static_cast<uint32_t>(active_pointer_id_)))
        active_pointer_id_ = id_bits.is_empty() ? -1 : static_cast<int32_t>(id_bits.first_marked_bit());
    strategy_->AddMovement(event_time_us, id_bits, positions);
}

bool VelocityTracker::GetEstimator(uint32_t id, Estimator *out_estimator) const
{
    return strategy_->GetEstimator(id, out_estimator);
}

bool VelocityTracker::GetVelocity(uint32_t id, float *out_vx, float *out_vy) const
{
    Estimator estimator;
    // A fit of degree 0 has no coefficient 1, so it reports zero and false.
    if (GetEstimator(id, &estimator) && estimator.degree >= 1) {
        *out_vx = estimator.xcoeff[1];
        *out_vy = estimator.ycoeff[1];
        return true;
    }
    *out_vx = 0;
    *out_vy = 0;
    return false;
}

} // namespace ui
