#pragma once

#include <cstddef>
#include <memory>

// A growable byte buffer on the C heap, cut from the front. Sizes are size_t
// and every size computation is checked, so a length announced by a peer can
// never wrap a size or index past the held bytes. The buffer always keeps one
// spare byte behind the data and a NUL in it, so the bytes read as a C string
// when they hold no NUL themselves.
struct ByteBuffer
{
    char *data = nullptr;
    size_t size = 0;
    size_t capacity = 0;
};

// A buffer of the capacity (0 becomes 4); null when memory runs out.
ByteBuffer *ByteBufferNew(size_t capacity);

// Copies n bytes behind the held ones, doubling the capacity as needed. False,
// with the buffer unchanged, when the size would overflow or memory runs out.
bool ByteBufferAppend(ByteBuffer *buffer, const char *bytes, size_t n);

// Appends one byte; false as for ByteBufferAppend.
bool ByteBufferPutChar(ByteBuffer *buffer, char byte);

// Moves the n bytes that start at position into a new buffer and closes the
// gap in the source. Null, with the source unchanged, when position + n lies
// beyond the held bytes or memory runs out.
ByteBuffer *ByteBufferTake(ByteBuffer *buffer, size_t position, size_t n);

// Frees the data and the buffer; null is ignored.
void ByteBufferFree(ByteBuffer *buffer);

struct ByteBufferDeleter
{
    void operator()(ByteBuffer *buffer) const { ByteBufferFree(buffer); }
};
using ByteBufferPtr = std::unique_ptr<ByteBuffer, ByteBufferDeleter>;
