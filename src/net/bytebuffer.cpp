/*
 * Implements the C-heap byte buffer: creation, appending with overflow-checked growth, cutting a
 * range out and freeing. Every path that changes the data ends by writing a NUL at data[size].
 * Reserve keeps room for that NUL by making the capacity strictly greater than the needed size.
 */
#include "bytebuffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Makes room for `needed` bytes plus the spare one; false on overflow or when
// memory runs out, leaving the buffer as it was.
bool Reserve(ByteBuffer *buffer, size_t needed)
{
    // needed + 1 bytes are required for the NUL, so SIZE_MAX itself can never fit.
    if (needed == SIZE_MAX)
        return false;
    if (needed < buffer->capacity)
        return true;
    size_t capacity = buffer->capacity ? buffer->capacity : 4;
    // Doubles until strictly above needed: from capacity 4, needing 9 goes 4, 8, 16. Where
    // doubling would wrap size_t, it jumps straight to needed + 1.
    while (capacity <= needed)
        capacity = capacity > SIZE_MAX / 2 ? needed + 1 : capacity * 2;
    char *data = static_cast<char *>(std::realloc(buffer->data, capacity));
    if (!data)
        return false;
    buffer->data = data;
    buffer->capacity = capacity;
    return true;
}

} // namespace

ByteBuffer *ByteBufferNew(size_t capacity)
{
    if (capacity == 0)
        capacity = 4;
    auto *buffer = static_cast<ByteBuffer *>(std::calloc(1, sizeof(ByteBuffer)));
    if (!buffer)
        return nullptr;
    buffer->data = static_cast<char *>(std::malloc(capacity));
    if (!buffer->data) {
        std::free(buffer);
        return nullptr;
    }
    buffer->capacity = capacity;
    // An empty buffer reads as the empty C string too.
    buffer->data[0] = '\0';
    return buffer;
}

bool ByteBufferAppend(ByteBuffer *buffer, const char *bytes, size_t n)
{
    if (n == 0)
        return true;
    // The sum is checked before it is formed, so size + n cannot wrap.
    if (n > SIZE_MAX - buffer->size || !Reserve(buffer, buffer->size + n))
        return false;
    std::memcpy(buffer->data + buffer->size, bytes, n);
    buffer->size += n;
    buffer->data[buffer->size] = '\0';
    return true;
}

bool ByteBufferPutChar(ByteBuffer *buffer, char byte)
{
    return ByteBufferAppend(buffer, &byte, 1);
}

ByteBuffer *ByteBufferTake(ByteBuffer *buffer, size_t position, size_t n)
{
    // Written as n > size - position rather than position + n > size, so the check itself cannot
    // overflow.
    if (position > buffer->size || n > buffer->size - position)
        return nullptr;
    // One spare byte for the NUL, as in every buffer.
    ByteBuffer *taken = ByteBufferNew(n + 1);
    if (!taken)
        return nullptr;
    std::memcpy(taken->data, buffer->data + position, n);
    taken->size = n;
    taken->data[n] = '\0';
    const size_t tail = buffer->size - position - n;
    // memmove, because the tail and the gap can overlap.
    std::memmove(buffer->data + position, buffer->data + position + n, tail);
    buffer->size -= n;
    buffer->data[buffer->size] = '\0';
    return taken;
}

void ByteBufferFree(ByteBuffer *buffer)
{
    if (!buffer)
        return;
    std::free(buffer->data);
    std::free(buffer);
}
