/*
 * Replaces malloc and its kin with wrappers around glibc's internal allocator that keep a
 * process-wide, relaxed-atomic count of usable bytes in use and its high-water mark; sanitizer
 * builds get stubs that report no counting. The aligned variants all go through memalign, so each
 * block counts once. ResetHeapPeak lowers the mark to current use, so a reset before measured work
 * makes HeapPeak that work's peak.
 */
#include "heapcounter.h"

#include <atomic>
#include <cerrno>
#include <cstdint>

#include <malloc.h>

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

// glibc's own allocator under its exported internal names: the functions
// below wrap them and count what each block really takes.
extern "C" {
void *__libc_malloc(size_t size);
void __libc_free(void *block);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
}

namespace {

std::atomic<size_t> g_inUse { 0 };
std::atomic<size_t> g_peak { 0 };

void Added(void *block)
{
    if (!block)
        return;
    // fetch_add returns the old total, so the usable size is added again for the new one: 1000 in
    // use plus a 40-byte block gives now = 1040.
    const size_t now = g_inUse.fetch_add(malloc_usable_size(block), std::memory_order_relaxed)
        + malloc_usable_size(block);
    size_t peak = g_peak.load(std::memory_order_relaxed);
    // Raises the peak only upward; a failed exchange reloads peak, so a racing thread's higher
    // value ends the loop.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) { }
}

void Removed(void *block)
{
    if (block)
        g_inUse.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
}

} // namespace

extern "C" {

void *malloc(size_t size)
{
    void *block = __libc_malloc(size);
    Added(block);
    return block;
}

void free(void *block)
{
    Removed(block);
    __libc_free(block);
}

void *calloc(size_t count, size_t size)
{
    void *block = __libc_calloc(count, size);
    Added(block);
    return block;
}

void *realloc(void *block, size_t size)
{
    const size_t before = block ? malloc_usable_size(block) : 0;
    void *moved = __libc_realloc(block, size);
    // A failed realloc keeps the old block; a zero size frees it.
    if (!moved && size != 0)
        return nullptr;
    // The old block's bytes leave whether it moved, shrank or was freed by a zero size; Added
    // skips a null result.
    g_inUse.fetch_sub(before, std::memory_order_relaxed);
    Added(moved);
    return moved;
}

void *memalign(size_t alignment, size_t size)
{
    void *block = __libc_memalign(alignment, size);
    Added(block);
    return block;
}

void *aligned_alloc(size_t alignment, size_t size)
{
    return memalign(alignment, size);
}

int posix_memalign(void **out, size_t alignment, size_t size)
{
    if (alignment < sizeof(void *) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void *block = memalign(alignment, size);
    if (!block && size != 0)
        return ENOMEM;
    *out = block;
    return 0;
}

void *valloc(size_t size)
{
    return memalign(4096, size);
}

void *pvalloc(size_t size)
{
    // Rounds up to a whole page: 5000 becomes 8192.
    return memalign(4096, (size + 4095) & ~size_t(4095));
}

} // extern "C"

namespace pennaro::bench {

bool HeapCounting()
{
    return true;
}

size_t HeapInUse()
{
    return g_inUse.load(std::memory_order_relaxed);
}

size_t HeapPeak()
{
    return g_peak.load(std::memory_order_relaxed);
}

void ResetHeapPeak()
{
    g_peak.store(HeapInUse(), std::memory_order_relaxed);
}

} // namespace pennaro::bench

#else

namespace pennaro::bench {

bool HeapCounting()
{
    return false;
}

size_t HeapInUse()
{
    return 0;
}

size_t HeapPeak()
{
    return 0;
}

void ResetHeapPeak()
{
}

} // namespace pennaro::bench

#endif
