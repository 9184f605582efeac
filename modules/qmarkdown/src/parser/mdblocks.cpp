// The block grammar: what each line starts, in the recognition order of
// parseBlocks. Texts end with "\n" except, possibly, footnote contents.

#include <cstring>

#include "mdparser_p.h"

namespace {

const char *const kBlockTags[] = { "p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol", "dl",
    "pre", "table", "form", "fieldset", "noscript", "script", "style", "math", "iframe", "figure",
    "blockquote", "ins", "del" };
constexpr int kBlockTagCount = sizeof(kBlockTags) / sizeof(kBlockTags[0]);
constexpr size_t kNotFound = SIZE_MAX;

bool equalsIgnoringCase(const uint8_t *data, const char *word, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (mdLower(data[i]) != static_cast<uint8_t>(word[i]))
            return false;
    }
    return true;
}

int blockTagIndex(const uint8_t *name, size_t n)
{
    for (int i = 0; i < kBlockTagCount; ++i) {
        if (std::strlen(kBlockTags[i]) == n && equalsIgnoringCase(name, kBlockTags[i], n))
            return i;
    }
    return -1;
}

// Index after the "\n" that ends the line starting at i, or size.
size_t lineEndAfter(const uint8_t *data, size_t i, size_t size)
{
    const void *nl = std::memchr(data + i, '\n', size - i);
    return nl ? static_cast<size_t>(static_cast<const uint8_t *>(nl) - data) + 1 : size;
}

// True when the line [begin, end) ends, before trailing spaces and its line
// feed, with "</tag>".
bool lineEndsWithClosingTag(const uint8_t *data, size_t begin, size_t end, const char *tag)
{
    while (end > begin && (data[end - 1] == '\n' || data[end - 1] == ' '))
        --end;
    const size_t n = std::strlen(tag);
    if (end - begin < n + 3)
        return false;
    const size_t at = end - n - 3;
    return data[at] == '<' && data[at + 1] == '/' && equalsIgnoringCase(data + at + 2, tag, n)
        && data[end - 1] == '>';
}

// True when the byte at `pos` is preceded by an odd number of backslashes
// within [begin, pos).
bool isEscapedAt(const uint8_t *data, size_t begin, size_t pos)
{
    size_t n = 0;
    while (pos > begin + n && data[pos - 1 - n] == '\\')
        ++n;
    return n % 2 == 1;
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
    Entry strict[kBlockTagCount];
    Entry loose[kBlockTagCount];
    Entry commentEnd;
    Entry greater;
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
    if (!size || data[0] != '#')
        return false;
    if (extensions_ & MdExtensions::SpaceHeadings) {
        size_t level = 0;
        while (level < size && level < 6 && data[level] == '#')
            ++level;
        if (level < size && data[level] != ' ')
            return false;
    }
    return true;
}

int MdParserCore::isSetextUnderline(const uint8_t *data, size_t size) const
{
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
    *fenceChar = c;
    *fenceLength = n;
    return i;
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

size_t MdParserCore::unorderedItemPrefix(const uint8_t *data, size_t size) const
{
    size_t i = leadingSpaces(data, size, 3);
    if (i + 1 >= size || (data[i] != '*' && data[i] != '+' && data[i] != '-') || data[i + 1] != ' ')
        return 0;
    return i + 2;
}

size_t MdParserCore::orderedItemPrefix(const uint8_t *data, size_t size) const
{
    size_t i = leadingSpaces(data, size, 3);
    if (i >= size || !mdIsDigit(data[i]))
        return 0;
    while (i < size && mdIsDigit(data[i]))
        ++i;
    if (i + 1 >= size || data[i] != '.' || data[i + 1] != ' ')
        return 0;
    return i + 2;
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
    if (!size || !renderer_.onParagraph)
        return;
    MdBuffer *plain = newBuffer(64);
    writeText(plain, data, size);
    renderer_.onParagraph(ob, plain, data_);
    freeBuffer(plain);
}

void MdParserCore::parseBlocks(MdBuffer *ob, uint8_t *data, size_t size)
{
    if (isBeyondNestingLimit()) {
        writeBeyondLimit(ob, data, size);
        return;
    }
    HtmlEndCache htmlCache;
    size_t beg = 0;
    while (beg < size) {
        uint8_t *txt = data + beg;
        const size_t end = size - beg;
        size_t n = 0;
        if (isAtxHeading(txt, end)) {
            n = parseAtxHeading(ob, txt, end);
        } else if (txt[0] == '<' && renderer_.onHtmlBlock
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
        } else if (unorderedItemPrefix(txt, end)) {
            n = parseList(ob, txt, end, 0);
        } else if (orderedItemPrefix(txt, end)) {
            n = parseList(ob, txt, end, MdListFlags::Ordered);
        } else {
            n = parseParagraph(ob, txt, end);
        }
        beg += n ? n : 1;
    }
}

// ---------------------------------------------------------------------------
// Headings, HTML, code
// ---------------------------------------------------------------------------

size_t MdParserCore::parseAtxHeading(MdBuffer *ob, const uint8_t *data, size_t size)
{
    size_t level = 0;
    while (level < size && level < 6 && data[level] == '#')
        ++level;
    size_t i = level;
    while (i < size && data[i] == ' ')
        ++i;
    size_t end = i;
    while (end < size && data[end] != '\n')
        ++end;
    const size_t skip = end;
    while (end > i && data[end - 1] == '#')
        --end;
    // "C\#" means a literal hash: stripping it would leave a dangling
    // backslash and lose the character the writer escaped.
    if (end < skip && end > i && isEscapedAt(data, i, end))
        ++end;
    while (end > i && data[end - 1] == ' ')
        --end;
    if (end > i && renderer_.onHeading) {
        MdBuffer *work = takeWorkBuffer(1);
        parseSpans(work, data + i, end - i);
        renderer_.onHeading(ob, work, static_cast<int>(level), data_);
        releaseWorkBuffer(1);
    }
    return skip;
}

size_t MdParserCore::parseHtmlBlock(
    MdBuffer *ob, const uint8_t *text, size_t size, size_t b, HtmlEndCache &cache)
{
    const uint8_t *data = text + b;
    const size_t n = size - b;
    if (n < 2 || data[0] != '<')
        return 0;
    size_t i = 1;
    while (i < n && i <= 11 && data[i] != '>' && data[i] != ' ')
        ++i;
    const int tag = i <= 11 ? blockTagIndex(data + 1, i - 1) : -1;
    size_t end = kNotFound;
    if (tag < 0) {
        if (n > 5 && data[1] == '!' && data[2] == '-' && data[3] == '-') {
            const size_t q = cache.lookup(cache.commentEnd, b + 5, [&](size_t p) {
                for (; p < size; ++p) {
                    if (text[p] == '>' && text[p - 1] == '-' && text[p - 2] == '-')
                        return p;
                }
                return size;
            });
            if (q < size) {
                const size_t rest = isEmptyLine(text + q + 1, size - q - 1);
                if (rest)
                    end = q + 1 + rest;
            }
        }
        auto nextGreater = [&](size_t p) {
            const void *hit = std::memchr(text + p, '>', size - p);
            return hit ? static_cast<size_t>(static_cast<const uint8_t *>(hit) - text) : size;
        };
        if (end == kNotFound && n > 4 && mdLower(data[1]) == 'h' && mdLower(data[2]) == 'r') {
            const size_t q = cache.lookup(cache.greater, b + 3, nextGreater);
            if (q + 1 < size) {
                const size_t rest = isEmptyLine(text + q + 1, size - q - 1);
                if (rest)
                    end = q + 1 + rest;
            }
        }
        if (end == kNotFound && n > 5 && mdLower(data[1]) == 'b' && mdLower(data[2]) == 'r') {
            const size_t q = cache.lookup(cache.greater, b + 3, nextGreater);
            if (q + 1 < size)
                end = q + 1;
        }
    } else {
        const char *name = kBlockTags[tag];
        const size_t firstLineEnd = lineEndAfter(text, b, size);
        // Strict: a line ending with the closing tag and followed by an empty
        // line or the end; lines after the first that start with a space are
        // passed over.
        auto strictAt = [&](size_t ls, size_t le) {
            return lineEndsWithClosingTag(text, ls, le, name)
                && (le >= size || isEmptyLine(text + le, size - le));
        };
        if (strictAt(b, firstLineEnd)) {
            end = firstLineEnd;
        } else {
            const size_t ls = cache.lookup(cache.strict[tag], firstLineEnd, [&](size_t p) {
                while (p < size) {
                    const size_t le = lineEndAfter(text, p, size);
                    if (text[p] != ' ' && strictAt(p, le))
                        return p;
                    p = le;
                }
                return size;
            });
            if (ls < size)
                end = lineEndAfter(text, ls, size);
        }
        const bool looseAllowed = std::strcmp(name, "ins") != 0 && std::strcmp(name, "del") != 0;
        if (end == kNotFound && looseAllowed) {
            if (lineEndsWithClosingTag(text, b, firstLineEnd, name)) {
                end = firstLineEnd;
            } else {
                const size_t ls = cache.lookup(cache.loose[tag], firstLineEnd, [&](size_t p) {
                    while (p < size) {
                        const size_t le = lineEndAfter(text, p, size);
                        if (lineEndsWithClosingTag(text, p, le, name))
                            return p;
                        p = le;
                    }
                    return size;
                });
                if (ls < size)
                    end = lineEndAfter(text, ls, size);
            }
        }
    }
    if (end == kNotFound)
        return 0;
    const MdBuffer block = MdBuffer::view(data, end - b);
    renderer_.onHtmlBlock(ob, &block, data_);
    return end - b;
}

// Fenced code gets its tabs back: a tab marker becomes "\t" and takes the
// spaces that stood for the rest of the tab with it.
void MdParserCore::writeCodeBlock(MdBuffer *ob, const uint8_t *code, size_t n, const uint8_t *info,
    size_t infoSize, bool frontMatter)
{
    if (frontMatter ? !renderer_.onFrontMatter : !renderer_.onCodeBlock)
        return;
    const MdBuffer infoText = MdBuffer::view(info, infoSize);
    MdBuffer text = MdBuffer::view(code, n);
    MdBuffer *restored = nullptr;
    bool hasMarkers = false;
    for (size_t i = 0; tabMarkersWritten_ && i < n && !hasMarkers; ++i)
        hasMarkers = code[i] >= kTabMarkerFirst && code[i] <= kTabMarkerLast;
    if (hasMarkers) {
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
    size_t infoBegin = fenceEnd;
    while (infoBegin < textEnd && data[infoBegin] == ' ')
        ++infoBegin;
    size_t infoEnd = textEnd;
    while (infoEnd > infoBegin && data[infoEnd - 1] == ' ')
        --infoEnd;
    size_t run = 0;
    for (size_t k = infoBegin + 2; k < textEnd; ++k) {
        run = data[k] == fenceChar ? run + 1 : 0;
        if (run >= 3)
            return 0;
    }

    const size_t codeBegin = lineEnd;
    size_t codeEnd = size;
    size_t end = size;
    for (size_t beg = codeBegin; beg < size;) {
        const size_t le = lineEndAfter(data, beg, size);
        uint8_t c = 0;
        size_t len = 0;
        const size_t fe = isFenceLine(data + beg, le - beg, &c, &len);
        if (fe == fenceEnd && c == fenceChar && len == fenceLength) {
            size_t k = beg + fe;
            while (k < le && data[k] == ' ')
                ++k;
            if (k == le || data[k] == '\n') {
                codeEnd = beg;
                end = le;
                break;
            }
        }
        beg = le;
    }
    writeCodeBlock(
        ob, data + codeBegin, codeEnd - codeBegin, data + infoBegin, infoEnd - infoBegin);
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
    while (beg < size) {
        const size_t end = lineEndAfter(data, beg, size);
        const size_t pre = codePrefix(data + beg, end - beg);
        const bool empty = isEmptyLine(data + beg, end - beg) != 0;
        if (!pre && !empty)
            break;
        if (empty)
            work->appendChar('\n');
        else
            work->append(data + beg + pre, end - beg - pre);
        beg = end;
    }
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

size_t MdParserCore::parseTable(MdBuffer *ob, uint8_t *data, size_t size)
{
    const void *nl = std::memchr(data, '\n', size);
    if (!nl)
        return 0;
    const size_t headerEnd = static_cast<size_t>(static_cast<const uint8_t *>(nl) - data);
    long pipes = 0;
    for (size_t i = 0; i < headerEnd; ++i)
        pipes += data[i] == '|';
    if (!pipes)
        return 0;
    size_t trimmed = headerEnd;
    while (trimmed > 0 && mdIsSpaceOrNewline(data[trimmed - 1]))
        --trimmed;
    if (trimmed && data[0] == '|')
        --pipes;
    if (trimmed && data[trimmed - 1] == '|')
        --pipes;
    if (pipes < 0)
        return 0;
    const size_t columns = static_cast<size_t>(pipes) + 1;

    // The underline: one run of colons and dashes per column.
    const size_t under = headerEnd + 1;
    const size_t underEnd = lineEndAfter(data, under, size);
    std::vector<int> aligns(columns, 0);
    size_t i = under;
    if (i < underEnd && data[i] == '|')
        ++i;
    size_t col = 0;
    for (; col < columns && i < underEnd && data[i] != '\n'; ++col) {
        size_t marks = 0;
        while (i < underEnd && data[i] == ' ')
            ++i;
        if (i < underEnd && data[i] == ':') {
            ++i;
            aligns[col] |= MdTableFlags::AlignLeft;
            ++marks;
        }
        while (i < underEnd && data[i] == '-') {
            ++i;
            ++marks;
        }
        if (i < underEnd && data[i] == ':') {
            ++i;
            aligns[col] |= MdTableFlags::AlignRight;
            ++marks;
        }
        while (i < underEnd && data[i] == ' ')
            ++i;
        if (i < underEnd && data[i] != '|' && data[i] != '+' && data[i] != '\n')
            break;
        if (marks < 3)
            break;
        if (i < underEnd && data[i] != '\n')
            ++i;
    }
    if (col < columns)
        return 0;
    // Text after the last column means this was no underline: as a table
    // row separator it would vanish from the page.
    for (; i < underEnd; ++i) {
        if (!std::strchr(" |+-:\n", data[i]))
            return 0;
    }

    // Short rows get empty cells up to the column count; a very wide header
    // over many short rows would make that quadratic, so the padding is
    // limited to a multiple of the table's own bytes (seeded by its head).
    tablePaddingLeft_ = 4 * underEnd + 1024;
    MdBuffer *content = takeWorkBuffer(0);
    MdBuffer *rows = takeWorkBuffer(0);
    parseTableRow(rows, data, trimmed, aligns, MdTableFlags::HeaderCell);
    if (renderer_.onTableHead)
        renderer_.onTableHead(content, rows, data_);
    rows->size = 0;
    size_t beg = underEnd;
    while (beg < size) {
        const size_t le = lineEndAfter(data, beg, size);
        if (le == size && (le == beg || data[le - 1] != '\n'))
            break;
        if (!std::memchr(data + beg, '|', le - beg))
            break;
        tablePaddingLeft_ += 4 * (le - beg);
        parseTableRow(rows, data + beg, le - 1 - beg, aligns, 0);
        beg = le;
    }
    if (renderer_.onTableBody)
        renderer_.onTableBody(content, rows, data_);
    if (renderer_.onTable)
        renderer_.onTable(ob, content, data_);
    releaseWorkBuffer(0);
    releaseWorkBuffer(0);
    return beg;
}

void MdParserCore::parseTableRow(
    MdBuffer *ob, const uint8_t *data, size_t size, const std::vector<int> &aligns, int headerFlag)
{
    // Cells are span texts of the row: the row is the root of the span index.
    beginSpanRoot(data, size);
    MdBuffer *row = takeWorkBuffer(1);
    size_t i = 0;
    if (i < size && data[i] == '|')
        ++i;
    size_t col = 0;
    for (; col < aligns.size() && i < size; ++col) {
        while (i < size && mdIsSpaceOrNewline(data[i]))
            ++i;
        size_t cellEnd = size;
        if (i < size && data[i] == '|') {
            cellEnd = i;
        } else if (i < size) {
            const size_t found = findEmphasisChar(data + i, size - i, '|');
            if (found)
                cellEnd = i + found;
        }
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
        MdBuffer *cell = takeWorkBuffer(1);
        parseNestedSpans(cell, data + i, end - i);
        if (renderer_.onTableCell)
            renderer_.onTableCell(row, cell, aligns[col] | headerFlag, data_);
        releaseWorkBuffer(1);
        i = cellEnd + 1;
    }
    const size_t missing = aligns.size() - col;
    if (missing > tablePaddingLeft_)
        col = aligns.size();
    else
        tablePaddingLeft_ -= missing;
    for (; col < aligns.size(); ++col) {
        if (renderer_.onTableCell)
            renderer_.onTableCell(row, nullptr, aligns[col] | headerFlag, data_);
    }
    if (renderer_.onTableRow)
        renderer_.onTableRow(ob, row, data_);
    releaseWorkBuffer(1);
    spanIndexActive_ = false;
}

// ---------------------------------------------------------------------------
// Quotes and lists
// ---------------------------------------------------------------------------

size_t MdParserCore::parseQuote(MdBuffer *ob, uint8_t *data, size_t size)
{
    MdBuffer *out = takeWorkBuffer(0);
    size_t beg = 0;
    size_t joined = 0; // the quote's lines are joined in place at the start
    while (beg < size) {
        const size_t end = lineEndAfter(data, beg, size);
        const size_t pre = quotePrefix(data + beg, end - beg);
        if (!pre && isEmptyLine(data + beg, end - beg)
            && (end >= size
                || (!quotePrefix(data + end, size - end) && !isEmptyLine(data + end, size - end))))
            break;
        const size_t from = beg + pre;
        if (from < end) {
            std::memmove(data + joined, data + from, end - from);
            joined += end - from;
        }
        beg = end;
    }
    parseBlocks(out, data, joined);
    if (renderer_.onQuoteBlock)
        renderer_.onQuoteBlock(ob, out, data_);
    releaseWorkBuffer(0);
    return beg;
}

size_t MdParserCore::parseList(MdBuffer *ob, uint8_t *data, size_t size, int flags)
{
    MdBuffer *work = takeWorkBuffer(0);
    size_t i = 0;
    while (i < size) {
        const size_t n = parseListItem(work, data + i, size - i, &flags);
        i += n;
        if (!n || (flags & MdListFlags::ListEnd))
            break;
    }
    if (renderer_.onList)
        renderer_.onList(ob, work, flags & ~MdListFlags::ListEnd, data_);
    releaseWorkBuffer(0);
    return i;
}

size_t MdParserCore::parseListItem(MdBuffer *ob, const uint8_t *data, size_t size, int *flags)
{
    const size_t ownIndent = leadingSpaces(data, size, 3);
    size_t beg = unorderedItemPrefix(data, size);
    if (!beg)
        beg = orderedItemPrefix(data, size);
    if (!beg)
        return 0;

    MdBuffer *work = takeWorkBuffer(0);
    size_t end = lineEndAfter(data, beg, size);
    work->append(data + beg, end - beg);
    beg = end;

    bool inEmpty = false;
    bool inFence = false;
    size_t sublist = 0;
    while (beg < size) {
        end = lineEndAfter(data, beg, size);
        if (isEmptyLine(data + beg, end - beg)) {
            inEmpty = true;
            beg = end;
            continue;
        }
        const size_t indent = leadingSpaces(data + beg, end - beg, 4);
        const uint8_t *line = data + beg + indent;
        const size_t lineSize = end - beg - indent;
        if (extensions_ & MdExtensions::FencedCode) {
            uint8_t c = 0;
            size_t len = 0;
            if (isFenceLine(line, lineSize, &c, &len))
                inFence = !inFence;
        }
        bool isUnordered = false;
        bool isOrdered = false;
        if (!inFence) {
            isUnordered = unorderedItemPrefix(line, lineSize) && !isHorizontalRule(line, lineSize);
            isOrdered = orderedItemPrefix(line, lineSize) != 0;
        }
        if (isUnordered || isOrdered) {
            if (inEmpty)
                *flags |= MdListFlags::ItemBlock;
            if (indent <= ownIndent) {
                const bool listOrdered = *flags & MdListFlags::Ordered;
                if (inEmpty && isOrdered != listOrdered)
                    *flags |= MdListFlags::ListEnd;
                break;
            }
            if (!sublist)
                sublist = work->size;
        } else if (inEmpty && indent == 0) {
            *flags |= MdListFlags::ListEnd;
            break;
        } else if (inEmpty) {
            work->appendChar('\n');
            *flags |= MdListFlags::ItemBlock;
        }
        inEmpty = false;
        work->append(line, lineSize);
        beg = end;
    }

    MdBuffer *inter = takeWorkBuffer(0);
    const bool split = sublist && sublist < work->size;
    const size_t head = split ? sublist : work->size;
    if (*flags & MdListFlags::ItemBlock)
        parseBlocks(inter, work->data, head);
    else
        parseSpans(inter, work->data, head);
    if (split)
        parseBlocks(inter, work->data + sublist, work->size - sublist);
    if (renderer_.onListItem)
        renderer_.onListItem(ob, inter, *flags, data_);
    releaseWorkBuffer(0);
    releaseWorkBuffer(0);
    return beg;
}

// ---------------------------------------------------------------------------
// Paragraphs and setext headings
// ---------------------------------------------------------------------------

size_t MdParserCore::parseParagraph(MdBuffer *ob, uint8_t *data, size_t size)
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
        if (isAtxHeading(data + i, size - i) || isHorizontalRule(data + i, size - i)
            || quotePrefix(data + i, size - i)) {
            end = i;
            break;
        }
        i = end;
    }
    size_t workSize = i;
    while (workSize && data[workSize - 1] == '\n')
        --workSize;

    if (!level) {
        MdBuffer *tmp = takeWorkBuffer(0);
        parseSpans(tmp, data, workSize);
        if (renderer_.onParagraph)
            renderer_.onParagraph(ob, tmp, data_);
        releaseWorkBuffer(0);
        return end;
    }
    // The last line is the heading; the lines above it stay a paragraph.
    size_t headBegin = 0;
    for (size_t k = workSize; k > 0; --k) {
        if (data[k - 1] == '\n') {
            headBegin = k;
            break;
        }
    }
    if (headBegin) {
        size_t paraSize = headBegin;
        while (paraSize && data[paraSize - 1] == '\n')
            --paraSize;
        MdBuffer *tmp = takeWorkBuffer(0);
        parseSpans(tmp, data, paraSize);
        if (renderer_.onParagraph)
            renderer_.onParagraph(ob, tmp, data_);
        releaseWorkBuffer(0);
    }
    if (renderer_.onHeading) {
        MdBuffer *tmp = takeWorkBuffer(1);
        parseSpans(tmp, data + headBegin, workSize - headBegin);
        renderer_.onHeading(ob, tmp, level, data_);
        releaseWorkBuffer(1);
    }
    return end;
}
