/*
 * Implements the text helpers as checks on single UTF-16 code units. Trimming skips white space
 * from each end and treats U+3000 as content.
 */
#include "mstring.h"

#include <QDebug>

namespace {

constexpr ushort kIdeographicSpace = 0x3000;

bool IsTrimmable(QChar c)
{
    // QChar::isSpace counts U+3000 as white space, so it is excluded here on purpose.
    return c.isSpace() && c.unicode() != kIdeographicSpace;
}

bool IsAsciiAlnum(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

} // namespace

bool MString::isChineseChar(QChar c)
{
    // Tests a single UTF-16 unit, so a character outside the Basic Multilingual Plane never
    // counts.
    return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA5;
}

bool MString::isChineseOrAlnum(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (!isChineseChar(c) && !IsAsciiAlnum(c))
            return false;
    }
    return true;
}

bool MString::parseJson(const QString &text, nlohmann::json &out)
{
    // With exceptions turned off, parse returns a discarded value on an error instead of throwing.
    nlohmann::json parsed = nlohmann::json::parse(text.toUtf8().toStdString(), nullptr, false);
    if (parsed.is_discarded()) {
        qWarning() << "[MString][parseJson] json parse error:" << text;
        return false;
    }
    out = std::move(parsed);
    return true;
}

void MString::trimKeepIdeographicSpace(QString &text)
{
    int start = 0;
    while (start < text.size() && IsTrimmable(text.at(start)))
        ++start;
    if (start == text.size())
        return;
    int end = text.size();
    while (end > start && IsTrimmable(text.at(end - 1)))
        --end;
    text = text.mid(start, end - start);
}
