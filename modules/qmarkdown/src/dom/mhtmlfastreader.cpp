#include "mhtmlfastreader.h"

#include "mhtmlnesting.h"
#include "mhtmltreebuilder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace silk {

namespace {

// How an element takes part in the tree building rules that the reader
// follows.
enum TagFlag : unsigned {
    Void = 1u << 0, // no content and no end tag
    Phrasing = 1u << 1, // inline content only: no Block element may open inside
    Block = 1u << 2, // would first close an open paragraph
    Special = 1u << 3, // ends the search for an open list item
    TableRows = 1u << 4, // table, thead, tbody, tr: rows, cells and white space only
    Cell = 1u << 5, // td, th: only inside a row
    DocumentPart = 1u << 6, // html, head, body, meta: only where a document has them
    Anchor = 1u << 7,
    Pre = 1u << 8,
    ListItem = 1u << 9,
    KeepsItemSearch = 1u << 10, // div, p: special, yet the list item search goes on
    Row = 1u << 11,
    RowGroup = 1u << 12, // thead, tbody
    Table = 1u << 13,
    Formatting = 1u << 14, // HTML opens it again in later blocks while unclosed
};

struct Tag
{
    std::string_view name;
    unsigned flags;
    QByteArray bytes; // shared by every element of the kind
};

bool IsLowerAlpha(char c)
{
    return c >= 'a' && c <= 'z';
}

const std::vector<Tag> &Tags()
{
    static const std::vector<Tag> tags = [] {
        const std::pair<const char *, unsigned> table[] = {
            { "html", DocumentPart | Special },
            { "head", DocumentPart | Special },
            { "body", DocumentPart | Special },
            { "meta", DocumentPart | Void | Special },
            { "p", Phrasing | Block | Special | KeepsItemSearch },
            { "h1", Phrasing | Block | Special },
            { "h2", Phrasing | Block | Special },
            { "h3", Phrasing | Block | Special },
            { "h4", Phrasing | Block | Special },
            { "h5", Phrasing | Block | Special },
            { "h6", Phrasing | Block | Special },
            { "ul", Block | Special },
            { "ol", Block | Special },
            { "li", Block | Special | ListItem },
            { "pre", Block | Special | Pre },
            { "blockquote", Block | Special },
            { "div", Block | Special | KeepsItemSearch },
            { "hr", Block | Void | Special },
            { "table", Block | Special | TableRows | Table },
            { "thead", Special | TableRows | RowGroup },
            { "tbody", Special | TableRows | RowGroup },
            { "tr", Special | TableRows | Row },
            { "td", Special | Cell },
            { "th", Special | Cell },
            { "br", Void | Special },
            { "img", Void | Special },
            { "a", Phrasing | Anchor | Formatting },
            { "span", Phrasing },
            { "em", Phrasing | Formatting },
            { "strong", Phrasing | Formatting },
            { "code", Phrasing | Formatting },
            { "del", Phrasing },
            { "samp", Phrasing },
            { "kbd", Phrasing },
            { "q", Phrasing },
            { "time", Phrasing },
            { "u", Phrasing | Formatting },
            { "b", Phrasing | Formatting },
            { "i", Phrasing | Formatting },
            { "s", Phrasing | Formatting },
            { "sup", Phrasing },
            { "sub", Phrasing },
            { "small", Phrasing | Formatting },
            { "big", Phrasing | Formatting },
            { "tt", Phrasing | Formatting },
            { "strike", Phrasing | Formatting },
            // Sections and boxes: they close an open paragraph, as div does.
            { "article", Block | Special },
            { "section", Block | Special },
            { "nav", Block | Special },
            { "aside", Block | Special },
            { "header", Block | Special },
            { "footer", Block | Special },
            { "address", Block | Special | KeepsItemSearch },
            { "center", Block | Special },
            { "figure", Block | Special },
            { "figcaption", Block | Special },
            { "details", Block | Special },
            { "summary", Block | Special },
            // Elements without content of their own.
            { "wbr", Void | Special },
            { "embed", Void | Special },
            { "input", Void | Special },
            { "source", Void | Special },
            { "track", Void | Special },
            // Elements HTML has no rule for: ordinary elements, which close
            // nothing and may hold blocks.
            { "cite", 0 },
            { "dfn", 0 },
            { "abbr", 0 },
            { "data", 0 },
            { "var", 0 },
            { "mark", 0 },
            { "ins", 0 },
            { "bdi", 0 },
            { "bdo", 0 },
            { "label", 0 },
            { "picture", 0 },
            { "video", 0 },
            { "audio", 0 },
            { "canvas", 0 },
            { "meter", 0 },
            { "progress", 0 },
            { "output", 0 },
        };
        std::vector<Tag> made;
        for (const auto &[name, flags] : table)
            made.push_back({ name, flags, QByteArray(name) });
        return made;
    }();
    return tags;
}

// Found among the few names with the same first letter and length: asked
// at every tag of a page, cheaper than hashing the name.
const Tag *FindTag(std::string_view name)
{
    constexpr size_t kLongest = 16;
    using Names = std::array<std::array<std::vector<const Tag *>, kLongest>, 26>;
    static const Names byLetterAndLength = [] {
        Names made;
        for (const Tag &tag : Tags()) {
            Q_ASSERT(IsLowerAlpha(tag.name.front()) && tag.name.size() < kLongest);
            made[tag.name.front() - 'a'][tag.name.size()].push_back(&tag);
        }
        return made;
    }();
    if (name.empty() || name.size() >= kLongest || !IsLowerAlpha(name.front()))
        return nullptr;
    for (const Tag *tag : byLetterAndLength[name.front() - 'a'][name.size()]) {
        if (tag->name == name)
            return tag;
    }
    return nullptr;
}

// A name HTML leaves to pages and their scripts ("docs-warning"): a lower
// case letter first and a hyphen in it. Such elements follow no rule of their
// own in the tree building: ordinary elements. The names reserved for
// drawings and formulas are not among them.
bool IsCustomElementName(std::string_view name)
{
    static const std::string_view kReserved[] = { "annotation-xml", "color-profile", "font-face",
        "font-face-src", "font-face-uri", "font-face-format", "font-face-name", "missing-glyph" };
    if (name.empty() || !IsLowerAlpha(name.front()) || name.find('-') == std::string_view::npos)
        return false;
    for (std::string_view reserved : kReserved) {
        if (name == reserved)
            return false;
    }
    return true;
}

bool IsTagSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\t';
}

bool IsUnquotedValueChar(char c)
{
    return IsLowerAlpha(c) || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
        || c == '_' || c == '.' || c == ':' || c == '#' || c == '%' || c == ',';
}

// The character references the module's writers produce, and the named
// ones pages use most. Ended by ";", each is read as that name alone.
struct Reference
{
    std::string_view text;
    std::string_view utf8;
};
const Reference kReferences[] = { { "&amp;", "&" }, { "&lt;", "<" }, { "&gt;", ">" },
    { "&quot;", "\"" }, { "&#39;", "'" }, { "&#x27;", "'" }, { "&apos;", "'" },
    { "&nbsp;", "\u00a0" }, { "&copy;", "\u00a9" }, { "&reg;", "\u00ae" },
    { "&trade;", "\u2122" }, { "&mdash;", "\u2014" }, { "&ndash;", "\u2013" },
    { "&hellip;", "\u2026" }, { "&middot;", "\u00b7" }, { "&bull;", "\u2022" },
    { "&times;", "\u00d7" }, { "&divide;", "\u00f7" }, { "&deg;", "\u00b0" },
    { "&plusmn;", "\u00b1" }, { "&laquo;", "\u00ab" }, { "&raquo;", "\u00bb" },
    { "&lsquo;", "\u2018" }, { "&rsquo;", "\u2019" }, { "&ldquo;", "\u201c" },
    { "&rdquo;", "\u201d" }, { "&larr;", "\u2190" }, { "&rarr;", "\u2192" },
    { "&uarr;", "\u2191" }, { "&darr;", "\u2193" }, { "&harr;", "\u2194" },
    { "&lArr;", "\u21d0" }, { "&rArr;", "\u21d2" }, { "&hArr;", "\u21d4" },
    { "&Rarr;", "\u21a0" }, { "&le;", "\u2264" }, { "&ge;", "\u2265" }, { "&ne;", "\u2260" },
    { "&infin;", "\u221e" }, { "&sect;", "\u00a7" }, { "&para;", "\u00b6" },
    { "&euro;", "\u20ac" }, { "&pound;", "\u00a3" }, { "&yen;", "\u00a5" },
    { "&cent;", "\u00a2" }, { "&ensp;", "\u2002" }, { "&emsp;", "\u2003" },
    { "&thinsp;", "\u2009" }, { "&check;", "\u2713" }, { "&hearts;", "\u2665" },
    { "&star;", "\u2606" }, { "&starf;", "\u2605" } };

// Whether HTML reads the code point as itself, written raw or as a numeric
// reference: not a control, surrogate or noncharacter, and not one of the
// references HTML maps to other characters (0 and 0x80 to 0x9f). A line
// feed is left out too: right after <pre> HTML drops it.
bool IsPlainCodePoint(uint32_t code)
{
    if (code < 0x80)
        return (code >= 0x20 && code != 0x7f) || code == '\t';
    return code > 0x9f && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff)
        && !(code >= 0xfdd0 && code <= 0xfdef) && (code & 0xfffe) != 0xfffe;
}

// "&#61;" or "&#x3D;" at the start of `text` as a plain code point: the
// length of the reference, or 0. Only references ended by ";", with at most
// eight digits.
size_t NumericReference(std::string_view text, uint32_t *code)
{
    if (text.size() < 4 || text[0] != '&' || text[1] != '#')
        return 0;
    const bool hex = text[2] == 'x' || text[2] == 'X';
    size_t at = hex ? 3 : 2;
    const size_t first = at;
    uint32_t value = 0;
    for (; at < text.size() && at - first < 8; ++at) {
        const char c = text[at];
        uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            break;
        value = value * (hex ? 16 : 10) + digit;
    }
    if (at == first || at == text.size() || text[at] != ';' || !IsPlainCodePoint(value))
        return 0;
    *code = value;
    return at + 1;
}

void AppendUtf8(uint32_t code, QByteArray *out)
{
    if (code < 0x80) {
        out->append(static_cast<char>(code));
    } else if (code < 0x800) {
        out->append(static_cast<char>(0xc0 | (code >> 6)));
        out->append(static_cast<char>(0x80 | (code & 0x3f)));
    } else if (code < 0x10000) {
        out->append(static_cast<char>(0xe0 | (code >> 12)));
        out->append(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
        out->append(static_cast<char>(0x80 | (code & 0x3f)));
    } else {
        out->append(static_cast<char>(0xf0 | (code >> 18)));
        out->append(static_cast<char>(0x80 | ((code >> 12) & 0x3f)));
        out->append(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
        out->append(static_cast<char>(0x80 | (code & 0x3f)));
    }
}

// The length of the UTF-8 sequence at `p`, or 0 when it is invalid or
// encodes a character the HTML5 input rules treat specially (controls,
// surrogates, noncharacters).
size_t SequenceLength(const unsigned char *p, const unsigned char *end)
{
    const unsigned char c = *p;
    if (c < 0x80)
        return (c >= 0x20 && c != 0x7f) || c == '\n' || c == '\t' ? 1 : 0;
    size_t length = 0;
    uint32_t code = 0;
    if ((c & 0xe0) == 0xc0) {
        length = 2;
        code = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
        length = 3;
        code = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
        length = 4;
        code = c & 0x07;
    } else {
        return 0;
    }
    if (static_cast<size_t>(end - p) < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xc0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3f);
    }
    static const uint32_t kSmallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
    const bool invalid
        = code < kSmallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff);
    const bool special
        = code <= 0x9f || (code >= 0xfdd0 && code <= 0xfdef) || (code & 0xfffe) == 0xfffe;
    return invalid || special ? 0 : length;
}

// Whether eight bytes are all printable ASCII (0x20 to 0x7e).
bool ArePlainAscii(const char *bytes)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    uint64_t x = 0;
    std::memcpy(&x, bytes, sizeof(x));
    // Any byte below 0x20, any equal to 0x7f (zero once flipped), any
    // above: each test is exact for "any" where no byte has its high bit.
    const uint64_t below = (x - 0x20 * kOnes) & ~x & kHigh;
    const uint64_t flipped = x ^ (0x7f * kOnes);
    const uint64_t deletes = (flipped - kOnes) & ~flipped & kHigh;
    return ((x & kHigh) | below | deletes) == 0;
}

// Whether every character of [from, to) passes SequenceLength().
bool IsPlainRun(const char *from, const char *to)
{
    for (const char *q = from; q < to;) {
        if (to - q >= 8 && ArePlainAscii(q)) {
            q += 8;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(*q);
        if (c >= 0x20 && c < 0x7f) {
            ++q;
            continue;
        }
        const size_t length = SequenceLength(
            reinterpret_cast<const unsigned char *>(q), reinterpret_cast<const unsigned char *>(to));
        if (length == 0)
            return false;
        q += length;
    }
    return true;
}

} // namespace

// The tree building state of one read; the nodes go to a sink as they come.
class MHtmlFastReader::Reader
{
public:
    Reader(bool fragment, MHtmlSink *sink)
        : fragment_(fragment)
        , sink_(sink)
    {
        stage_ = fragment ? Stage::InBody : Stage::BeforeHtml;
        push(nullptr, Special); // the nameless root
    }

    // False when the reader declines.
    bool run(const QByteArray &utf8) { return read(utf8.constData(), utf8.size()) && finish(); }

    // Reads on through the next piece of the HTML; false when the reader
    // declines.
    bool read(const char *utf8, int size)
    {
        p_ = utf8;
        end_ = utf8 + size;
        while (p_ < end_) {
            const bool dropLineFeed = dropLineFeed_;
            dropLineFeed_ = false;
            endedInText_ = *p_ != '<';
            if (endedInText_) {
                if (!text(dropLineFeed))
                    return false;
            } else if (p_ + 1 < end_ && p_[1] == '/') {
                if (!endTag())
                    return false;
            } else if (p_ + 1 < end_ && p_[1] == '!') {
                if (!comment())
                    return false;
            } else if (!startTag()) {
                return false;
            }
        }
        return true;
    }

    // The same steps for a writer's elements, handed on without HTML text
    // (see Elements); each false when the reader declines.
    bool elementStart(std::string_view name, Attributes &&attributes, bool selfClosed,
        int attributeBytes)
    {
        dropLineFeed_ = false;
        const Tag *tag = FindTag(name);
        if (!tag)
            return false;
        // The first of two attributes of one name counts, and values are
        // read as HTML reads them, or not at all.
        for (auto it = attributes.begin(); it != attributes.end(); ++it) {
            if (!isPlainValue(it->second))
                return false;
            for (auto before = attributes.begin(); before != it; ++before) {
                if (before->first == it->first) {
                    it = attributes.erase(it) - 1;
                    break;
                }
            }
        }
        return openTag(*tag, std::move(attributes), selfClosed, attributeBytes);
    }
    // Whether a value reads as itself. A writer hands on the same value
    // (one array) for every block and span of a style: those met last are
    // known by their array, which is kept so that it is not another's.
    bool isPlainValue(const QByteArray &value)
    {
        const auto slot = (reinterpret_cast<quintptr>(value.constData()) >> 4) % plainValues_.size();
        QByteArray &known = plainValues_[slot];
        if (known.constData() == value.constData() && known.size() == value.size())
            return true;
        if (!IsPlainRun(value.constBegin(), value.constEnd()))
            return false;
        known = value;
        return true;
    }

    bool elementEnd(std::string_view name)
    {
        dropLineFeed_ = false;
        const Tag *tag = FindTag(name);
        return tag && closeTag(*tag);
    }
    bool elementText(const char *utf8, int size)
    {
        const bool dropLineFeed = dropLineFeed_;
        dropLineFeed_ = false;
        return size == 0 || textRun(utf8, utf8 + size, dropLineFeed, false);
    }

    // Whether the HTML read so far ends in a text, which more HTML might
    // go on with.
    bool endedInText() const { return endedInText_; }

    // The end of the text leaves the tree as it is: elements still open
    // end there, as the document's body and html element do.
    bool finish() const
    {
        return fragment_ || stage_ == Stage::InBody || stage_ == Stage::AfterBody
            || stage_ == Stage::AfterHtml;
    }

private:
    enum class Stage { BeforeHtml, BeforeHead, InHead, AfterHead, InBody, AfterBody, AfterHtml };

    struct Open
    {
        const Tag *tag; // null for the root
        unsigned flags;
        bool implied;
        int formattingWeight;
    };

    unsigned currentFlags() const { return stack_.back().flags; }

    void push(const Tag *tag, unsigned flags, bool implied = false, int formattingWeight = 0)
    {
        stack_.push_back({ tag, flags, implied, formattingWeight });
        phrasingOpen_ += (flags & Phrasing) ? 1 : 0;
        anchorsOpen_ += (flags & Anchor) ? 1 : 0;
        formatting_ += formattingWeight;
        implied_ += implied ? 1 : 0;
    }

    void pop()
    {
        const Open &open = stack_.back();
        phrasingOpen_ -= (open.flags & Phrasing) ? 1 : 0;
        anchorsOpen_ -= (open.flags & Anchor) ? 1 : 0;
        formatting_ -= open.formattingWeight;
        implied_ -= open.implied ? 1 : 0;
        stack_.pop_back();
        sink_->endElement();
    }

    // Whether the nesting bound in front of the HTML5 parser lets the
    // element open (mhtmlnesting.h): beyond it the parser would read the
    // tag as text. The html, head and body elements and an implied table
    // body do not count.
    bool withinNestingBound(const Tag &tag, int attributeBytes, int *formattingWeight) const
    {
        static const MHtmlNestingLimits limits;
        const int open = static_cast<int>(stack_.size()) - (fragment_ ? 1 : 3) - implied_;
        *formattingWeight = (tag.flags & Formatting) ? limits.formattingWeight(attributeBytes) : 0;
        return open < limits.maxDepth && formatting_ + *formattingWeight <= limits.maxFormatting;
    }

    // Hands the element on; one without content ends at once, any other
    // stays open until its end tag.
    void openElement(const Tag &tag, Attributes &&attributes, bool selfClosed, bool implied = false,
        int formattingWeight = 0)
    {
        sink_->startElement(tag.bytes, std::move(attributes), selfClosed);
        if (tag.flags & Void)
            sink_->endElement();
        else
            push(&tag, tag.flags, implied, formattingWeight);
    }

    // Decodes [from, to) into `out`: the references of kReferences and
    // numeric references to plain characters, and nothing but well-formed
    // characters.
    static bool decode(const char *from, const char *to, QByteArray *out)
    {
        out->reserve(static_cast<int>(to - from));
        const char *p = from;
        while (p < to) {
            const char *amp = static_cast<const char *>(std::memchr(p, '&', to - p));
            const char *runEnd = amp ? amp : to;
            if (!IsPlainRun(p, runEnd))
                return false;
            out->append(p, static_cast<int>(runEnd - p));
            if (!amp)
                break;
            const std::string_view rest(amp, to - amp);
            bool known = false;
            for (const Reference &reference : kReferences) {
                if (rest.substr(0, reference.text.size()) == reference.text) {
                    out->append(reference.utf8.data(), static_cast<int>(reference.utf8.size()));
                    p = amp + reference.text.size();
                    known = true;
                    break;
                }
            }
            if (known)
                continue;
            uint32_t code = 0;
            const size_t length = NumericReference(rest, &code);
            if (length == 0)
                return false;
            AppendUtf8(code, out);
            p = amp + length;
        }
        return true;
    }

    bool text(bool dropLineFeed)
    {
        const char *lt = static_cast<const char *>(std::memchr(p_, '<', end_ - p_));
        const char *to = lt ? lt : end_;
        const char *from = p_;
        p_ = to;
        return textRun(from, to, dropLineFeed, true);
    }

    // A text between two tags, written with references (`escaped`) or as
    // it reads.
    bool textRun(const char *from, const char *to, bool dropLineFeed, bool escaped)
    {
        if (dropLineFeed && *from == '\n')
            ++from;
        if (stage_ == Stage::BeforeHtml) {
            // White space before the document is dropped; other text
            // begins its body. A reference there may stand for white space
            // too, which HTML drops as well.
            while (from < to && IsTagSpace(*from))
                ++from;
            if (from != to && *from == '&')
                return false;
            if (from != to)
                implyDocument();
        }
        if (from == to)
            return true;
        if (stage_ != Stage::InBody)
            return false;
        // The line feed that lays out every block of an export is one
        // array. Other texts are decoded into the array of the last one
        // unless the sink holds that (a tree that keeps texts of its own
        // copies them), so that a page's texts cost no allocation each.
        static const QByteArray lineFeed("\n");
        const QByteArray *text = &lineFeed;
        if (to - from != 1 || *from != '\n') {
            if (text_.isDetached())
                text_.resize(0);
            else
                text_ = QByteArray();
            if (escaped) {
                if (!decode(from, to, &text_))
                    return false;
                text = &text_;
            } else {
                // Not copied: the sink copies the texts it keeps (Elements).
                if (!IsPlainRun(from, to))
                    return false;
                rawText_.setRawData(from, static_cast<uint>(to - from));
                text = &rawText_;
            }
        }
        // Rows and tables hold white space between their elements, nothing else.
        if (currentFlags() & TableRows) {
            for (char c : *text) {
                if (!IsTagSpace(c))
                    return false;
            }
        }
        sink_->text(*text);
        return true;
    }

    // "<!--text-->", read where the text ends at its first "--": the text
    // holds no "--" and does not begin with "-" or ">", which HTML reads in
    // ways of their own. Comments in the body only.
    bool comment()
    {
        const std::string_view rest(p_, static_cast<size_t>(end_ - p_));
        if (rest.substr(0, 4) != "<!--" || stage_ != Stage::InBody)
            return false;
        const std::string_view body = rest.substr(4);
        const size_t dashes = body.find("--");
        if (dashes == std::string_view::npos || body.substr(dashes, 3) != "-->")
            return false;
        const std::string_view content = body.substr(0, dashes);
        if (!content.empty() && (content.front() == '-' || content.front() == '>'))
            return false;
        const auto *from = reinterpret_cast<const unsigned char *>(content.data());
        const auto *to = from + content.size();
        for (const unsigned char *q = from; q < to;) {
            const size_t length = SequenceLength(q, to);
            if (length == 0)
                return false;
            q += length;
        }
        sink_->comment(QByteArray(content.data(), static_cast<int>(content.size())));
        p_ = body.data() + dashes + 3;
        return true;
    }

    // "<name", or null when the name is neither one of Tags() nor a custom
    // element's.
    const Tag *tagName()
    {
        const char *start = p_;
        while (p_ < end_ && (IsLowerAlpha(*p_) || (*p_ >= '0' && *p_ <= '9') || *p_ == '-'))
            ++p_;
        if (p_ == start || p_ == end_)
            return nullptr;
        const std::string_view name(start, p_ - start);
        if (const Tag *tag = FindTag(name))
            return tag;
        return customTag(name);
    }

    // The tag of a custom element, one per name and read; null for other
    // names, and past a number of names that no page has.
    const Tag *customTag(std::string_view name)
    {
        constexpr size_t kMostNames = 256;
        const auto found = customTags_.find(name);
        if (found != customTags_.end())
            return found->second.get();
        if (!IsCustomElementName(name) || customTags_.size() >= kMostNames)
            return nullptr;
        auto tag = std::make_unique<Tag>();
        tag->bytes = QByteArray(name.data(), static_cast<int>(name.size()));
        tag->name = std::string_view(tag->bytes.constData(), name.size());
        tag->flags = 0;
        const Tag *made = tag.get();
        customTags_.emplace(made->name, std::move(tag));
        return made;
    }

    // The attributes up to and including the tag's end; false when they are
    // not written as the writers write them.
    bool attributes(Attributes *out, bool *selfClosed)
    {
        while (p_ < end_) {
            const char c = *p_;
            if (c == '>') {
                ++p_;
                return true;
            }
            if (c == '/') {
                if (p_ + 1 >= end_ || p_[1] != '>')
                    return false;
                p_ += 2;
                *selfClosed = true;
                return true;
            }
            if (!IsTagSpace(c))
                return false;
            while (p_ < end_ && IsTagSpace(*p_))
                ++p_;
            if (p_ < end_ && *p_ != '>' && *p_ != '/' && !attribute(out))
                return false;
        }
        return false;
    }

    bool attribute(Attributes *out)
    {
        const char *start = p_;
        while (p_ < end_
            && (IsLowerAlpha(*p_) || (*p_ >= '0' && *p_ <= '9') || *p_ == '-' || *p_ == '_'
                || *p_ == ':'))
            ++p_;
        if (p_ == start || p_ == end_)
            return false;
        const QByteArray name = shared(&names_, start, p_, false);
        QByteArray value("");
        if (*p_ == '=') {
            ++p_;
            if (p_ == end_)
                return false;
            if (*p_ != '"' && *p_ != '\'')
                return unquotedValue(name, out);
            const char quote = *p_++;
            const char *close = static_cast<const char *>(std::memchr(p_, quote, end_ - p_));
            if (!close)
                return false;
            value = shared(&values_, p_, close, true);
            if (value.isNull())
                return false;
            p_ = close + 1;
        }
        if (p_ == end_ || !(IsTagSpace(*p_) || *p_ == '>' || *p_ == '/'))
            return false;
        add(name, value, out);
        return true;
    }

    // A value written without quotes ("id=7"), of the characters that need
    // none: HTML reads every character up to white space or ">" into it, a
    // "/" too, and decodes references.
    bool unquotedValue(const QByteArray &name, Attributes *out)
    {
        const char *start = p_;
        while (p_ < end_ && IsUnquotedValueChar(*p_))
            ++p_;
        if (p_ == start || p_ == end_ || !(IsTagSpace(*p_) || *p_ == '>'))
            return false;
        add(name, shared(&values_, start, p_, false), out);
        return true;
    }

    static void add(const QByteArray &name, const QByteArray &value, Attributes *out)
    {
        // The first of two attributes of one name counts.
        for (const auto &existing : *out) {
            if (existing.first == name)
                return;
        }
        out->emplace_back(name, value);
    }

    // The bytes [from, to), decoded when `decoded` (null when they do not
    // decode): the same array for the same bytes. Every block and span of
    // a page carries one of a few names and styles, which are then stored
    // once rather than once per element. Long or many values are not kept.
    // A key views bytes of its own, not the HTML, which may come in pieces
    // that do not outlive their read. The values met last are found again
    // by their length and ends, without hashing all their bytes (a block's
    // style is a hundred of them).
    struct Shared
    {
        QByteArray key;
        QByteArray value;
    };
    struct SharedBytes
    {
        std::unordered_map<std::string_view, Shared> byBytes;
        std::array<const Shared *, 64> recent {};
    };
    static size_t RecentSlot(std::string_view bytes)
    {
        uint64_t head = 0;
        uint64_t tail = 0;
        const size_t edge = std::min<size_t>(bytes.size(), 8);
        std::memcpy(&head, bytes.data(), edge);
        std::memcpy(&tail, bytes.data() + bytes.size() - edge, edge);
        const uint64_t mixed = (head ^ (tail * 31) ^ bytes.size()) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(mixed >> 58);
    }
    static QByteArray shared(SharedBytes *known, const char *from, const char *to, bool decoded)
    {
        constexpr size_t kLongest = 512;
        constexpr size_t kMost = 1024;
        const std::string_view bytes(from, static_cast<size_t>(to - from));
        const Shared *&recent = known->recent[RecentSlot(bytes)];
        if (recent && std::string_view(recent->key.constData(), recent->key.size()) == bytes)
            return recent->value;
        const auto found = known->byBytes.find(bytes);
        if (found != known->byBytes.end()) {
            recent = &found->second;
            return found->second.value;
        }
        QByteArray made;
        if (!decoded)
            made = QByteArray(from, static_cast<int>(bytes.size()));
        else if (!decode(from, to, &made))
            return QByteArray();
        if (made.isNull())
            made = QByteArray("");
        if (bytes.size() <= kLongest && known->byBytes.size() < kMost) {
            Shared kept { decoded ? QByteArray(from, static_cast<int>(bytes.size())) : made, made };
            const std::string_view key(kept.key.constData(), bytes.size());
            recent = &known->byBytes.emplace(key, std::move(kept)).first->second;
        }
        return made;
    }

    bool startTag()
    {
        ++p_;
        const Tag *tag = tagName();
        if (!tag)
            return false;
        const char *nameEnd = p_;
        // One list for every tag: the tree copies the attributes out and
        // leaves it its room.
        Attributes &attributes = attributes_;
        attributes.clear();
        bool selfClosed = false;
        if (!this->attributes(&attributes, &selfClosed))
            return false;
        return openTag(*tag, std::move(attributes), selfClosed, static_cast<int>(p_ - 1 - nameEnd));
    }

    // A start tag read: `attributeBytes` from the end of its name to its ">".
    bool openTag(const Tag &tag, Attributes &&attributes, bool selfClosed, int attributeBytes)
    {
        // Only void elements end at a self-closed tag.
        if (selfClosed && !(tag.flags & Void))
            return false;
        if (stage_ == Stage::BeforeHtml && !(tag.flags & DocumentPart))
            implyDocument();
        if (stage_ != Stage::InBody)
            return documentStartTag(tag, std::move(attributes), selfClosed);
        int weight = 0;
        if ((tag.flags & DocumentPart) || !withinNestingBound(tag, attributeBytes, &weight)
            || !placeInBody(tag))
            return false;
        openElement(tag, std::move(attributes), selfClosed, false, weight);
        dropLineFeed_ = (tag.flags & Pre) != 0;
        return true;
    }

    // Whether the element may open where the reader stands as its own child
    // of the current node; a row opening in a table first opens the implied
    // table body.
    bool placeInBody(const Tag &tag)
    {
        const unsigned here = currentFlags();
        if (here & TableRows) {
            if ((tag.flags & Row) && (here & Table)) {
                static const Tag *const body = FindTag("tbody");
                openElement(*body, Attributes(), false, true);
                return true;
            }
            return ((tag.flags & Row) && (here & RowGroup)) || ((tag.flags & Cell) && (here & Row))
                || ((tag.flags & RowGroup) && (here & Table));
        }
        if (tag.flags & (Row | RowGroup | Cell))
            return false;
        if ((tag.flags & Block) && phrasingOpen_ > 0)
            return false;
        if (tag.flags & ListItem) {
            // An open item would be closed by this one.
            for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
                if (it->flags & ListItem)
                    return false;
                if ((it->flags & Special) && !(it->flags & KeepsItemSearch))
                    break;
            }
        }
        return !((tag.flags & Anchor) && anchorsOpen_ > 0);
    }

    // A document that begins with its content: HTML makes up its html
    // element, an empty head and the body the content goes into.
    void implyDocument()
    {
        openElement(*FindTag("html"), Attributes(), false);
        openElement(*FindTag("head"), Attributes(), false);
        pop();
        openElement(*FindTag("body"), Attributes(), false);
        stage_ = Stage::InBody;
    }

    bool documentStartTag(const Tag &tag, Attributes &&attributes, bool selfClosed)
    {
        const std::string_view name = tag.name;
        const auto open = [&](Stage next) {
            openElement(tag, std::move(attributes), selfClosed);
            stage_ = next;
            return true;
        };
        if (stage_ == Stage::BeforeHtml && name == "html")
            return open(Stage::BeforeHead);
        if (stage_ == Stage::BeforeHead && name == "head")
            return open(Stage::InHead);
        if (stage_ == Stage::AfterHead && name == "body")
            return open(Stage::InBody);
        if (stage_ == Stage::InHead && name == "meta") {
            openElement(tag, std::move(attributes), selfClosed); // void: ends at once
            return true;
        }
        return false;
    }

    bool endTag()
    {
        p_ += 2;
        const Tag *tag = tagName();
        if (!tag || p_ == end_ || *p_ != '>')
            return false;
        ++p_;
        return closeTag(*tag);
    }

    bool closeTag(const Tag &tag)
    {
        if (tag.flags & Void)
            return false;
        const std::string_view name = tag.name;
        const auto close = [&](Stage next) {
            if (stack_.back().tag != &tag)
                return false;
            pop();
            stage_ = next;
            return true;
        };
        if (stage_ == Stage::InHead)
            return name == "head" && close(Stage::AfterHead);
        if (stage_ == Stage::AfterBody)
            return name == "html" && close(Stage::AfterHtml);
        if (stage_ != Stage::InBody)
            return false;
        if (name == "body")
            return !fragment_ && close(Stage::AfterBody);
        if (tag.flags & DocumentPart)
            return false;
        // The body the reader opened for a row ends with its table.
        if (stack_.back().implied && name == "table")
            pop();
        return close(Stage::InBody);
    }

    const char *p_ = nullptr;
    const char *end_ = nullptr;
    const bool fragment_;
    MHtmlSink *const sink_;
    QByteArray text_; // the text last decoded
    QByteArray rawText_; // views the text last handed on as it reads
    std::unordered_map<std::string_view, std::unique_ptr<Tag>> customTags_;
    // Attribute names and values read so far, by their bytes in the input.
    SharedBytes names_;
    SharedBytes values_;
    Stage stage_;
    std::vector<Open> stack_;
    int phrasingOpen_ = 0;
    int anchorsOpen_ = 0;
    int formatting_ = 0; // the weight of the open formatting elements
    int implied_ = 0; // implied table bodies open
    bool dropLineFeed_ = false;
    bool endedInText_ = false;
    Attributes attributes_; // of the start tag being read
    std::array<QByteArray, 64> plainValues_; // see isPlainValue()
};

MHtmlTree MHtmlFastReader::read(const QByteArray &utf8, bool fragment)
{
    MHtmlTreeBuilder tree;
    return Reader(fragment, &tree).run(utf8) ? tree.take() : MHtmlTree();
}

bool MHtmlFastReader::read(const QByteArray &utf8, bool fragment, MHtmlSink *sink)
{
    return Reader(fragment, sink).run(utf8);
}

MHtmlFastReader::Pieces::Pieces(MHtmlSink *sink)
    : reader_(std::make_unique<Reader>(false, sink))
{
}

MHtmlFastReader::Pieces::~Pieces() = default;

bool MHtmlFastReader::Pieces::read(const char *utf8, int size)
{
    // A piece that ends in a text would split it in two where the next
    // one goes on with it.
    declined_ = declined_ || !reader_->read(utf8, size) || reader_->endedInText();
    return !declined_;
}

bool MHtmlFastReader::Pieces::finish()
{
    declined_ = declined_ || !reader_->finish();
    return !declined_;
}

MHtmlFastReader::Elements::Elements(MHtmlSink *sink)
    : reader_(std::make_unique<Reader>(false, sink))
{
}

MHtmlFastReader::Elements::~Elements() = default;

bool MHtmlFastReader::Elements::start(
    std::string_view name, Attributes &&attributes, bool selfClosed, int attributeBytes)
{
    declined_ = declined_
        || !reader_->elementStart(name, std::move(attributes), selfClosed, attributeBytes);
    return !declined_;
}

bool MHtmlFastReader::Elements::end(std::string_view name)
{
    declined_ = declined_ || !reader_->elementEnd(name);
    return !declined_;
}

bool MHtmlFastReader::Elements::text(const char *utf8, int size)
{
    declined_ = declined_ || !reader_->elementText(utf8, size);
    return !declined_;
}

bool MHtmlFastReader::Elements::finish()
{
    declined_ = declined_ || !reader_->finish();
    return !declined_;
}

} // namespace silk
