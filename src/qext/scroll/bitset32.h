#pragma once

#include <cstdint>

namespace ui {

// A set of ids 0..31 in one word; id i is the bit 0x80000000 >> i, so the
// lowest id is the most significant bit and ids sort like bits.
struct BitSet32
{
    uint32_t value = 0;

    static constexpr uint32_t ValueForBit(uint32_t n) { return 0x80000000u >> n; }

    bool is_empty() const { return value == 0; }
    uint32_t count() const { return static_cast<uint32_t>(__builtin_popcount(value)); }
    bool has_bit(uint32_t n) const { return (value & ValueForBit(n)) != 0; }
    void mark_bit(uint32_t n) { value |= ValueForBit(n); }
    void clear_bit(uint32_t n) { value &= ~ValueForBit(n); }
    // REQUIRES: !is_empty().
    uint32_t first_marked_bit() const { return static_cast<uint32_t>(__builtin_clz(value)); }
    uint32_t last_marked_bit() const { return 31 - static_cast<uint32_t>(__builtin_ctz(value)); }
    void clear_last_marked_bit() { clear_bit(last_marked_bit()); }
    // The position of id n among the marked ids, in id order.
    uint32_t index_of_bit(uint32_t n) const
    {
        const uint32_t below = n == 0 ? 0 : value & ~(0xffffffffu >> n);
        return static_cast<uint32_t>(__builtin_popcount(below));
    }
    bool shares_bits_with(BitSet32 other) const { return (value & other.value) != 0; }
};

} // namespace ui
