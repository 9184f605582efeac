#pragma once

// Search helpers of the span parser over one span text (the "root": a
// paragraph, a heading, a table row). Nested span texts (emphasis and link
// contents, table cells) are sub-ranges of their root and share its index.
//
// Every search answers "the first position at or after `from` where ..."
// with absolute positions in the root; a search that finds nothing below its
// `limit` returns `limit`. The first searches of each kind scan directly;
// once the bytes scanned for one kind exceed a few times the root size, a
// table of answers for that kind is built in one pass, so the total work of
// any sequence of searches stays linear in the root size. That is what keeps
// inputs such as "[[[[...a]]]]" or long runs of backticks linear.
//
// REQUIRES: the root bytes stay unchanged between reset() calls.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class MdSpanIndex
{
public:
    static constexpr size_t kNone = SIZE_MAX;

    void reset(const uint8_t *data, size_t size);
    // The texts hold "$$", "\\(" and "\\[" formulas, and "$" ones too when
    // singleDollar: the link text search skips them (see emphasisStep).
    void readFormulas(bool singleDollar)
    {
        formulas_ = true;
        singleDollarFormulas_ = singleDollar;
    }
    bool covers(const uint8_t *p, size_t n) const
    {
        return data_ && p >= data_ && p + n <= data_ + size_;
    }
    size_t pos(const uint8_t *p) const { return static_cast<size_t>(p - data_); }
    const uint8_t *data() const { return data_; }

    // True when an odd number of backslashes stands directly before i.
    bool isEscaped(size_t i);

    size_t next(uint8_t byte, size_t from, size_t limit);
    size_t nextUnescaped(uint8_t byte, size_t from, size_t limit);
    // End of the run of equal bytes that contains from.
    size_t runEnd(size_t from, size_t limit);
    // First byte that is neither a space nor a line feed.
    size_t skipSpaceOrNewline(size_t from, size_t limit);
    size_t nextSpaceOrNewline(size_t from, size_t limit);
    // Start of the first run of exactly n backticks starting at or after from
    // (a longer or shorter run closes no code span opened by n).
    size_t nextBacktickRun(size_t from, size_t limit, size_t n);
    // First unescaped '>', quote, apostrophe, space or line feed.
    size_t nextUrlStop(size_t from, size_t limit);
    // Position of the '>' of the first "-->" whose '>' is at or after from.
    size_t nextCommentEnd(size_t from, size_t limit);
    // End of an inline link destination starting at from: the first unescaped
    // ')' that closes depth 0, or the first unescaped quote or apostrophe
    // directly after a space or line feed, whichever comes first.
    size_t linkDestinationEnd(size_t from, size_t limit);
    // The closer of a double emphasis: the first position q found by chaining
    // findEmphasisChar from start (after each single c, from the next byte)
    // where two c stand after a byte that is not a space or line feed; kNone
    // when the chain ends first.
    size_t findDoubleEmphasisCloser(size_t start, size_t limit, uint8_t c);
    // The closer of a quotation opened by n quotes: the first run of at least
    // n quotes found by chaining findEmphasisChar from start; or kNone.
    size_t findQuotationCloser(size_t start, size_t limit, size_t n);

    // Hash of the reference id that the link text [begin, end) stands for
    // (ASCII lower-cased, a line feed made a space unless a space precedes
    // it, then dropped), equal to hashReferenceKey() of that id. Lets long
    // shortcut references be ruled out without building their ids.
    uint64_t referenceIdHash(size_t begin, size_t end);
    // Of an id, ASCII case ignored.
    static uint64_t hashReferenceKey(const uint8_t *key, size_t n);

    // The search of emphasis closers (see MdParserCore::findEmphasisChar);
    // returns the absolute position found or kNone.
    size_t findEmphasisChar(size_t start, size_t limit, uint8_t c);

private:
    enum Kind {
        kRawBracketClose,
        kRawParenClose,
        kRawBracketOpen,
        kRawBacktick,
        kRawStar,
        kRawTilde,
        kRawQuote,
        kRawPipe,
        kRawGreater,
        kRawDollar,
        kRawLess,
        kRawBackslash,
        kEscQuote,
        kEscApostrophe,
        kEscParenClose,
        kEscBracketClose,
        kEscStar,
        kEscTilde,
        kEscPipe,
        kEscDollar,
        kEscDollarPair, // an unescaped "$" directly followed by another
        kEscBracketParen, // an unescaped "]" directly followed by "("
        kEscFormulaParenClose, // an unescaped "\\)"
        kEscFormulaBracketClose, // an unescaped "\\]"
        kRunBoundary,
        kNotSpaceOrNewline,
        kSpaceOrNewline,
        kUrlStop,
        kCommentEnd,
        kQuoteAfterSpace,
        kKindCount,
    };
    static_assert(kKindCount <= 32, "a bit of usedKinds_ per kind");
    struct Channel
    {
        std::unique_ptr<uint32_t[]> next; // kept across resets, never zero-filled
        size_t capacity = 0;
        size_t spent = 0;
        bool built = false;
        // What the direct searches found: no match in [emptyFrom, emptyTo),
        // and one at emptyTo when matchAtEnd.
        size_t emptyFrom = SIZE_MAX;
        size_t emptyTo = 0;
        bool matchAtEnd = false;
    };
    // Results of chains of candidates (see chase()) for one search kind and
    // limit: memory is taken only once direct walks have cost more than a
    // few times the text they cover.
    struct ChainMemo
    {
        size_t spent = 0;
        size_t lowestStart = SIZE_MAX;
        bool active = false;
        size_t base = 0; // results[i - base] for positions i in [base, limit)
        std::vector<uint32_t> results; // 0 unknown, else the result + 1 (UINT32_MAX none)
    };

    template <class Step>
    size_t chase(
        ChainMemo &memo, std::vector<uint32_t> &tops, size_t start, size_t limit, Step step);
    template <class Step>
    size_t chaseRemembered(std::unordered_map<uint64_t, ChainMemo> &memos, uint64_t key,
        std::vector<uint32_t> &tops, size_t start, size_t limit, Step step);
    size_t emphasisStep(size_t i, size_t limit, uint8_t c, bool *done, size_t *result,
        bool bracketsAsText = false);
    size_t inlineLinkClose(size_t from, size_t limit);
    size_t tagEnd(size_t at, size_t limit);
    size_t formulaEnd(size_t at, size_t limit);
    size_t formulaInLinkTextEnd(size_t at, size_t limit);
    bool linkTextEndsIn(size_t from, size_t end, size_t limit);
    bool opensUnclosedAddress(size_t close, size_t limit);
    size_t linkTextEnd(size_t from, size_t limit);
    size_t nestedBracketEnd(size_t from, size_t limit);
    size_t bracketLinkEnd(size_t open, size_t limit);
    static int kindOfByte(uint8_t byte, bool unescaped);
    static bool usesEscapes(int kind);
    void buildEscaped();
    bool matches(int kind, size_t i, bool escaped) const;
    size_t find(int kind, size_t from, size_t limit);
    size_t scan(int kind, size_t from, size_t limit);
    size_t remember(Channel &ch, size_t from, size_t at, size_t limit);
    void build(int kind);
    size_t directLinkEnd(size_t from, size_t limit);
    void buildLinkIndex();
    size_t budget() const { return 4 * size_ + 256; }

    const uint8_t *data_ = nullptr;
    size_t size_ = 0;
    bool formulas_ = false;
    bool singleDollarFormulas_ = false;
    Channel channels_[kKindCount];
    uint32_t usedKinds_ = 0; // bit k: channels_[k] was searched since the last reset
    std::vector<uint8_t> escaped_;
    bool escapedBuilt_ = false;
    std::vector<uint32_t> backtickMaxFrom_; // longest backtick run starting at or after i
    bool backtickBuilt_ = false;
    size_t backtickSpent_ = 0;
    std::vector<uint32_t> linkDrop_; // next position where the paren balance drops
    bool linkBuilt_ = false;
    size_t linkSpent_ = 0;
    std::unordered_map<uint64_t, ChainMemo> emphasis_;
    std::vector<uint64_t> idPrefixHash_; // over the normalised id bytes of [0, i)
    std::vector<uint32_t> idPrefixCount_; // normalised bytes in [0, i)
    std::vector<uint64_t> idPowers_;
    bool idBuilt_ = false;
    std::vector<uint32_t> tops_;
    std::unordered_map<uint64_t, ChainMemo> chains_; // double emphasis and quotation closers
    std::vector<uint32_t> chainTops_;
    std::unordered_map<uint64_t, ChainMemo> linkTexts_; // the "]" search, per limit
    std::vector<uint32_t> linkTops_;
    std::unordered_map<uint64_t, ChainMemo> nestedBrackets_; // see nestedBracketEnd, per limit
    std::vector<uint32_t> nestedTops_;
    // Per formula holding a "](" and limit: whether the link text search
    // read on into it ends there (see formulaInLinkTextEnd).
    std::unordered_map<uint64_t, bool> linkEndsInFormula_;
};
