#include "mdhtmlrenderer.h"

#include "mdbytescan_p.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// ---------------------------------------------------------------------------
// Escaping
// ---------------------------------------------------------------------------

// 0: copied; otherwise an index into kHtmlEntities.
const uint8_t *htmlEscapeTable()
{
    static uint8_t table[256];
    static bool filled = [] {
        table[static_cast<uint8_t>('"')] = 1;
        table[static_cast<uint8_t>('&')] = 2;
        table[static_cast<uint8_t>('\'')] = 3;
        table[static_cast<uint8_t>('<')] = 4;
        table[static_cast<uint8_t>('>')] = 5;
        return true;
    }();
    (void)filled;
    return table;
}

const char *const kHtmlEntities[] = { "", "&quot;", "&amp;", "&#39;", "&lt;", "&gt;" };

const uint8_t *hrefSafeTable()
{
    static uint8_t table[256];
    static bool filled = [] {
        for (int c = '0'; c <= '9'; ++c)
            table[c] = 1;
        for (int c = 'a'; c <= 'z'; ++c)
            table[c] = table[c - 'a' + 'A'] = 1;
        for (const char *p = "!#$%()*+,-./:;=?@_"; *p; ++p)
            table[static_cast<uint8_t>(*p)] = 1;
        return true;
    }();
    (void)filled;
    return table;
}

MdHtmlState *stateOf(void *data)
{
    return static_cast<MdHtmlState *>(data);
}

bool isEmpty(const MdBuffer *b)
{
    return !b || !b->size;
}

std::string_view textOf(const MdBuffer *b)
{
    return b ? std::string_view(reinterpret_cast<const char *>(b->data), b->size)
             : std::string_view();
}

void appendBuffer(MdBuffer *out, const MdBuffer *b)
{
    if (b)
        out->append(b->data, b->size);
}

void escapeBuffer(MdBuffer *out, const MdBuffer *b)
{
    if (b)
        escapeHtml(out, b->data, b->size);
}

// "<br/>" or "<br />": the break the save path writes for an empty block.
bool isSelfClosedBreak(const uint8_t *bytes, size_t n)
{
    static const char kBreak[] = "<br/>";
    static const char kSpacedBreak[] = "<br />";
    return (n == sizeof(kBreak) - 1 && std::memcmp(bytes, kBreak, n) == 0)
        || (n == sizeof(kSpacedBreak) - 1 && std::memcmp(bytes, kSpacedBreak, n) == 0);
}

void writeAddress(MdBuffer *out, const MdBuffer *link, void *data)
{
    if (stateOf(data)->flags & MdHtmlFlags::AddressesAsWritten)
        escapeBuffer(out, link);
    else
        escapeHref(out, link->data, link->size);
}

// Where the content of the innermost open block starts, when it is written
// to `out`; otherwise `out` holds nothing but the content being written.
size_t contentStart(const MdHtmlState *state, const MdBuffer *out)
{
    if (state->openBlocks.empty() || state->openBlocks.back().out != out)
        return 0;
    return state->openBlocks.back().contentStart;
}

// Blocks are separated by one line feed once their container's content
// holds anything.
void separate(MdBuffer *out, void *data)
{
    if (out->size > contentStart(stateOf(data), out))
        out->appendChar('\n');
}

// Writes open + content + close for the simple span elements, failing on
// empty content as the parser expects.
int wrapSpan(MdBuffer *out, const MdBuffer *content, const char *open, const char *close)
{
    if (isEmpty(content))
        return 0;
    out->appendString(open);
    appendBuffer(out, content);
    out->appendString(close);
    return 1;
}

bool isAsciiSpace(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// ---------------------------------------------------------------------------
// Block operations
// ---------------------------------------------------------------------------

// The class names the language (the info string's first word); the whole
// info string follows in "data-info" when it says more.
void onCodeBlock(MdBuffer *out, const MdBuffer *text, const MdBuffer *info, void *data)
{
    separate(out, data);
    if (!isEmpty(info)) {
        size_t word = 0;
        while (word < info->size && info->data[word] != ' ')
            ++word;
        out->appendString("<pre><code class=\"language-");
        escapeHtml(out, info->data, word);
        if (word < info->size) {
            out->appendString("\" data-info=\"");
            escapeBuffer(out, info);
        }
        out->appendString("\">");
    } else {
        out->appendString("<pre><code>");
    }
    escapeBuffer(out, text);
    out->appendString("</code></pre>\n");
}

void onFrontMatter(MdBuffer *out, const MdBuffer *text, void *data)
{
    separate(out, data);
    out->appendString("<pre class=\"front-matter\"><code>");
    escapeBuffer(out, text);
    out->appendString("</code></pre>\n");
}

// The tag with its "0" made the level: printf costs more than the heading.
void appendHeadingTag(MdBuffer *out, const char *tag, int level)
{
    if (level < 1 || level > 9) {
        out->appendFormat(tag[1] == '/' ? "</h%d>\n" : "<h%d>", level);
        return;
    }
    const size_t at = out->size;
    out->appendString(tag);
    out->data[at + (tag[1] == '/' ? 3 : 2)] = static_cast<uint8_t>('0' + level);
}

void onRule(MdBuffer *out, void *data)
{
    separate(out, data);
    out->appendString("<hr/>\n");
}

void appendCellAlignment(MdBuffer *out, int flags)
{
    switch (flags & MdTableFlags::AlignMask) {
    case MdTableFlags::AlignCenter:
        out->appendString(" style=\"text-align: center\">");
        break;
    case MdTableFlags::AlignLeft:
        out->appendString(" style=\"text-align: left\">");
        break;
    case MdTableFlags::AlignRight:
        out->appendString(" style=\"text-align: right\">");
        break;
    default:
        out->appendString(">");
    }
}

// The blocks that are their tags around their content, and whether a line
// feed separates them from a block before them.
struct BlockTags
{
    bool separated;
    const char *open;
    const char *close;
};

BlockTags tagsOf(MdBlock kind, int flags)
{
    const bool ordered = flags & MdListFlags::Ordered;
    const bool header = flags & MdTableFlags::HeaderCell;
    switch (kind) {
    case MdBlock::Paragraph:
        return { true, "<p>", "</p>\n" };
    case MdBlock::Quote:
        return { true, "<blockquote>\n", "</blockquote>\n" };
    case MdBlock::List:
        return { true, ordered ? "<ol>\n" : "<ul>\n", ordered ? "</ol>\n" : "</ul>\n" };
    case MdBlock::ListItem:
        return { false, "<li>", "</li>\n" };
    case MdBlock::Table:
        return { true, "<table>\n", "</table>\n" };
    case MdBlock::TableHead:
        return { true, "<thead>\n", "</thead>\n" };
    case MdBlock::TableBody:
        return { true, "<tbody>\n", "</tbody>\n" };
    case MdBlock::TableRow:
        return { false, "<tr>\n", "</tr>\n" };
    case MdBlock::TableCell:
        return { false, header ? "<th" : "<td", header ? "</th>\n" : "</td>\n" };
    case MdBlock::Heading:
        break;
    }
    return { true, "", "" };
}

void openBlock(MdBuffer *out, MdBlock kind, int flags, long number, void *data)
{
    MdHtmlState *state = stateOf(data);
    const BlockTags tags = tagsOf(kind, flags);
    if (tags.separated)
        separate(out, data);
    if (kind == MdBlock::Heading && number <= state->headingIdLevel)
        out->appendFormat("<h%ld id=\"toc_%d\">", number, state->headingCount++);
    else if (kind == MdBlock::Heading)
        appendHeadingTag(out, "<h0>", static_cast<int>(number));
    else if (kind == MdBlock::List && (flags & MdListFlags::Ordered) && number != 1)
        out->appendFormat("<ol start=\"%ld\">\n", number);
    else
        out->appendString(tags.open);
    if (kind == MdBlock::TableCell)
        appendCellAlignment(out, flags);
    state->openBlocks.push_back({ out, out->size });
}

// A paragraph shows its content without the blanks it opens with, and
// nothing at all when that leaves nothing (false: the paragraph is gone).
bool trimParagraph(MdBuffer *out, size_t start)
{
    size_t i = start;
    while (i < out->size && isAsciiSpace(out->data[i]))
        ++i;
    if (i == out->size) {
        out->size = start - std::strlen("<p>");
        return false;
    }
    if (i > start) {
        std::memmove(out->data + start, out->data + i, out->size - i);
        out->size -= i - start;
    }
    return true;
}

void closeBlock(MdBuffer *out, MdBlock kind, int flags, long number, void *data)
{
    MdHtmlState *state = stateOf(data);
    const size_t start = state->openBlocks.back().contentStart;
    state->openBlocks.pop_back();
    if (kind == MdBlock::Paragraph && !trimParagraph(out, start))
        return;
    // An item's content ends without the line feed of its last block.
    while (kind == MdBlock::ListItem && out->size > start && out->data[out->size - 1] == '\n')
        --out->size;
    if (kind == MdBlock::Heading)
        appendHeadingTag(out, "</h0>\n", static_cast<int>(number));
    else
        out->appendString(tagsOf(kind, flags).close);
}

void onFootnotes(MdBuffer *out, const MdBuffer *content, void *data)
{
    separate(out, data);
    out->appendString("<div class=\"footnotes\">\n<hr/>\n<ol>\n");
    appendBuffer(out, content);
    out->appendString("\n</ol>\n</div>\n");
}

void onFootnoteDef(MdBuffer *out, const MdBuffer *content, unsigned number, void *)
{
    out->appendFormat("\n<li id=\"fn%u\">\n", number);
    size_t split = content ? content->size : 0;
    bool hasParagraphEnd = false;
    if (content) {
        static const char kEnd[] = "</p>";
        const size_t n = sizeof(kEnd) - 1;
        for (size_t i = 0; i + n <= content->size; ++i) {
            if (content->data[i] == '<' && std::memcmp(content->data + i, kEnd, n) == 0) {
                split = i;
                hasParagraphEnd = true;
                break;
            }
        }
        out->append(content->data, split);
    }
    if (hasParagraphEnd) {
        out->appendFormat("&nbsp;<a href=\"#fnref%u\" rev=\"footnote\">&#8617;</a>", number);
        out->append(content->data + split, content->size - split);
    }
    out->appendString("</li>\n");
}

// Source shown as the text it is, in a block of its own that is saved as it
// stands.
void writeSourceAsText(MdBuffer *out, const uint8_t *source, size_t n)
{
    out->appendString("<pre class=\"html\"><code>");
    escapeHtml(out, source, n);
    out->appendString("\n</code></pre>\n");
}

// An HTML block's lines without the blanks (at most three) that all of them
// stand indented by: that indentation is where the block stood, in a list
// item the columns between the item's content and the block's indentation.
void writeHtmlBlockAsText(MdBuffer *out, const uint8_t *html, size_t n)
{
    const auto nextLine = [html, n](size_t line) {
        const void *feed = std::memchr(html + line, '\n', n - line);
        return feed ? static_cast<size_t>(static_cast<const uint8_t *>(feed) - html) + 1 : n;
    };
    size_t indent = 3;
    for (size_t line = 0; line < n; line = nextLine(line)) {
        size_t blanks = 0;
        while (line + blanks < n && blanks < indent && html[line + blanks] == ' ')
            ++blanks;
        if (line + blanks < n && html[line + blanks] != '\n')
            indent = blanks; // a line that is not blank
    }
    std::string text;
    for (size_t line = 0; line < n;) {
        const size_t end = nextLine(line);
        size_t from = line;
        while (from < end && from < line + indent && html[from] == ' ')
            ++from;
        text.append(reinterpret_cast<const char *>(html + from), end - from);
        line = end;
    }
    writeSourceAsText(out, reinterpret_cast<const uint8_t *>(text.data()), text.size());
}

void onHtmlBlock(MdBuffer *out, const MdBuffer *text, void *data)
{
    if (!text)
        return;
    size_t begin = 0;
    size_t end = text->size;
    while (begin < end && text->data[begin] == '\n')
        ++begin;
    while (end > begin && text->data[end - 1] == '\n')
        --end;
    if (begin == end)
        return;
    separate(out, data);
    const uint8_t *html = text->data + begin;
    const size_t n = end - begin;
    if ((stateOf(data)->flags & MdHtmlFlags::HtmlAsText) && !isSelfClosedBreak(html, n)) {
        writeHtmlBlockAsText(out, html, n);
        return;
    }
    out->append(html, n);
    out->appendChar('\n');
}

void onSourceBlock(MdBuffer *out, const MdBuffer *text, void *data)
{
    size_t n = text->size;
    while (n > 0 && (text->data[n - 1] == '\n' || text->data[n - 1] == '\r'))
        --n;
    separate(out, data);
    writeSourceAsText(out, text->data, n);
}

// ---------------------------------------------------------------------------
// Span operations
// ---------------------------------------------------------------------------

int onAutolink(MdBuffer *out, const MdBuffer *link, int kind, void *data)
{
    if (isEmpty(link))
        return 0;
    out->appendString("<a href=\"");
    if (kind == MdAutolinkKind::Email)
        out->appendString("mailto:");
    writeAddress(out, link, data);
    out->appendString("\">");
    // The link shows the address as written, "mailto:" and all.
    escapeHtml(out, link->data, link->size);
    out->appendString("</a>");
    return 1;
}

int onCodeSpan(MdBuffer *out, const MdBuffer *text, void *)
{
    out->appendString("<code>");
    escapeBuffer(out, text);
    out->appendString("</code>");
    return 1;
}

int onStrong(MdBuffer *out, const MdBuffer *content, void *)
{
    return wrapSpan(out, content, "<strong>", "</strong>");
}

int onEmphasis(MdBuffer *out, const MdBuffer *content, void *)
{
    return wrapSpan(out, content, "<em>", "</em>");
}

int onUnderline(MdBuffer *out, const MdBuffer *content, void *)
{
    return wrapSpan(out, content, "<u>", "</u>");
}

int onHighlight(MdBuffer *out, const MdBuffer *content, void *)
{
    return wrapSpan(out, content, "<mark>", "</mark>");
}

int onQuote(MdBuffer *out, const MdBuffer *content, void *)
{
    return wrapSpan(out, content, "<q>", "</q>");
}

int onImage(
    MdBuffer *out, const MdBuffer *link, const MdBuffer *title, const MdBuffer *alt, void *data)
{
    if (isEmpty(link))
        return 0;
    out->appendString("<img src=\"");
    writeAddress(out, link, data);
    out->appendString("\" alt=\"");
    escapeBuffer(out, alt);
    if (!isEmpty(title)) {
        out->appendString("\" title=\"");
        escapeBuffer(out, title);
    }
    out->appendString("\"/>");
    return 1;
}

// Marked as the markdown's own hard break: a "<br/>" written in the page
// is the save path's mark of an empty block.
int onLineBreak(MdBuffer *out, void *)
{
    out->appendString("<br class=\"hard\"/>\n");
    return 1;
}

void appendLinkStart(
    MdBuffer *out, const MdBuffer *link, const MdBuffer *title, int spaced, void *data)
{
    out->appendString("<a href=\"");
    if (!isEmpty(link))
        writeAddress(out, link, data);
    if (!isEmpty(title)) {
        out->appendString("\" title=\"");
        escapeBuffer(out, title);
    }
    if (spaced)
        out->appendString("\" class=\"spaced");
    out->appendString("\">");
}

// An HTML reader meeting "<a" inside an open link closes that link for good,
// so the text after a link written inside link text would lose the outer
// address. The outer link is closed before each inner one and opened again
// after it: every character keeps the address of its innermost link.
void appendLinkWithInnerLinks(MdBuffer *out, std::string_view text, const MdBuffer *link,
    const MdBuffer *title, int spaced, void *data)
{
    size_t done = 0;
    while (done < text.size()) {
        size_t inner = text.find("<a ", done);
        const size_t innerEnd = inner == std::string_view::npos ? inner : text.find("</a>", inner);
        if (innerEnd == std::string_view::npos)
            inner = text.size(); // no complete inner link left: the rest is plain content
        if (inner > done) {
            appendLinkStart(out, link, title, spaced, data);
            out->append(text.data() + done, inner - done);
            out->appendString("</a>");
        }
        if (inner == text.size())
            break;
        const size_t next = innerEnd + std::strlen("</a>");
        out->append(text.data() + inner, next - inner);
        done = next;
    }
}

// Whether link text shows nothing but break marks: the marks, the line feeds
// next to them and emphasis around them. The editor splits the block at each
// mark and drops such line feeds, so the link would hold no character and
// vanish with its address.
bool showsBreakMarksAlone(std::string_view text)
{
    static const std::array<std::string_view, 8> kMarks
        = { "<br/>", "<br />", "<strong>", "</strong>", "<em>", "</em>", "<del>", "</del>" };
    bool breaks = false;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '\n') {
            ++i;
            continue;
        }
        const auto mark = std::find_if(kMarks.begin(), kMarks.end(),
            [&](std::string_view m) { return text.substr(i, m.size()) == m; });
        if (mark == kMarks.end())
            return false;
        breaks = breaks || mark - kMarks.begin() < 2;
        i += mark->size();
    }
    return breaks;
}

int onLink(MdBuffer *out, const MdBuffer *content, const MdBuffer *link, const MdBuffer *title,
    int spaced, void *data)
{
    const std::string_view text = textOf(content);
    // Its brackets and address then stay the page's text.
    if ((stateOf(data)->flags & MdHtmlFlags::HtmlAsText) && showsBreakMarksAlone(text))
        return 0;
    if (text.find("<a ") != std::string_view::npos) {
        appendLinkWithInnerLinks(out, text, link, title, spaced, data);
        return 1;
    }
    appendLinkStart(out, link, title, spaced, data);
    appendBuffer(out, content);
    out->appendString("</a>");
    return 1;
}

int onStrongEmphasis(MdBuffer *out, const MdBuffer *content, void *)
{
    return wrapSpan(out, content, "<strong><em>", "</em></strong>");
}

int onStrikethrough(MdBuffer *out, const MdBuffer *content, void *)
{
    return wrapSpan(out, content, "<del>", "</del>");
}

int onSuperscript(MdBuffer *out, const MdBuffer *content, void *)
{
    return wrapSpan(out, content, "<sup>", "</sup>");
}

void openSpan(MdBuffer *out, MdSpan kind, void *)
{
    if (kind == MdSpan::Superscript)
        out->appendString("<sup>");
}

void closeSpan(MdBuffer *out, MdSpan kind, void *)
{
    if (kind == MdSpan::Superscript)
        out->appendString("</sup>");
}

int onFootnoteRef(MdBuffer *out, unsigned number, void *)
{
    out->appendFormat("<sup id=\"fnref%u\"><a href=\"#fn%u\" rel=\"footnote\">%u</a></sup>", number,
        number, number);
    return 1;
}

// Formulas are written as the elements the node tree reads, not as
// backslash delimiters: a later pass could not tell those from backslashes
// that code, pictures or raw HTML carry, and would eat or change their text.
int onMath(MdBuffer *out, const MdBuffer *text, int display, void *)
{
    out->appendString(display ? "<time type=\"block\">" : "<time type=\"span\">");
    escapeBuffer(out, text);
    out->appendString("</time>");
    return 1;
}

int onInlineHtml(MdBuffer *out, const MdBuffer *text, void *data)
{
    const unsigned flags = stateOf(data)->flags;
    if (flags & MdHtmlFlags::SkipHtml)
        return 1;
    const bool asText
        = (flags & MdHtmlFlags::HtmlAsText) && text && !isSelfClosedBreak(text->data, text->size);
    if (asText) {
        out->appendString("<kbd>");
        escapeBuffer(out, text);
        out->appendString("</kbd>");
    } else if (flags & MdHtmlFlags::EscapeHtml) {
        escapeBuffer(out, text);
    } else {
        appendBuffer(out, text);
    }
    return 1;
}

int onEscape(MdBuffer *out, const MdBuffer *text, void *data)
{
    if (isEmpty(text))
        return 0;
    // Written as text like any other ("<" as "&lt;"), so that the XHTML
    // stays well-formed and the module's own reader takes it.
    const bool marked = !(stateOf(data)->flags & MdHtmlFlags::EscapesUnmarked);
    if (marked)
        out->appendString("<samp>");
    escapeBuffer(out, text);
    if (marked)
        out->appendString("</samp>");
    return 1;
}

void onEntity(MdBuffer *out, const MdBuffer *text, void *data)
{
    const MdEntityCheck known = stateOf(data)->knownEntity;
    if (known && !known(text->data, text->size))
        escapeBuffer(out, text);
    else
        appendBuffer(out, text);
}

void onText(MdBuffer *out, const MdBuffer *text, void *)
{
    escapeBuffer(out, text);
}

} // namespace

void escapeHtml(MdBuffer *out, const uint8_t *bytes, size_t n)
{
    const uint8_t *table = htmlEscapeTable();
    // '"' and '&' are the bytes b with b | 4 == '&'; '<' and '>' those with
    // b | 2 == '>'.
    const auto mayEscape = [](auto block) {
        return mdBytesEqualWith(block, 4, '&') | mdBytesEqualWith(block, 2, '>')
            | mdBytesEqual(block, '\'');
    };
    size_t i = 0;
    while (i < n) {
        size_t start = i;
        i = mdNextMarked(bytes, i, n, table, mayEscape);
        if (start == 0 && i == n) {
            out->append(bytes, n);
            return;
        }
        out->append(bytes + start, i - start);
        if (i < n)
            out->appendString(kHtmlEntities[table[bytes[i++]]]);
    }
}

void escapeHref(MdBuffer *out, const uint8_t *bytes, size_t n)
{
    static const char kHex[] = "0123456789ABCDEF";
    static const auto unsafe = [] {
        std::array<uint8_t, 256> marks {};
        const uint8_t *safe = hrefSafeTable();
        for (size_t c = 0; c < marks.size(); ++c)
            marks[c] = !safe[c];
        return marks;
    }();
    // Every byte outside "!" to "~", and the punctuation not in the safe set.
    const auto mayBeUnsafe = [](auto block) {
        return (~mdBytesInRange(block, '!', '~' - '!') & 0xFFFF) | mdBytesEqual(block, '"')
            | mdBytesEqual(block, '&') | mdBytesEqual(block, '\'')
            | mdBytesInRange(block, '<', '>' - '<') | mdBytesInRange(block, '[', '^' - '[')
            | mdBytesEqual(block, '`') | mdBytesInRange(block, '{', '~' - '{');
    };
    size_t i = 0;
    while (i < n) {
        size_t start = i;
        i = mdNextMarked(bytes, i, n, unsafe.data(), mayBeUnsafe);
        out->append(bytes + start, i - start);
        if (i >= n)
            break;
        const uint8_t c = bytes[i++];
        if (c == '&') {
            out->appendString("&amp;");
        } else if (c == '\'') {
            out->appendString("&#x27;");
        } else {
            const char hex[3] = { '%', kHex[c >> 4], kHex[c & 0xF] };
            out->append(hex, 3);
        }
    }
}

MdRenderer *createHtmlRenderer(unsigned flags, int headingIdLevel)
{
    auto *state = new MdHtmlState;
    state->flags = flags;
    state->headingIdLevel = headingIdLevel;

    auto *r = new MdRenderer;
    r->state = state;
    r->onCodeBlock = onCodeBlock;
    r->onFrontMatter = onFrontMatter;
    r->onRule = onRule;
    r->openBlock = openBlock;
    r->closeBlock = closeBlock;
    r->onFootnotes = onFootnotes;
    r->onFootnoteDef = onFootnoteDef;
    if (!(flags & (MdHtmlFlags::SkipHtml | MdHtmlFlags::EscapeHtml)))
        r->onHtmlBlock = onHtmlBlock;
    if (flags & MdHtmlFlags::HtmlAsText)
        r->onSourceBlock = onSourceBlock;
    r->onAutolink = onAutolink;
    r->onCodeSpan = onCodeSpan;
    r->onStrong = onStrong;
    r->onEmphasis = onEmphasis;
    r->onUnderline = onUnderline;
    r->onHighlight = onHighlight;
    r->onQuote = onQuote;
    r->onImage = onImage;
    r->onLineBreak = onLineBreak;
    r->onLink = onLink;
    r->onStrongEmphasis = onStrongEmphasis;
    r->onStrikethrough = onStrikethrough;
    r->onSuperscript = onSuperscript;
    r->openSpan = openSpan;
    r->closeSpan = closeSpan;
    r->onFootnoteRef = onFootnoteRef;
    r->onMath = onMath;
    r->onInlineHtml = onInlineHtml;
    r->onEscape = onEscape;
    // The page dialect copies entities; the editor's checks them.
    if (flags & MdHtmlFlags::HtmlAsText)
        r->onEntity = onEntity;
    r->onText = onText;
    return r;
}

void freeHtmlRenderer(MdRenderer *renderer)
{
    if (!renderer)
        return;
    delete static_cast<MdHtmlState *>(renderer->state);
    delete renderer;
}
