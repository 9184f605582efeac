/*
 * Frames one outgoing payload: a 4-byte little-endian length that counts the header as well,
 * followed by the payload bytes.
 */
#include "netpacket.h"

#include <QtEndian>

namespace net {

NetPacket::NetPacket(const char *payload, size_t size)
    : length_(uint64_t(size) + 4)
    , payload_(payload, static_cast<int>(size))
{
}

QByteArray NetPacket::Serialize() const
{
    QByteArray frame(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(static_cast<quint32>(length_), frame.data());
    frame.append(payload_);
    return frame;
}

} // namespace net
