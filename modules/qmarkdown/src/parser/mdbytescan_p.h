#pragma once

// Finding the next byte of a small set in long runs of other bytes (plain
// text between span triggers, text between characters to escape): sixteen
// bytes at a time where the processor has SSE2, one at a time otherwise.

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A set of bytes: a table marking them, and, for the sixteen-byte steps, a
// test returning a bit per byte that may be in the set (every byte of the
// set must get its bit; a few bytes outside it may).
#if defined(__SSE2__)
using MdBlock16 = __m128i;

// Bits of the bytes equal to c.
inline int mdBytesEqual(MdBlock16 block, char c)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(c)));
}

// Bits of the bytes b with (b | setBits) == c.
inline int mdBytesEqualWith(MdBlock16 block, char setBits, char c)
{
    return mdBytesEqual(_mm_or_si128(block, _mm_set1_epi8(setBits)), c);
}

// Bits of the bytes in [low, low + span].
inline int mdBytesInRange(MdBlock16 block, char low, char span)
{
    const __m128i shifted = _mm_sub_epi8(block, _mm_set1_epi8(low));
    const __m128i above = _mm_subs_epu8(shifted, _mm_set1_epi8(span));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(above, _mm_setzero_si128()));
}
#endif

// The first position in [from, size) whose byte `table` marks, or size.
template <class Test>
size_t mdNextMarked(const uint8_t *data, size_t from, size_t size, const uint8_t *table, Test test)
{
    size_t i = from;
#if defined(__SSE2__)
    while (i + 16 <= size) {
        const MdBlock16 block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        for (unsigned bits = static_cast<unsigned>(test(block)); bits; bits &= bits - 1) {
            const size_t at = i + static_cast<size_t>(__builtin_ctz(bits));
            if (table[data[at]])
                return at;
        }
        i += 16;
    }
#else
    (void)test;
#endif
    while (i < size && !table[data[i]])
        ++i;
    return i;
}
