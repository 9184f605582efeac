#pragma once

#include "bitset32.h"

#include <cstdint>

namespace ui {

// A fitted path of one pointer: x(t) and y(t) as polynomials in t seconds
// relative to the newest sample, so coefficient 1 is the velocity then.
struct Estimator
{
    static constexpr uint32_t kMaxDegree = 3;

    float xcoeff[kMaxDegree + 1] = {};
    float ycoeff[kMaxDegree + 1] = {};
    int64_t time_us = 0;
    uint32_t degree = 0;
    // 0..1, how well the polynomials fit the samples.
    float confidence = 0;
};

// One way of turning a pointer's recent positions into an estimate.
class VelocityTrackerStrategy
{
public:
    static constexpr uint32_t kMaxPointers = 16;

    struct Position
    {
        float x = 0;
        float y = 0;
    };

    virtual ~VelocityTrackerStrategy() = default;
    virtual void Clear() = 0;
    // Forgets the given pointers in the newest movement.
    virtual void ClearPointers(BitSet32 id_bits) = 0;
    // `positions` holds one position per id of `id_bits`, in id order.
    virtual void AddMovement(int64_t event_time_us, BitSet32 id_bits, const Position *positions) = 0;
    // False when the pointer has no sample to estimate from.
    virtual bool GetEstimator(uint32_t id, Estimator *out_estimator) const = 0;
};

} // namespace ui
