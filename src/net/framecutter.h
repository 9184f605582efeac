#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "bytebuffer.h"

namespace net {

// Cuts the byte stream received from the sync server into frames: a length
// (unsigned 32-bit little-endian, the whole frame including these 4 bytes),
// then the payload. Bytes of an incomplete frame stay buffered until the rest
// arrives. The stream is outside input: a length that leaves no room for a
// term, or one far beyond anything the protocol sends, means the stream is out
// of step, and the caller closes the connection.
class FrameCutter
{
public:
    // Shortest frame that can hold a command: the header, the version byte
    // and a tuple header.
    static constexpr uint32_t kMinFrameLength = 6;
    // Longest frame accepted: the largest payload either side sends plus
    // 64 KiB of slack.
    static constexpr uint32_t kMaxFrameLength = 0x400000 + 0x10000;

    enum class Result { kOk, kBadLength, kNoMemory };

    // Called once per complete frame, in stream order, with its payload; the
    // bytes are valid only during the call and the sink must not feed this
    // cutter.
    using FrameSink = std::function<void(const char *payload, size_t size)>;

    explicit FrameCutter(FrameSink sink);

    // Appends the bytes and hands every complete frame to the sink. On
    // kBadLength (see bad_length()) or kNoMemory the buffered bytes are
    // discarded; frames cut before the bad one were delivered.
    Result Feed(const char *bytes, size_t n);

    // Forgets buffered bytes, e.g. of a connection that went away.
    void Reset();

    size_t buffered() const { return buffer_->size; }
    uint32_t bad_length() const { return bad_length_; }

private:
    // Delivers the complete frames at the front; returns the bytes consumed.
    Result CutFrames(size_t *consumed);

    FrameSink sink_;
    ByteBufferPtr buffer_;
    uint32_t bad_length_ = 0;
};

} // namespace net
