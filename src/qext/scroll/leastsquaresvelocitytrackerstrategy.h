#pragma once

#include "velocitytrackerstrategy.h"

namespace ui {

// Fits a polynomial of the given degree through each pointer's samples of
// the last 100 ms (at most 20), by least squares with equal weights.
class LeastSquaresVelocityTrackerStrategy : public VelocityTrackerStrategy
{
public:
    static constexpr uint32_t kHistorySize = 20;
    static constexpr int64_t kHorizonUs = 100 * 1000;

    // REQUIRES: 1 <= degree <= Estimator::kMaxDegree.
    explicit LeastSquaresVelocityTrackerStrategy(uint32_t degree);

    void Clear() override;
    void ClearPointers(BitSet32 id_bits) override;
    void AddMovement(int64_t event_time_us, BitSet32 id_bits, const Position *positions) override;
    bool GetEstimator(uint32_t id, Estimator *out_estimator) const override;

private:
    struct Movement
    {
        int64_t event_time_us = 0;
        BitSet32 id_bits;
        Position positions[kMaxPointers];

        const Position &GetPosition(uint32_t id) const { return positions[id_bits.index_of_bit(id)]; }
    };

    const uint32_t degree_;
    // A ring; index_ is the newest movement.
    Movement movements_[kHistorySize];
    uint32_t index_ = 0;
};

// Least-squares fit of a polynomial with n terms to m weighted samples
// (times t, values y, weights w), by modified Gram-Schmidt. Writes the n
// coefficients and the coefficient of determination; false when the samples
// cannot determine n terms.
bool SolveLeastSquares(
    const float *t, const float *y, const float *w, uint32_t m, uint32_t n, float *out_coefficients, float *out_det);

} // namespace ui
