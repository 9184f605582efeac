/*
 * Implements the growable MdBuffer and the MdWorkStack of reusable buffers. Growth goes through
 * grow(), which rounds sizes up to whole units and aborts on a failed allocation. newBuffer()
 * places a buffer in realloc'd memory, so freeBuffer() can release both its bytes and the buffer
 * itself with free. A stack hands out buffers with take(), keeps them after release() for the next
 * take(), and frees them all in clear().
 */
#include "mdbuffer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// realloc of size 0 may return null without failing, so only a null for a nonzero size aborts.
void *checkedRealloc(void *memory, size_t size)
{
    void *result = std::realloc(memory, size);
    if (!result && size) {
        std::fputs("Allocation failed.\n", stderr);
        std::abort();
    }
    return result;
}

} // namespace

MdBuffer MdBuffer::view(const uint8_t *bytes, size_t n)
{
    MdBuffer b;
    b.data = const_cast<uint8_t *>(bytes);
    b.size = n;
    return b;
}

void MdBuffer::grow(size_t n)
{
    if (n <= capacity)
        return;
    // Whole units, but at least half the capacity more: appending byte by
    // byte must not reallocate every unit.
    const size_t step = unit ? unit : 64;
    // Example: capacity 100, unit 64, n 101 gives max(101, 150) = 150, rounded up to 192.
    size_t wanted = std::max(n, capacity + capacity / 2);
    wanted = ((wanted + step - 1) / step) * step;
    data = static_cast<uint8_t *>(checkedRealloc(data, wanted));
    capacity = wanted;
}

void MdBuffer::appendFormat(const char *format, ...)
{
    // vsnprintf needs at least one byte of room for its terminating NUL.
    if (size >= capacity)
        grow(size + 1);
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(reinterpret_cast<char *>(data + size), capacity - size, format, args);
    va_end(args);
    if (n < 0)
        return;
    // n is the length the full text needs, without the NUL. When it does not fit, the buffer grows
    // to hold it and formatting runs again with a fresh va_list, since the first one is used up.
    if (static_cast<size_t>(n) >= capacity - size) {
        grow(size + static_cast<size_t>(n) + 1);
        va_start(args, format);
        n = std::vsnprintf(reinterpret_cast<char *>(data + size), capacity - size, format, args);
        va_end(args);
        if (n < 0)
            return;
    }
    // The NUL lies past size, so it is never counted.
    size += static_cast<size_t>(n);
}

int MdBuffer::startsWith(const char *text) const
{
    size_t n = std::strlen(text);
    // Text longer than the buffer cannot be its prefix.
    if (n > size)
        return 1;
    return std::memcmp(data, text, n) == 0 ? 0 : 1;
}

MdBuffer *newBuffer(size_t unit)
{
    auto *b = static_cast<MdBuffer *>(checkedRealloc(nullptr, sizeof(MdBuffer)));
    // Placement new over raw memory, so that freeBuffer() can release it with free.
    new (b) MdBuffer();
    b->unit = unit;
    return b;
}

void freeBuffer(MdBuffer *buffer)
{
    if (!buffer)
        return;
    std::free(buffer->data);
    std::free(buffer);
}

void MdWorkStack::init(size_t initialCapacity, size_t bufferUnit)
{
    capacity = initialCapacity ? initialCapacity : 8;
    items = static_cast<MdBuffer **>(checkedRealloc(nullptr, capacity * sizeof(MdBuffer *)));
    // A null slot marks a buffer not made yet; take() makes it on first use.
    std::memset(items, 0, capacity * sizeof(MdBuffer *));
    size = 0;
    unit = bufferUnit;
}

MdBuffer *MdWorkStack::take()
{
    if (size == capacity) {
        size_t wanted = capacity * 2;
        items = static_cast<MdBuffer **>(checkedRealloc(items, wanted * sizeof(MdBuffer *)));
        std::memset(items + capacity, 0, (wanted - capacity) * sizeof(MdBuffer *));
        capacity = wanted;
    }
    // Taken by reference, so a newly made buffer stays in its slot for reuse.
    MdBuffer *&slot = items[size++];
    if (!slot)
        slot = newBuffer(unit);
    slot->size = 0;
    return slot;
}

void MdWorkStack::release()
{
    if (size)
        --size;
}

void MdWorkStack::clear()
{
    // Runs up to capacity, not size, so released buffers are freed too.
    for (size_t i = 0; i < capacity; ++i)
        freeBuffer(items[i]);
    std::free(items);
    items = nullptr;
    size = capacity = 0;
}
