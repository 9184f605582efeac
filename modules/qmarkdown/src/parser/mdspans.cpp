// The span grammar: one handler per trigger byte. A handler gets the text at
// its trigger byte, the number of bytes since the end of the last span (it
// may look back that far) and the bytes left; it returns how many bytes it
// consumed, or 0 to leave the trigger byte as text.

#include <cstring>
#include <string>

#include "mdbytescan_p.h"
#include "mdparser_p.h"

namespace {

enum TriggerKind : uint8_t {
    kNoTrigger = 0,
    kEmphasisTrigger = 1,
    kCodeSpanTrigger = 2,
    kLineBreakTrigger = 3,
    kLinkTrigger = 4,
    kPictureTrigger = 5,
    kAngleBracketTrigger = 6,
    kEscapeTrigger = 7,
    kEntityTrigger = 8,
    kSuperscriptTrigger = 12,
    kQuotationTrigger = 13,
    kFormulaTrigger = 14,
};

// Spaces, line ends and tab markers only.
bool isBlankText(const uint8_t *text, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = text[i];
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t'
            && (c < kTabMarkerFirst || c > kTabMarkerLast))
            return false;
    }
    return true;
}

// A numeric reference holds one to seven decimal or one to six hexadecimal
// digits, as markdown readers take them: a longer one is the page's text
// (an HTML reader would show one replacement character in its place).
bool isNumericReferenceBody(const uint8_t *digits, size_t n)
{
    const bool hex = n > 0 && (digits[0] == 'x' || digits[0] == 'X');
    const size_t first = hex ? 1 : 0;
    if (n == first || n - first > (hex ? 6u : 7u))
        return false;
    for (size_t i = first; i < n; ++i) {
        const uint8_t c = digits[i];
        const bool digit = c >= '0' && c <= '9';
        if (!digit && !(hex && ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')))
            return false;
    }
    return true;
}

} // namespace

void MdParserCore::initSpanTriggers()
{
    std::memset(spanTriggers_, 0, sizeof(spanTriggers_));
    const MdRenderer &r = renderer_;
    const auto setTrigger = [this](char c, uint8_t trigger) {
        spanTriggers_[static_cast<unsigned char>(c)] = trigger;
    };
    if (r.onEmphasis || r.onStrong || r.onStrongEmphasis) {
        setTrigger('*', kEmphasisTrigger);
        if (extensions_ & MdExtensions::Strikethrough)
            setTrigger('~', kEmphasisTrigger);
    }
    if (r.onCodeSpan)
        setTrigger('`', kCodeSpanTrigger);
    if (r.onLineBreak)
        setTrigger('\n', kLineBreakTrigger);
    if (r.onImage || r.onLink) {
        setTrigger('[', kLinkTrigger);
        setTrigger('!', kPictureTrigger);
    }
    setTrigger('<', kAngleBracketTrigger);
    setTrigger('\\', kEscapeTrigger);
    setTrigger('&', kEntityTrigger);
    if ((extensions_ & MdExtensions::Superscript) && r.onSuperscript)
        setTrigger('^', kSuperscriptTrigger);
    if ((extensions_ & MdExtensions::Quote) && r.onQuote)
        setTrigger('"', kQuotationTrigger);
    if (extensions_ & MdExtensions::Math)
        setTrigger('$', kFormulaTrigger);
    if ((extensions_ & MdExtensions::Math) && r.onMath)
        spanIndex_.readFormulas(extensions_ & MdExtensions::MathExplicit);
}

// ---------------------------------------------------------------------------
// parseSpans
// ---------------------------------------------------------------------------

void MdParserCore::beginSpanRoot(const uint8_t *data, size_t size)
{
    spanIndex_.reset(data, size);
    spanIndexActive_ = true;
    for (MathMiss &miss : mathMissing_)
        miss = MathMiss();
}

void MdParserCore::parseSpans(MdBuffer *ob, const uint8_t *data, size_t size)
{
    beginSpanRoot(data, size);
    parseSpansIn(ob, data, size);
    spanIndexActive_ = false;
}

void MdParserCore::parseNestedSpans(MdBuffer *ob, const uint8_t *data, size_t size)
{
    parseSpansIn(ob, data, size);
}

void MdParserCore::parseSpansIn(MdBuffer *ob, const uint8_t *data, size_t size)
{
    // Beyond the nesting limit the text stays plain text instead of vanishing.
    if (isBeyondNestingLimit()) {
        writePlainSpans(ob, data, size);
        return;
    }
    // Every byte that may be a trigger: "!" to "&", "*", "<", "[" to "^",
    // "`", "~" and the line feed.
    const auto mayTrigger = [](auto block) {
        return mdBytesInRange(block, '!', '&' - '!') | mdBytesInRange(block, '[', '^' - '[')
            | mdBytesEqual(block, '*') | mdBytesEqual(block, '<') | mdBytesEqual(block, '`')
            | mdBytesEqual(block, '~') | mdBytesEqual(block, '\n');
    };
    size_t i = 0;
    size_t end = 0;
    size_t consumed = 0;
    while (i < size) {
        end = mdNextMarked(data, end, size, spanTriggers_, mayTrigger);
        const uint8_t kind = end < size ? spanTriggers_[data[end]] : uint8_t(kNoTrigger);
        if (end > i)
            writeText(ob, data + i, end - i);
        if (end >= size)
            break;
        i = end;
        const size_t n = runTrigger(kind, ob, data + i, i - consumed, size - i);
        if (!n) {
            end = i + 1;
        } else {
            i += n;
            end = i;
            consumed = i;
        }
    }
}

// Text read for its escapes and entities only: beyond the nesting limit a
// save's escapes still read back as the characters they escape (and an
// entity as its character), or every save would add escapes.
void MdParserCore::writePlainSpans(MdBuffer *ob, const uint8_t *data, size_t size)
{
    size_t from = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != '\\' && data[i] != '&')
            continue;
        writeText(ob, data + from, i - from);
        from = i;
        const size_t n = data[i] == '\\' ? charBackslash(ob, data + i, size - i)
                                          : charEntity(ob, data + i, 0, size - i);
        if (n) {
            i += n - 1;
            from = i + 1;
        }
    }
    writeText(ob, data + from, size - from);
}

size_t MdParserCore::runTrigger(
    uint8_t kind, MdBuffer *ob, const uint8_t *data, size_t offset, size_t size)
{
    switch (kind) {
    case kEmphasisTrigger:
        return charEmphasis(ob, data, offset, size);
    case kCodeSpanTrigger:
        return charCodeSpan(ob, data, offset, size);
    case kLineBreakTrigger:
        return charLineBreak(ob, data, offset, size);
    case kLinkTrigger:
        return charLink(ob, data, offset, size);
    case kPictureTrigger:
        return charPicture(ob, data, offset, size);
    case kAngleBracketTrigger:
        return charAngleBracket(ob, data, offset, size);
    case kEscapeTrigger:
        return charEscape(ob, data, offset, size);
    case kEntityTrigger:
        return charEntity(ob, data, offset, size);
    case kSuperscriptTrigger:
        return charSuperscript(ob, data, offset, size);
    case kQuotationTrigger:
        return charQuotation(ob, data, offset, size);
    case kFormulaTrigger:
        return charFormula(ob, data, offset, size);
    default:
        return 0;
    }
}

void MdParserCore::writeText(MdBuffer *ob, const uint8_t *data, size_t size)
{
    if (!size)
        return;
    const MdBuffer text = MdBuffer::view(data, size);
    if (renderer_.onText)
        renderer_.onText(ob, &text, data_);
    else
        ob->append(data, size);
}

size_t MdParserCore::findEmphasisChar(const uint8_t *data, size_t size, uint8_t c)
{
    const size_t start = spanIndex_.pos(data);
    const size_t found = spanIndex_.findEmphasisChar(start, start + size, c);
    return found == MdSpanIndex::kNone ? 0 : found - start;
}

// ---------------------------------------------------------------------------
// Emphasis
// ---------------------------------------------------------------------------

size_t MdParserCore::charEmphasis(MdBuffer *ob, const uint8_t *data, size_t, size_t size)
{
    const uint8_t c = data[0];
    size_t n = 0;
    if (size > 2 && data[1] != c) {
        if (c == '~' || mdIsSpaceOrNewline(data[1])
            || (n = parseSingleEmphasis(ob, data + 1, size - 1, c)) == 0)
            return 0;
        return n + 1;
    }
    if (size > 3 && data[1] == c && data[2] != c) {
        if (mdIsSpaceOrNewline(data[2])
            || (n = parseDoubleEmphasis(ob, data + 2, size - 2, c)) == 0)
            return 0;
        return n + 2;
    }
    if (size > 4 && data[1] == c && data[2] == c && data[3] != c) {
        if (c == '~' || mdIsSpaceOrNewline(data[3])
            || (n = parseTripleEmphasis(ob, data + 3, size - 3, c)) == 0)
            return 0;
        return n + 3;
    }
    return 0;
}

size_t MdParserCore::parseSingleEmphasis(MdBuffer *ob, const uint8_t *data, size_t size, uint8_t c)
{
    size_t i = 0;
    if (size > 1 && data[0] == c && data[1] == c)
        i = 1;
    while (i < size) {
        const size_t len = findEmphasisChar(data + i, size - i, c);
        if (!len)
            return 0;
        i += len;
        if (i >= size)
            return 0;
        if (data[i] == c && !mdIsSpaceOrNewline(data[i - 1])) {
            if (!renderer_.onEmphasis)
                return 0;
            MdBuffer *work = takeWorkBuffer(1);
            parseNestedSpans(work, data, i);
            const int r = renderer_.onEmphasis(ob, work, data_);
            releaseWorkBuffer(1);
            return r ? i + 1 : 0;
        }
    }
    return 0;
}

size_t MdParserCore::parseDoubleEmphasis(MdBuffer *ob, const uint8_t *data, size_t size, uint8_t c)
{
    const auto render = c == '~' ? renderer_.onStrikethrough : renderer_.onStrong;
    const size_t s = spanIndex_.pos(data);
    const size_t closer = spanIndex_.findDoubleEmphasisCloser(s, s + size, c);
    if (closer == MdSpanIndex::kNone || !render)
        return 0;
    const size_t i = closer - s;
    MdBuffer *work = takeWorkBuffer(1);
    parseNestedSpans(work, data, i);
    const int r = render(ob, work, data_);
    releaseWorkBuffer(1);
    return r ? i + 2 : 0;
}

size_t MdParserCore::parseTripleEmphasis(MdBuffer *ob, const uint8_t *data, size_t size, uint8_t c)
{
    size_t i = 0;
    while (i < size) {
        const size_t len = findEmphasisChar(data + i, size - i, c);
        if (!len)
            return 0;
        i += len;
        if (data[i] != c || mdIsSpaceOrNewline(data[i - 1]))
            continue;
        if (i + 2 < size && data[i + 1] == c && data[i + 2] == c && renderer_.onStrongEmphasis) {
            MdBuffer *work = takeWorkBuffer(1);
            parseNestedSpans(work, data, i);
            const int r = renderer_.onStrongEmphasis(ob, work, data_);
            releaseWorkBuffer(1);
            return r ? i + 3 : 0;
        }
        if (i + 1 < size && data[i + 1] == c) {
            // Two closers: single emphasis from the first of the three openers.
            const size_t n = parseSingleEmphasis(ob, data - 2, size + 2, c);
            return n ? n - 2 : 0;
        }
        // One closer: double emphasis from the second opener.
        const size_t n = parseDoubleEmphasis(ob, data - 1, size + 1, c);
        return n ? n - 1 : 0;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Code spans, line breaks
// ---------------------------------------------------------------------------

size_t MdParserCore::charCodeSpan(MdBuffer *ob, const uint8_t *data, size_t, size_t size)
{
    const size_t s = spanIndex_.pos(data);
    const size_t limit = s + size;
    const size_t open = spanIndex_.runEnd(s, limit) - s;
    const size_t close = spanIndex_.nextBacktickRun(s + open, limit, open);
    // A run that no run of its length closes is text, the whole run: its
    // later backticks open no shorter span.
    if (close >= limit) {
        writeText(ob, data, open);
        return open;
    }
    const size_t end = close - s + open;
    // One blank on each side is padding when both sides have one (it lets a
    // code start or end with a backtick); other blanks are the code's own.
    size_t b = open;
    size_t e = close - s;
    if (e - b >= 2 && mdIsSpaceOrNewline(data[b]) && mdIsSpaceOrNewline(data[e - 1])) {
        size_t k = b;
        while (k < e && mdIsSpaceOrNewline(data[k]))
            ++k;
        if (k < e) {
            ++b;
            --e;
        }
    }
    int r = 0;
    if (b < e) {
        MdBuffer *work = takeWorkBuffer(1);
        const MdBuffer text = withoutKeptEscapes(data + b, e - b, work);
        r = renderer_.onCodeSpan(ob, &text, data_);
        releaseWorkBuffer(1);
    } else {
        r = renderer_.onCodeSpan(ob, nullptr, data_);
    }
    return r ? end : 0;
}

size_t MdParserCore::charLineBreak(MdBuffer *ob, const uint8_t *data, size_t offset, size_t)
{
    if (offset < 2 || data[-1] != ' ' || data[-2] != ' ')
        return 0;
    while (ob->size && ob->data[ob->size - 1] == ' ')
        --ob->size;
    return renderer_.onLineBreak(ob, data_) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Links, pictures, footnote references
// ---------------------------------------------------------------------------

size_t MdParserCore::charPicture(MdBuffer *ob, const uint8_t *data, size_t offset, size_t size)
{
    if (size < 2 || data[1] != '[')
        return 0;
    pictureTrigger_ = true;
    const size_t n = charLink(ob, data + 1, offset + 1, size - 1);
    pictureTrigger_ = false;
    return n ? n + 1 : 0;
}

// Only punctuation can be escaped: "C:\dir" keeps its backslash.
void MdParserCore::appendUnescaped(MdBuffer *out, const uint8_t *data, size_t size)
{
    size_t copied = 0;
    for (size_t i = 0; i < size; ++i) {
        const void *slash = std::memchr(data + i, '\\', size - i);
        if (!slash)
            break;
        i = static_cast<size_t>(static_cast<const uint8_t *>(slash) - data);
        if (i + 1 < size && mdIsEscapable(data[i + 1])) {
            out->append(data + copied, i - copied);
            copied = ++i;
        }
    }
    out->append(data + copied, size - copied);
}

// The id of a shortcut reference is its link text, with each line feed
// made a space unless a space precedes it.
void MdParserCore::appendReferenceId(MdBuffer *out, const uint8_t *data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != '\n')
            out->appendChar(data[i]);
        else if (i == 0 || data[i - 1] != ' ')
            out->appendChar(' ');
    }
}

// Long link texts (nested brackets) are ruled out by hash first, so that
// failing lookups do not copy the text again for every bracket.
size_t MdParserCore::findShortcutId(const MdIdTable &ids, const uint8_t *text, size_t n)
{
    constexpr size_t kShortId = 64;
    if (ids.empty())
        return MdIdTable::kNone;
    if (n > kShortId) {
        const size_t p = spanIndex_.pos(text);
        if (!ids.containsHash(spanIndex_.referenceIdHash(p, p + n)))
            return MdIdTable::kNone;
    }
    MdBuffer *id = takeWorkBuffer(1);
    appendReferenceId(id, text, n);
    const size_t k = ids.find(id->data, id->size);
    releaseWorkBuffer(1);
    return k;
}

const MdParserCore::Reference *MdParserCore::findShortcutReference(const uint8_t *text, size_t n)
{
    const size_t k = findShortcutId(referenceIds_, text, n);
    return k == MdIdTable::kNone ? nullptr : &references_[k];
}

bool MdParserCore::namesKeptDefinition(const LookedUpId &looked)
{
    if (!looked.id || keptIds_.empty())
        return false;
    const size_t k = looked.shortcut ? findShortcutId(keptIds_, looked.id, looked.n)
                                     : keptIds_.find(looked.id, looked.n);
    return k != MdIdTable::kNone;
}

// A bracket whose id names no definition but one kept as text is written as
// an escaped "[" (see noteKeptIds()); 0 when it names none. From the "!"
// trigger nothing is written: the "[" trigger that follows escapes it. A
// link text holding a "[" may hold a link, and no link is made around one:
// its brackets stay text however the page is read, and are left as they
// are (the text up to `textEnd`).
size_t MdParserCore::escapeKeptName(MdBuffer *ob, const uint8_t *data, size_t textEnd,
    bool isPicture, const LookedUpId &looked)
{
    if (pictureTrigger_ || !renderer_.onEscape || !namesKeptDefinition(looked))
        return 0;
    const size_t s = spanIndex_.pos(data);
    if (!isPicture && spanIndex_.next('[', s + 1, s + textEnd) < s + textEnd)
        return 0;
    const MdBuffer bracket = MdBuffer::view(data, 1);
    return renderer_.onEscape(ob, &bracket, data_) ? 1 : 0;
}

size_t MdParserCore::linkFootnoteReference(MdBuffer *ob, const uint8_t *data, size_t textEnd)
{
    if (textEnd <= 2)
        return 0;
    Footnote *fn = findFootnote(data + 2, textEnd - 2);
    if (!fn || fn->used)
        return 0;
    fn->used = true;
    footnotesUsed_.push_back(static_cast<size_t>(fn - footnotes_.data()));
    fn->number = static_cast<unsigned>(footnotesUsed_.size());
    definitions_[fn->definition].used = true;
    return renderer_.onFootnoteRef(ob, fn->number, data_) ? textEnd + 1 : 0;
}

size_t MdParserCore::charLink(MdBuffer *ob, const uint8_t *data, size_t offset, size_t size)
{
    bool isPicture = false;
    if (offset && data[-1] == '!') {
        size_t backslashes = 0;
        while (backslashes + 1 < offset && data[-2 - static_cast<long>(backslashes)] == '\\')
            ++backslashes;
        isPicture = !(backslashes & 1);
    }
    const bool isFootnote = (extensions_ & MdExtensions::Footnotes) && size > 1 && data[1] == '^';
    if (isFootnote) {
        // From the picture trigger the "!" would be consumed with the
        // reference; the "[" trigger takes it and leaves the "!" as text.
        if (pictureTrigger_ || !renderer_.onFootnoteRef)
            return 0;
    } else if (isPicture ? !renderer_.onImage : !renderer_.onLink) {
        return 0;
    }
    const size_t found = findEmphasisChar(data + 1, size - 1, ']');
    if (!found)
        return 0;
    const size_t textEnd = found + 1;
    // Link text of blanks only shows nothing to click, like none: "[ ]" stays
    // text (a task box), or what follows it would be lost from the page.
    if (!isPicture && !isFootnote && isBlankText(data + 1, found))
        return 0;
    if (isFootnote)
        return linkFootnoteReference(ob, data, textEnd);

    const size_t s = spanIndex_.pos(data);
    const size_t limit = s + size;
    size_t i = spanIndex_.skipSpaceOrNewline(s + textEnd + 1, limit) - s;

    MdBuffer link;
    MdBuffer title;
    bool hasLink = false;
    bool hasTitle = false;
    // Blanks between the "]" of a defined reference and a "(": the words in
    // parentheses are the page's text, not an address hidden behind a link.
    const bool parenthesis = i < size && data[i] == '(';
    const Reference *shortcut = parenthesis && i > textEnd + 1
        ? findShortcutReference(data + 1, textEnd - 1)
        : nullptr;
    LookedUpId looked;
    if (parenthesis && i > textEnd + 1)
        looked = LookedUpId { data + 1, textEnd - 1, true };
    // The definition a reference names, used only when the link is made:
    // one whose brackets stay text (around another link, or past the cap
    // below) would otherwise vanish from the page as used.
    const Reference *named = nullptr;
    MdBuffer *unescaped = takeWorkBuffer(1);
    MdBuffer *titleWork = nullptr;
    const bool spaced = parenthesis && !shortcut && i > textEnd + 1;
    if (parenthesis && !shortcut) {
        i = skipAddressBlanks(s + i + 1, limit) - s;
        size_t linkBegin = i;
        i = spanIndex_.linkDestinationEnd(s + i, limit) - s;
        if (i >= size) {
            releaseWorkBuffer(1);
            return escapeKeptName(ob, data, textEnd, isPicture, looked);
        }
        size_t linkEnd = i;
        size_t titleBegin = 0;
        size_t titleEnd = 0;
        if (data[i] == '\'' || data[i] == '"') {
            titleBegin = i + 1;
            size_t close = spanIndex_.nextUnescaped(data[i], s + titleBegin, limit) - s;
            // A quote the preparation escaped in a kept definition's line is
            // the page's own quote: it closes the title as typed.
            std::vector<const uint8_t *> kept;
            keptEscapesIn(data + titleBegin, std::min(close, size) - titleBegin, &kept);
            for (const uint8_t *escape : kept) {
                if (escape[1] == data[i] && static_cast<size_t>(escape + 1 - data) < close) {
                    close = static_cast<size_t>(escape + 1 - data);
                    break;
                }
            }
            const size_t paren
                = close >= size ? size : spanIndex_.nextUnescaped(')', s + close + 1, limit) - s;
            if (paren >= size) {
                releaseWorkBuffer(1);
                return escapeKeptName(ob, data, textEnd, isPicture, looked);
            }
            i = paren;
            titleEnd = paren - 1;
            while (titleEnd > titleBegin && mdIsSpaceOrNewline(data[titleEnd]))
                --titleEnd;
            // A title ends with the quote that opened it: in "( ''\")" the
            // "'" and '"' are the address's (taken for a title's quotes, one
            // of each vanished).
            if (data[titleEnd] != data[titleBegin - 1]) {
                titleBegin = titleEnd = 0;
                linkEnd = i;
            }
        }
        while (linkEnd > linkBegin && isAddressBlank(data[linkEnd - 1]))
            --linkEnd;
        // Only an address opened by "<" has its ">" as syntax: in "t<i@v>"
        // it is the address's own.
        if (linkBegin < linkEnd && data[linkBegin] == '<') {
            ++linkBegin;
            if (linkEnd > linkBegin && data[linkEnd - 1] == '>')
                --linkEnd;
        }
        if (linkEnd > linkBegin) {
            appendUnescaped(unescaped, data + linkBegin, linkEnd - linkBegin);
            link = MdBuffer::view(unescaped->data, unescaped->size);
            hasLink = link.size > 0;
        }
        if (titleEnd > titleBegin) {
            // A title is taken as it stands: the escapes the preparation put
            // into a kept definition's line it goes over are not its own.
            titleWork = takeWorkBuffer(1);
            title = withoutKeptEscapes(data + titleBegin, titleEnd - titleBegin, titleWork);
            hasTitle = true;
        }
        ++i;
    } else {
        const Reference *ref = shortcut;
        // A label follows the "]" at once: after blanks or a line feed the
        // "[...]" is text or a link of its own (taken as the label, it
        // vanished from the page).
        if (shortcut) {
            i = textEnd + 1;
        } else if (i == textEnd + 1 && i < size && data[i] == '[') {
            const size_t idBegin = i + 1;
            const size_t idEnd = spanIndex_.next(']', s + idBegin, limit) - s;
            if (idEnd < size) {
                looked = idBegin == idEnd ? LookedUpId { data + 1, textEnd - 1, true }
                                          : LookedUpId { data + idBegin, idEnd - idBegin, false };
                ref = looked.shortcut ? findShortcutReference(looked.id, looked.n)
                                      : findReference(looked.id, looked.n);
                i = idEnd + 1;
            }
        } else {
            looked = LookedUpId { data + 1, textEnd - 1, true };
            ref = findShortcutReference(looked.id, looked.n);
            i = textEnd + 1;
        }
        // Every use copies the definition's link and title into the output:
        // a long link used many times would make the output quadratic in
        // the page, so the copies are capped at a few times the page size
        // (uses beyond it stay text).
        if (!ref) {
            releaseWorkBuffer(1);
            return escapeKeptName(ob, data, textEnd, isPicture, looked);
        }
        const MdBuffer refLink = linkOf(*ref);
        const MdBuffer refTitle = titleOf(*ref);
        const size_t expansion = refLink.size + refTitle.size;
        if (expansion > referenceExpansionLeft_) {
            releaseWorkBuffer(1);
            return 0;
        }
        referenceExpansionLeft_ -= expansion;
        named = ref;
        unescaped->append(refLink.data, refLink.size);
        link = MdBuffer::view(unescaped->data, unescaped->size);
        hasLink = link.size > 0;
        title = refTitle;
        hasTitle = title.size > 0;
    }

    size_t n = 0;
    if (isPicture) {
        const MdBuffer alt = MdBuffer::view(data + 1, textEnd - 1);
        n = renderer_.onImage(
                ob, hasLink ? &link : nullptr, hasTitle ? &title : nullptr, &alt, data_)
            ? i
            : 0;
    } else {
        n = writeLinkOrItsText(ob, data, textEnd, hasLink ? &link : nullptr,
            hasTitle ? &title : nullptr, i, spaced);
    }
    if (named && n == i)
        markUsed(*named);
    if (titleWork)
        releaseWorkBuffer(1);
    releaseWorkBuffer(1);
    return n;
}

size_t MdParserCore::skipAddressBlanks(size_t from, size_t limit)
{
    size_t i = spanIndex_.skipSpaceOrNewline(from, limit);
    while (i < limit && isAddressBlank(spanIndex_.data()[i]))
        i = spanIndex_.skipSpaceOrNewline(i + 1, limit);
    return i;
}

// A link holds no other link: when its text holds one, the innermost link
// stands and the outer "[" and "]", and what follows, are text, as other
// markdown readers show them. The text's spans are read once either way.
// Returns the bytes consumed: up to the "]" when the brackets are text.
size_t MdParserCore::writeLinkOrItsText(MdBuffer *ob, const uint8_t *data, size_t textEnd,
    const MdBuffer *link, const MdBuffer *title, size_t linkEnd, bool spaced)
{
    MdBuffer *content = takeWorkBuffer(1);
    const size_t linksBefore = linksWritten_;
    parseNestedSpans(content, data + 1, textEnd - 1);
    size_t n = 0;
    if (linksWritten_ != linksBefore) {
        writeText(ob, data, 1);
        ob->append(content->data, content->size);
        n = textEnd;
    } else if (renderer_.onLink(ob, content, link, title, spaced, data_)) {
        ++linksWritten_;
        n = linkEnd;
    }
    releaseWorkBuffer(1);
    return n;
}

// ---------------------------------------------------------------------------
// Angle brackets: autolinks and inline HTML
// ---------------------------------------------------------------------------

// "<local@domain>" as readers of markdown take a mail address: a local part
// of letters, digits and ".!#$%&'*+/=?^_`{|}~-", and labels of letters,
// digits and inner hyphens (at most 63) joined by dots. Its length with both
// brackets, or 0.
size_t MdParserCore::emailAutolinkLength(const uint8_t *data, size_t size)
{
    static const char kLocal[] = ".!#$%&'*+/=?^_`{|}~-";
    size_t k = 1;
    while (k < size && (mdIsAlnum(data[k]) || (data[k] && std::strchr(kLocal, data[k]))))
        ++k;
    if (k == 1 || k >= size || data[k] != '@')
        return 0;
    for (;;) {
        const size_t label = ++k;
        while (k < size && k - label < 63 && (mdIsAlnum(data[k]) || data[k] == '-'))
            ++k;
        if (k == label || data[label] == '-' || data[k - 1] == '-' || k >= size)
            return 0;
        if (data[k] == '>')
            return k + 1;
        if (data[k] != '.')
            return 0;
    }
}

size_t MdParserCore::tagLength(const uint8_t *data, size_t size, int *autolinkKind)
{
    *autolinkKind = 0;
    if (size < 3 || data[0] != '<')
        return 0;
    const size_t s = spanIndex_.pos(data);
    const size_t limit = s + size;
    if (size > 5 && data[1] == '!' && data[2] == '-' && data[3] == '-') {
        const size_t q = spanIndex_.nextCommentEnd(s + 5, limit) - s;
        if (q < size)
            return q + 1;
    }
    if (const size_t email = emailAutolinkLength(data, size)) {
        *autolinkKind = MdAutolinkKind::Email;
        return email;
    }
    size_t i = data[1] == '/' ? 2 : 1;
    if (i >= size || !mdIsAlnum(data[i]))
        return 0;
    size_t j = i;
    while (j < size && (mdIsAlnum(data[j]) || data[j] == '.' || data[j] == '+' || data[j] == '-'))
        ++j;
    if (j - i > 2 && j < size && data[j] == ':') {
        const size_t k = spanIndex_.nextUrlStop(s + j + 1, limit) - s;
        if (k >= size)
            return 0;
        if (k > j + 1 && data[k] == '>') {
            *autolinkKind = MdAutolinkKind::Url;
            return k + 1;
        }
        j = k;
    }
    const size_t g = spanIndex_.next('>', s + j, limit) - s;
    return g < size ? g + 1 : 0;
}

size_t MdParserCore::charAngleBracket(MdBuffer *ob, const uint8_t *data, size_t, size_t size)
{
    int kind = 0;
    const size_t end = tagLength(data, size, &kind);
    if (end <= 2)
        return 0;
    int r = 0;
    if (kind && renderer_.onAutolink) {
        // An autolink is taken literally: a backslash in it is part of the
        // address, as every markdown reader reads it.
        const MdBuffer link = MdBuffer::view(data + 1, end - 2);
        r = renderer_.onAutolink(ob, &link, kind, data_);
    } else if (!kind && renderer_.onInlineHtml) {
        MdBuffer *work = takeWorkBuffer(1);
        const MdBuffer text = withoutKeptEscapes(data, end, work);
        r = renderer_.onInlineHtml(ob, &text, data_);
        releaseWorkBuffer(1);
    }
    return r ? end : 0;
}

// ---------------------------------------------------------------------------
// Escapes and entities
// ---------------------------------------------------------------------------

size_t MdParserCore::charEscape(MdBuffer *ob, const uint8_t *data, size_t, size_t size)
{
    if (size > 2 && data[1] == '\\' && (extensions_ & MdExtensions::Math)
        && (data[2] == '(' || data[2] == '[')) {
        const bool display = data[2] == '[';
        const size_t n = parseMath(ob, data, size, display ? "\\\\]" : "\\\\)", 3, display);
        if (n)
            return n;
    }
    return charBackslash(ob, data, size);
}

// A backslash escape, or a backslash ending the text as itself.
size_t MdParserCore::charBackslash(MdBuffer *ob, const uint8_t *data, size_t size)
{
    if (size < 2) {
        writeText(ob, data, 1);
        return 1;
    }
    if (!mdIsEscapable(data[1]))
        return 0;
    const MdBuffer escaped = MdBuffer::view(data + 1, 1);
    if (renderer_.onEscape)
        return renderer_.onEscape(ob, &escaped, data_) ? 2 : 0;
    writeText(ob, data + 1, 1);
    return 2;
}

size_t MdParserCore::charEntity(MdBuffer *ob, const uint8_t *data, size_t, size_t size)
{
    size_t end = 1;
    const bool numeric = end < size && data[end] == '#';
    if (numeric)
        ++end;
    while (end < size && mdIsAlnum(data[end]))
        ++end;
    if (end >= size || data[end] != ';')
        return 0;
    if (numeric && !isNumericReferenceBody(data + 2, end - 2))
        return 0;
    ++end;
    if (renderer_.onEntity) {
        const MdBuffer entity = MdBuffer::view(data, end);
        renderer_.onEntity(ob, &entity, data_);
    } else {
        ob->append(data, end);
    }
    return end;
}

// ---------------------------------------------------------------------------
// Superscript, quotations, formulas
// ---------------------------------------------------------------------------

size_t MdParserCore::charSuperscript(MdBuffer *ob, const uint8_t *data, size_t, size_t size)
{
    if (!renderer_.onSuperscript || size < 2)
        return 0;
    size_t begin = 1;
    size_t end = 1;
    if (data[1] == '(') {
        if (size == 2)
            return 0;
        const size_t found = findEmphasisChar(data + 2, size - 2, ')');
        // Unclosed or empty: "^(" and what follows stay text, so that no
        // typed byte vanishes from the page.
        if (!found)
            return 0;
        begin = 2;
        end = 2 + found;
    } else {
        const size_t s = spanIndex_.pos(data);
        end = spanIndex_.nextSpaceOrNewline(s + 1, s + size) - s;
    }
    if (end == begin)
        return 0;
    const size_t used = begin == 2 ? end + 1 : end;
    // "^a^a^a..." nests a superscript holding the rest of the run at each
    // level: written in place, the run is written once, not once a level.
    if (renderer_.openSpan && renderer_.closeSpan) {
        const size_t before = ob->size;
        renderer_.openSpan(ob, MdSpan::Superscript, data_);
        const size_t contentStart = ob->size;
        ++openSpans_;
        parseNestedSpans(ob, data + begin, end - begin);
        --openSpans_;
        if (ob->size == contentStart)
            ob->size = before;
        else
            renderer_.closeSpan(ob, MdSpan::Superscript, data_);
        return used;
    }
    MdBuffer *work = takeWorkBuffer(1);
    parseNestedSpans(work, data + begin, end - begin);
    renderer_.onSuperscript(ob, work, data_);
    releaseWorkBuffer(1);
    return used;
}

size_t MdParserCore::charQuotation(MdBuffer *ob, const uint8_t *data, size_t, size_t size)
{
    if (!renderer_.onQuote)
        return 0;
    const size_t s = spanIndex_.pos(data);
    const size_t limit = s + size;
    const size_t quotes = spanIndex_.runEnd(s, limit) - s;
    const size_t found = spanIndex_.findQuotationCloser(s + quotes, limit, quotes);
    if (found == MdSpanIndex::kNone)
        return 0;
    const size_t close = found - s;
    // The spaces inside the marks are the page's text and stay there:
    // "a" b "c" quotes " b " as much as it quotes a and c.
    // A quotation shows and saves one mark on each side: the other marks of
    // the opening run, and as many of the closing run, are text inside it,
    // so that ""a"" keeps all four marks.
    const size_t extra = quotes - 1;
    const size_t b = quotes;
    const size_t e = close;
    int r = 0;
    if (b < e || extra) {
        MdBuffer *work = takeWorkBuffer(1);
        writeText(work, data + 1, extra);
        parseNestedSpans(work, data + b, e - b);
        writeText(work, data + close, extra);
        r = renderer_.onQuote(ob, work, data_);
        releaseWorkBuffer(1);
    } else {
        r = renderer_.onQuote(ob, nullptr, data_);
    }
    return r ? close + quotes : 0;
}

size_t MdParserCore::charFormula(MdBuffer *ob, const uint8_t *data, size_t, size_t size)
{
    if (size > 1 && data[1] == '$')
        return parseMath(ob, data, size, "$$", 2, 1);
    if (extensions_ & MdExtensions::MathExplicit)
        return parseMath(ob, data, size, "$", 1, 0);
    return 0;
}

// A search for a closing delimiter that failed from `from` within `limit`
// fails from any later start within any smaller limit; remembering the last
// failure per delimiter keeps runs of unclosed openers linear.
size_t MdParserCore::parseMath(MdBuffer *ob, const uint8_t *data, size_t size, const char *end,
    size_t delimiterSize, int display)
{
    if (!renderer_.onMath)
        return 0;
    const int kind = end[0] == '$' ? static_cast<int>(delimiterSize) - 1 : (end[2] == ')' ? 2 : 3);
    const size_t s = spanIndex_.pos(data);
    const size_t limit = s + size;
    MathMiss &miss = mathMissing_[kind];
    if (s + delimiterSize >= miss.from && limit <= miss.limit)
        return 0;
    size_t j = s + delimiterSize;
    for (;;) {
        j = spanIndex_.next(static_cast<uint8_t>(end[0]), j, limit);
        if (j >= limit) {
            miss.from = s + delimiterSize;
            miss.limit = limit;
            return 0;
        }
        if (!spanIndex_.isEscaped(j) && j + delimiterSize <= limit
            && std::memcmp(spanIndex_.data() + j, end, delimiterSize) == 0)
            break;
        ++j;
    }
    const size_t close = j - s;
    MdBuffer *work = takeWorkBuffer(1);
    const MdBuffer text = withoutKeptEscapes(data + delimiterSize, close - delimiterSize, work);
    const int r = renderer_.onMath(ob, &text, display, data_);
    releaseWorkBuffer(1);
    return r ? close + delimiterSize : 0;
}
