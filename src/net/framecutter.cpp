/*
 * Buffers the incoming stream and splits it into length-prefixed frames, handing each payload to
 * the sink in order. Feed appends the bytes, CutFrames walks the whole frames at the front without
 * copying, and Feed then removes all consumed bytes with a single ByteBufferTake. Any error
 * replaces the buffer with a fresh empty one.
 */
#include "framecutter.h"

#include <new>

namespace net {

namespace {

constexpr size_t kInitialCapacity = 1024;

ByteBufferPtr NewBuffer()
{
    ByteBufferPtr buffer(ByteBufferNew(kInitialCapacity));
    // Construction and Reset throw bad_alloc rather than leave buffer_ null, since buffered()
    // dereferences it.
    if (!buffer)
        throw std::bad_alloc();
    return buffer;
}

uint32_t ReadLength(const char *bytes)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes);
    // Little-endian: bytes 10 00 00 00 give 16, a frame of 4 header bytes and a 12-byte payload.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

} // namespace

FrameCutter::FrameCutter(FrameSink sink)
    : sink_(std::move(sink))
    , buffer_(NewBuffer())
{
}

void FrameCutter::Reset()
{
    buffer_ = NewBuffer();
}

FrameCutter::Result FrameCutter::Feed(const char *bytes, size_t n)
{
    if (!ByteBufferAppend(buffer_.get(), bytes, n)) {
        Reset();
        return Result::kNoMemory;
    }
    size_t consumed = 0;
    const Result result = CutFrames(&consumed);
    if (result != Result::kOk) {
        Reset();
        return result;
    }
    // One move of the remainder per read, however many frames it held.
    if (consumed > 0) {
        ByteBuffer *cut = ByteBufferTake(buffer_.get(), 0, consumed);
        if (!cut) {
            Reset();
            return Result::kNoMemory;
        }
        ByteBufferFree(cut);
    }
    return Result::kOk;
}

FrameCutter::Result FrameCutter::CutFrames(size_t *consumed)
{
    const char *data = buffer_->data;
    const size_t size = buffer_->size;
    size_t pos = 0;
    // size - pos cannot wrap, because pos only advances past frames that fit.
    while (size - pos >= 4) {
        const uint32_t length = ReadLength(data + pos);
        // Checked before the completeness test, so a bad header fails at once instead of waiting
        // for up to 4 GiB of data.
        if (length < kMinFrameLength || length > kMaxFrameLength) {
            bad_length_ = length;
            return Result::kBadLength;
        }
        if (size - pos < length)
            break;
        sink_(data + pos + 4, length - 4);
        pos += length;
    }
    *consumed = pos;
    return Result::kOk;
}

} // namespace net
