/*
 * Builds Erlang external terms: each method appends one encoding to the erl_interface buffer and
 * returns the builder for chaining. The constructor writes the version byte, and the destructor
 * frees the buffer, which is why copying is deleted. Payload copies what has been written so far,
 * and Frame prefixes it with a length header.
 */
#include "termbuilder.h"

#include <QtEndian>

namespace pennaro::test {

TermBuilder::TermBuilder()
{
    ei_x_new_with_version(&buffer_);
}

TermBuilder::~TermBuilder()
{
    ei_x_free(&buffer_);
}

TermBuilder &TermBuilder::Tuple(int arity)
{
    ei_x_encode_tuple_header(&buffer_, arity);
    return *this;
}

TermBuilder &TermBuilder::List(int count)
{
    ei_x_encode_list_header(&buffer_, count);
    return *this;
}

TermBuilder &TermBuilder::Nil()
{
    ei_x_encode_empty_list(&buffer_);
    return *this;
}

TermBuilder &TermBuilder::Atom(const char *name)
{
    ei_x_encode_atom(&buffer_, name);
    return *this;
}

TermBuilder &TermBuilder::Int(long long value)
{
    ei_x_encode_longlong(&buffer_, value);
    return *this;
}

TermBuilder &TermBuilder::String(const char *text)
{
    ei_x_encode_string(&buffer_, text);
    return *this;
}

TermBuilder &TermBuilder::Binary(const char *bytes, int size)
{
    ei_x_encode_binary(&buffer_, bytes, size);
    return *this;
}

TermBuilder &TermBuilder::Raw(const QByteArray &bytes)
{
    ei_x_append_buf(&buffer_, bytes.constData(), bytes.size());
    return *this;
}

QByteArray TermBuilder::Payload() const
{
    // index is the number of bytes written so far, not the buffer's capacity.
    return QByteArray(buffer_.buff, buffer_.index);
}

QByteArray TermBuilder::Frame() const
{
    return FrameOf(Payload());
}

QByteArray LengthHeader(quint32 length)
{
    QByteArray header(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(length, header.data());
    return header;
}

QByteArray FrameOf(const QByteArray &payload)
{
    // The length counts the header too: a 10-byte payload gets 14.
    return LengthHeader(quint32(payload.size() + 4)) + payload;
}

} // namespace pennaro::test
