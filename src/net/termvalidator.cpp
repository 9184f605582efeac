/*
 * Checks, without decoding anything, that a buffer holds one well-formed term in the external
 * format using only the accepted tags. Walker keeps the buffer and its size. Term reads one tag,
 * then either skips a fixed or length-prefixed payload or, for tuples and lists, passes the
 * element count to Elements, which recurses with one less depth. SkipTerm walks from an offset
 * with kMaxTermDepth; ValidateTerm adds the version byte and requires the term to fill the buffer.
 */
#include "termvalidator.h"

#include <cstdint>

namespace net {

namespace {

enum Tag : uint8_t {
    kVersion = 131,
    kSmallInteger = 97,
    kInteger = 98,
    kAtom = 100,
    kSmallTuple = 104,
    kLargeTuple = 105,
    kNil = 106,
    kString = 107,
    kList = 108,
    kBinary = 109,
    kSmallBig = 110,
    kLargeBig = 111,
    kSmallAtom = 115,
    kAtomUtf8 = 118,
    kSmallAtomUtf8 = 119,
};

class Walker
{
public:
    Walker(const char *data, size_t size)
        : data_(reinterpret_cast<const uint8_t *>(data))
        , size_(size)
    {
    }

    // Advances *pos past one term. On false *pos may be left partway in; SkipTerm then discards
    // it.
    bool Term(size_t *pos, int depth)
    {
        uint32_t tag = 0;
        if (!Read(pos, 1, &tag))
            return false;
        uint32_t n = 0;
        switch (tag) {
        case kSmallInteger:
            return Skip(pos, 1);
        case kInteger:
            return Skip(pos, 4);
        case kNil:
            return true;
        case kSmallAtom:
        case kSmallAtomUtf8:
            return Read(pos, 1, &n) && Skip(pos, n);
        case kAtom:
        case kAtomUtf8:
        case kString:
            return Read(pos, 2, &n) && Skip(pos, n);
        case kBinary:
            return Read(pos, 4, &n) && Skip(pos, n);
        case kSmallBig:
            // A big integer: the digit count, one sign byte, then that many digit bytes.
            return Read(pos, 1, &n) && Skip(pos, 1) && Skip(pos, n);
        case kLargeBig:
            return Read(pos, 4, &n) && Skip(pos, 1) && Skip(pos, n);
        case kSmallTuple:
            return Read(pos, 1, &n) && Elements(pos, n, depth);
        case kLargeTuple:
            return Read(pos, 4, &n) && Elements(pos, n, depth);
        case kList:
            // The elements, then the tail (NIL for a proper list).
            return Read(pos, 4, &n) && Elements(pos, n, depth) && Term(pos, depth - 1);
        default:
            return false;
        }
    }

private:
    // Zero once pos has passed the end, so the subtraction never wraps.
    size_t Left(size_t pos) const { return pos <= size_ ? size_ - pos : 0; }

    bool Skip(size_t *pos, size_t n)
    {
        if (n > Left(*pos))
            return false;
        *pos += n;
        return true;
    }

    // A big-endian unsigned field of 1, 2 or 4 bytes.
    bool Read(size_t *pos, size_t width, uint32_t *value)
    {
        if (width > Left(*pos))
            return false;
        uint32_t v = 0;
        // Example: width 2 over bytes 0x01 0x02 gives (1 << 8) | 2 = 258.
        for (size_t i = 0; i < width; ++i)
            v = (v << 8) | data_[*pos + i];
        *pos += width;
        *value = v;
        return true;
    }

    // A depth of 32 admits 32 nested tuples or lists: the 33rd nested Elements call sees depth 0
    // and refuses.
    bool Elements(size_t *pos, uint32_t count, int depth)
    {
        // Every element takes at least one byte: a count beyond the bytes
        // left is refused before walking anything.
        if (depth <= 0 || count > Left(*pos))
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            if (!Term(pos, depth - 1))
                return false;
        }
        return true;
    }

    const uint8_t *data_;
    size_t size_;
};

} // namespace

bool SkipTerm(const char *data, size_t size, size_t offset, size_t *end)
{
    // An empty range is never walked, and *end is written only on success.
    if (!data || offset >= size)
        return false;
    size_t pos = offset;
    if (!Walker(data, size).Term(&pos, kMaxTermDepth))
        return false;
    *end = pos;
    return true;
}

bool ValidateTerm(const char *data, size_t size)
{
    // At least two bytes: the version byte and one tag.
    if (!data || size < 2 || static_cast<uint8_t>(data[0]) != kVersion)
        return false;
    size_t end = 0;
    // end == size refuses any bytes left after the term.
    return SkipTerm(data, size, 1, &end) && end == size;
}

} // namespace net
