#pragma once

// Internals of MdParser, shared by the preparation pass (mdparser.cpp), the
// block grammar (mdblocks.cpp) and the span grammar (mdspans.cpp).
//
// Texts handed to the block grammar are mutable: block quotes join their
// lines in place. Span texts are never written to.

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "mdbuffer.h"
#include "mdidtable_p.h"
#include "mdparser.h"
#include "mdrenderer.h"
#include "mdspanindex_p.h"

// Byte classes: ASCII only, independent of the locale.
inline bool mdIsSpaceOrNewline(uint8_t c)
{
    return c == ' ' || c == '\n';
}
inline bool mdIsAlnum(uint8_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool mdIsDigit(uint8_t c)
{
    return c >= '0' && c <= '9';
}
inline uint8_t mdLower(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c;
}
// Every ASCII punctuation character, as markdown readers escape them.
inline bool mdIsEscapable(uint8_t c)
{
    static const char kEscapable[] = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
    return c && std::strchr(kEscapable, c) != nullptr;
}

// What may follow a fence's run on its line: a backtick fence's info string
// holds no backtick ("```a``` b" opens a paragraph with code), a tilde
// fence's anything.
inline bool mdFenceInfoAllowed(uint8_t fence, const uint8_t *info, size_t n)
{
    return fence != '`' || !std::memchr(info, '`', n);
}

// A tab inside fenced code is prepared as one of these bytes (its width 1 to 4
// is byte - 0xF7) followed by width - 1 spaces: the block grammar measures it
// as spaces, the code block writes the tab back. The bytes never occur in
// UTF-8; an input holding them is prepared without markers.
constexpr uint8_t kTabMarkerFirst = 0xF8;
constexpr uint8_t kTabMarkerLast = 0xFB;
// The next tab marker byte in [from, size), or size.
size_t mdNextTabMarker(const uint8_t *data, size_t from, size_t size);

class MdParserCore
{
public:
    MdParserCore(const MdRenderer &renderer, unsigned extensions, size_t nestingLimit);
    ~MdParserCore();

    void render(MdBuffer *ob, const uint8_t *data, size_t size);

    // --- Blocks (mdblocks.cpp) ---
    void parseBlocks(MdBuffer *ob, uint8_t *data, size_t size);

    // --- Spans (mdspans.cpp) ---
    // A span text parsed on its own (a paragraph, a heading).
    void parseSpans(MdBuffer *ob, const uint8_t *data, size_t size);

private:
    struct Definition
    {
        size_t begin = 0; // byte range in the input
        size_t end = 0;
        size_t parsedFrom = 0; // what parseDefinition() was given
        size_t parsedLimit = 0;
        bool used = false;
    };
    // Its link and title are in referenceText_.
    struct Reference
    {
        size_t linkBegin = 0;
        size_t linkSize = 0;
        size_t titleBegin = 0;
        size_t titleSize = 0;
        size_t definition = 0;
    };
    struct Footnote
    {
        MdBuffer *contents = nullptr;
        size_t definition = 0;
        unsigned number = 0;
        bool used = false;
    };
    // An unused definition copied into the prepared text: where it landed
    // there, where it stands while the blocks are read (the lines of a quote
    // or list item it belongs to move) and where it stands in the input.
    struct KeptDefinition
    {
        size_t textBegin = 0;
        size_t textEnd = 0;
        const uint8_t *begin = nullptr;
        const uint8_t *end = nullptr;
        size_t inputBegin = 0;
        size_t inputEnd = 0;
        size_t quoteDepth = 0; // quote markers its input lines open with
        size_t indent = 0; // and columns of list item indentation
        size_t escapesBegin = 0; // its entries in keptEscapes_
        size_t escapesEnd = 0;
    };
    struct HtmlEndCache; // per parseBlocks call, mdblocks.cpp

    // A column the preparation cannot tell.
    static constexpr size_t kUnknownColumn = SIZE_MAX;
    // What the preparation of the lines that follow depends on.
    // The content columns of the list items a line stands in, innermost
    // last, as the preparation guesses them. Deeper than it holds, it
    // forgets them all: a lost guess is no guess.
    struct ItemColumns
    {
        std::array<uint16_t, 8> columns {};
        size_t depth = 0;
        // Items may be open that are not counted (a tab in the indentation,
        // more than it holds), until a line at the margin after a blank one.
        bool lost = false;

        size_t top() const { return depth ? columns[depth - 1] : 0; }
        void push(size_t column);
        // The content column of the innermost item a line indented to
        // `column` reaches, or 0.
        size_t reachedBy(size_t column) const;
        // Forgets the items whose content starts past `column`.
        void popPast(size_t column);
        bool operator==(const ItemColumns &other) const;
    };
    // The containers a fence was opened in, outermost first, in the order
    // their markers stand on its line: a quote (0) or a list item (its
    // content column, counted from the content of the quote around it).
    // Deeper than it holds, only the outermost is kept: the fence ends at a
    // closing fence line or where that container ends.
    struct FenceContainers
    {
        std::array<uint16_t, 8> columns {};
        size_t depth = 0;
        bool lost = false;

        void add(size_t column);
        bool operator==(const FenceContainers &other) const;
    };
    // The items opened in quotes, by how many quote markers stand before
    // them: a nested quote's lines count their columns from its own edge.
    using QuoteItems = std::array<ItemColumns, 8>;
    struct PrepareState
    {
        bool inFence = false;
        bool afterBlank = true;
        bool inIndentedCode = false;
        bool opensBlock = true; // a line here may open a block of a quote
        bool lastQuoted = false; // the line before opened with a quote marker
        uint8_t fenceChar = 0;
        size_t fenceLength = 0;
        FenceContainers fenceContainers;
        size_t fenceBase = 0; // see trackFence()
        ItemColumns items;
        bool inQuote = false; // a quote's lines, lazy ones too, may go on
        QuoteItems quoteItems; // see lineBaseAfter()
        // One more than the indentation of a definition outside quotes that
        // ended on the line before, 0 after any other line: see
        // markerOnDefinitionsParagraph().
        size_t afterDefinition = 0;

        bool operator==(const PrepareState &other) const;
    };
    // Where a line started in the input and in the text of the first
    // preparation of a render, and the state there (an entry of
    // markStates_: lines in a row mostly share one, and a state is some
    // hundred bytes, far more than the line it marks).
    struct PrepareMark
    {
        size_t input = 0;
        size_t text = 0;
        size_t state = 0;
    };
    // How prepare() runs: the first preparation of a render marks its lines
    // when it may be prepared again with unnamed definitions kept; that
    // second one takes over the first one's text wherever it is in the same
    // state at the same line.
    enum class Preparation { Plain, Marked, Again };

    // --- Preparation (mdparser.cpp) ---
    // Definitions kept as text: their byte ranges in the input, in order.
    using KeptRanges = std::vector<std::pair<size_t, size_t>>;
    void reserveDefinitions(const uint8_t *data, size_t size);
    void renderOnce(MdBuffer *ob, const uint8_t *data, size_t size, KeptRanges *keptAsText,
        bool keepUnnamed);
    bool keepUnnamedDefinitions(const MdBuffer &text, KeptRanges *keptAsText);
    void prepare(MdBuffer *text, const uint8_t *data, size_t size, const KeptRanges &keptAsText,
        Preparation how);
    PrepareState prepareState() const;
    void restorePrepareState(const PrepareState &state);
    void markLine(MdBuffer *text, size_t begin);
    size_t markState(); // the entry of markStates_ holding the current state
    // Whether the first preparation was at a line starting at `begin` in the
    // state this one is in; moves *mark to the first mark not before begin.
    bool atEarlierMark(size_t begin, size_t *mark) const;
    // Takes over the first preparation's text and definitions from marks_[mark]
    // up to the line starting at `to`. Returns to.
    size_t reuseEarlierText(
        MdBuffer *text, const uint8_t *data, size_t mark, size_t to, size_t *definition);
    size_t copyLine(MdBuffer *text, const uint8_t *data, size_t begin, size_t size, bool literal);
    // Input bytes [from, to) go to the text unchanged: lines in a row are
    // copied in one piece, when the next change to the text is made.
    void copyLater(MdBuffer *text, size_t from, size_t to);
    void copyPending(MdBuffer *text);
    // A footnote or reference definition at `begin`: its end, or 0.
    size_t parseDefinition(const uint8_t *data, size_t begin, size_t size);
    void expandTabs(
        MdBuffer *text, const uint8_t *line, size_t n, bool markTabs, bool escapeTriggers);
    void appendAsTyped(MdBuffer *text, const uint8_t *s, size_t n);
    void placeKeptEscapes(const MdBuffer &text, const KeptDefinition &kept);
    void trackFence(const uint8_t *line, size_t n);
    size_t lineBaseAfter(size_t quotes, size_t lineBase, bool quoteTab) const;
    void forgetQuoteItems();
    void noteQuoteItem(size_t quotes, const uint8_t *s, size_t n, size_t column, bool quoteTab);
    size_t fenceOpeningBase(size_t column) const;
    void leaveFenceOutsideItsContainer(const uint8_t *line, size_t n);
    void trackItem(const uint8_t *line, size_t n, bool afterBlank);
    bool leavesNoParagraph(const uint8_t *line, size_t n) const;
    size_t markerOnDefinitionsParagraph(const uint8_t *data, size_t begin, size_t lineEnd) const;
    void definitionEnded(const uint8_t *data, size_t begin);
    bool trackIndentedCode(const uint8_t *line, size_t n);
    size_t parseReferenceDefinition(const uint8_t *data, size_t begin, size_t size);
    size_t parseFootnoteDefinition(const uint8_t *data, size_t begin, size_t size);
    void clearDefinitions();
    void renderFootnotes(MdBuffer *ob);
    void writeUnusedDefinitions(MdBuffer *ob, const uint8_t *data);
    // The ids of the references whose definitions are flagged in `kept`
    // (by index in definitions_).
    void noteKeptIds(const std::vector<bool> &kept);

public:
    // Lookups by id (ASCII case ignored); null when not defined. A reference
    // found is used only once a link or picture is made of it (markUsed()).
    const Reference *findReference(const uint8_t *id, size_t n);
    void markUsed(const Reference &ref) { definitions_[ref.definition].used = true; }
    MdBuffer linkOf(const Reference &ref) const
    {
        return MdBuffer::view(
            reinterpret_cast<const uint8_t *>(referenceText_.data()) + ref.linkBegin, ref.linkSize);
    }
    MdBuffer titleOf(const Reference &ref) const
    {
        return MdBuffer::view(reinterpret_cast<const uint8_t *>(referenceText_.data())
                + ref.titleBegin,
            ref.titleSize);
    }
    // The reference a link text [begin, end) of the current span root names
    // as a shortcut (line feeds normalised), or null.
    const Reference *findShortcutReference(const uint8_t *text, size_t n);
    Footnote *findFootnote(const uint8_t *id, size_t n);

    MdBuffer *takeWorkBuffer(int kind) { return workStacks_[kind].take(); }
    void releaseWorkBuffer(int kind) { workStacks_[kind].release(); }
    // Each work buffer in use and each block or span open is a level of
    // nesting.
    size_t nestingDepth() const
    {
        return workStacks_[0].size + workStacks_[1].size + openBlocks_ + openSpans_;
    }
    bool isBeyondNestingLimit() const { return nestingDepth() > nestingLimit_; }

    // Byte class of the block grammar: a space, or a tab marker of fenced code.
    bool isBlockSpace(uint8_t c) const
    {
        return c == ' ' || (tabMarkersWritten_ && c >= kTabMarkerFirst && c <= kTabMarkerLast);
    }

private:
    // --- Block grammar (mdblocks.cpp) ---
    // A block whose content the parser writes into `ob` between the two
    // calls (MdRenderer::openBlock).
    void openBlock(MdBuffer *ob, MdBlock kind, int flags = 0, long number = 0);
    void closeBlock(MdBuffer *ob, MdBlock kind, int flags = 0, long number = 0);
    // The same block around content already written to a buffer.
    void writeBlock(MdBuffer *ob, MdBlock kind, const MdBuffer *content);
    size_t leadingSpaces(const uint8_t *data, size_t size, size_t max) const;
    size_t isEmptyLine(const uint8_t *data, size_t size) const;
    bool isHorizontalRule(const uint8_t *data, size_t size) const;
    bool isAtxHeading(const uint8_t *data, size_t size) const;
    int isSetextUnderline(const uint8_t *data, size_t size) const;
    size_t isFenceLine(
        const uint8_t *data, size_t size, uint8_t *fenceChar, size_t *fenceLength) const;
    bool closesFence(const uint8_t *data, size_t size, uint8_t fenceChar, size_t fenceLength) const;
    size_t quotePrefix(const uint8_t *data, size_t size) const;
    size_t parseKeptDefinitions(MdBuffer *ob, const uint8_t *data);
    static bool savesAsQuoteDefinition(const KeptDefinition &kept);
    KeptDefinition *keptDefinitionAt(const uint8_t *data);
    void locateKeptDefinitions();
    void takeKeptDefinition(KeptDefinition *kept, const uint8_t *joinedAt,
        KeptDefinition **moving, const uint8_t **movingBegin);
    void moveKeptDefinition(KeptDefinition *kept, const uint8_t *begin, const uint8_t *end);
    void forgetKeptDefinition(KeptDefinition *kept);
    bool definitionTakenBetween(const uint8_t *from, const uint8_t *to) const;
    void appendKeptSource(MdBuffer *work, const KeptDefinition &first, const KeptDefinition &last);
    // [data, data + size) without the escapes the preparation put into kept
    // definitions' lines: a view of data, or of `work` holding the rest.
    MdBuffer withoutKeptEscapes(const uint8_t *data, size_t size, MdBuffer *work);
    void keptEscapesIn(const uint8_t *data, size_t size, std::vector<const uint8_t *> *escapes);
    void findKeptEscapes(
        const KeptDefinition &kept, const uint8_t *limit, std::vector<const uint8_t *> *found) const;
    size_t codePrefix(const uint8_t *data, size_t size) const;
    struct ListMarker
    {
        size_t indent = 0; // spaces before the marker
        size_t width = 0; // the content column
        bool ordered = false;
        uint8_t kind = 0; // the bullet, or "." after the number
        long start = 1; // the number of an ordered item
        bool empty = false; // nothing after the marker on its line
    };
    struct ListItemSpan
    {
        size_t begin = 0;
        size_t end = 0;
        ListMarker marker;
    };
    bool listMarker(const uint8_t *data, size_t size, ListMarker *marker) const;

    void writeBeyondLimit(MdBuffer *ob, const uint8_t *data, size_t size);
    size_t parseAtxHeading(MdBuffer *ob, const uint8_t *data, size_t size);
    int htmlBlockKind(const uint8_t *data, size_t size) const;
    size_t parseHtmlBlock(
        MdBuffer *ob, const uint8_t *text, size_t size, size_t begin, HtmlEndCache &cache);
    size_t parseFencedCode(MdBuffer *ob, const uint8_t *data, size_t size);
    bool startsTable(
        const uint8_t *data, size_t size, std::vector<int> *aligns, size_t *end = nullptr);
    size_t tableBodyEnd(const uint8_t *data, size_t beg, size_t size, size_t *rows);
    size_t countTableCells(const uint8_t *data, size_t size);
    size_t tableCellEnd(const uint8_t *data, size_t i, size_t size);
    size_t parseTable(MdBuffer *ob, uint8_t *data, size_t size);
    bool isTableDelimiterRow(
        const uint8_t *data, size_t begin, size_t end, std::vector<int> *aligns) const;
    void parseTableRow(MdBuffer *ob, const uint8_t *data, size_t size,
        const std::vector<int> &aligns, int headerFlag);
    size_t parseQuote(MdBuffer *ob, uint8_t *data, size_t size);
    size_t parseIndentedCode(MdBuffer *ob, const uint8_t *data, size_t size);
    size_t parseList(MdBuffer *ob, uint8_t *data, size_t size, const ListMarker &first);
    size_t listItemEnd(const uint8_t *data, size_t size, const ListMarker &marker, bool *loose);
    bool interruptsListItem(const uint8_t *data, size_t size);
    bool closesParagraph(const uint8_t *line, size_t n) const;
    void parseListItem(
        MdBuffer *ob, const uint8_t *data, size_t size, const ListMarker &marker, int flags);
    // `bare`: the text is written without its paragraph (a tight item's).
    size_t parseParagraph(
        MdBuffer *ob, uint8_t *data, size_t size, bool bare = false, bool inItem = false);
    bool interruptsParagraph(const uint8_t *data, size_t size);
    bool htmlBlockLine(int *html, const uint8_t *line, size_t n, bool paragraphOpen) const;
    bool endsParagraph(const uint8_t *data, size_t size);
    // `info` is the fence's info string; a front-matter block has none.
    void writeCodeBlock(MdBuffer *ob, const uint8_t *code, size_t n, const uint8_t *info,
        size_t infoSize, bool frontMatter = false);
    size_t parseFrontMatter(MdBuffer *ob, const uint8_t *data, size_t size);

    // --- Span grammar (mdspans.cpp) ---
    void initSpanTriggers();
    void beginSpanRoot(const uint8_t *data, size_t size);
    void parseSpansIn(MdBuffer *ob, const uint8_t *data, size_t size);
    void parseNestedSpans(MdBuffer *ob, const uint8_t *data, size_t size);
    size_t findEmphasisChar(const uint8_t *data, size_t size, uint8_t c);
    size_t parseSingleEmphasis(MdBuffer *ob, const uint8_t *data, size_t size, uint8_t c);
    size_t parseDoubleEmphasis(MdBuffer *ob, const uint8_t *data, size_t size, uint8_t c);
    size_t parseTripleEmphasis(MdBuffer *ob, const uint8_t *data, size_t size, uint8_t c);
    size_t parseMath(MdBuffer *ob, const uint8_t *data, size_t size, const char *end,
        size_t delimiterSize, int display);
    void writeText(MdBuffer *ob, const uint8_t *data, size_t size);
    void appendUnescaped(MdBuffer *out, const uint8_t *data, size_t size);
    void appendReferenceId(MdBuffer *out, const uint8_t *data, size_t size);
    // The index in `ids` of the id a shortcut's link text names, or
    // MdIdTable::kNone.
    size_t findShortcutId(const MdIdTable &ids, const uint8_t *text, size_t n);
    // The id a bracket looked up: a link text's (a shortcut's) or a label's.
    struct LookedUpId
    {
        const uint8_t *id = nullptr; // null: none was looked up
        size_t n = 0;
        bool shortcut = false;
    };
    bool namesKeptDefinition(const LookedUpId &looked);
    size_t escapeKeptName(MdBuffer *ob, const uint8_t *data, size_t textEnd, bool isPicture,
        const LookedUpId &looked);

    size_t runTrigger(uint8_t kind, MdBuffer *ob, const uint8_t *data, size_t offset, size_t size);
    size_t charEmphasis(MdBuffer *ob, const uint8_t *data, size_t offset, size_t size);
    size_t charCodeSpan(MdBuffer *ob, const uint8_t *data, size_t offset, size_t size);
    size_t charLineBreak(MdBuffer *ob, const uint8_t *data, size_t offset, size_t size);
    size_t charLink(MdBuffer *ob, const uint8_t *data, size_t offset, size_t size);
    // A blank around a link's address. A tab the preparation took for
    // fenced code's (a wrong guess, the line was the paragraph's) is a tab
    // marker there, and the blank it stands for: kept, it ended the address
    // as a space where a space would have been dropped.
    bool isAddressBlank(uint8_t c) const { return c == '\n' || isBlockSpace(c); }
    size_t skipAddressBlanks(size_t from, size_t limit);
    size_t writeLinkOrItsText(MdBuffer *ob, const uint8_t *data, size_t textEnd,
        const MdBuffer *link, const MdBuffer *title, size_t linkEnd, bool spaced);
    size_t charPicture(MdBuffer *ob, const uint8_t *data, size_t offset, size_t size);
    size_t charAngleBracket(MdBuffer *ob, const uint8_t *data, size_t offset, size_t size);
    size_t charEscape(MdBuffer *ob, const uint8_t *data, size_t offset, size_t size);
    size_t charEntity(MdBuffer *ob, const uint8_t *data, size_t offset, size_t size);
    size_t charBackslash(MdBuffer *ob, const uint8_t *data, size_t size);
    void writePlainSpans(MdBuffer *ob, const uint8_t *data, size_t size);
    size_t charSuperscript(MdBuffer *ob, const uint8_t *data, size_t offset, size_t size);
    size_t charQuotation(MdBuffer *ob, const uint8_t *data, size_t offset, size_t size);
    size_t charFormula(MdBuffer *ob, const uint8_t *data, size_t offset, size_t size);
    static size_t emailAutolinkLength(const uint8_t *data, size_t size);
    size_t tagLength(const uint8_t *data, size_t size, int *autolinkKind);
    size_t linkFootnoteReference(MdBuffer *ob, const uint8_t *data, size_t textEnd);

    // --- State ---
    MdRenderer renderer_;
    void *data_ = nullptr;
    unsigned extensions_ = 0;
    size_t nestingLimit_ = 16;
    uint8_t spanTriggers_[256] = {};
    MdWorkStack workStacks_[2];
    size_t openBlocks_ = 0; // opened by openBlock() and not yet closed
    size_t openSpans_ = 0; // written in place and not yet closed

    std::vector<Definition> definitions_;
    size_t definitionRoom_ = 0; // see reserveDefinitions()
    std::vector<KeptDefinition> keptDefinitions_; // in text order
    // Each kept definition by where it now begins.
    std::unordered_map<const uint8_t *, KeptDefinition *> keptDefinitionsAt_;
    // Where the preparation took out a definition written at the start of
    // a line of the page (not in a quote or a list item): offsets in the
    // prepared text, in order. Such a definition ends a list.
    std::vector<size_t> takenDefinitions_;
    // The backslashes the preparation wrote before the span triggers of kept
    // definitions' lines, in order: by line of the definition and distance
    // from that line's end, which stay as the blocks read take the markers
    // off the lines' starts (quotes join their lines in place).
    struct KeptEscape
    {
        size_t line = 0;
        size_t fromEnd = 0; // an offset in the prepared text until the line is written
    };
    std::vector<KeptEscape> keptEscapes_;
    MdIdTable referenceIds_;
    std::vector<Reference> references_; // by index in referenceIds_
    std::string referenceText_; // the references' links and titles
    // The ids of reference definitions kept as text in this render.
    MdIdTable keptIds_;
    std::vector<Footnote> footnotes_; // found, in text order
    MdIdTable footnoteIds_;
    std::vector<size_t> footnoteOfId_; // in footnotes_: the first definition of the id
    std::vector<size_t> footnotesUsed_; // in order of first use
    size_t referenceExpansionLeft_ = 0; // bytes of reference links and titles still allowed
    size_t tablePaddingLeft_ = 0; // empty cells a table may still add to short rows

    bool canMarkTabs();
    const uint8_t *input_ = nullptr; // the text being rendered
    size_t inputSize_ = 0;
    // Where the lines of the text being prepared end, and where its tabs
    // stand: each byte kind is searched for once and the position kept until
    // the lines asked for pass it, so the text is searched once in all.
    struct LineEnds
    {
        static constexpr size_t kUnknown = SIZE_MAX;
        const uint8_t *data = nullptr;
        size_t size = 0;
        size_t feed = kUnknown;
        size_t ret = kUnknown;
        size_t tab = kUnknown;
        // REQUIRES: begin no smaller than at the call before (per function).
        size_t endOfLine(size_t begin)
        {
            return std::min(next('\n', begin, &feed), next('\r', begin, &ret));
        }
        size_t nextTab(size_t begin) { return next('\t', begin, &tab); }

    private:
        size_t next(uint8_t byte, size_t begin, size_t *cached)
        {
            if (*cached < begin || *cached == kUnknown)
                *cached = find(byte, begin);
            return *cached;
        }
        size_t find(uint8_t byte, size_t begin) const;
    };
    LineEnds lineEnds_;
    size_t pendingFrom_ = 0; // input bytes copyLater() has not copied yet
    size_t pendingTo_ = 0;
    bool markTabsChecked_ = false;
    bool markTabs_ = false; // tab markers may be used in this render
    bool tabMarkersWritten_ = false;
    bool inFence_ = false;
    bool opensBlock_ = true; // see PrepareState
    bool lastQuoted_ = false;
    size_t afterDefinition_ = 0; // see PrepareState
    std::vector<PrepareMark> marks_; // of the first preparation, in input order
    std::vector<PrepareState> markStates_; // the marks' states
    std::vector<Definition> earlierDefinitions_; // found by the first preparation
    MdBuffer earlierText_; // a view of the first preparation's text
    // The preparation's guess at indented code: a blank line was the last,
    // or the last line that was not blank was taken for indented code.
    bool afterBlank_ = true;
    bool inIndentedCode_ = false;
    // The next parseBlocks writes its first paragraph as bare text (the
    // content of a tight list item).
    bool unwrapFirstParagraph_ = false;
    // The next parseBlocks reads a list item's content.
    bool itemContent_ = false;
    uint8_t fenceChar_ = 0;
    size_t fenceLength_ = 0;
    FenceContainers fenceContainers_; // which the fence's lines continue
    // The column the fence's block starts at, from which its closing line
    // stands at most three columns in; kUnknownColumn when not guessed.
    size_t fenceBase_ = 0;
    ItemColumns items_; // see trackItem()
    bool inQuote_ = false; // see PrepareState
    QuoteItems quoteItems_; // see PrepareState
    bool quoteItemsNoted_ = true; // quoteItems_ may differ from QuoteItems()

    MdSpanIndex spanIndex_;
    bool spanIndexActive_ = false;
    // Per formula delimiter ($$, $, \\), \\]): a closing delimiter is known
    // to be missing from `from` up to `limit`. Reset with the span index.
    struct MathMiss
    {
        size_t from = SIZE_MAX;
        size_t limit = 0;
    };
    MathMiss mathMissing_[4];
    bool pictureTrigger_ = false; // charLink runs for a "!" trigger
    size_t linksWritten_ = 0; // so far, to tell link text holding a link
    MdBuffer *scratch_ = nullptr; // text beyond the nesting limit, tab restoring
    MdBuffer *text_ = nullptr; // the prepared text
};
