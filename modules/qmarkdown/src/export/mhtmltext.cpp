/*
 * Builds HTML as UTF-16 or UTF-8 text or, in Elements mode, hands tags, attributes and text
 * straight to an MHtmlElementReader without writing any markup. In the text modes, startTag(),
 * beginAttribute() and the rest write the markup and keep offsets, so that cancelStartTag() and
 * endAttributeUnlessEmpty() can chop it back. In Elements mode, utf8_ buffers either element text,
 * which the next tag or finishElements() flushes to the reader, or one attribute value, which
 * readValue() unescapes. Attributes gather until endStartTag() passes them on. Calls out of order,
 * markup written as plain text, or a refusal from the reader set declined_, which finishElements()
 * reports.
 */
#include "mhtmltext.h"

#include <utility>

namespace {

bool IsHighSurrogate(ushort u)
{
    // The top six bits pick out the range. For example, 0xd83d & 0xfc00 is 0xd800, a high half,
    // and 0xde00 & 0xfc00 is 0xdc00, a low half.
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
    // One to four bytes, by range. For example, 0xe9 gives 0xc0|3 = 0xc3 and then 0x80|0x29 =
    // 0xa9.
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
    // Elements mode needs a reader, which only the other constructor takes.
    Q_ASSERT(encoding != Encoding::Elements);
}

MHtmlText::MHtmlText(silk::MHtmlElementReader *reader)
    : encoding_(Encoding::Elements)
    , reader_(reader)
{
}

MHtmlText &MHtmlText::operator+=(QLatin1String text)
{
    // Inside an attribute value, '&' is let through, because readValue() unescapes the known
    // entities later.
    if (encoding_ == Encoding::Elements) {
        // Markup written as text, not through startTag(), is no element.
        if (inTagOutsideValue()
            || (!tagOpen_ && (text.contains(QLatin1Char('<')) || text.contains(QLatin1Char('&'))))) {
            declined_ = true;
            return *this;
        }
    }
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
    else if (encoding_ == Encoding::Elements && inTagOutsideValue())
        declined_ = true;
    else if (size > 0)
        appendUtf8(reinterpret_cast<const ushort *>(text),
            reinterpret_cast<const ushort *>(text) + size);
    return *this;
}

void MHtmlText::startTag(QLatin1String name)
{
    if (encoding_ != Encoding::Elements) {
        // cancelStartTag() chops back to this offset.
        tagStart_ = length();
        *this += QLatin1Char('<');
        *this += name;
        return;
    }
    // A tag begun inside another one is no element of HTML's.
    declined_ = declined_ || tagOpen_;
    // Text written before the tag reaches the reader ahead of the element.
    flushElementText();
    tagOpen_ = true;
    tagName_ = name;
    attributes_.clear();
    attributeBytes_ = 0;
}

void MHtmlText::beginAttribute(QLatin1String name, char quote)
{
    if (encoding_ != Encoding::Elements) {
        attributeStart_ = length();
        *this += QLatin1Char(' ');
        *this += name;
        *this += QLatin1Char('=');
        *this += QLatin1Char(quote);
        valueStart_ = length();
        quote_ = quote;
        valueOpen_ = true;
        return;
    }
    declined_ = declined_ || !inTagOutsideValue();
    attributeName_ = name;
    // utf8_ now holds only this value. Any element text before it was flushed by startTag().
    utf8_.resize(0);
    loneHighAt_ = -1;
    valueOpen_ = true;
}

void MHtmlText::endAttribute()
{
    valueOpen_ = false;
    if (encoding_ != Encoding::Elements) {
        *this += QLatin1Char(quote_);
        return;
    }
    QByteArray value;
    declined_ = declined_ || !readValue(&value);
    // ` name="value"`
    attributeBytes_ += attributeName_.size() + utf8_.size() + 4;
    attributes_.emplace_back(literal(attributeName_), value);
    utf8_.resize(0);
}

void MHtmlText::endAttributeUnlessEmpty()
{
    // In Elements mode the value is the whole of utf8_. In the text modes it is whatever follows
    // valueStart_.
    const bool empty = encoding_ == Encoding::Elements ? utf8_.isEmpty() : length() == valueStart_;
    if (!empty) {
        endAttribute();
        return;
    }
    valueOpen_ = false;
    // Removes the ` name="` that beginAttribute() wrote.
    if (encoding_ != Encoding::Elements)
        chop(length() - attributeStart_);
}

void MHtmlText::literalAttribute(QLatin1String name, QLatin1String value, char quote)
{
    if (encoding_ != Encoding::Elements) {
        beginAttribute(name, quote);
        *this += value;
        endAttribute();
        return;
    }
    // The value is not unescaped here, so it must hold no entity.
    Q_ASSERT(!value.contains(QLatin1Char('&')));
    declined_ = declined_ || !inTagOutsideValue();
    attributeBytes_ += name.size() + value.size() + 4;
    attributes_.emplace_back(literal(name), literal(value));
}

QByteArray MHtmlText::literal(QLatin1String text)
{
    // Matched by address and size, not by content. The arrays wrap the caller's Latin-1 data
    // without copying it, so that data must outlive them. A miss overwrites the slots in turn.
    for (const QByteArray &known : literals_) {
        if (known.constData() == text.data() && known.size() == text.size())
            return known;
    }
    QByteArray &oldest = literals_[nextLiteral_];
    nextLiteral_ = (nextLiteral_ + 1) % literals_.size();
    oldest = QByteArray::fromRawData(text.data(), text.size());
    return oldest;
}

bool MHtmlText::readValue(QByteArray *value)
{
    static const QByteArray empty("");
    if (utf8_.isEmpty()) {
        *value = empty;
        return true;
    }
    if (!utf8_.contains('&')) {
        const auto *bytes = reinterpret_cast<const uchar *>(utf8_.constData());
        const int size = utf8_.size();
        // Equal values hash to one slot, so repeated values share one array instead of each making
        // a copy.
        const uint slot = (uint(size) * 31u + bytes[0] * 7u + bytes[size / 2] * 3u + bytes[size - 1])
            % recentValues_.size();
        QByteArray &recent = recentValues_[slot];
        if (recent != utf8_)
            recent = QByteArray(utf8_.constData(), size);
        *value = recent;
        return true;
    }
    // The escapes emitEscaped() and QString::toHtmlEscaped() write.
    static const std::pair<QLatin1String, char> kEscapes[] = { { QLatin1String("&amp;"), '&' },
        { QLatin1String("&lt;"), '<' }, { QLatin1String("&gt;"), '>' },
        { QLatin1String("&quot;"), '"' } };
    value->reserve(utf8_.size());
    // For example, "a&amp;b" becomes "a&b": the match appends '&' and moves i past the other four
    // bytes of the escape.
    for (int i = 0; i < utf8_.size(); ++i) {
        if (utf8_.at(i) != '&') {
            value->append(utf8_.at(i));
            continue;
        }
        const QLatin1String rest(utf8_.constData() + i, utf8_.size() - i);
        bool known = false;
        for (const auto &[escape, character] : kEscapes) {
            if (rest.startsWith(escape)) {
                value->append(character);
                i += escape.size() - 1;
                known = true;
                break;
            }
        }
        // An entity outside the four listed declines the whole element path.
        if (!known)
            return false;
    }
    return true;
}

void MHtmlText::endStartTag(QLatin1String closing)
{
    if (encoding_ != Encoding::Elements) {
        *this += closing;
        return;
    }
    declined_ = declined_ || !inTagOutsideValue();
    tagOpen_ = false;
    // From the end of the name to the ">": the attributes and " /" or "/".
    const int bytes = attributeBytes_ + closing.size() - 1;
    elementBytes_ += tagName_.size() + 1 + bytes + 1;
    const bool selfClosed = closing.endsWith(QLatin1String("/>"));
    if (!declined_) {
        declined_ = !reader_->start(std::string_view(tagName_.data(), size_t(tagName_.size())),
            std::move(attributes_), selfClosed, bytes);
    }
    // Leaves the moved-from vector empty for the next tag.
    attributes_.clear();
}

void MHtmlText::cancelStartTag()
{
    valueOpen_ = false;
    if (encoding_ != Encoding::Elements) {
        chop(length() - tagStart_);
        return;
    }
    tagOpen_ = false;
    utf8_.resize(0);
    attributes_.clear();
}

void MHtmlText::endTag(QLatin1String name)
{
    if (encoding_ != Encoding::Elements) {
        *this += QLatin1String("</");
        *this += name;
        *this += QLatin1Char('>');
        return;
    }
    declined_ = declined_ || tagOpen_;
    flushElementText();
    // "</" and ">".
    elementBytes_ += name.size() + 3;
    if (!declined_)
        declined_ = !reader_->end(std::string_view(name.data(), size_t(name.size())));
}

void MHtmlText::flushElementText()
{
    // While a tag is open, utf8_ holds an attribute value, not text.
    if (utf8_.isEmpty() || tagOpen_)
        return;
    elementBytes_ += utf8_.size();
    if (!declined_)
        declined_ = !reader_->text(utf8_.constData(), utf8_.size());
    utf8_.resize(0);
    loneHighAt_ = -1;
}

bool MHtmlText::finishElements()
{
    // A start tag left open at the end declines.
    declined_ = declined_ || tagOpen_;
    flushElementText();
    return !declined_;
}

void MHtmlText::appendUtf8(const ushort *text, const ushort *end)
{
    // An earlier append ended on a high half and wrote '?' in its place. If this one starts with
    // the low half, the '?' is swapped for the four bytes of the pair. The swap happens only while
    // that '?' is still the last byte.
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
    // Three bytes per unit is an upper bound, since a pair takes four bytes for two units. The
    // excess is cut at the end.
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
            // The high half of a pair may arrive in the next append, so the place of its '?' is
            // kept.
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
        return { utf16_.mid(from), QByteArray(), {}, 0 };
    // Here length() counts attributes, so `from` is an attribute index, not a byte offset.
    if (encoding_ == Encoding::Elements && inTagOutsideValue()) {
        Piece attributes;
        attributes.attributes.assign(attributes_.begin() + from, attributes_.end());
        // Counted as read: only formatting elements weigh their bytes, and
        // their attributes are never written again from a piece.
        for (const auto &[name, value] : attributes.attributes)
            attributes.attributeBytes += name.size() + value.size() + 4;
        return attributes;
    }
    return { QString(), utf8_.mid(from), {}, 0 };
}

MHtmlText &MHtmlText::operator+=(const Piece &piece)
{
    if (encoding_ == Encoding::Utf16) {
        utf16_ += piece.utf16;
    } else if (encoding_ == Encoding::Elements && inTagOutsideValue()) {
        attributes_.insert(attributes_.end(), piece.attributes.begin(), piece.attributes.end());
        attributeBytes_ += piece.attributeBytes;
    } else if (encoding_ == Encoding::Elements && !tagOpen_) {
        declined_ = true;
    } else {
        utf8_ += piece.utf8;
    }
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
    if (encoding_ == Encoding::Elements && inTagOutsideValue())
        return static_cast<int>(attributes_.size());
    return encoding_ == Encoding::Utf16 ? utf16_.size() : utf8_.size();
}

void MHtmlText::chop(int size)
{
    if (encoding_ == Encoding::Utf16) {
        utf16_.chop(size);
        return;
    }
    // What the reader already took cannot be taken back. Only an open value can be chopped.
    if (encoding_ == Encoding::Elements && !valueOpen_) {
        declined_ = true;
        return;
    }
    utf8_.chop(size);
    // The pending high half went with the chopped bytes.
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
    // No later append may pair with a '?' from before the clear.
    loneHighAt_ = -1;
}

QByteArray MHtmlText::takeUtf8()
{
    if (encoding_ == Encoding::Utf16)
        return utf16_.toUtf8();
    loneHighAt_ = -1;
    // Leaves utf8_ empty. No high half waits on bytes that are gone.
    return std::move(utf8_);
}
