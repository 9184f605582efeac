#pragma once

#include <cstddef>
#include <cstdint>

#include <QByteArray>

namespace net {

// One outgoing message on its way to the socket. On the wire a frame is the
// whole frame's length (payload + 4, unsigned 32-bit little-endian) followed
// by the payload, one Erlang external term; see README.md.
class NetPacket
{
public:
    NetPacket(const char *payload, size_t size);

    uint64_t length() const { return length_; }
    // The frame: the low 4 bytes of the length, then the payload.
    QByteArray Serialize() const;

private:
    uint64_t length_;
    QByteArray payload_;
};

} // namespace net
