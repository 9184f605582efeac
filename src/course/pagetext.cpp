#include "pagetext.h"

#include <QTextCodec>

namespace pennaro {

namespace {

int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    return c == '+' ? 62 : c == '/' ? 63 : -1;
}

// Whether `base64`, which decoded to `decoded_size` bytes, is the one text
// the encoder writes for them: padded to whole quads, and with no bits set
// beyond the data in its last character (the decoder accepts either
// otherwise).
bool IsCanonical(const QByteArray &base64, int decoded_size)
{
    if (base64.size() != (decoded_size + 2) / 3 * 4)
        return false;
    switch (decoded_size % 3) {
    case 1:
        return (Base64Value(base64.at(base64.size() - 3)) & 0x0f) == 0;
    case 2:
        return (Base64Value(base64.at(base64.size() - 2)) & 0x03) == 0;
    default:
        return true;
    }
}

// The UTF-8 decoder drops a byte order mark at the start, which encoding the
// text again would not give back.
bool StartsWithByteOrderMark(const QByteArray &bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF");
}

} // namespace

PageText::PageText(QString text, QByteArray base64)
    : text_(std::move(text))
    , base64_(std::move(base64))
{
}

std::optional<PageText> PageText::FromBase64(const QByteArray &base64)
{
    const QByteArray::FromBase64Result bytes
        = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return std::nullopt;
    QTextCodec::ConverterState state;
    QString text = QTextCodec::codecForMib(106)->toUnicode(
        bytes.decoded.constData(), bytes.decoded.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return std::nullopt;
    // Well-formed UTF-8 is what encoding the text again gives, but for the
    // mark at the start.
    if (IsCanonical(base64, bytes.decoded.size()) && !StartsWithByteOrderMark(bytes.decoded))
        return PageText(std::move(text), base64);
    QByteArray encoded = text.toUtf8().toBase64();
    return PageText(std::move(text), std::move(encoded));
}

} // namespace pennaro
