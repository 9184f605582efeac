/*
 * Reads typed values one after another from a received term, holding its own copy of the bytes and
 * an index into them. Each read first checks with SkipTerm that a whole term lies at the index. It
 * then decodes with a local index and advances index_ only on success, so a failed read leaves the
 * cursor in place and records its reason in error_.
 */
#include "netdecodecursor.h"

#include <limits>

#include <ei.h>

#include "termvalidator.h"

namespace net {

namespace {

// An atom name of at most 255 bytes and its NUL.
constexpr int kAtomBufferSize = 256;

} // namespace

NetDecodeCursor::NetDecodeCursor(QByteArray bytes, int index)
    : bytes_(std::move(bytes))
    , index_(index)
{
}

// Gives a text for each error; kNone maps to the empty string.
const char *NetDecodeCursor::ErrorText(Error error)
{
    switch (error) {
    case Error::kNone:
        return "";
    case Error::kType:
        return "Failed to read the specified type";
    case Error::kStringLength:
        return "Failed to get the string length";
    case Error::kString:
        return "Failed to read the specified string";
    }
    return "";
}

bool NetDecodeCursor::Fail(Error error)
{
    error_ = error;
    return false;
}

bool NetDecodeCursor::ElementAhead()
{
    size_t end = 0;
    // A negative index would wrap to a huge size_t, so it is refused first; SkipTerm then confirms
    // that a complete term lies within the copied bytes.
    return index_ >= 0 && SkipTerm(bytes_.constData(), size_t(bytes_.size()), size_t(index_), &end);
}

bool NetDecodeCursor::ReadInt64(qint64 *value)
{
    if (!ElementAhead())
        return Fail(Error::kType);
    int index = index_;
    long long v = 0;
    if (ei_decode_longlong(bytes_.constData(), &index, &v) < 0)
        return Fail(Error::kType);
    index_ = index;
    *value = v;
    return true;
}

bool NetDecodeCursor::ReadInt32(int *value)
{
    const int saved = index_;
    qint64 v = 0;
    if (!ReadInt64(&v))
        return false;
    // When the value is out of range, the index is restored so the same element can still be read
    // with ReadInt64, e.g. 3000000000 fails here but fits an int64.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        index_ = saved;
        return Fail(Error::kType);
    }
    *value = int(v);
    return true;
}

bool NetDecodeCursor::ReadString(QString *value)
{
    QByteArray bytes;
    if (!ReadBytes(&bytes))
        return false;
    *value = QString::fromUtf8(bytes.constData(), bytes.size());
    return true;
}

bool NetDecodeCursor::ReadBytes(QByteArray *value)
{
    if (!ElementAhead())
        return Fail(Error::kStringLength);
    int type = 0;
    int size = 0;
    // ei_get_type only peeks and does not move index_; for these types, size is the element count,
    // which equals the number of bytes decoded.
    if (ei_get_type(bytes_.constData(), &index_, &type, &size) < 0 || size < 0)
        return Fail(Error::kStringLength);
    // A LIST_EXT decodes only when all its elements are small integers; ei_decode_string fails
    // otherwise.
    if (type != ERL_STRING_EXT && type != ERL_NIL_EXT && type != ERL_LIST_EXT)
        return Fail(Error::kString);
    // ei writes a NUL behind the bytes.
    QByteArray text(size + 1, Qt::Uninitialized);
    int index = index_;
    if (ei_decode_string(bytes_.constData(), &index, text.data()) < 0)
        return Fail(Error::kString);
    index_ = index;
    // Drops the NUL that ei wrote, e.g. "abc" gives size 3 in a 4-byte array that is cut back to
    // 3.
    text.truncate(size);
    *value = std::move(text);
    return true;
}

bool NetDecodeCursor::ReadAtom(QByteArray *value)
{
    if (!ElementAhead())
        return Fail(Error::kType);
    char name[kAtomBufferSize] = {};
    int index = index_;
    // Decoded as Latin-1, unlike the UTF-8 used for the leading atom in RouteFrame; the name must
    // fit the 256-byte buffer.
    if (ei_decode_atom_as(
            bytes_.constData(), &index, name, kAtomBufferSize, ERLANG_LATIN1, nullptr, nullptr)
        < 0)
        return Fail(Error::kType);
    index_ = index;
    *value = QByteArray(name);
    return true;
}

bool NetDecodeCursor::ReadTupleHeader(int *arity)
{
    int index = index_;
    // ElementAhead runs before the header is read, so a tuple whose elements are cut short is
    // refused.
    if (!ElementAhead() || ei_decode_tuple_header(bytes_.constData(), &index, arity) < 0)
        return Fail(Error::kType);
    index_ = index;
    return true;
}

bool NetDecodeCursor::ReadListHeader(int *count)
{
    int index = index_;
    if (!ElementAhead() || ei_decode_list_header(bytes_.constData(), &index, count) < 0)
        return Fail(Error::kType);
    index_ = index;
    return true;
}

} // namespace net
