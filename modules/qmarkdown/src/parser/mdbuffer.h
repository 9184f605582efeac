#pragma once

// Growable byte buffers and the work-buffer stacks of the markdown parser.
//
// An MdBuffer carries every text through the parser and the renderer: the
// prepared page text, the work buffers of nested blocks and spans, and the
// output. Its bytes are not NUL-terminated. A buffer is owned by whoever made
// it with newBuffer() and is freed with freeBuffer(); a buffer made with
// MdBuffer::view() only points at bytes owned elsewhere and must never grow.
// Nothing here is thread-safe; one parse uses its buffers on one thread.

#include <cstddef>
#include <cstdint>
#include <cstring>

struct MdBuffer
{
    uint8_t *data = nullptr; // not NUL-terminated
    size_t size = 0; // bytes in use
    size_t capacity = 0;
    size_t unit = 0; // growth step

    // A read-only view of bytes owned elsewhere (capacity 0: never grown or freed).
    static MdBuffer view(const uint8_t *bytes, size_t n);

    // Makes room for at least n bytes, raising the capacity by whole units.
    void grow(size_t n);
    // Defined here: the parser appends a few bytes at a time, and a call per
    // append would cost more than the copy.
    void append(const void *bytes, size_t n)
    {
        if (!n)
            return;
        if (size + n > capacity)
            grow(size + n);
        std::memcpy(data + size, bytes, n);
        size += n;
    }
    void appendChar(uint8_t byte)
    {
        if (size + 1 > capacity)
            grow(size + 1);
        data[size++] = byte;
    }
    void appendString(const char *text) { append(text, std::strlen(text)); }
    // printf-style; a formatting error leaves the buffer unchanged.
    void appendFormat(const char *format, ...) __attribute__((format(printf, 2, 3)));
    // 0 when the buffer starts with the whole of text, non-zero otherwise.
    int startsWith(const char *text) const;
};

// A new empty buffer growing by unit bytes. Never returns null: a failed
// allocation writes "Allocation failed.\n" to stderr and aborts.
MdBuffer *newBuffer(size_t unit);
void freeBuffer(MdBuffer *buffer);

// A stack of reusable buffers: releasing keeps the buffer for the next take.
struct MdWorkStack
{
    MdBuffer **items = nullptr;
    size_t size = 0; // slots in use
    size_t capacity = 0;
    size_t unit = 0; // unit of the buffers this stack makes

    void init(size_t initialCapacity, size_t bufferUnit);
    // The next free buffer, emptied, made on first use.
    MdBuffer *take();
    void release();
    // Frees every buffer the stack ever made.
    void clear();
};
