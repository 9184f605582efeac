#pragma once

// Counts the heap bytes the process holds, for memory counters of
// benchmarks: heapcounter.cpp replaces malloc and its kin in the benchmark
// program (Qt's allocations included) and keeps the bytes in use and their
// high-water mark. Any thread; the counts are process-wide.

#include <cstddef>

namespace pennaro::bench {

// Whether the counting allocator is linked in (it is not in sanitizer
// builds, whose allocators cannot be replaced).
bool HeapCounting();
// Bytes in use now.
size_t HeapInUse();
// The largest HeapInUse() since the last ResetHeapPeak().
size_t HeapPeak();
void ResetHeapPeak();

} // namespace pennaro::bench
