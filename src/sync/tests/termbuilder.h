#pragma once

#include <QByteArray>

#include <ei.h>

namespace pennaro::test {

// Builds Erlang external terms with erl_interface for tests that feed the
// client bytes directly: TermBuilder().Tuple(2).Atom("server_info_reply")
// .Int(42).Frame().
class TermBuilder
{
public:
    TermBuilder();
    ~TermBuilder();
    TermBuilder(const TermBuilder &) = delete;
    TermBuilder &operator=(const TermBuilder &) = delete;

    TermBuilder &Tuple(int arity);
    TermBuilder &List(int count); // the elements, then Nil()
    TermBuilder &Nil();
    TermBuilder &Atom(const char *name);
    TermBuilder &Int(long long value);
    TermBuilder &String(const char *text);
    TermBuilder &Binary(const char *bytes, int size);
    // Appends bytes as they are (malformed terms).
    TermBuilder &Raw(const QByteArray &bytes);

    // Version byte and term.
    QByteArray Payload() const;
    // Length header (payload + 4, little-endian) and payload.
    QByteArray Frame() const;

private:
    ei_x_buff buffer_;
};

// The payload behind a length header.
QByteArray FrameOf(const QByteArray &payload);
// A little-endian 32-bit length header alone.
QByteArray LengthHeader(quint32 length);

} // namespace pennaro::test
