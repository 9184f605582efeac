#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace net {

// One received term and the read position of the handler decoding it. Every
// read checks that a whole element lies inside the bytes before erl_interface
// touches it, and advances past the element on success; a failed read leaves
// the position where it was.
class NetDecodeCursor
{
public:
    enum class Error {
        kNone,
        kType, // "Failed to read the specified type"
        kStringLength, // "Failed to get the string length"
        kString, // "Failed to read the specified string"
    };

    NetDecodeCursor() = default;
    NetDecodeCursor(QByteArray bytes, int index);

    // int32 and int64 from small, 32-bit and big integers; a value that does
    // not fit fails.
    bool ReadInt32(int *value);
    bool ReadInt64(qint64 *value);
    // STRING_EXT, NIL or a list of small integers, as UTF-8; anything else
    // (binaries included) fails.
    bool ReadString(QString *value);
    // The same terms, their bytes as they are: for texts that must be
    // ASCII (Base64), which are then not decoded and encoded again.
    bool ReadBytes(QByteArray *value);
    // At most 255 Latin-1 bytes; an atom beyond Latin-1 fails.
    bool ReadAtom(QByteArray *value);
    bool ReadTupleHeader(int *arity);
    // NIL gives 0.
    bool ReadListHeader(int *count);

    // Why the last read failed.
    Error error() const { return error_; }
    static const char *ErrorText(Error error);

    const QByteArray &bytes() const { return bytes_; }
    int index() const { return index_; }

private:
    // True when a whole acceptable element starts at the position.
    bool ElementAhead();
    bool Fail(Error error);

    QByteArray bytes_;
    int index_ = 0;
    Error error_ = Error::kNone;
};

} // namespace net
