// The block grammar: what each line starts, in the recognition order of
// parseBlocks. Texts end with "\n" except, possibly, footnote contents.

#include <algorithm>
#include <cstring>

#include "mdparser_p.h"

namespace {

// The tags that open an HTML block of kind 6 (it ends at a blank line).
const char *const kBlockTags[] = { "address", "article", "aside", "base", "basefont", "blockquote",
    "body", "caption", "center", "col", "colgroup", "dd", "details", "dialog", "dir", "div", "dl",
    "dt", "fieldset", "figcaption", "figure", "footer", "form", "frame", "frameset", "h1", "h2",
    "h3", "h4", "h5", "h6", "head", "header", "hr", "html", "iframe", "legend", "li", "link",
    "main", "menu", "menuitem", "nav", "noframes", "ol", "optgroup", "option", "p", "param",
    "search", "section", "summary", "table", "tbody", "td", "tfoot", "th", "thead", "title", "tr",
    "track", "ul" };
constexpr int kBlockTagCount = sizeof(kBlockTags) / sizeof(kBlockTags[0]);
// The tags whose content is raw text: their block (kind 1) ends at the line
// holding the closing tag, blank lines included.
const char *const kRawTags[] = { "script", "pre", "style", "textarea" };
constexpr size_t kNotFound = SIZE_MAX;

bool equalsIgnoringCase(const uint8_t *data, const char *word, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (mdLower(data[i]) != static_cast<uint8_t>(word[i]))
            return false;
    }
    return true;
}

bool isTagNameIn(const uint8_t *name, size_t n, const char *const *tags, size_t count)
{
    // Names start with a letter (lower case in the lists): most tags differ
    // there, without measuring them.
    const uint8_t first = mdLower(name[0]);
    for (size_t i = 0; i < count; ++i) {
        if (static_cast<uint8_t>(tags[i][0]) == first && std::strlen(tags[i]) == n
            && equalsIgnoringCase(name, tags[i], n))
            return true;
    }
    return false;
}

bool isAsciiLetter(uint8_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isLineSpace(uint8_t c)
{
    return c == ' ' || c == '\t';
}

// Index after the "\n" that ends the line starting at i, or size.
size_t lineEndAfter(const uint8_t *data, size_t i, size_t size)
{
    const void *nl = std::memchr(data + i, '\n', size - i);
    return nl ? static_cast<size_t>(static_cast<const uint8_t *>(nl) - data) + 1 : size;
}
} // namespace

// Searches whose answers hold for every later start in one block text: a
// search from p that found f also answers every start in [p, f]. Blocks start
// in increasing order, so each text is scanned about once per search kind.
struct MdParserCore::HtmlEndCache
{
    struct Entry
    {
        size_t from = kNotFound;
        size_t found = 0;
    };
    template <class Search> size_t lookup(Entry &e, size_t p, Search search)
    {
        if (e.from != kNotFound && e.from <= p && p <= e.found)
            return e.found;
        e.from = p;
        e.found = search(p);
        return e.found;
    }
    // One per end text of the HTML block kinds 1 to 5.
    Entry ends[8];
};

// ---------------------------------------------------------------------------
// Line tests
// ---------------------------------------------------------------------------

size_t MdParserCore::leadingSpaces(const uint8_t *data, size_t size, size_t max) const
{
    size_t i = 0;
    while (i < size && i < max && isBlockSpace(data[i]))
        ++i;
    return i;
}

size_t MdParserCore::isEmptyLine(const uint8_t *data, size_t size) const
{
    size_t i = 0;
    while (i < size && data[i] != '\n') {
        if (!isBlockSpace(data[i]))
            return 0;
        ++i;
    }
    return i < size ? i + 1 : (i ? i : 0);
}

bool MdParserCore::isHorizontalRule(const uint8_t *data, size_t size) const
{
    size_t i = leadingSpaces(data, size, 4);
    if (i == 4 || i + 2 >= size)
        return false;
    const uint8_t c = data[i];
    if (c != '*' && c != '-' && c != '_')
        return false;
    size_t n = 0;
    for (; i < size && data[i] != '\n'; ++i) {
        if (data[i] == c)
            ++n;
        else if (!isBlockSpace(data[i]))
            return false;
    }
    return n >= 3;
}

bool MdParserCore::isAtxHeading(const uint8_t *data, size_t size) const
{
    // Up to three blanks may stand before the hashes, as before a rule.
    const size_t indent = leadingSpaces(data, size, 3);
    data += indent;
    size -= indent;
    if (!size || data[0] != '#')
        return false;
    if (extensions_ & MdExtensions::SpaceHeadings) {
        size_t level = 0;
        while (level < size && level < 6 && data[level] == '#')
            ++level;
        // "#" alone on its line is an empty heading.
        if (level < size && !isLineSpace(data[level]) && data[level] != '\n' && data[level] != '\r')
            return false;
    }
    return true;
}

int MdParserCore::isSetextUnderline(const uint8_t *data, size_t size) const
{
    // Up to three blanks may stand before the underline, as before a rule.
    const size_t indent = leadingSpaces(data, size, 3);
    data += indent;
    size -= indent;
    if (!size || (data[0] != '=' && data[0] != '-'))
        return 0;
    const uint8_t c = data[0];
    size_t i = 1;
    while (i < size && data[i] == c)
        ++i;
    while (i < size && data[i] == ' ')
        ++i;
    if (i < size && data[i] != '\n')
        return 0;
    return c == '=' ? 1 : 2;
}

size_t MdParserCore::isFenceLine(
    const uint8_t *data, size_t size, uint8_t *fenceChar, size_t *fenceLength) const
{
    size_t i = leadingSpaces(data, size, 4);
    if (i == 4 || i + 2 >= size)
        return 0;
    const uint8_t c = data[i];
    if (c != '`' && c != '~')
        return 0;
    size_t n = 0;
    while (i < size && data[i] == c) {
        ++n;
        ++i;
    }
    if (n < 3)
        return 0;
    const auto *lineEnd = static_cast<const uint8_t *>(std::memchr(data + i, '\n', size - i));
    if (!mdFenceInfoAllowed(c, data + i, lineEnd ? size_t(lineEnd - data) - i : size - i))
        return 0;
    *fenceChar = c;
    *fenceLength = n;
    return i;
}

// A fence is closed by a run of the same character, at least as long, with
// up to three spaces before it and nothing but spaces after it ("~~~a"
// closes none).
bool MdParserCore::closesFence(
    const uint8_t *data, size_t size, uint8_t fenceChar, size_t fenceLength) const
{
    uint8_t c = 0;
    size_t len = 0;
    size_t k = isFenceLine(data, size, &c, &len);
    if (!k || c != fenceChar || len < fenceLength)
        return false;
    while (k < size && data[k] == ' ')
        ++k;
    return k == size || data[k] == '\n';
}

size_t MdParserCore::quotePrefix(const uint8_t *data, size_t size) const
{
    size_t i = leadingSpaces(data, size, 3);
    if (i < size && data[i] == '>') {
        if (i + 1 < size && data[i + 1] == ' ')
            return i + 2;
        return i + 1;
    }
    return 0;
}

size_t MdParserCore::codePrefix(const uint8_t *data, size_t size) const
{
    return leadingSpaces(data, size, 4) == 4 ? 4 : 0;
}

// A list item's first line: up to three spaces, a bullet ("-", "+", "*")
// or one to nine digits and ".", then a space or the line end. The
// item's content stands at the column after the marker and the spaces after
// it (one space when there are five or more: the content is then indented
// code), or one column after the marker when the line holds nothing more.
bool MdParserCore::listMarker(const uint8_t *data, size_t size, ListMarker *marker) const
{
    const size_t indent = leadingSpaces(data, size, 4);
    if (indent > 3 || indent >= size)
        return false;
    size_t i = indent;
    ListMarker m;
    m.indent = indent;
    if (data[i] == '-' || data[i] == '+' || data[i] == '*') {
        m.kind = data[i];
        ++i;
    } else {
        while (i < size && i - indent < 10 && mdIsDigit(data[i]))
            ++i;
        // Only "." follows the number: a page saved before may hold "1)"
        // as text.
        if (i == indent || i - indent > 9 || i >= size || data[i] != '.')
            return false;
        m.ordered = true;
        m.kind = data[i];
        m.start = 0;
        for (size_t k = indent; k < i; ++k)
            m.start = m.start * 10 + (data[k] - '0');
        ++i;
    }
    // A tab after the marker may stand marked (the preparation took the line
    // for fenced code): it is a blank all the same, or "-\t~~~A" under a
    // tab-indented fence-like line is text.
    if (i < size && !isBlockSpace(data[i]) && data[i] != '\n')
        return false;
    if (!m.ordered && isHorizontalRule(data, size))
        return false;
    size_t spaces = 0;
    while (i + spaces < size && isBlockSpace(data[i + spaces]))
        ++spaces;
    m.empty = i + spaces >= size || data[i + spaces] == '\n';
    m.width = i + ((m.empty || spaces >= 5) ? 1 : spaces);
    *marker = m;
    return true;
}

// ---------------------------------------------------------------------------
// Blocks written around their content
// ---------------------------------------------------------------------------

void MdParserCore::openBlock(MdBuffer *ob, MdBlock kind, int flags, long number)
{
    ++openBlocks_;
    renderer_.openBlock(ob, kind, flags, number, data_);
}

void MdParserCore::closeBlock(MdBuffer *ob, MdBlock kind, int flags, long number)
{
    renderer_.closeBlock(ob, kind, flags, number, data_);
    --openBlocks_;
}

void MdParserCore::writeBlock(MdBuffer *ob, MdBlock kind, const MdBuffer *content)
{
    openBlock(ob, kind);
    ob->append(content->data, content->size);
    closeBlock(ob, kind);
}

// ---------------------------------------------------------------------------
// parseBlocks
// ---------------------------------------------------------------------------

// Text nested deeper than the limit is not parsed; it is written as one plain
// paragraph so that nothing of the page is lost.
void MdParserCore::writeBeyondLimit(MdBuffer *ob, const uint8_t *data, size_t size)
{
    while (size && data[size - 1] == '\n')
        --size;
    if (!size)
        return;
    MdBuffer *plain = newBuffer(64);
    writePlainSpans(plain, data, size);
    writeBlock(ob, MdBlock::Paragraph, plain);
    freeBuffer(plain);
}

void MdParserCore::parseBlocks(MdBuffer *ob, uint8_t *data, size_t size)
{
    if (isBeyondNestingLimit()) {
        writeBeyondLimit(ob, data, size);
        return;
    }
    HtmlEndCache htmlCache;
    ListMarker marker;
    // A tight list item's first paragraph is its bare text.
    bool bareParagraph = unwrapFirstParagraph_;
    unwrapFirstParagraph_ = false;
    const bool inItem = itemContent_;
    itemContent_ = false;
    size_t beg = 0;
    while (beg < size) {
        uint8_t *txt = data + beg;
        const size_t end = size - beg;
        size_t n = 0;
        if ((n = parseKeptDefinitions(ob, txt)) != 0) {
        } else if (isAtxHeading(txt, end)) {
            n = parseAtxHeading(ob, txt, end);
        } else if (renderer_.onHtmlBlock
            && (n = parseHtmlBlock(ob, data, size, beg, htmlCache)) != 0) {
        } else if ((n = isEmptyLine(txt, end)) != 0) {
        } else if (isHorizontalRule(txt, end)) {
            if (renderer_.onRule)
                renderer_.onRule(ob, data_);
            n = lineEndAfter(txt, 0, end);
        } else if ((extensions_ & MdExtensions::FencedCode)
            && (n = parseFencedCode(ob, txt, end)) != 0) {
        } else if ((extensions_ & MdExtensions::Tables) && (n = parseTable(ob, txt, end)) != 0) {
        } else if (quotePrefix(txt, end)) {
            n = parseQuote(ob, txt, end);
        } else if (!(extensions_ & MdExtensions::NoIndentedCode) && codePrefix(txt, end)) {
            n = parseIndentedCode(ob, txt, end);
        } else if (listMarker(txt, end, &marker)) {
            n = parseList(ob, txt, end, marker);
        } else {
            n = parseParagraph(ob, txt, end, bareParagraph, inItem);
        }
        bareParagraph = false;
        beg += n ? n : 1;
    }
}

// Unused definitions that start a block of the page itself, or of a quote
// or list item in it, are shown as the lines the user wrote and saved as
// such, so that every reader still takes them as definitions. Adjacent ones
// form one block. Returns the bytes of the text being read that they cover,
// 0 when no such definition starts at `data`.
size_t MdParserCore::parseKeptDefinitions(MdBuffer *ob, const uint8_t *data)
{
    KeptDefinition *first = renderer_.onSourceBlock ? keptDefinitionAt(data) : nullptr;
    // One in a quote is the quote's block once the quote has taken the
    // markers off its lines.
    if (!first || quotePrefix(data, static_cast<size_t>(first->end - data))
        || !savesAsQuoteDefinition(*first))
        return 0;
    KeptDefinition *last = first;
    KeptDefinition *end = keptDefinitions_.data() + keptDefinitions_.size();
    while (last + 1 != end && (last + 1)->begin == last->end
        && (last + 1)->inputBegin == last->inputEnd && (last + 1)->quoteDepth == first->quoteDepth
        && (last + 1)->indent == first->indent && savesAsQuoteDefinition(*(last + 1)))
        ++last;
    MdBuffer *work = takeWorkBuffer(1);
    appendKeptSource(work, *first, *last);
    renderer_.onSourceBlock(ob, work, data_);
    releaseWorkBuffer(1);
    return static_cast<size_t>(last->end - first->begin);
}

// A quote's definition is read on one line: one over several lines stands
// in a quote only as its lazy lines, and saved with the quote's markers it
// would be text naming its id. It is shown as text from the start.
bool MdParserCore::savesAsQuoteDefinition(const KeptDefinition &kept)
{
    if (!kept.quoteDepth || kept.end - kept.begin < 2)
        return true;
    return !std::memchr(kept.begin, '\n', static_cast<size_t>(kept.end - kept.begin) - 1);
}

// The kept definition that starts at `data` in the text being read, or null.
MdParserCore::KeptDefinition *MdParserCore::keptDefinitionAt(const uint8_t *data)
{
    if (keptDefinitionsAt_.empty())
        return nullptr;
    const auto it = keptDefinitionsAt_.find(data);
    return it == keptDefinitionsAt_.end() ? nullptr : it->second;
}

// Where the kept definitions stand in the prepared text, which no longer
// moves.
void MdParserCore::locateKeptDefinitions()
{
    keptDefinitionsAt_.clear();
    keptDefinitionsAt_.reserve(keptDefinitions_.size());
    for (KeptDefinition &kept : keptDefinitions_) {
        kept.begin = text_->data + kept.textBegin;
        kept.end = text_->data + kept.textEnd;
        keptDefinitionsAt_[kept.begin] = &kept;
    }
}

void MdParserCore::moveKeptDefinition(
    KeptDefinition *kept, const uint8_t *begin, const uint8_t *end)
{
    forgetKeptDefinition(kept);
    kept->begin = begin;
    kept->end = end;
    keptDefinitionsAt_[begin] = kept;
}

void MdParserCore::forgetKeptDefinition(KeptDefinition *kept)
{
    const auto it = keptDefinitionsAt_.find(kept->begin);
    if (it != keptDefinitionsAt_.end() && it->second == kept)
        keptDefinitionsAt_.erase(it);
}

// A kept definition's line shows as typed through the escapes before its
// span triggers; where the text is taken as it stands (code, formulas, HTML)
// they would show as backslashes the page does not hold. A kept definition
// stands only at a line start, and its escaped triggers open no such span
// inside it: its lines are found by the line starts in the text.
MdBuffer MdParserCore::withoutKeptEscapes(const uint8_t *data, size_t size, MdBuffer *work)
{
    const MdBuffer text = MdBuffer::view(data, size);
    std::vector<const uint8_t *> escapes;
    keptEscapesIn(data, size, &escapes);
    if (escapes.empty())
        return text;
    const uint8_t *end = data + size;
    work->size = 0;
    const uint8_t *from = data;
    for (const uint8_t *escape : escapes) {
        work->append(from, static_cast<size_t>(escape - from));
        from = escape + 1;
    }
    work->append(from, static_cast<size_t>(end - from));
    return MdBuffer::view(work->data, work->size);
}

// The escapes the preparation put into the kept definitions whose lines
// start in [data, data + size), in text order.
void MdParserCore::keptEscapesIn(
    const uint8_t *data, size_t size, std::vector<const uint8_t *> *escapes)
{
    if (keptEscapes_.empty() || keptDefinitionsAt_.empty())
        return;
    const uint8_t *end = data + size;
    for (const uint8_t *line = data; line < end;) {
        if (const KeptDefinition *kept = keptDefinitionAt(line))
            findKeptEscapes(*kept, end, escapes);
        const void *feed = std::memchr(line, '\n', static_cast<size_t>(end - line));
        if (!feed)
            break;
        line = static_cast<const uint8_t *>(feed) + 1;
    }
}

// Where the escapes of `kept` stand now, before `limit`: its lines are
// those the preparation wrote, their starts perhaps taken off.
void MdParserCore::findKeptEscapes(
    const KeptDefinition &kept, const uint8_t *limit, std::vector<const uint8_t *> *found) const
{
    size_t line = 0;
    const uint8_t *now = kept.begin;
    for (size_t e = kept.escapesBegin; e < kept.escapesEnd;) {
        if (now >= kept.end || now >= limit)
            return;
        const void *feed = std::memchr(now, '\n', static_cast<size_t>(kept.end - now));
        const uint8_t *lineEnd = feed ? static_cast<const uint8_t *>(feed) : kept.end;
        for (; e < kept.escapesEnd && keptEscapes_[e].line == line; ++e) {
            const size_t fromEnd = keptEscapes_[e].fromEnd;
            const uint8_t *escape = lineEnd - fromEnd;
            if (fromEnd <= static_cast<size_t>(lineEnd - now) && escape < limit && *escape == '\\')
                found->push_back(escape);
        }
        ++line;
        now = lineEnd + 1;
    }
}

// True when a definition taken out of the page stood between `from` and
// `to`, two places of the prepared text.
bool MdParserCore::definitionTakenBetween(const uint8_t *from, const uint8_t *to) const
{
    if (takenDefinitions_.empty() || from < text_->data || to > text_->data + text_->size)
        return false;
    const auto it = std::lower_bound(takenDefinitions_.begin(), takenDefinitions_.end(),
        static_cast<size_t>(from - text_->data));
    return it != takenDefinitions_.end() && *it <= static_cast<size_t>(to - text_->data);
}

// The input lines of the definitions from `first` to `last`, each without
// the quote markers of the quotes they stand in.
void MdParserCore::appendKeptSource(
    MdBuffer *work, const KeptDefinition &first, const KeptDefinition &last)
{
    const uint8_t *input = input_ + first.inputBegin;
    const size_t size = last.inputEnd - first.inputBegin;
    for (size_t beg = 0; beg < size;) {
        const size_t end = lineEndAfter(input, beg, size);
        size_t from = beg;
        size_t quotes = first.quoteDepth;
        size_t column = 0; // of the item indentation taken off
        for (;;) {
            const bool blank = from < end && (input[from] == ' ' || input[from] == '\t');
            const size_t next = blank && input[from] == '\t' ? (column / 4 + 1) * 4 : column + 1;
            if (blank && next <= first.indent) {
                column = next;
                ++from;
                continue;
            }
            const size_t marker = quotes ? quotePrefix(input + from, end - from) : 0;
            if (marker == 0)
                break;
            from += marker;
            --quotes;
        }
        work->append(input + from, end - from);
        beg = end;
    }
}

// ---------------------------------------------------------------------------
// Headings, HTML, code
// ---------------------------------------------------------------------------

size_t MdParserCore::parseAtxHeading(MdBuffer *ob, const uint8_t *data, size_t size)
{
    const size_t indent = leadingSpaces(data, size, 3);
    data += indent;
    size -= indent;
    size_t level = 0;
    while (level < size && level < 6 && data[level] == '#')
        ++level;
    size_t i = level;
    while (i < size && isLineSpace(data[i]))
        ++i;
    size_t end = i;
    while (end < size && data[end] != '\n')
        ++end;
    const size_t skip = end;
    while (end > i && isLineSpace(data[end - 1]))
        --end;
    // A closing run of hashes counts only after a blank (or as the whole
    // text): "C#" and "C\#" keep theirs.
    size_t closed = end;
    while (closed > i && data[closed - 1] == '#')
        --closed;
    if (closed < end && (closed == i || isLineSpace(data[closed - 1])))
        end = closed;
    while (end > i && isLineSpace(data[end - 1]))
        --end;
    const long number = static_cast<long>(level);
    openBlock(ob, MdBlock::Heading, 0, number);
    parseSpans(ob, data + i, end - i);
    closeBlock(ob, MdBlock::Heading, 0, number);
    return indent + skip;
}

namespace {

// True when an HTML reader takes [i, n) as a whole open tag (name, then
// attributes, then an optional "/" and ">"). `i` is after the name; returns
// the position after the ">" or 0.
size_t openTagEnd(const uint8_t *t, size_t i, size_t n)
{
    for (;;) {
        const size_t before = i;
        while (i < n && isLineSpace(t[i]))
            ++i;
        if (i < n && t[i] == '>')
            return i + 1;
        if (i + 1 < n && t[i] == '/' && t[i + 1] == '>')
            return i + 2;
        // An attribute needs white space before it.
        if (i == before || i >= n || !(isAsciiLetter(t[i]) || t[i] == '_' || t[i] == ':'))
            return 0;
        while (
            i < n && (mdIsAlnum(t[i]) || t[i] == '_' || t[i] == '.' || t[i] == ':' || t[i] == '-'))
            ++i;
        size_t k = i;
        while (k < n && isLineSpace(t[k]))
            ++k;
        if (k >= n || t[k] != '=')
            continue;
        ++k;
        while (k < n && isLineSpace(t[k]))
            ++k;
        if (k < n && (t[k] == '"' || t[k] == '\'')) {
            const uint8_t quote = t[k];
            const void *close = std::memchr(t + k + 1, quote, n - k - 1);
            if (!close)
                return 0;
            i = static_cast<size_t>(static_cast<const uint8_t *>(close) - t) + 1;
            continue;
        }
        const size_t valueStart = k;
        while (k < n && !isLineSpace(t[k]) && !std::strchr("\"'=<>`", t[k]))
            ++k;
        if (k == valueStart)
            return 0;
        i = k;
    }
}

bool onlySpacesFrom(const uint8_t *t, size_t i, size_t n)
{
    while (i < n && isLineSpace(t[i]))
        ++i;
    return i == n;
}

bool startsWith(const uint8_t *t, size_t n, const char *text)
{
    const size_t m = std::strlen(text);
    return n >= m && std::memcmp(t, text, m) == 0;
}

// The first "</script>", "</pre>", "</style>" or "</textarea>" at or after
// p (letters in any case), or size.
size_t findRawClosingTag(const uint8_t *text, size_t p, size_t size)
{
    while (p + 1 < size) {
        const void *lt = std::memchr(text + p, '<', size - p);
        if (!lt)
            return size;
        p = static_cast<size_t>(static_cast<const uint8_t *>(lt) - text);
        if (p + 1 < size && text[p + 1] == '/') {
            for (const char *tag : kRawTags) {
                const size_t n = std::strlen(tag);
                if (p + 2 + n < size && equalsIgnoringCase(text + p + 2, tag, n)
                    && text[p + 2 + n] == '>')
                    return p;
            }
        }
        ++p;
    }
    return size;
}

size_t findText(const uint8_t *text, size_t p, size_t size, const char *what)
{
    const size_t n = std::strlen(what);
    while (p + n <= size) {
        const void *hit = std::memchr(text + p, what[0], size - p - n + 1);
        if (!hit)
            return size;
        p = static_cast<size_t>(static_cast<const uint8_t *>(hit) - text);
        if (std::memcmp(text + p, what, n) == 0)
            return p;
        ++p;
    }
    return size;
}

// Where the end of an HTML block of `kind` (1 to 5) stands in `text` from
// `p` on: its raw-text element's closing tag, or its kind's closing text.
size_t findHtmlBlockEnd(int kind, const uint8_t *text, size_t p, size_t size)
{
    static const char *const kEnds[] = { nullptr, nullptr, "-->", "?>", ">", "]]>" };
    return kind == 1 ? findRawClosingTag(text, p, size) : findText(text, p, size, kEnds[kind]);
}

} // namespace

// The kind of HTML block a line opens, as an HTML-aware markdown reader
// sees it: 1 raw-text element (script, pre, style, textarea), 2 comment,
// 3 processing instruction, 4 declaration, 5 CDATA, 6 block-level tag,
// 7 any other whole tag alone on its line; 0 for none. Up to three spaces
// may come first.
int MdParserCore::htmlBlockKind(const uint8_t *data, size_t size) const
{
    const size_t indent = leadingSpaces(data, size, 4);
    if (indent > 3 || indent >= size)
        return 0;
    return mdHtmlBlockKind(data + indent, size - indent);
}

int mdHtmlBlockKind(const uint8_t *t, size_t size)
{
    if (size == 0 || t[0] != '<')
        return 0;
    const void *nl = std::memchr(t, '\n', size);
    const size_t n = nl ? static_cast<size_t>(static_cast<const uint8_t *>(nl) - t) : size;
    if (startsWith(t, n, "<!--"))
        return 2;
    if (startsWith(t, n, "<?"))
        return 3;
    if (startsWith(t, n, "<![CDATA["))
        return 5;
    if (n > 2 && t[1] == '!' && isAsciiLetter(t[2]))
        return 4;
    const bool closing = n > 1 && t[1] == '/';
    size_t i = closing ? 2 : 1;
    if (i >= n || !isAsciiLetter(t[i]))
        return 0;
    const size_t nameStart = i;
    while (i < n && (mdIsAlnum(t[i]) || t[i] == '-'))
        ++i;
    const size_t nameSize = i - nameStart;
    const bool raw = isTagNameIn(t + nameStart, nameSize, kRawTags, 4);
    const uint8_t after = i < n ? t[i] : '\n';
    if (!closing && raw && (isLineSpace(after) || after == '>' || after == '\n'))
        return 1;
    if (isTagNameIn(t + nameStart, nameSize, kBlockTags, kBlockTagCount)
        && (isLineSpace(after) || after == '>' || after == '\n'
            || (after == '/' && i + 1 < n && t[i + 1] == '>')))
        return 6;
    if (raw)
        return 0;
    size_t end = 0;
    if (closing) {
        while (i < n && isLineSpace(t[i]))
            ++i;
        end = i < n && t[i] == '>' ? i + 1 : 0;
    } else {
        end = openTagEnd(t, i, n);
    }
    return end && onlySpacesFrom(t, end, n) ? 7 : 0;
}

// An HTML block runs to the line that holds its kind's end (kinds 1 to 5,
// or the end of the text) or to the line before a blank line (kinds 6 and
// 7). A "<br/>" opening a line is the save path's mark of an empty block: a
// block of the tag alone, whatever follows it on the line.
size_t MdParserCore::parseHtmlBlock(
    MdBuffer *ob, const uint8_t *text, size_t size, size_t b, HtmlEndCache &cache)
{
    const uint8_t *data = text + b;
    const size_t n = size - b;
    size_t end = kNotFound;
    if (startsWith(data, n, "<br/>") || startsWith(data, n, "<br />")) {
        end = b + (data[3] == '/' ? 5 : 6);
        if (end >= size)
            return 0;
    } else {
        const int kind = htmlBlockKind(data, n);
        if (!kind)
            return 0;
        if (kind <= 5) {
            const size_t found = cache.lookup(
                cache.ends[kind], b, [&](size_t p) { return findHtmlBlockEnd(kind, text, p, size); });
            end = lineEndAfter(text, found, size);
        } else {
            end = lineEndAfter(text, b, size);
            while (end < size && !isEmptyLine(text + end, size - end))
                end = lineEndAfter(text, end, size);
        }
    }
    MdBuffer *work = takeWorkBuffer(0);
    const MdBuffer block = withoutKeptEscapes(data, end - b, work);
    renderer_.onHtmlBlock(ob, &block, data_);
    releaseWorkBuffer(0);
    return end - b;
}

// Fenced code gets its tabs back: a tab marker becomes "\t" and takes the
// spaces that stood for the rest of the tab with it.
void MdParserCore::writeCodeBlock(MdBuffer *ob, const uint8_t *code, size_t n, const uint8_t *info,
    size_t infoSize, bool frontMatter)
{
    if (frontMatter ? !renderer_.onFrontMatter : !renderer_.onCodeBlock)
        return;
    // A tab in the info string is blanks, as outside code: prepared as
    // code (where a fence seemed open), its marker ended no word, and the
    // language took the tab.
    MdBuffer infoText = MdBuffer::view(info, infoSize);
    std::string blankedInfo;
    if (tabMarkersWritten_ && mdNextTabMarker(info, 0, infoSize) < infoSize) {
        blankedInfo.assign(reinterpret_cast<const char *>(info), infoSize);
        for (char &c : blankedInfo) {
            if (static_cast<uint8_t>(c) >= kTabMarkerFirst && static_cast<uint8_t>(c) <= kTabMarkerLast)
                c = ' ';
        }
        infoText = MdBuffer::view(reinterpret_cast<const uint8_t *>(blankedInfo.data()), infoSize);
    }
    MdBuffer text = MdBuffer::view(code, n);
    MdBuffer *restored = nullptr;
    if (tabMarkersWritten_ && mdNextTabMarker(code, 0, n) < n) {
        restored = newBuffer(64);
        restored->grow(n);
        for (size_t i = 0; i < n; ++i) {
            if (code[i] < kTabMarkerFirst || code[i] > kTabMarkerLast) {
                restored->appendChar(code[i]);
                continue;
            }
            restored->appendChar('\t');
            for (size_t fill = code[i] - kTabMarkerFirst; fill && i + 1 < n && code[i + 1] == ' ';
                 --fill)
                ++i;
        }
        text = MdBuffer::view(restored->data, restored->size);
    }
    if (frontMatter)
        renderer_.onFrontMatter(ob, n ? &text : nullptr, data_);
    else
        renderer_.onCodeBlock(ob, n ? &text : nullptr, infoSize ? &infoText : nullptr, data_);
    freeBuffer(restored);
}

size_t MdParserCore::parseFencedCode(MdBuffer *ob, const uint8_t *data, size_t size)
{
    uint8_t fenceChar = 0;
    size_t fenceLength = 0;
    const size_t fenceEnd = isFenceLine(data, size, &fenceChar, &fenceLength);
    if (!fenceEnd)
        return 0;
    const size_t lineEnd = lineEndAfter(data, fenceEnd, size);
    const size_t textEnd = (lineEnd > 0 && data[lineEnd - 1] == '\n') ? lineEnd - 1 : lineEnd;
    // A tab around the info string is a blank, even one prepared as code.
    size_t infoBegin = fenceEnd;
    while (infoBegin < textEnd && isBlockSpace(data[infoBegin]))
        ++infoBegin;
    size_t infoEnd = textEnd;
    while (infoEnd > infoBegin && isBlockSpace(data[infoEnd - 1]))
        --infoEnd;

    const size_t codeBegin = lineEnd;
    size_t codeEnd = size;
    size_t end = size;
    for (size_t beg = codeBegin; beg < size;) {
        const size_t le = lineEndAfter(data, beg, size);
        if (closesFence(data + beg, le - beg, fenceChar, fenceLength)) {
            codeEnd = beg;
            end = le;
            break;
        }
        beg = le;
    }
    // Code lines lose as much indentation as the opening fence had.
    const size_t fenceIndent = leadingSpaces(data, size, 3);
    if (!fenceIndent) {
        writeCodeBlock(
            ob, data + codeBegin, codeEnd - codeBegin, data + infoBegin, infoEnd - infoBegin);
        return end;
    }
    MdBuffer *code = takeWorkBuffer(0);
    for (size_t beg = codeBegin; beg < codeEnd;) {
        const size_t le = lineEndAfter(data, beg, codeEnd);
        const size_t skip = leadingSpaces(data + beg, le - beg, fenceIndent);
        code->append(data + beg + skip, le - beg - skip);
        beg = le;
    }
    writeCodeBlock(ob, code->data, code->size, data + infoBegin, infoEnd - infoBegin);
    releaseWorkBuffer(0);
    return end;
}

// A front-matter block opens the page: a line "---", a line that is not
// blank, and the block runs to the next line "---" or "...". (A rule the
// save path writes is always followed by a blank line.) Kept verbatim.
size_t MdParserCore::parseFrontMatter(MdBuffer *ob, const uint8_t *data, size_t size)
{
    const auto isLine = [&](size_t begin, size_t end, const char *text) {
        const size_t n = std::strlen(text);
        size_t stop = end;
        while (stop > begin && (data[stop - 1] == '\n' || data[stop - 1] == ' '))
            --stop;
        return stop - begin == n && std::memcmp(data + begin, text, n) == 0;
    };
    const size_t first = lineEndAfter(data, 0, size);
    if (!isLine(0, first, "---") || first >= size || isEmptyLine(data + first, size - first))
        return 0;
    for (size_t beg = first; beg < size;) {
        const size_t end = lineEndAfter(data, beg, size);
        if (isLine(beg, end, "---") || isLine(beg, end, "...")) {
            writeCodeBlock(ob, data + first, beg - first, nullptr, 0, true);
            return end;
        }
        beg = end;
    }
    return 0;
}

size_t MdParserCore::parseIndentedCode(MdBuffer *ob, const uint8_t *data, size_t size)
{
    MdBuffer *work = takeWorkBuffer(0);
    size_t beg = 0;
    size_t code = 0; // the code up to its last line that is not blank
    while (beg < size) {
        const size_t end = lineEndAfter(data, beg, size);
        const size_t pre = codePrefix(data + beg, end - beg);
        const bool empty = isEmptyLine(data + beg, end - beg) != 0;
        if (!pre && !empty)
            break;
        // A blank line keeps its blanks beyond the code's indentation: they
        // are the code's, byte for byte.
        if (pre)
            work->append(data + beg + pre, end - beg - pre);
        else
            work->appendChar('\n');
        if (!empty)
            code = work->size;
        beg = end;
    }
    work->size = code;
    while (work->size && work->data[work->size - 1] == '\n')
        --work->size;
    work->appendChar('\n');
    writeCodeBlock(ob, work->data, work->size, nullptr, 0);
    releaseWorkBuffer(0);
    return beg;
}

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

// The delimiter row under a table's header: per column, spaces, an optional
// ":" (aligned left), dashes, an optional ":" (aligned right), spaces,
// separated by "|" (a leading and a trailing one are optional). Fills
// `aligns` and tells whether the line is one.
bool MdParserCore::isTableDelimiterRow(
    const uint8_t *data, size_t begin, size_t end, std::vector<int> *aligns) const
{
    ListMarker marker;
    if (leadingSpaces(data + begin, end - begin, 4) > 3
        || listMarker(data + begin, end - begin, &marker))
        return false;
    size_t i = begin;
    while (i < end && data[i] == ' ')
        ++i;
    const bool leadingPipe = i < end && data[i] == '|';
    if (leadingPipe)
        ++i;
    aligns->clear();
    bool pipe = leadingPipe; // the last column so far was closed by a pipe
    for (;;) {
        while (i < end && data[i] == ' ')
            ++i;
        if (i >= end || data[i] == '\n')
            break;
        int align = 0;
        if (data[i] == ':') {
            align |= MdTableFlags::AlignLeft;
            ++i;
        }
        size_t dashes = 0;
        while (i < end && data[i] == '-') {
            ++dashes;
            ++i;
        }
        if (i < end && data[i] == ':') {
            align |= MdTableFlags::AlignRight;
            ++i;
        }
        while (i < end && data[i] == ' ')
            ++i;
        if (!dashes)
            return false;
        aligns->push_back(align);
        pipe = i < end && data[i] == '|';
        if (pipe)
            ++i;
        else if (i < end && data[i] != '\n')
            return false;
    }
    // A single column needs a pipe, or the line is a setext underline or a
    // rule.
    return !aligns->empty() && (aligns->size() > 1 || leadingPipe || pipe);
}

// A table: a header line with a "|", a delimiter row with as many columns,
// and the rows that follow until a blank line or a line that opens another
// block. Lines may be indented by up to three spaces. `end` (if given) is
// where its last row ends.
//
// Every row of a table holds as many cells as its header, short rows padded
// with empty ones, so a wide header over many short rows asks for far more
// cells than the page has characters: 50 KB made 19 million, and a document
// of that many cells takes minutes to open and to save, and gigabytes. Such
// lines are read as the text they are. A table of full rows has no more
// cells than characters, so no page of real tables comes near the bound.
bool MdParserCore::startsTable(
    const uint8_t *data, size_t size, std::vector<int> *aligns, size_t *end)
{
    const void *nl = std::memchr(data, '\n', size);
    if (!nl || leadingSpaces(data, size, 4) > 3)
        return false;
    const size_t headerEnd = static_cast<size_t>(static_cast<const uint8_t *>(nl) - data);
    if (!std::memchr(data, '|', headerEnd))
        return false;
    const size_t under = headerEnd + 1;
    const size_t underEnd = lineEndAfter(data, under, size);
    if (!isTableDelimiterRow(data, under, underEnd, aligns)
        || aligns->size() != countTableCells(data, headerEnd))
        return false;
    size_t rows = 0;
    const size_t bodyEnd = tableBodyEnd(data, underEnd, size, &rows);
    constexpr size_t kCellsOverCharacters = 65536;
    if (aligns->size() * (rows + 1) > 2 * bodyEnd + kCellsOverCharacters)
        return false;
    if (end)
        *end = bodyEnd;
    return true;
}

// Where the rows of a table's body, from `beg` on, end: at a blank line, a
// line that opens another block, or a last line without its line end.
size_t MdParserCore::tableBodyEnd(const uint8_t *data, size_t beg, size_t size, size_t *rows)
{
    *rows = 0;
    while (beg < size) {
        const size_t le = lineEndAfter(data, beg, size);
        if (le == size && (le == beg || data[le - 1] != '\n'))
            break;
        if (isEmptyLine(data + beg, le - beg) || interruptsListItem(data + beg, le - beg))
            break;
        ++*rows;
        beg = le;
    }
    return beg;
}

// Where the cell starting at `i` of the current span root's row ends: at
// the next "|" that no escape, code span or link holds, or the row's end.
size_t MdParserCore::tableCellEnd(const uint8_t *data, size_t i, size_t size)
{
    if (i < size && data[i] == '|')
        return i;
    const size_t found = i < size ? findEmphasisChar(data + i, size - i, '|') : 0;
    return found ? i + found : size;
}

// The cells of a table line, split as its row is (a "|" inside a code span
// splits nothing there): counted by raw pipes, a header holding one would
// pass for more columns than its row has, and the saved table, written with
// those columns, would read back as no table.
size_t MdParserCore::countTableCells(const uint8_t *data, size_t size)
{
    while (size > 0 && mdIsSpaceOrNewline(data[size - 1]))
        --size;
    beginSpanRoot(data, size);
    size_t i = leadingSpaces(data, size, 3);
    if (i < size && data[i] == '|')
        ++i;
    size_t cells = 0;
    while (i < size) {
        while (i < size && mdIsSpaceOrNewline(data[i]))
            ++i;
        i = tableCellEnd(data, i, size) + 1;
        ++cells;
    }
    spanIndexActive_ = false;
    return std::max<size_t>(cells, 1);
}

size_t MdParserCore::parseTable(MdBuffer *ob, uint8_t *data, size_t size)
{
    std::vector<int> aligns;
    size_t end = 0;
    if (!startsTable(data, size, &aligns, &end))
        return 0;
    const size_t headerEnd
        = static_cast<size_t>(static_cast<const uint8_t *>(std::memchr(data, '\n', size)) - data);
    const size_t underEnd = lineEndAfter(data, headerEnd + 1, size);
    size_t trimmed = headerEnd;
    while (trimmed > 0 && mdIsSpaceOrNewline(data[trimmed - 1]))
        --trimmed;

    // Short rows get empty cells up to the column count; a very wide header
    // over many short rows would make that quadratic, so the padding is
    // limited to a multiple of the table's own bytes (seeded by its head).
    tablePaddingLeft_ = 4 * underEnd + 1024;
    openBlock(ob, MdBlock::Table);
    openBlock(ob, MdBlock::TableHead);
    parseTableRow(ob, data, trimmed, aligns, MdTableFlags::HeaderCell);
    closeBlock(ob, MdBlock::TableHead);
    openBlock(ob, MdBlock::TableBody);
    size_t beg = underEnd;
    while (beg < end) {
        const size_t le = lineEndAfter(data, beg, size);
        tablePaddingLeft_ += 4 * (le - beg);
        parseTableRow(ob, data + beg, le - 1 - beg, aligns, 0);
        beg = le;
    }
    closeBlock(ob, MdBlock::TableBody);
    closeBlock(ob, MdBlock::Table);
    return beg;
}

void MdParserCore::parseTableRow(
    MdBuffer *ob, const uint8_t *data, size_t size, const std::vector<int> &aligns, int headerFlag)
{
    // Cells are span texts of the row: the row is the root of the span index.
    beginSpanRoot(data, size);
    openBlock(ob, MdBlock::TableRow);
    size_t i = leadingSpaces(data, size, 3);
    if (i < size && data[i] == '|')
        ++i;
    size_t col = 0;
    for (; col < aligns.size() && i < size; ++col) {
        while (i < size && mdIsSpaceOrNewline(data[i]))
            ++i;
        size_t cellEnd = tableCellEnd(data, i, size);
        if (col + 1 == aligns.size() && cellEnd < size) {
            // More cells than columns: the rest of the row joins the last
            // cell instead of being dropped (less a closing '|').
            size_t rest = size;
            while (rest > cellEnd + 1 && data[rest - 1] == ' ')
                --rest;
            if (rest > cellEnd + 1 && data[rest - 1] == '|' && !spanIndex_.isEscaped(rest - 1))
                --rest;
            if (rest > cellEnd + 1)
                cellEnd = rest;
        }
        size_t end = cellEnd;
        while (end > i && data[end - 1] == ' ')
            --end;
        const int cellFlags = aligns[col] | headerFlag;
        openBlock(ob, MdBlock::TableCell, cellFlags);
        parseNestedSpans(ob, data + i, end - i);
        closeBlock(ob, MdBlock::TableCell, cellFlags);
        i = cellEnd + 1;
    }
    const size_t missing = aligns.size() - col;
    if (missing > tablePaddingLeft_)
        col = aligns.size();
    else
        tablePaddingLeft_ -= missing;
    for (; col < aligns.size(); ++col) {
        openBlock(ob, MdBlock::TableCell, aligns[col] | headerFlag);
        closeBlock(ob, MdBlock::TableCell, aligns[col] | headerFlag);
    }
    closeBlock(ob, MdBlock::TableRow);
    spanIndexActive_ = false;
}

// ---------------------------------------------------------------------------
// Quotes and lists
// ---------------------------------------------------------------------------

namespace {

// The end of [begin, end) without the blank lines and blanks closing it.
const uint8_t *endOfText(const uint8_t *begin, const uint8_t *end)
{
    while (end > begin && (end[-1] == '\n' || end[-1] == ' '))
        --end;
    return end;
}

} // namespace

// A kept definition among a quote's lines moves with them, from where they
// are joined. One a list item took before its quote (a lazy line of a quote
// in the item) stays text, as one on the item's quoted lines does: saved,
// it stands on such a line.
void MdParserCore::takeKeptDefinition(KeptDefinition *kept, const uint8_t *joinedAt,
    KeptDefinition **moving, const uint8_t **movingBegin)
{
    if (kept->indent) {
        forgetKeptDefinition(kept);
        return;
    }
    *moving = kept;
    *movingBegin = joinedAt;
    ++kept->quoteDepth;
}

size_t MdParserCore::parseQuote(MdBuffer *ob, uint8_t *data, size_t size)
{
    size_t beg = 0;
    size_t joined = 0; // the quote's lines are joined in place at the start
    // A kept definition in the quote moves with its lines: the one whose
    // lines are being moved, and where they start now.
    KeptDefinition *moving = nullptr;
    const uint8_t *movingBegin = nullptr;
    bool closedParagraph = false; // the last quoted line leaves no paragraph open
    uint8_t fenceChar = 0; // of the quote's open fence, 0 when none is
    size_t fenceLength = 0;
    // Whether a quoted line opened an item: past its marker a line four in
    // may be the item's paragraph, which this does not follow, so no line
    // of such a quote is taken for code.
    bool items = false;
    int html = 0; // the kind of the quote's open HTML block, 0 when none is
    bool table = false; // the quote's last line is a row of a table in it
    size_t aboveBegin = 0; // the line above, as joined
    size_t aboveEnd = 0;
    while (beg < size) {
        const size_t end = lineEndAfter(data, beg, size);
        const size_t pre = quotePrefix(data + beg, end - beg);
        // A blank line ends the quote: "> a", a blank line and "> b" are two
        // quotes, as every reader of markdown shows them. A line without
        // markers is the quote's only as more of its paragraph: after a
        // quoted line that is blank or a block of one line, in a fence or
        // where it opens a block of its own ("---", "- item") it stands
        // after the quote.
        if (!pre
            && (isEmptyLine(data + beg, end - beg) || closedParagraph || fenceChar || table
                || endsParagraph(data + beg, end - beg)))
            break;
        if (pre) {
            const uint8_t *line = data + beg + pre;
            const size_t n = end - beg - pre;
            uint8_t c = 0;
            size_t len = 0;
            const bool fence = isFenceLine(line, n, &c, &len) != 0;
            const bool blank = isEmptyLine(line, n) != 0;
            if (blank && html >= 6)
                html = 0;
            ListMarker marker;
            items = items || listMarker(line, n, &marker);
            // Four in with no paragraph open, a line is code, which takes no
            // lazy line either (">" and "\t\tx" over "0.": an item after
            // the quote); nor does an HTML block ("> <d>" over "0.").
            const bool code = !fenceChar && !html && !items && (beg == 0 || closedParagraph)
                && !(extensions_ & MdExtensions::NoIndentedCode) && codePrefix(line, n) && !blank;
            const bool inHtml = !fence && !fenceChar && !blank && !code
                && htmlBlockLine(&html, line, n, beg > 0 && !closedParagraph);
            // A table takes no lazy line either: its rows run to a blank
            // line or a block of its own, and a line without markers after
            // them stands after the quote. Its header is the paragraph's
            // line above the delimiter row (as the quote's text has it).
            std::vector<int> aligns;
            if (table)
                table = !blank && !interruptsListItem(line, n);
            else if ((extensions_ & MdExtensions::Tables) && beg > 0 && !closedParagraph && !html
                && !code && isTableDelimiterRow(line, 0, n, &aligns)) {
                const uint8_t *header = data + aboveBegin;
                const size_t headerSize = aboveEnd - aboveBegin;
                table = std::memchr(header, '|', headerSize)
                    && aligns.size() == countTableCells(header, headerSize);
            }
            closedParagraph = fence || code || blank || inHtml || table || closesParagraph(line, n);
            if (fence) {
                if (!fenceChar) {
                    fenceChar = c;
                    fenceLength = len;
                } else if (closesFence(line, n, fenceChar, fenceLength)) {
                    fenceChar = 0;
                }
            }
        }
        if (KeptDefinition *kept = keptDefinitionAt(data + beg))
            takeKeptDefinition(kept, data + joined, &moving, &movingBegin);
        const size_t from = beg + pre;
        aboveBegin = joined;
        if (from < end) {
            std::memmove(data + joined, data + from, end - from);
            joined += end - from;
        }
        aboveEnd = joined;
        beg = end;
        if (moving && data + beg >= moving->end) {
            moveKeptDefinition(moving, movingBegin, data + joined);
            moving = nullptr;
        }
    }
    // One whose blank line after it ends the quote.
    if (moving)
        moveKeptDefinition(moving, movingBegin, data + joined);
    openBlock(ob, MdBlock::Quote);
    parseBlocks(ob, data, joined);
    closeBlock(ob, MdBlock::Quote);
    return beg;
}

// A list: items of one kind (the same bullet, or numbers) one after
// another. It is loose when a blank line separates two
// items or two blocks of an item; then every item's text is paragraphs,
// otherwise an item's first paragraph is its bare text.
size_t MdParserCore::parseList(MdBuffer *ob, uint8_t *data, size_t size, const ListMarker &first)
{
    std::vector<ListItemSpan> items;
    bool loose = false;
    size_t i = 0;
    ListMarker marker = first;
    for (;;) {
        ListItemSpan item;
        item.begin = i;
        item.marker = marker;
        item.end = i + listItemEnd(data + i, size - i, marker, &loose);
        items.push_back(item);
        i = item.end;
        size_t next = i;
        while (next < size && isEmptyLine(data + next, size - next))
            next = lineEndAfter(data, next, size);
        if (next >= size || !listMarker(data + next, size - next, &marker)
            || marker.ordered != first.ordered || marker.kind != first.kind
            || definitionTakenBetween(data + i, data + next))
            break;
        loose = loose || next > i;
        i = next;
    }
    const int flags
        = (first.ordered ? MdListFlags::Ordered : 0) | (loose ? MdListFlags::ItemBlock : 0);
    const long start = first.ordered ? first.start : 1;
    openBlock(ob, MdBlock::List, flags, start);
    for (const ListItemSpan &item : items)
        parseListItem(ob, data + item.begin, item.end - item.begin, item.marker, flags);
    closeBlock(ob, MdBlock::List, flags, start);
    return i;
}

// The length of the item starting at `data`, without the blank lines after
// it: the lines indented to its content column, blank lines between them,
// and lazy lines that carry on a paragraph. `loose` is set when a blank line
// separates two of its own blocks.
size_t MdParserCore::listItemEnd(
    const uint8_t *data, size_t size, const ListMarker &marker, bool *loose)
{
    size_t end = lineEndAfter(data, 0, size);
    size_t kept = end; // after its last line that is not blank
    bool blank = false;
    uint8_t c = 0;
    size_t len = 0;
    // An item may open with a fence on its marker line.
    bool inFence = !marker.empty && marker.width < end
        && isFenceLine(data + marker.width, end - marker.width, &c, &len);
    // Whether the last line leaves no paragraph open for a lazy line. An
    // empty item's marker line takes one (a lazy line stands in the item).
    bool closed = !marker.empty && closesParagraph(data, end);
    // The kind of the HTML block open in the item's own content, 0 for none.
    // Its lines leave no paragraph open, so a line less indented than the
    // content after one is no lazy line ("-  a" over "    <td/>" over "  x":
    // "x" is a paragraph after the list). A "<br/>" opening a line is a
    // block of the tag alone: what follows it is no HTML block's.
    int html = 0;
    if (!marker.empty && !inFence && marker.width < end
        && htmlBlockLine(&html, data + marker.width, end - marker.width, false))
        closed = true;
    size_t nested = 0; // the content column of a nested item open at the item's level
    for (size_t beg = end, lines = 1; beg < size; beg = end, ++lines) {
        end = lineEndAfter(data, beg, size);
        const uint8_t *line = data + beg;
        const size_t n = end - beg;
        if (isEmptyLine(line, n)) {
            // An item that opens with a blank line holds nothing after two.
            if (marker.empty && lines == 1)
                break;
            blank = true;
            if (html >= 6)
                html = 0;
            continue;
        }
        // A definition at the start of a line after a blank one ended the
        // list (a reader that keeps definitions sees a block there).
        if (blank && definitionTakenBetween(data + kept, line))
            break;
        const size_t indent = leadingSpaces(line, n, marker.width);
        if (indent >= marker.width) {
            const uint8_t *inner = line + marker.width;
            const size_t innerSize = n - marker.width;
            const size_t innerIndent = leadingSpaces(inner, innerSize, 4);
            ListMarker item;
            const bool isItem = !inFence && innerIndent <= 3 && listMarker(inner, innerSize, &item);
            // A blank line before a block of its own makes the list loose;
            // one inside a nested item or fenced code does not.
            if (blank && !inFence && !(nested && (isItem || innerIndent >= nested))) {
                *loose = true;
                nested = 0;
            }
            if (isItem)
                nested = item.width;
            // Only a closing fence ends the code: "```h" in it is code.
            if (inFence)
                inFence = !closesFence(inner, innerSize, c, len);
            else if (isFenceLine(inner, innerSize, &c, &len))
                inFence = true;
            // Indented past the content, a line goes on a paragraph if one
            // is open, else it is code. None is after a blank line, nor on
            // an empty item's marker line.
            const bool open = !closed && !blank && !(marker.empty && lines == 1);
            if (!inFence && htmlBlockLine(&html, inner, innerSize, open))
                closed = true;
            else if (innerIndent < 4 || open)
                closed = closesParagraph(inner, innerSize);
            else
                closed = true;
            blank = false;
            kept = end;
            continue;
        }
        if (blank || inFence || closed || interruptsListItem(line, n))
            break;
        kept = end; // a lazy line of the paragraph
    }
    return kept;
}

// Whether a line of a container's own content stands in an HTML block: one
// open before it (`*html`, its kind, 0 for none) or one it opens. Updates
// `*html` for the next line; a blank line ends kinds 6 and 7, which the
// caller sees to. Kind 7 opens no block under an open paragraph.
bool MdParserCore::htmlBlockLine(int *html, const uint8_t *line, size_t n, bool paragraphOpen) const
{
    if (!*html && renderer_.onHtmlBlock && !startsWith(line, n, "<br/>")
        && !startsWith(line, n, "<br />")) {
        const int kind = htmlBlockKind(line, n);
        if (kind && (kind <= 6 || !paragraphOpen))
            *html = kind;
    }
    if (*html >= 1 && *html <= 5 && findHtmlBlockEnd(*html, line, 0, n) < n) {
        *html = 0;
        return true;
    }
    return *html != 0;
}

// Whether a line leaves no paragraph open, so that the next line is no lazy
// line of it: it is a heading, a rule or a fence's line, or ends in one past
// the quote markers and item markers it opens with (or in nothing past a
// quote marker: an empty quote), or opens code indented
// past an item's content on the item's marker line. Code takes no lazy lines.
// Markers past the nesting limit are not looked through (what they hold is
// read as plain text), so a line of many costs no more than a few.
bool MdParserCore::closesParagraph(const uint8_t *line, size_t n) const
{
    bool inItem = false;
    bool inQuote = false;
    for (size_t markers = 0;; ++markers) {
        ListMarker marker;
        if (markers > nestingLimit_)
            return false;
        if (const size_t pre = quotePrefix(line, n)) {
            line += pre;
            n -= pre;
            inQuote = true;
        } else if (listMarker(line, n, &marker) && !marker.empty && marker.width < n) {
            line += marker.width;
            n -= marker.width;
            inItem = true;
        } else {
            break;
        }
    }
    uint8_t c = 0;
    size_t length = 0;
    // A quote holding nothing on its line opens no paragraph: ">>" over "x"
    // leaves both quotes, "- >" over "x" the item.
    if (inQuote && isEmptyLine(line, n))
        return true;
    const size_t indent = leadingSpaces(line, n, 4);
    if (inItem && indent >= 4 && !isEmptyLine(line, n))
        return true;
    return (indent < 4 && isAtxHeading(line + indent, n - indent)) || isHorizontalRule(line, n)
        || ((extensions_ & MdExtensions::FencedCode) && isFenceLine(line, n, &c, &length));
}

// What ends a lazy line: a line that opens a block of its own.
bool MdParserCore::interruptsListItem(const uint8_t *data, size_t size)
{
    ListMarker marker;
    uint8_t c = 0;
    size_t len = 0;
    const size_t indent = leadingSpaces(data, size, 3);
    return listMarker(data, size, &marker) || isAtxHeading(data + indent, size - indent)
        || isHorizontalRule(data, size) || quotePrefix(data, size)
        || ((extensions_ & MdExtensions::FencedCode) && isFenceLine(data, size, &c, &len))
        || interruptsParagraph(data, size);
}

// One item: its lines without the content column's indentation, parsed as
// blocks. In a tight list the first paragraph is the item's bare text.
void MdParserCore::parseListItem(
    MdBuffer *ob, const uint8_t *data, size_t size, const ListMarker &marker, int flags)
{
    MdBuffer *work = takeWorkBuffer(0);
    size_t end = lineEndAfter(data, 0, size);
    const size_t first = std::min(marker.width, end);
    if (!marker.empty)
        work->append(data + first, end - first);
    // The kept definitions among the item's lines move with them: each
    // one's place in the work buffer, which may still grow.
    struct Moved
    {
        KeptDefinition *kept;
        size_t begin;
        size_t end;
    };
    std::vector<Moved> moved;
    for (size_t beg = end; beg < size; beg = end) {
        end = lineEndAfter(data, beg, size);
        const size_t n = end - beg;
        // A blank line keeps its blanks past the content column: inside
        // code they are the code's.
        const size_t indent = leadingSpaces(data + beg, n, marker.width);
        // One in a quote of the item stays text: the quote is saved four
        // columns in, where no definition is read.
        KeptDefinition *kept = keptDefinitionAt(data + beg);
        if (kept && !quotePrefix(data + beg + indent, n - indent))
            moved.push_back({ kept, work->size, work->size });
        work->append(data + beg + indent, n - indent);
        // A definition's lines, as far as they are the item's.
        if (!moved.empty() && data + beg < moved.back().kept->end)
            moved.back().end = work->size;
    }
    // Blank lines at the end are not the item's.
    while (work->size > 1 && work->data[work->size - 1] == '\n') {
        size_t lineStart = work->size - 1;
        while (lineStart > 0 && work->data[lineStart - 1] == ' ')
            --lineStart;
        if (lineStart == 0 || work->data[lineStart - 1] != '\n')
            break;
        work->size = lineStart;
    }
    for (Moved &m : moved) {
        m.end = std::min(m.end, work->size);
        // One whose later lines are no longer the item's is text: shown as
        // its lines, it would show them twice.
        if (endOfText(m.kept->begin, m.kept->end) > data + size) {
            forgetKeptDefinition(m.kept);
            m.end = m.begin;
        }
        if (m.end > m.begin) {
            m.kept->indent += marker.width;
            moveKeptDefinition(m.kept, work->data + m.begin, work->data + m.end);
        }
    }
    openBlock(ob, MdBlock::ListItem, flags);
    unwrapFirstParagraph_ = !(flags & MdListFlags::ItemBlock);
    itemContent_ = true;
    parseBlocks(ob, work->data, work->size);
    unwrapFirstParagraph_ = false;
    itemContent_ = false;
    closeBlock(ob, MdBlock::ListItem, flags);
    // Their places go with the work buffer.
    for (const Moved &m : moved)
        forgetKeptDefinition(m.kept);
    releaseWorkBuffer(0);
}

// ---------------------------------------------------------------------------
// Paragraphs and setext headings
// ---------------------------------------------------------------------------

// Blocks that end a paragraph without a blank line, as markdown readers
// take them (besides headings, rules and quotes): a code fence, an HTML block
// of kinds 1 to 6, a list item that holds text (an ordered one only when
// numbered 1), and a table whose header is the line.
bool MdParserCore::interruptsParagraph(const uint8_t *data, size_t size)
{
    uint8_t c = 0;
    size_t len = 0;
    if ((extensions_ & MdExtensions::FencedCode) && isFenceLine(data, size, &c, &len))
        return true;
    std::vector<int> aligns;
    if ((extensions_ & MdExtensions::Tables) && startsTable(data, size, &aligns))
        return true;
    const int html = renderer_.onHtmlBlock ? htmlBlockKind(data, size) : 0;
    if (html >= 1 && html <= 6)
        return true;
    ListMarker marker;
    return listMarker(data, size, &marker) && !marker.empty
        && (!marker.ordered || marker.start == 1);
}

// A line that ends a paragraph where it stands: a heading, a rule, a quote
// or a block that interrupts one.
bool MdParserCore::endsParagraph(const uint8_t *data, size_t size)
{
    return isAtxHeading(data, size) || isHorizontalRule(data, size) || quotePrefix(data, size)
        || interruptsParagraph(data, size);
}

size_t MdParserCore::parseParagraph(
    MdBuffer *ob, uint8_t *data, size_t size, bool bare, bool inItem)
{
    size_t i = 0;
    size_t end = 0;
    int level = 0;
    while (i < size) {
        end = lineEndAfter(data, i, size);
        if (isEmptyLine(data + i, size - i))
            break;
        // An underline needs a line above it: alone it is text, not lost.
        if (i > 0 && (level = isSetextUnderline(data + i, size - i)) != 0)
            break;
        // The first line is the paragraph's whatever it looks like: the
        // blocks it could start have refused it.
        if (i > 0 && endsParagraph(data + i, size - i)) {
            end = i;
            break;
        }
        i = end;
    }
    size_t workSize = i;
    while (workSize && data[workSize - 1] == '\n')
        --workSize;

    if (!level && bare) {
        parseSpans(ob, data, workSize);
        return end;
    }
    // Every line of the paragraph is the heading's.
    const MdBlock kind = level ? MdBlock::Heading : MdBlock::Paragraph;
    openBlock(ob, kind, 0, level);
    // An item's paragraph is no level deeper than a tight item's bare text:
    // at the nesting limit the blank line that makes a list loose would
    // otherwise turn the item's spans into plain text.
    const size_t uncounted = inItem && !level ? 1 : 0;
    openBlocks_ -= uncounted;
    parseSpans(ob, data, workSize);
    openBlocks_ += uncounted;
    closeBlock(ob, kind, 0, level);
    return end;
}
