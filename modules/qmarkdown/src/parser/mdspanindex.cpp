#include "mdspanindex_p.h"

#include "mdparser_p.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr uint32_t kNoPosition = UINT32_MAX;
constexpr uint64_t kHashBase = 0x100000001B3ull;

// The bytes of the raw channels, in the order of their kinds.
const uint8_t kRawBytes[] = { ']', ')', '[', '`', '*', '~', '"', '|', '>', '$', '<', '\\' };

bool isSpaceOrNewline(uint8_t c)
{
    return c == ' ' || c == '\n';
}

} // namespace

void MdSpanIndex::reset(const uint8_t *data, size_t size)
{
    data_ = data;
    size_ = size;
    // Most span texts search a few kinds: only theirs are cleared.
    for (uint32_t used = usedKinds_; used; used &= used - 1) {
        Channel &ch = channels_[__builtin_ctz(used)];
        ch.spent = 0;
        ch.built = false;
        ch.emptyFrom = SIZE_MAX;
        ch.emptyTo = 0;
        ch.matchAtEnd = false;
    }
    usedKinds_ = 0;
    escapedBuilt_ = false;
    backtickBuilt_ = false;
    backtickSpent_ = 0;
    linkBuilt_ = false;
    linkSpent_ = 0;
    // Clearing a hash map writes over all its buckets, however few it holds:
    // most span texts use none.
    if (!emphasis_.empty())
        emphasis_.clear();
    if (!chains_.empty())
        chains_.clear();
    if (!linkTexts_.empty())
        linkTexts_.clear();
    if (!nestedBrackets_.empty())
        nestedBrackets_.clear();
    if (!linkEndsInFormula_.empty())
        linkEndsInFormula_.clear();
    idBuilt_ = false;
}

bool MdSpanIndex::isEscaped(size_t i)
{
    if (escapedBuilt_)
        return escaped_[i];
    size_t run = 0;
    while (run < i && data_[i - 1 - run] == '\\') {
        if (++run > 32 && size_ < kNoPosition) {
            buildEscaped();
            return escaped_[i];
        }
    }
    return run & 1;
}

void MdSpanIndex::buildEscaped()
{
    if (escapedBuilt_)
        return;
    escaped_.resize(size_ + 1);
    size_t count = 0;
    for (size_t k = 0; k <= size_; ++k) {
        escaped_[k] = count & 1;
        count = (k < size_ && data_[k] == '\\') ? count + 1 : 0;
    }
    escapedBuilt_ = true;
}

bool MdSpanIndex::usesEscapes(int kind)
{
    return (kind >= kEscQuote && kind <= kEscFormulaBracketClose) || kind == kQuoteAfterSpace;
}

int MdSpanIndex::kindOfByte(uint8_t byte, bool unescaped)
{
    if (unescaped) {
        switch (byte) {
        case '"':
            return kEscQuote;
        case '\'':
            return kEscApostrophe;
        case ')':
            return kEscParenClose;
        case ']':
            return kEscBracketClose;
        case '*':
            return kEscStar;
        case '~':
            return kEscTilde;
        case '|':
            return kEscPipe;
        case '$':
            return kEscDollar;
        default:
            return -1;
        }
    }
    switch (byte) {
    case ']':
        return kRawBracketClose;
    case ')':
        return kRawParenClose;
    case '[':
        return kRawBracketOpen;
    case '`':
        return kRawBacktick;
    case '*':
        return kRawStar;
    case '~':
        return kRawTilde;
    case '"':
        return kRawQuote;
    case '|':
        return kRawPipe;
    case '>':
        return kRawGreater;
    case '$':
        return kRawDollar;
    case '<':
        return kRawLess;
    case '\\':
        return kRawBackslash;
    default:
        return -1;
    }
}

bool MdSpanIndex::matches(int kind, size_t i, bool escaped) const
{
    const uint8_t c = data_[i];
    switch (kind) {
    case kEscQuote:
        return c == '"' && !escaped;
    case kEscApostrophe:
        return c == '\'' && !escaped;
    case kEscParenClose:
        return c == ')' && !escaped;
    case kEscBracketClose:
        return c == ']' && !escaped;
    case kEscStar:
        return c == '*' && !escaped;
    case kEscTilde:
        return c == '~' && !escaped;
    case kEscPipe:
        return c == '|' && !escaped;
    case kEscDollar:
        return c == '$' && !escaped;
    case kEscDollarPair:
        return c == '$' && !escaped && i + 1 < size_ && data_[i + 1] == '$';
    case kEscBracketParen:
        return c == ']' && !escaped && i + 1 < size_ && data_[i + 1] == '(';
    case kEscFormulaParenClose:
    case kEscFormulaBracketClose:
        return c == '\\' && !escaped && i + 2 < size_ && data_[i + 1] == '\\'
            && data_[i + 2] == (kind == kEscFormulaParenClose ? ')' : ']');
    case kRunBoundary:
        return i > 0 && c != data_[i - 1];
    case kNotSpaceOrNewline:
        return !isSpaceOrNewline(c);
    case kSpaceOrNewline:
        return isSpaceOrNewline(c);
    case kUrlStop:
        // An autolink holds no escapes: "\\>" ends it like ">".
        return c == '>' || c == '\'' || c == '"' || c == ' ' || c == '\n';
    case kCommentEnd:
        return c == '>' && i >= 2 && data_[i - 1] == '-' && data_[i - 2] == '-';
    case kQuoteAfterSpace:
        return !escaped && (c == '"' || c == '\'') && i >= 1 && isSpaceOrNewline(data_[i - 1]);
    default:
        // Only the raw channels are left; the bound keeps the table read in range.
        return size_t(kind) < sizeof(kRawBytes) && c == kRawBytes[kind];
    }
}

// Searches of one kind come mostly in increasing order, over texts nested in
// one another: the stretch the last direct search found without a match is
// not scanned again, and a search that runs into it carries on after it. The
// bytes actually scanned count towards the budget.
size_t MdSpanIndex::find(int kind, size_t from, size_t limit)
{
    if (from >= limit)
        return limit;
    usedKinds_ |= uint32_t(1) << kind;
    Channel &ch = channels_[kind];
    if (ch.built) {
        const size_t r = ch.next[from];
        return r < limit ? r : limit;
    }
    size_t at = from;
    if (at < ch.emptyFrom || at > ch.emptyTo) {
        const bool reachesKnown = at < ch.emptyFrom && ch.emptyFrom < limit;
        const size_t stop = reachesKnown ? ch.emptyFrom : limit;
        at = scan(kind, at, stop);
        if (at < stop || !reachesKnown)
            return remember(ch, from, at, limit);
    }
    // `at` is in the stretch without a match.
    const size_t emptyFrom = std::min(from, ch.emptyFrom);
    if (ch.matchAtEnd || limit <= ch.emptyTo) {
        ch.emptyFrom = emptyFrom;
        return std::min(ch.emptyTo, limit);
    }
    return remember(ch, emptyFrom, scan(kind, ch.emptyTo, limit), limit);
}

size_t MdSpanIndex::remember(Channel &ch, size_t from, size_t at, size_t limit)
{
    if (!ch.built) {
        ch.emptyFrom = from;
        ch.emptyTo = at;
        ch.matchAtEnd = at < limit;
    }
    return at;
}

// The first match in [from, limit), or limit, by a direct scan; builds the
// table of the kind once the scans have cost more than the budget.
size_t MdSpanIndex::scan(int kind, size_t from, size_t limit)
{
    size_t r = from;
    if (kind <= kRawBackslash) {
        const void *hit = std::memchr(data_ + from, kRawBytes[kind], limit - from);
        r = hit ? static_cast<size_t>(static_cast<const uint8_t *>(hit) - data_) : limit;
    } else {
        const bool escapes = usesEscapes(kind);
        while (r < limit && !matches(kind, r, escapes && isEscaped(r)))
            ++r;
    }
    Channel &ch = channels_[kind];
    ch.spent += r - from + 1;
    if (ch.spent > budget() && size_ < kNoPosition)
        build(kind);
    return r;
}

void MdSpanIndex::build(int kind)
{
    const bool escapes = usesEscapes(kind);
    if (escapes)
        buildEscaped();
    Channel &ch = channels_[kind];
    if (ch.capacity < size_ + 1) {
        ch.next.reset(new uint32_t[size_ + 1]);
        ch.capacity = size_ + 1;
    }
    ch.next[size_] = static_cast<uint32_t>(size_);
    for (size_t i = size_; i-- > 0;) {
        const bool hit = matches(kind, i, escapes && escaped_[i]);
        ch.next[i] = hit ? static_cast<uint32_t>(i) : ch.next[i + 1];
    }
    ch.built = true;
}

size_t MdSpanIndex::next(uint8_t byte, size_t from, size_t limit)
{
    const int kind = kindOfByte(byte, false);
    if (kind < 0) {
        if (from >= limit)
            return limit;
        const void *hit = std::memchr(data_ + from, byte, limit - from);
        return hit ? static_cast<size_t>(static_cast<const uint8_t *>(hit) - data_) : limit;
    }
    return find(kind, from, limit);
}

size_t MdSpanIndex::nextUnescaped(uint8_t byte, size_t from, size_t limit)
{
    const int kind = kindOfByte(byte, true);
    if (kind >= 0)
        return find(kind, from, limit);
    size_t r = next(byte, from, limit);
    while (r < limit && isEscaped(r))
        r = next(byte, r + 1, limit);
    return r;
}

size_t MdSpanIndex::runEnd(size_t from, size_t limit)
{
    if (from >= limit)
        return limit;
    return find(kRunBoundary, from + 1, limit);
}

size_t MdSpanIndex::skipSpaceOrNewline(size_t from, size_t limit)
{
    return find(kNotSpaceOrNewline, from, limit);
}

size_t MdSpanIndex::nextSpaceOrNewline(size_t from, size_t limit)
{
    return find(kSpaceOrNewline, from, limit);
}

size_t MdSpanIndex::nextUrlStop(size_t from, size_t limit)
{
    return find(kUrlStop, from, limit);
}

size_t MdSpanIndex::nextCommentEnd(size_t from, size_t limit)
{
    return find(kCommentEnd, from, limit);
}

size_t MdSpanIndex::nextBacktickRun(size_t from, size_t limit, size_t n)
{
    for (;;) {
        const size_t s = next('`', from, limit);
        if (s >= limit)
            return limit;
        if (backtickBuilt_ && backtickMaxFrom_[s] < n)
            return limit;
        const size_t e = runEnd(s, limit);
        if (e - s == n)
            return s;
        if (e >= limit)
            return limit;
        backtickSpent_ += e - from;
        from = e;
        if (!backtickBuilt_ && backtickSpent_ > budget() && size_ < kNoPosition) {
            backtickMaxFrom_.assign(size_ + 1, 0);
            uint32_t runFrom = 0;
            for (size_t i = size_; i-- > 0;) {
                runFrom = data_[i] == '`' ? runFrom + 1 : 0;
                const bool starts = data_[i] == '`' && (i == 0 || data_[i - 1] != '`');
                backtickMaxFrom_[i]
                    = std::max(backtickMaxFrom_[i + 1], starts ? runFrom : uint32_t(0));
            }
            backtickBuilt_ = true;
        }
    }
}

size_t MdSpanIndex::directLinkEnd(size_t from, size_t limit)
{
    // The bytes the scan stops at; addresses are long runs of others.
    static const auto kStops = [] {
        std::array<bool, 256> stops {};
        for (const uint8_t c : { '\\', '(', ')', '"', '\'' })
            stops[c] = true;
        return stops;
    }();
    size_t depth = 0;
    size_t i = from;
    while (i < limit) {
        if (!kStops[data_[i]]) {
            ++i;
            continue;
        }
        const uint8_t c = data_[i];
        if (c == '\\') {
            i += 2;
        } else if (c == '(') {
            ++depth;
            ++i;
        } else if (c == ')') {
            if (!depth)
                break;
            --depth;
            ++i;
        } else if ((c == '"' || c == '\'') && i >= 1 && isSpaceOrNewline(data_[i - 1])) {
            break;
        } else {
            ++i;
        }
    }
    linkSpent_ += i - from + 1;
    return std::min(i, limit);
}

void MdSpanIndex::buildLinkIndex()
{
    buildEscaped();
    // balance[x]: '(' minus ')' (unescaped) in [0, x). linkDrop_[x] is the
    // first y > x with balance[y] < balance[x]: the ')' at y - 1 closes depth 0
    // for a scan starting at x.
    std::vector<int64_t> balance(size_ + 1, 0);
    for (size_t i = 0; i < size_; ++i) {
        int delta = 0;
        if (!escaped_[i])
            delta = data_[i] == '(' ? 1 : data_[i] == ')' ? -1 : 0;
        balance[i + 1] = balance[i] + delta;
    }
    linkDrop_.assign(size_ + 1, kNoPosition);
    std::vector<uint32_t> stack;
    for (size_t x = size_ + 1; x-- > 0;) {
        while (!stack.empty() && balance[stack.back()] >= balance[x])
            stack.pop_back();
        linkDrop_[x] = stack.empty() ? kNoPosition : stack.back();
        stack.push_back(static_cast<uint32_t>(x));
    }
    linkBuilt_ = true;
}

size_t MdSpanIndex::linkDestinationEnd(size_t from, size_t limit)
{
    if (from >= limit)
        return limit;
    size_t close = limit;
    if (!linkBuilt_) {
        // The direct scan stops at the first quote after a blank itself (one
        // after a blank is never escaped): nothing is left to search.
        close = directLinkEnd(from, limit);
        if (linkSpent_ > budget() && size_ < kNoPosition)
            buildLinkIndex();
        return close;
    }
    if (linkDrop_[from] != kNoPosition) {
        close = std::min<size_t>(linkDrop_[from] - 1, limit);
    }
    // Only up to the closing parenthesis: the rest of the text may be long.
    return find(kQuoteAfterSpace, from, close);
}

size_t MdSpanIndex::findEmphasisChar(size_t start, size_t limit, uint8_t c)
{
    const auto step = [&](size_t i, bool *done, size_t *result) {
        return emphasisStep(i, limit, c, done, result);
    };
    // The other searches ask the link text's one where a "[" opens (see
    // emphasisStep): it keeps its own chains, which theirs do not clear.
    if (c == ']')
        return chaseRemembered(linkTexts_, limit, linkTops_, start, limit, step);
    return chaseRemembered(emphasis_, (uint64_t(c) << 40) | limit, tops_, start, limit, step);
}

// One step of the closer search from i: the next c, '[', backtick or (for
// a star, tilde or "]") "<" or (for "]") "$" or backslash; an escaped one
// is passed, c is the answer, a tag, a formula, a closed code span or
// bracketed text (with a following (...) or [...]) is skipped, and an
// unclosed code span or bracket answers with the first unescaped c inside
// it (an escaped one is the page's text: taken for a closer it would
// vanish as markup).
size_t MdSpanIndex::emphasisStep(
    size_t i, size_t limit, uint8_t c, bool *done, size_t *result, bool bracketsAsText)
{
    // An emphasis, strike or link text is read over raw HTML, which the
    // text inside reads as one piece: a star or bracket of a tag closes
    // nothing, and its backtick opens no code span that would hide the
    // closer after it.
    const bool overTags = c == '*' || c == '~' || c == ']';
    // A formula's text is not markdown: a bracket in it pairs with none
    // outside it, and no writing can escape one there.
    const bool overFormulas = c == ']' && formulas_ && !bracketsAsText;
    const size_t j = std::min({ next(c, i, limit),
        bracketsAsText ? limit : next('[', i, limit), next('`', i, limit),
        overTags ? next('<', i, limit) : limit, overFormulas ? next('$', i, limit) : limit,
        overFormulas ? next('\\', i, limit) : limit });
    if (j >= limit) {
        *done = true;
        return limit;
    }
    if (isEscaped(j))
        return j + 1;
    if (data_[j] == '<') {
        const size_t end = tagEnd(j, limit);
        return end > j ? end : j + 1;
    }
    if (data_[j] == '$' || data_[j] == '\\')
        return formulaInLinkTextEnd(j, limit);
    *done = true;
    const uint8_t b = data_[j];
    if (b == c) {
        *result = j;
        return j;
    }
    if (b == '`') {
        const size_t runStop = runEnd(j, limit);
        if (runStop >= limit)
            return limit;
        const size_t close = nextBacktickRun(runStop, limit, runStop - j);
        if (close >= limit) {
            const size_t firstC = nextUnescaped(c, runStop, limit);
            if (firstC < limit)
                *result = firstC;
            return limit;
        }
        *done = false;
        return close + (runStop - j);
    }
    // A "[" is skipped up to the "]" that ends its text as the link reads
    // it: stopping at an escaped "]" or one in a code span, tag or formula
    // inside, the search went on inside the link and took a star of its
    // address or code for the closer. A "[" that makes no link is text:
    // the search goes on right after it, past the code spans and tags there
    // as anywhere (the first star after it was taken even inside code, and
    // the code was lost).
    if (c != ']') {
        const size_t linkEnd = bracketLinkEnd(j, limit);
        *done = false;
        return linkEnd != kNone ? linkEnd : j + 1;
    }
    // In the link text's own search, a "[" is skipped to its first "]"
    // outside code spans and tags: one in a code span that opens after the
    // "[" is code (skipping to it, the search went on inside the code and
    // made a link of text the page shows as code).
    *result = kNone;
    const size_t closeBracket = nestedBracketEnd(j + 1, limit);
    if (closeBracket >= limit)
        return limit;
    const size_t after = skipSpaceOrNewline(closeBracket + 1, limit);
    if (after >= limit)
        return limit;
    if (data_[after] != '(' && data_[after] != '[') {
        *done = false;
        return after;
    }
    const size_t closeAt
        = data_[after] == '(' ? inlineLinkClose(after + 1, limit) : next(']', after + 1, limit);
    const size_t innerC = nextUnescaped(c, after + 1, limit);
    if (innerC < closeAt)
        *result = innerC;
    if (closeAt >= limit)
        return limit;
    *result = kNone;
    *done = false;
    return closeAt + 1;
}

// One past the link (its text, then its "(...)" or "[...]") that the "["
// at `open` opens, or kNone when it opens none.
size_t MdSpanIndex::bracketLinkEnd(size_t open, size_t limit)
{
    const size_t closeBracket = linkTextEnd(open + 1, limit);
    if (closeBracket >= limit)
        return kNone;
    const size_t after = skipSpaceOrNewline(closeBracket + 1, limit);
    if (after >= limit || (data_[after] != '(' && data_[after] != '['))
        return kNone;
    const size_t closeAt
        = data_[after] == '(' ? inlineLinkClose(after + 1, limit) : next(']', after + 1, limit);
    return closeAt < limit ? closeAt + 1 : kNone;
}

// Where raw HTML (or an autolink) opening at `at` ends, as the text reads
// it (see MdParserCore::tagLength): past the "-->" of a comment, else past
// the first ">" after a "<" and a letter or digit (or "/" and one); `at`
// when none opens there. An autolink's end is that ">" too.
size_t MdSpanIndex::tagEnd(size_t at, size_t limit)
{
    if (at + 2 >= limit)
        return at;
    if (at + 5 < limit && data_[at + 1] == '!' && data_[at + 2] == '-' && data_[at + 3] == '-') {
        const size_t q = nextCommentEnd(at + 5, limit);
        return q < limit ? q + 1 : at;
    }
    const size_t name = data_[at + 1] == '/' ? at + 2 : at + 1;
    if (name >= limit || !mdIsAlnum(data_[name]))
        return at;
    const size_t g = next('>', name, limit);
    return g < limit ? g + 1 : at;
}

// The first "]" from `from` that a code span or tag does not hold, or
// limit. A "[" there is text: the link text search skips inner brackets
// with it one level deep, as it always did. It keeps its own chains: it
// runs inside the other searches' steps.
size_t MdSpanIndex::nestedBracketEnd(size_t from, size_t limit)
{
    const size_t end = chaseRemembered(nestedBrackets_, limit, nestedTops_, from, limit,
        [&](size_t i, bool *done, size_t *result) {
            return emphasisStep(i, limit, ']', done, result, true);
        });
    return end == kNone ? limit : end;
}

// The "]" that ends a link text starting at `from`, or limit.
size_t MdSpanIndex::linkTextEnd(size_t from, size_t limit)
{
    const size_t end = findEmphasisChar(from, limit, ']');
    return end == kNone ? limit : end;
}

// Where a formula opening at the "$" or unescaped backslash at `at` ends,
// as the text reads it (see MdParserCore::charFormula and charEscape):
// past the "$$" that closes a "$$", else past the "$" that closes a "$",
// past the "\\)" or "\\]" that closes a "\\(" or "\\["; at + 1 when none
// opens or closes (the second "$" of an unclosed "$$" may still open a "$"
// formula, a backslash escapes the byte after it).
size_t MdSpanIndex::formulaEnd(size_t at, size_t limit)
{
    if (data_[at] == '\\') {
        if (at + 2 >= limit || data_[at + 1] != '\\' || (data_[at + 2] != '(' && data_[at + 2] != '['))
            return at + 1;
        const int closer = data_[at + 2] == '(' ? kEscFormulaParenClose : kEscFormulaBracketClose;
        const size_t close = find(closer, at + 3, limit);
        return close + 2 < limit ? close + 3 : at + 1;
    }
    if (at + 1 < limit && data_[at + 1] == '$') {
        const size_t close = find(kEscDollarPair, at + 2, limit);
        return close + 1 < limit ? close + 2 : at + 1;
    }
    if (!singleDollarFormulas_)
        return at + 1;
    const size_t close = nextUnescaped('$', at + 1, limit);
    return close < limit ? close + 1 : at + 1;
}

// Where the link text search goes on after the "$" or backslash at `at`:
// past the formula that opens there, unless the text read on into the
// formula ends at a link's "]" inside it: two "$" over a link's "](" are
// the link's (a price or a variable in its text and its address, as pages
// hold them), which goes first as it always did. Read on from the "$", the
// text may instead end past the formula (a bracket or backtick of the
// formula paired with one after it) or at a "](" whose address never
// closes: no link ends in the formula then, the page reads the formula
// whole, and so does the search (a save, which can escape nothing in a
// formula, changed which bracket or backtick the formula's one paired
// with). A formula in backslashes is read alike: a save writes one so
// whose text holds a "$", and its "]" ended the link text the "$" formula
// it was read from did not.
size_t MdSpanIndex::formulaInLinkTextEnd(size_t at, size_t limit)
{
    const size_t end = formulaEnd(at, limit);
    if (find(kEscBracketParen, at + 1, end) >= end)
        return end;
    const uint64_t key = (uint64_t(at) << 32) | limit;
    auto known = linkEndsInFormula_.find(key);
    if (known == linkEndsInFormula_.end())
        known = linkEndsInFormula_.emplace(key, linkTextEndsIn(at + 1, end, limit)).first;
    return known->second ? at + 1 : end;
}

// Whether the link text search from `from` ends before `end` at a "]" where
// a link may stand: any but one whose "(" opens an address that never
// closes. Each formula's stretch is read once per limit (see
// formulaInLinkTextEnd), and formulas do not overlap: linear.
bool MdSpanIndex::linkTextEndsIn(size_t from, size_t end, size_t limit)
{
    size_t i = from;
    while (i < end) {
        bool done = false;
        size_t close = kNone;
        i = emphasisStep(i, limit, ']', &done, &close);
        if (done)
            return close < end && !opensUnclosedAddress(close, limit);
    }
    return false;
}

// Whether a "(" after the "]" at `close` (past blanks) opens an address and
// title that never close: no link stands there.
bool MdSpanIndex::opensUnclosedAddress(size_t close, size_t limit)
{
    const size_t after = skipSpaceOrNewline(close + 1, limit);
    return after < limit && data_[after] == '(' && inlineLinkClose(after + 1, limit) >= limit;
}

// The ")" that ends the address and title of a link whose "(" stands just
// before `from`, found as the link is read (an escaped ")", one of a pair
// in the address or one in the title ends nothing); limit when none. A
// closer search skips the link up to there: stopping at an earlier ")", it
// took a quote or star of the address for a closer, and the link was lost.
size_t MdSpanIndex::inlineLinkClose(size_t from, size_t limit)
{
    const size_t end = linkDestinationEnd(skipSpaceOrNewline(from, limit), limit);
    if (end >= limit || data_[end] == ')')
        return end;
    const size_t quote = nextUnescaped(data_[end], end + 1, limit);
    return quote >= limit ? limit : nextUnescaped(')', quote + 1, limit);
}

uint64_t MdSpanIndex::hashReferenceKey(const uint8_t *key, size_t n)
{
    uint64_t h = 0;
    for (size_t i = 0; i < n; ++i)
        h = h * kHashBase + mdLower(key[i]) + 1;
    return h;
}

uint64_t MdSpanIndex::referenceIdHash(size_t begin, size_t end)
{
    if (begin >= end)
        return 0;
    auto lower = [](uint8_t c) { return (c >= 'A' && c <= 'Z') ? uint8_t(c + 32) : c; };
    if (!idBuilt_) {
        idPrefixHash_.assign(size_ + 1, 0);
        idPrefixCount_.assign(size_ + 1, 0);
        idPowers_.assign(size_ + 1, 1);
        for (size_t i = 0; i < size_; ++i) {
            idPowers_[i + 1] = idPowers_[i] * kHashBase;
            const uint8_t c = data_[i];
            const bool dropped = c == '\n' && i > 0 && data_[i - 1] == ' ';
            const uint8_t value = c == '\n' ? ' ' : lower(c);
            idPrefixHash_[i + 1]
                = dropped ? idPrefixHash_[i] : idPrefixHash_[i] * kHashBase + value + 1;
            idPrefixCount_[i + 1] = idPrefixCount_[i] + (dropped ? 0 : 1);
        }
        idBuilt_ = true;
    }
    // The first byte has nothing before it inside the id: a line feed there
    // is always a space.
    const uint8_t first = data_[begin] == '\n' ? ' ' : lower(data_[begin]);
    const size_t a = begin + 1;
    const uint32_t count = idPrefixCount_[end] - idPrefixCount_[a];
    const uint64_t rest = idPrefixHash_[end] - idPrefixHash_[a] * idPowers_[count];
    return (uint64_t(first) + 1) * idPowers_[count] + rest;
}

// Follows a chain of candidates from start: step(i) either settles the
// result or names the next position. Once the chains of one kind have cost a
// few times their text, every position visited is remembered with the result
// of its chain, so no chain is walked twice.
// A chain search whose memo (per kind and limit) is kept only once its walks
// are long: a search of a few steps, as most are, leaves nothing behind
// (each search walks at most that many steps unaccounted).
template <class Step>
size_t MdSpanIndex::chaseRemembered(std::unordered_map<uint64_t, ChainMemo> &memos, uint64_t key,
    std::vector<uint32_t> &tops, size_t start, size_t limit, Step step)
{
    constexpr size_t kStepsLeftBehind = 4;
    const auto it = memos.find(key);
    if (it != memos.end())
        return chase(it->second, tops, start, limit, step);
    ChainMemo memo;
    const size_t result = chase(memo, tops, start, limit, step);
    if (memo.spent > kStepsLeftBehind || memo.active)
        memos.emplace(key, std::move(memo));
    return result;
}

template <class Step>
size_t MdSpanIndex::chase(
    ChainMemo &memo, std::vector<uint32_t> &tops, size_t start, size_t limit, Step step)
{
    memo.lowestStart = std::min(memo.lowestStart, start);
    if (memo.active && start < memo.base) {
        // Cover the new start, at least doubling the range so that starts
        // creeping lower cost amortised linear time.
        const size_t range = limit - memo.base;
        const size_t base = std::min(start, memo.base > range ? memo.base - range : 0);
        std::vector<uint32_t> results(limit - base, 0);
        std::copy(memo.results.begin(), memo.results.end(), results.begin() + (memo.base - base));
        memo.results.swap(results);
        memo.base = base;
    }
    tops.clear();
    size_t steps = 0;
    size_t result = kNone;
    size_t i = start;
    while (i < limit) {
        if (memo.active) {
            const uint32_t known = memo.results[i - memo.base];
            if (known) {
                result = known == kNoPosition ? kNone : known - 1;
                break;
            }
            tops.push_back(static_cast<uint32_t>(i));
        }
        ++steps;
        bool done = false;
        i = step(i, &done, &result);
        if (done)
            break;
    }
    if (memo.active) {
        const uint32_t stored = result == kNone ? kNoPosition : static_cast<uint32_t>(result + 1);
        for (uint32_t top : tops)
            memo.results[top - memo.base] = stored;
    } else {
        memo.spent += steps;
        if (memo.spent > 4 * (limit - memo.lowestStart) + 256 && size_ + 1 < kNoPosition) {
            memo.active = true;
            memo.base = memo.lowestStart;
            memo.results.assign(limit - memo.base, 0);
        }
    }
    return result;
}

size_t MdSpanIndex::findDoubleEmphasisCloser(size_t start, size_t limit, uint8_t c)
{
    return chaseRemembered(chains_, (uint64_t(c) << 32) | limit, chainTops_, start, limit,
        [&](size_t i, bool *done, size_t *result) {
            const size_t q = findEmphasisChar(i, limit, c);
            if (q == kNone || q == i) {
                *done = true;
                return i;
            }
            if (q + 1 < limit && data_[q + 1] == c && !isSpaceOrNewline(data_[q - 1])) {
                *result = q;
                *done = true;
            }
            return q + 1;
        });
}

size_t MdSpanIndex::findQuotationCloser(size_t start, size_t limit, size_t n)
{
    // Most openers have no quote after them at all: answer those before
    // keeping a chain per run length.
    if (findEmphasisChar(start, limit, '"') == kNone)
        return kNone;
    constexpr size_t kMaxKeyedRun = size_t(1) << 22;
    ChainMemo scratch;
    ChainMemo &memo = n < kMaxKeyedRun
        ? chains_[(uint64_t(n) << 42) | (uint64_t(1) << 41) | (uint64_t('"') << 32) | limit]
        : scratch;
    return chase(memo, chainTops_, start, limit, [&](size_t i, bool *done, size_t *result) {
        const size_t q = findEmphasisChar(i, limit, '"');
        if (q == kNone || q == i) {
            *done = true;
            return i;
        }
        const size_t run = runEnd(q, limit) - q;
        if (run >= n) {
            *result = q;
            *done = true;
        }
        return q + run;
    });
}
