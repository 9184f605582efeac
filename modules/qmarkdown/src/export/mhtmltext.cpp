#include "mhtmltext.h"

#include <utility>

namespace {

bool IsHighSurrogate(ushort u)
{
    return (u & 0xfc00) == 0xd800;
}

bool IsLowSurrogate(ushort u)
{
    return (u & 0xfc00) == 0xdc00;
}

bool IsAscii(QLatin1String text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Writes one character (a code point below 0x10000 that is no surrogate, or
// a whole pair) and returns the position after it.
char *PutCodePoint(char *out, uint code)
{
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *out++ = static_cast<char>(0xc0 | (code >> 6));
        *out++ = static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        *out++ = static_cast<char>(0xe0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        *out++ = static_cast<char>(0x80 | (code & 0x3f));
    } else {
        *out++ = static_cast<char>(0xf0 | (code >> 18));
        *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3f));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        *out++ = static_cast<char>(0x80 | (code & 0x3f));
    }
    return out;
}

} // namespace

MHtmlText::MHtmlText(Encoding encoding)
    : encoding_(encoding)
{
}

MHtmlText &MHtmlText::operator+=(QLatin1String text)
{
    if (encoding_ == Encoding::Utf16)
        utf16_ += text;
    else if (IsAscii(text))
        utf8_.append(text.data(), text.size());
    else
        *this += QString(text);
    return *this;
}

MHtmlText &MHtmlText::append(const QChar *text, int size)
{
    if (encoding_ == Encoding::Utf16)
        utf16_.append(text, size);
    else if (size > 0)
        appendUtf8(reinterpret_cast<const ushort *>(text),
            reinterpret_cast<const ushort *>(text) + size);
    return *this;
}

void MHtmlText::appendUtf8(const ushort *text, const ushort *end)
{
    if (loneHighAt_ >= 0 && loneHighAt_ == utf8_.size() - 1 && IsLowSurrogate(*text)) {
        // The pair of the surrogate that ended an earlier append.
        utf8_.chop(1);
        char bytes[4];
        utf8_.append(bytes,
            static_cast<int>(PutCodePoint(bytes, QChar::surrogateToUcs4(loneHigh_, *text)) - bytes));
        ++text;
        loneHighAt_ = -1;
    }
    // Each UTF-16 unit takes at most three bytes (a pair, two units, four).
    const int start = utf8_.size();
    utf8_.resize(start + 3 * static_cast<int>(end - text));
    char *const begin = utf8_.data();
    char *out = begin + start;
    while (text != end) {
        const ushort u = *text++;
        if (u < 0x80) {
            *out++ = static_cast<char>(u);
        } else if (IsHighSurrogate(u) && text != end && IsLowSurrogate(*text)) {
            out = PutCodePoint(out, QChar::surrogateToUcs4(u, *text++));
        } else if (IsHighSurrogate(u) && text == end) {
            loneHighAt_ = static_cast<int>(out - begin);
            loneHigh_ = u;
            *out++ = '?';
        } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
            *out++ = '?';
        } else {
            out = PutCodePoint(out, u);
        }
    }
    utf8_.resize(static_cast<int>(out - begin));
}

MHtmlText::Piece MHtmlText::piece(int from) const
{
    if (encoding_ == Encoding::Utf16)
        return { utf16_.mid(from), QByteArray() };
    return { QString(), utf8_.mid(from) };
}

MHtmlText &MHtmlText::operator+=(const Piece &piece)
{
    if (encoding_ == Encoding::Utf16)
        utf16_ += piece.utf16;
    else
        utf8_ += piece.utf8;
    return *this;
}

void MHtmlText::reserve(int size)
{
    if (encoding_ == Encoding::Utf16)
        utf16_.reserve(size);
    else
        utf8_.reserve(size);
}

int MHtmlText::length() const
{
    return encoding_ == Encoding::Utf16 ? utf16_.size() : utf8_.size();
}

void MHtmlText::chop(int size)
{
    if (encoding_ == Encoding::Utf16) {
        utf16_.chop(size);
        return;
    }
    utf8_.chop(size);
    if (loneHighAt_ >= utf8_.size())
        loneHighAt_ = -1;
}

QString MHtmlText::toString() const
{
    return encoding_ == Encoding::Utf16 ? utf16_ : QString::fromUtf8(utf8_);
}

void MHtmlText::clearKeepingRoom()
{
    // A reserved array keeps its room when it is resized to nothing.
    utf16_.resize(0);
    utf8_.resize(0);
    loneHighAt_ = -1;
}

QByteArray MHtmlText::takeUtf8()
{
    if (encoding_ == Encoding::Utf16)
        return utf16_.toUtf8();
    loneHighAt_ = -1;
    return std::move(utf8_);
}
