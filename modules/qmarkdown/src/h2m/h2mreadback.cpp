#include "h2mreadback.h"

#include "dom/mhtmldom.h"
#include "parser/pagexhtml.h"

namespace {

using Item = H2MInline::Item;
using Kind = H2MInline::Kind;

// One character of a block with the formats that make it differ from plain
// text; escapes do not count.
struct ReadChar
{
    QChar c;
    int formats;

    bool operator==(const ReadChar &other) const
    {
        return c == other.c && (c.isSpace() || formats == other.formats);
    }
};

enum ReadFormat {
    ReadBold = 1,
    ReadItalic = 2,
    ReadStrike = 4,
    ReadCode = 8,
    ReadLink = 16,
    ReadOther = 32
};

int FormatsOf(const H2MStyle &style, H2MInlineMode mode)
{
    int formats = 0;
    if (style.bold && mode != H2MInlineMode::Heading && !style.code)
        formats |= ReadBold;
    if (style.italic && !style.code)
        formats |= ReadItalic;
    if (style.strike && !style.code)
        formats |= ReadStrike;
    if (style.code)
        formats |= ReadCode;
    if (style.link)
        formats |= ReadLink;
    return formats;
}

// The characters of the editor's reading of a block, with their formats.
class Collector
{
public:
    explicit Collector(std::vector<ReadChar> *out)
        : out_(*out)
    {
    }

    void collect(const silk::MHtmlNode &node, int formats)
    {
        if (node.kind() == silk::MHtmlNode::Text) {
            QString text = QString::fromUtf8(node.text());
            // The parser writes a line feed after a hard break; it is no
            // character of the block.
            if (afterBreak_ && text.startsWith(QLatin1Char('\n')))
                text.remove(0, 1);
            afterBreak_ = false;
            for (QChar c : text)
                push(c, formats);
            return;
        }
        if (node.kind() != silk::MHtmlNode::Element)
            return;
        afterBreak_ = false;
        const QByteArray &tag = node.tag();
        if (tag == "img" || tag == "time") {
            push(QChar(QChar::ObjectReplacementCharacter), formats);
            return;
        }
        if (tag == "br") {
            push(QLatin1Char('\n'), formats);
            afterBreak_ = true;
            return;
        }
        if (tag == "strong")
            formats |= ReadBold;
        else if (tag == "em")
            formats |= ReadItalic;
        else if (tag == "del")
            formats |= ReadStrike;
        else if (tag == "code")
            formats |= ReadCode;
        else if (tag == "a")
            formats |= ReadLink;
        else if (tag == "q")
            push(QLatin1Char('"'), formats);
        else if (!tag.isEmpty() && tag != "p" && tag != "samp" && tag != "h1")
            formats |= ReadOther;
        for (const auto &child : node.children())
            collect(*child, formats);
        if (tag == "q")
            push(QLatin1Char('"'), formats);
    }

private:
    void push(QChar c, int formats) { out_.push_back({ c, formats }); }

    std::vector<ReadChar> &out_;
    bool afterBreak_ = false;
};

std::vector<ReadChar> Trimmed(std::vector<ReadChar> chars)
{
    while (!chars.empty() && chars.back().c.isSpace())
        chars.pop_back();
    size_t start = 0;
    while (start < chars.size() && chars[start].c.isSpace())
        ++start;
    return std::vector<ReadChar>(chars.begin() + start, chars.end());
}

} // namespace

bool readsBackAs(const QString &markdown, const std::vector<Item> &items, H2MInlineMode mode)
{
    std::vector<ReadChar> expected;
    for (const Item &item : items) {
        const int formats = FormatsOf(item.style, mode);
        if (item.kind == Kind::Text) {
            for (QChar c : item.text)
                expected.push_back({ c, formats });
        } else {
            expected.push_back({ item.kind == Kind::Atom ? QChar(QChar::ObjectReplacementCharacter)
                                                         : QChar(QLatin1Char('\n')),
                formats });
        }
    }
    // A heading is read as one so that its closing marks count.
    const QByteArray bytes
        = ((mode == H2MInlineMode::Heading ? QStringLiteral("# ") : QString()) + markdown).toUtf8();
    // Read as the editor loads pages, which is what the markdown must survive.
    const std::string xhtml = renderEditorPageXhtml(
        bytes.constData(), static_cast<size_t>(bytes.size()), silk::isCharacterReferenceText);
    const auto root = silk::parseHtmlFragment(QByteArray::fromStdString(xhtml));
    std::vector<ReadChar> read;
    Collector(&read).collect(*root, 0);
    return Trimmed(read) == Trimmed(expected);
}
