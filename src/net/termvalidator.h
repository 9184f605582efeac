#pragma once

#include <cstddef>

namespace net {

// erl_interface's decoders trust the lengths inside a term and read past the
// end of a short buffer, so every received term is walked once here before any
// of them sees it: each length is checked against the bytes left, nesting is
// capped and only the tags the sync protocol uses are accepted (integers and
// big integers, the four atom tags, tuples, lists, NIL, strings and binaries).

// Deepest nesting of tuples and lists a received term may have.
constexpr int kMaxTermDepth = 32;

// True when data[0, size) is the version byte 131 followed by exactly one
// acceptable term and nothing else.
bool ValidateTerm(const char *data, size_t size);

// True when one acceptable term starts at data[offset] and ends within size;
// *end is then the offset just behind it.
bool SkipTerm(const char *data, size_t size, size_t offset, size_t *end);

} // namespace net
