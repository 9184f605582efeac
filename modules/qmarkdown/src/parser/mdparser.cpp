#include "mdparser.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

#include "mdbytescan_p.h"
#include "mdparser_p.h"

// ---------------------------------------------------------------------------
// Public API
// ---------------------------------------------------------------------------

MdParser::MdParser(const MdRenderer &renderer, unsigned extensions, size_t nestingLimit)
    : d_(new MdParserCore(renderer, extensions, nestingLimit))
{
}

MdParser::~MdParser() = default;

void MdParser::render(MdBuffer *output, const uint8_t *data, size_t size)
{
    d_->render(output, data, size);
}

MdParser *createMdParser(const MdRenderer *renderer, unsigned extensions, size_t nestingLimit)
{
    return new MdParser(*renderer, extensions, nestingLimit);
}

void freeMdParser(MdParser *parser)
{
    delete parser;
}

// ---------------------------------------------------------------------------
// Parser object
// ---------------------------------------------------------------------------

MdParserCore::MdParserCore(const MdRenderer &renderer, unsigned extensions, size_t nestingLimit)
    : renderer_(renderer)
    , data_(renderer.state)
    , extensions_(extensions)
    , nestingLimit_(nestingLimit)
{
    workStacks_[0].init(4, 256);
    workStacks_[1].init(8, 64);
    initSpanTriggers();
    scratch_ = newBuffer(64);
    text_ = newBuffer(64);
}

MdParserCore::~MdParserCore()
{
    clearDefinitions();
    workStacks_[0].clear();
    workStacks_[1].clear();
    freeBuffer(scratch_);
    freeBuffer(text_);
}

size_t MdParserCore::LineEnds::find(uint8_t byte, size_t begin) const
{
    const void *at = std::memchr(data + begin, byte, size - begin);
    return at ? static_cast<size_t>(static_cast<const uint8_t *>(at) - data) : size;
}

namespace {

// Code points of UTF-8 text: the bytes that do not continue a sequence.
size_t codePointsIn(const uint8_t *text, size_t n)
{
    size_t count = 0;
    for (size_t i = 0; i < n; ++i)
        count += (text[i] & 0xC0) != 0x80;
    return count;
}

} // namespace

// The page and the output are each read once for all four marker bytes.
size_t mdNextTabMarker(const uint8_t *data, size_t from, size_t size)
{
    static const auto table = [] {
        std::array<uint8_t, 256> marks {};
        for (unsigned marker = kTabMarkerFirst; marker <= kTabMarkerLast; ++marker)
            marks[marker] = 1;
        return marks;
    }();
    // The marker bytes are the bytes b with b | 3 == 0xFB.
    const auto mayBeMarker = [](auto block) {
        return mdBytesEqualWith(block, 3, static_cast<char>(kTabMarkerLast));
    };
    return mdNextMarked(data, from, size, table.data(), mayBeMarker);
}

namespace {

bool holdsTabMarkerBytes(const uint8_t *data, size_t size)
{
    return mdNextTabMarker(data, 0, size) < size;
}

// Bytes of tab markers that did not end up in a code block are the spaces
// the tab was expanded to.
void replaceTabMarkers(MdBuffer *ob, size_t from)
{
    for (size_t at = mdNextTabMarker(ob->data, from, ob->size); at < ob->size;
         at = mdNextTabMarker(ob->data, at + 1, ob->size))
        ob->data[at] = ' ';
}

bool isLineEnd(uint8_t c)
{
    return c == '\n' || c == '\r';
}

// Length of a line end at i: "\n", "\r" or "\r\n"; 0 when none. "\n\r" is
// two, as the lines are copied for the blocks (one a blank line).
size_t lineEndLength(const uint8_t *data, size_t i, size_t size)
{
    if (i >= size || !isLineEnd(data[i]))
        return 0;
    if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n')
        return 2;
    return 1;
}

// Where the quote markers a line opens with end ("> ", " > > "), or 0
// when it opens with none.
size_t quoteMarkersEnd(const uint8_t *data, size_t begin, size_t lineEnd)
{
    size_t after = 0;
    for (size_t i = begin;;) {
        size_t k = i;
        while (k < lineEnd && k - i < 3 && data[k] == ' ')
            ++k;
        if (k >= lineEnd || data[k] != '>')
            return after;
        ++k;
        if (k < lineEnd && data[k] == ' ')
            ++k;
        i = after = k;
    }
}

// Whether a line opening with this byte may open or close fenced code, as
// trackFence() guesses it: only through containers, blanks or the fence.
bool mayBeFenceLine(uint8_t first)
{
    return first == ' ' || first == '\t' || first == '>' || first == '-' || first == '*'
        || first == '+' || first == '`' || first == '~' || mdIsDigit(first);
}

// The column after a blank or tab at `column`.
size_t columnAfterBlank(size_t column, uint8_t blank)
{
    return blank == '\t' ? column + 4 - column % 4 : column + 1;
}

bool isLineEnd(const uint8_t *s, size_t n, size_t i)
{
    return i == n || s[i] == '\n' || s[i] == '\r';
}

// The content column of a list item whose marker ("-", "*", "+", or a
// number with "." or ")") may open here at `column`, as the blocks read
// it; 0 when no marker opens here.
size_t itemContentColumn(const uint8_t *s, size_t n, size_t column)
{
    size_t i = 0;
    while (i < n && i < 9 && mdIsDigit(s[i]))
        ++i;
    const bool marker = i ? i < n && (s[i] == '.' || s[i] == ')')
                          : n && (s[0] == '-' || s[0] == '*' || s[0] == '+');
    if (!marker)
        return 0;
    const size_t afterMarker = column + ++i;
    if (isLineEnd(s, n, i))
        return afterMarker + 1;
    if (s[i] != ' ' && s[i] != '\t')
        return 0;
    size_t content = afterMarker;
    for (; i < n && (s[i] == ' ' || s[i] == '\t'); ++i)
        content = columnAfterBlank(content, s[i]);
    // Past four blanks, or none before the line's end, one is the
    // marker's and the rest the content's.
    return isLineEnd(s, n, i) || content - afterMarker > 4 ? afterMarker + 1 : content;
}

// True when the line holds nothing but quote markers and blanks.
bool onlyQuoteMarkers(const uint8_t *data, size_t begin, size_t lineEnd)
{
    for (size_t i = begin; i < lineEnd; ++i) {
        if (data[i] != '>' && data[i] != ' ' && data[i] != '\t')
            return false;
    }
    return true;
}

} // namespace

// Definitions are consumed by the preparation pass before anyone knows
// whether the text refers to them. Since the editor saves what was rendered,
// a definition nothing uses would vanish from the page; so the text is
// rendered again with such definitions kept as ordinary lines, until every
// consumed definition is used.
void MdParserCore::render(MdBuffer *ob, const uint8_t *data, size_t size)
{
    size_t begin = 0;
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
        begin = 3;
    data += begin;
    size -= begin;
    input_ = data;
    inputSize_ = size;
    markTabsChecked_ = false;
    markTabs_ = false;
    tabMarkersWritten_ = false;

    const size_t start = ob->size;
    reserveDefinitions(data, size);
    KeptRanges keptAsText;
    keptIds_.clear();
    constexpr int kMaxPasses = 4;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        ob->size = start;
        renderOnce(ob, data, size, &keptAsText, pass == 0);
        // A definition found in this pass never starts where one kept
        // before does: that one's lines were copied as text.
        const size_t keptBefore = keptAsText.size();
        std::vector<bool> unused(definitions_.size(), false);
        keptAsText.reserve(keptBefore + definitions_.size());
        for (size_t k = 0; k < definitions_.size(); ++k) {
            if (!definitions_[k].used) {
                keptAsText.emplace_back(definitions_[k].begin, definitions_[k].end);
                unused[k] = true;
            }
        }
        if (keptAsText.size() == keptBefore)
            break;
        std::inplace_merge(keptAsText.begin(),
            keptAsText.begin() + static_cast<std::ptrdiff_t>(keptBefore), keptAsText.end());
        noteKeptIds(unused);
        if (pass + 1 == kMaxPasses)
            writeUnusedDefinitions(ob, data);
    }
    clearDefinitions();
    if (tabMarkersWritten_)
        replaceTabMarkers(ob, start);
    assert(nestingDepth() == 0 && "every work buffer is given back");
}

namespace {

// Room for the output of a prepared text of n bytes, reserved at once: the
// XHTML of real pages is one to two times their text. An output that grows
// is copied into fresh memory, whose first touch costs more than parsing
// the bytes (the room is only address space until written).
size_t outputRoom(size_t n)
{
    return 2 * n;
}

} // namespace

// Every definition's id is closed by a "]" with a ":" right after it: a page
// holds no more definitions than such pairs. Their room is reserved at once;
// lists that grow by doubling copy themselves into fresh memory over and
// over on a page of many definitions, and touching fresh memory is what
// they cost most.
void MdParserCore::reserveDefinitions(const uint8_t *data, size_t size)
{
    size_t heads = 0;
    const uint8_t *const end = data + size;
    for (const uint8_t *at = data;
         (at = static_cast<const uint8_t *>(std::memchr(at, ']', static_cast<size_t>(end - at))));
         ++at) {
        if (at + 1 < end && at[1] == ':')
            ++heads;
    }
    definitionRoom_ = heads;
    definitions_.reserve(heads);
    references_.reserve(heads);
    referenceIds_.reserve(heads);
}

void MdParserCore::renderOnce(
    MdBuffer *ob, const uint8_t *data, size_t size, KeptRanges *keptAsText, bool keepUnnamed)
{
    clearDefinitions();
    referenceExpansionLeft_ = std::max<size_t>(size_t(1) << 20, 4 * size);
    text_->size = 0;
    text_->grow(size);
    prepare(text_, data, size, *keptAsText,
        keepUnnamed ? Preparation::Marked : Preparation::Plain);
    // Definitions that cannot be used are kept as text from the start rather
    // than found unused by a whole second pass. The text is prepared again,
    // mostly by copying the first preparation's, which waits meanwhile where
    // the output will be written (room the output takes anyway).
    if (keepUnnamed && keepUnnamedDefinitions(*text_, keptAsText)) {
        earlierDefinitions_.swap(definitions_);
        clearDefinitions();
        definitions_.reserve(definitionRoom_);
        const size_t earlierSize = text_->size;
        // As much room as the output will want, and some for the escapes
        // the kept definitions add: growing it later would copy it all.
        ob->grow(ob->size + outputRoom(earlierSize) + earlierSize / 4);
        if (earlierSize)
            std::memcpy(ob->data + ob->size, text_->data, earlierSize);
        earlierText_ = MdBuffer::view(ob->data + ob->size, earlierSize);
        text_->size = 0;
        prepare(text_, data, size, *keptAsText, Preparation::Again);
        earlierText_ = MdBuffer();
    }
    MdBuffer *text = text_;

    ob->grow(ob->size + outputRoom(text->size));
    if (text->size) {
        const uint8_t last = text->data[text->size - 1];
        if (last != '\n' && last != '\r')
            text->appendChar('\n');
        locateKeptDefinitions();
        const size_t frontMatter = parseFrontMatter(ob, text->data, text->size);
        parseBlocks(ob, text->data + frontMatter, text->size - frontMatter);
    }
    if ((extensions_ & MdExtensions::Footnotes) && !footnotesUsed_.empty())
        renderFootnotes(ob);
}

void MdParserCore::renderFootnotes(MdBuffer *ob)
{
    MdBuffer *work = takeWorkBuffer(0);
    // A footnote may refer to another one: that one joins the list while it
    // is walked, so the list is walked by index.
    for (size_t k = 0; k < footnotesUsed_.size(); ++k) {
        Footnote &fn = footnotes_[footnotesUsed_[k]];
        MdBuffer *content = takeWorkBuffer(1);
        parseBlocks(content, fn.contents->data, fn.contents->size);
        if (renderer_.onFootnoteDef)
            renderer_.onFootnoteDef(work, content, fn.number, data_);
        releaseWorkBuffer(1);
    }
    if (renderer_.onFootnotes)
        renderer_.onFootnotes(ob, work, data_);
    releaseWorkBuffer(0);
}

// Last resort when the passes did not settle: the definitions still unused
// are appended as literal paragraphs rather than lost.
void MdParserCore::writeUnusedDefinitions(MdBuffer *ob, const uint8_t *data)
{
    for (const Definition &def : definitions_) {
        if (def.used)
            continue;
        scratch_->size = 0;
        writeText(scratch_, data + def.begin, def.end - def.begin);
        writeBlock(ob, MdBlock::Paragraph, scratch_);
    }
}

// A bracket of the page that names a definition kept as text is text (the
// definition stood unused where it was taken out), yet the kept line reads
// as a definition again wherever it is written back: such a bracket is
// shown as an escaped one, which names nothing however the page is read.
void MdParserCore::noteKeptIds(const std::vector<bool> &kept)
{
    for (size_t k = 0; k < references_.size(); ++k) {
        if (kept[references_[k].definition])
            keptIds_.insert(referenceIds_.id(k), referenceIds_.idSize(k));
    }
}

namespace {

// Bytes a definition's id may hold for keepUnnamedDefinitions() to judge it:
// ones no block or span rule rewrites before the id is looked up. A space
// is judged by the id's first word only.
bool isPlainIdByte(uint8_t c)
{
    return c > ' ' && c != '[' && c != ']' && c != '\\' && c != '|' && c < kTabMarkerFirst;
}

// An id as a byte range.
struct IdBytes
{
    const uint8_t *data = nullptr;
    size_t size = 0;

    // Up to its first space, or all of it.
    IdBytes firstWord() const
    {
        const void *space = size ? std::memchr(data, ' ', size) : nullptr;
        return { data, space ? static_cast<size_t>(static_cast<const uint8_t *>(space) - data) : size };
    }
    bool hasSpace() const { return firstWord().size != size; }
};

bool isPlainId(IdBytes key)
{
    if (!key.size || key.data[0] == ' ')
        return false;
    for (size_t i = 0; i < key.size; ++i) {
        if (key.data[i] != ' ' && !isPlainIdByte(key.data[i]))
            return false;
    }
    return true;
}

// The words a bracket of the page opens with: "[word]" whole, and the first
// word of "[word more]" (a line end within link text reads as a space), so
// that ids with spaces are judged by their first word. Footnote ids carry
// their "^". Only the words of the ids asked for are looked for: the page
// may hold many brackets, the definitions are few.
class BracketWords
{
public:
    // An id mayName() will be asked about.
    void want(IdBytes key)
    {
        if (!isPlainId(key))
            return;
        if (key.hasSpace())
            firstWords_.want(key.firstWord());
        else
            whole_.want(key);
        const IdBytes word = key.firstWord();
        lengths_ |= lengthBit(word.size);
        firsts_[mdLower(word.data[0])] = true;
    }

    void collect(const uint8_t *text, size_t size)
    {
        if (!size)
            return;
        const uint8_t *const end = text + size;
        const uint8_t *at = text;
        while ((at
            = static_cast<const uint8_t *>(std::memchr(at, '[', static_cast<size_t>(end - at))))) {
            const uint8_t *from = ++at;
            while (at < end && isPlainIdByte(*at))
                ++at;
            if (at == end || at == from || !(lengths_ & lengthBit(static_cast<size_t>(at - from)))
                || !firsts_[mdLower(*from)])
                continue;
            const IdBytes word { from, static_cast<size_t>(at - from) };
            if (*at == ']')
                whole_.see(word);
            else if (*at <= ' ' || *at >= kTabMarkerFirst)
                firstWords_.see(word);
        }
    }

    // False only when no bracket collected can name the definition `key`.
    bool mayName(IdBytes key) const
    {
        if (!isPlainId(key))
            return true;
        return key.hasSpace() ? firstWords_.seen(key.firstWord()) : whole_.seen(key);
    }

private:
    // Words wanted, and whether a bracket has shown each.
    class Words
    {
    public:
        void want(IdBytes word)
        {
            if (ids_.insert(word.data, word.size) == shown_.size())
                shown_.push_back(false);
        }
        void see(IdBytes word)
        {
            const size_t k = ids_.find(word.data, word.size);
            if (k != MdIdTable::kNone)
                shown_[k] = true;
        }
        bool seen(IdBytes word) const
        {
            const size_t k = ids_.find(word.data, word.size);
            return k != MdIdTable::kNone && shown_[k];
        }

    private:
        MdIdTable ids_;
        std::vector<bool> shown_;
    };

    static uint64_t lengthBit(size_t n) { return uint64_t(1) << std::min<size_t>(n, 63); }

    Words whole_;
    Words firstWords_;
    uint64_t lengths_ = 0; // bit n: a word of n bytes is wanted (63: of 63 or more)
    std::array<bool, 256> firsts_ {}; // a word starting with this (lower-cased) byte is wanted
};

} // namespace

// A definition is used only through a bracket of the page naming its id, and
// only the last definition of a reference id (the first of a footnote id) is
// ever looked up. Definitions certainly unused are added to `keptAsText`
// (empty before) and their ids noted; true when there were any. Ids of
// other bytes are left for the passes.
bool MdParserCore::keepUnnamedDefinitions(const MdBuffer &text, KeptRanges *keptAsText)
{
    if (definitions_.empty())
        return false;
    // Footnote ids as brackets name them: after a "^".
    std::string footnoteKeys;
    for (size_t k = 0; k < footnoteIds_.size(); ++k) {
        footnoteKeys += '^';
        footnoteKeys.append(reinterpret_cast<const char *>(footnoteIds_.id(k)), footnoteIds_.idSize(k));
    }
    const auto referenceKey = [this](size_t k) {
        return IdBytes { referenceIds_.id(k), referenceIds_.idSize(k) };
    };
    const auto footnoteKey = [&](size_t k, size_t at) {
        return IdBytes { reinterpret_cast<const uint8_t *>(footnoteKeys.data()) + at,
            footnoteIds_.idSize(k) + 1 };
    };
    BracketWords words;
    for (size_t k = 0; k < referenceIds_.size(); ++k)
        words.want(referenceKey(k));
    for (size_t k = 0, at = 0; k < footnoteIds_.size(); at += footnoteIds_.idSize(k++) + 1)
        words.want(footnoteKey(k, at));
    words.collect(text.data, text.size);
    for (const Footnote &fn : footnotes_)
        words.collect(fn.contents->data, fn.contents->size);
    std::vector<bool> named(definitions_.size(), false);
    for (size_t k = 0; k < referenceIds_.size(); ++k)
        named[references_[k].definition] = words.mayName(referenceKey(k));
    for (size_t k = 0, at = 0; k < footnoteIds_.size(); at += footnoteIds_.idSize(k++) + 1)
        named[footnotes_[footnoteOfId_[k]].definition] = words.mayName(footnoteKey(k, at));

    // The definitions come in the order of their starts.
    keptAsText->reserve(definitions_.size());
    for (size_t k = 0; k < definitions_.size(); ++k) {
        if (!named[k])
            keptAsText->emplace_back(definitions_[k].begin, definitions_[k].end);
    }
    if (keptAsText->empty())
        return false;
    named.flip();
    noteKeptIds(named);
    return true;
}

void MdParserCore::clearDefinitions()
{
    for (Footnote &fn : footnotes_)
        freeBuffer(fn.contents);
    footnotes_.clear();
    footnoteIds_.clear();
    footnoteOfId_.clear();
    footnotesUsed_.clear();
    referenceIds_.clear();
    references_.clear();
    referenceText_.clear();
    definitions_.clear();
}

const MdParserCore::Reference *MdParserCore::findReference(const uint8_t *id, size_t n)
{
    const size_t k = referenceIds_.find(id, n);
    return k == MdIdTable::kNone ? nullptr : &references_[k];
}

MdParserCore::Footnote *MdParserCore::findFootnote(const uint8_t *id, size_t n)
{
    const size_t k = footnoteIds_.find(id, n);
    return k == MdIdTable::kNone ? nullptr : &footnotes_[footnoteOfId_[k]];
}

// ---------------------------------------------------------------------------
// Preparation pass
// ---------------------------------------------------------------------------

namespace {

// True when the line starting at `begin` opens the text or follows a blank
// line.
bool followsBlankLine(const uint8_t *data, size_t begin)
{
    size_t i = begin;
    if (i && data[i - 1] == '\n')
        --i;
    if (i && data[i - 1] == '\r')
        --i;
    if (i == begin)
        return i == 0;
    while (i && (data[i - 1] == ' ' || data[i - 1] == '\t'))
        --i;
    return i == 0 || data[i - 1] == '\n' || data[i - 1] == '\r';
}

} // namespace

void MdParserCore::prepare(MdBuffer *text, const uint8_t *data, size_t size,
    const KeptRanges &keptRanges, Preparation how)
{
    restorePrepareState(PrepareState());
    keptDefinitions_.clear();
    keptDefinitionsAt_.clear();
    takenDefinitions_.clear();
    keptEscapes_.clear();
    lineEnds_ = LineEnds { data, size };
    pendingFrom_ = pendingTo_ = 0;
    if (how == Preparation::Marked) {
        // Room for a mark every few lines at once rather than by doubling.
        marks_.clear();
        marks_.reserve(size / 64);
        markStates_.clear();
    }
    // Lines start in increasing order: the kept definitions are met in the
    // order of their starts.
    assert(std::is_sorted(keptRanges.cbegin(), keptRanges.cend()));
    keptDefinitions_.reserve(keptRanges.size());
    auto kept = keptRanges.cbegin();
    size_t begin = 0;
    size_t mark = 0; // of the first preparation, when preparing again
    size_t earlierDefinition = 0;
    while (begin < size) {
        while (kept != keptRanges.cend() && kept->first < begin)
            ++kept;
        const size_t nextKept = kept != keptRanges.cend() ? std::min(kept->first, size) : size;
        // Up to the next definition kept as text, the lines of the first
        // preparation come out the same when it was here in the same state.
        if (how == Preparation::Again && nextKept > begin && atEarlierMark(begin, &mark)) {
            const size_t to = reuseEarlierText(text, data, mark, nextKept, &earlierDefinition);
            if (to > begin) {
                begin = to;
                continue;
            }
        }
        // Lines before the first definition cannot change when definitions
        // are kept: they are not marked. Past a kept definition the states
        // mostly meet again after a blank line: those lines are marked.
        if (how == Preparation::Marked && (begin == 0 || (afterBlank_ && !definitions_.empty())))
            markLine(text, begin);
        if (kept != keptRanges.cend() && kept->first == begin) {
            copyPending(text);
            KeptDefinition copy;
            copy.textBegin = text->size;
            copy.inputBegin = begin;
            copy.inputEnd = std::min(kept->second, size);
            copy.escapesBegin = keptEscapes_.size();
            while (begin < kept->second && begin < size)
                begin = copyLine(text, data, begin, size, true);
            copyPending(text);
            copy.textEnd = text->size;
            copy.escapesEnd = keptEscapes_.size();
            placeKeptEscapes(*text, copy);
            keptDefinitions_.push_back(copy);
            definitionEnded(data, copy.inputBegin);
            continue;
        }
        // A definition's line inside fenced code is code; one that leaves
        // the fence's list item or quote is not inside.
        const bool wasInFence = inFence_;
        leaveFenceOutsideItsContainer(data + begin, lineEnds_.endOfLine(begin) - begin);
        size_t parsedFrom = begin;
        size_t parsedLimit = size;
        size_t end = inFence_ ? 0 : parseDefinition(data, begin, size);
        // One inside a quote is the quote's, where it opens a block: after a
        // blank line (quoted or not) or another definition, a block of one line or
        // a fence's closing line, as the quote's first, or where it ends a
        // fence by leaving the fence's item or quote.
        if (!end && !inFence_ && (opensBlock_ || wasInFence)) {
            const size_t lineEnd = lineEnds_.endOfLine(begin);
            const size_t markers = quoteMarkersEnd(data, begin, lineEnd);
            if (markers) {
                parsedFrom = markers;
                parsedLimit = lineEnd + lineEndLength(data, lineEnd, size);
                end = parseDefinition(data, parsedFrom, parsedLimit);
            }
        }
        if (end) {
            if (data[begin] == '[' && followsBlankLine(data, begin))
                takenDefinitions_.push_back(text->size + (pendingTo_ - pendingFrom_));
            Definition &found = definitions_.back();
            found.begin = begin;
            found.end = end;
            found.parsedFrom = parsedFrom;
            found.parsedLimit = parsedLimit;
            if (how == Preparation::Marked && begin != 0
                && (definitions_.size() == 1 || !afterBlank_))
                markLine(text, begin);
            definitionEnded(data, begin);
            begin = end;
            continue;
        }
        const size_t lineEnd = lineEnds_.endOfLine(begin);
        const size_t markers = quoteMarkersEnd(data, begin, lineEnd);
        opensBlock_ = onlyQuoteMarkers(data, begin, lineEnd) || (!markers && !lastQuoted_)
            || (markers && leavesNoParagraph(data + markers, lineEnd - markers));
        lastQuoted_ = markers != 0;
        const size_t marker = markerOnDefinitionsParagraph(data, begin, lineEnd);
        afterDefinition_ = 0;
        const size_t lineAt = text->size + (pendingTo_ - pendingFrom_);
        const size_t lineBegin = begin;
        begin = copyLine(text, data, begin, size, false);
        if (marker) {
            // A backslash before the marker keeps the line text. No tab
            // stands before the marker: it is as far into the copied line.
            copyPending(text);
            const size_t at = lineAt + (marker - lineBegin);
            text->appendChar('\\');
            std::memmove(text->data + at + 1, text->data + at, text->size - 1 - at);
            text->data[at] = '\\';
        }
        // Empty lines are copied with the line before them: the next line
        // opens a block.
        opensBlock_ = opensBlock_ || afterBlank_;
    }
    copyPending(text);
}

bool MdParserCore::PrepareState::operator==(const PrepareState &other) const
{
    // The fence's character and length are read only inside a fence.
    return inFence == other.inFence && afterBlank == other.afterBlank
        && inIndentedCode == other.inIndentedCode && opensBlock == other.opensBlock
        && lastQuoted == other.lastQuoted && items == other.items && inQuote == other.inQuote
        && quoteItems == other.quoteItems && afterDefinition == other.afterDefinition
        && (!inFence
            || (fenceChar == other.fenceChar && fenceLength == other.fenceLength
                && fenceContainers == other.fenceContainers && fenceBase == other.fenceBase));
}

MdParserCore::PrepareState MdParserCore::prepareState() const
{
    PrepareState state;
    state.inFence = inFence_;
    state.afterBlank = afterBlank_;
    state.inIndentedCode = inIndentedCode_;
    state.opensBlock = opensBlock_;
    state.lastQuoted = lastQuoted_;
    state.fenceChar = fenceChar_;
    state.fenceLength = fenceLength_;
    state.fenceContainers = fenceContainers_;
    state.fenceBase = fenceBase_;
    state.items = items_;
    state.inQuote = inQuote_;
    state.quoteItems = quoteItems_;
    state.afterDefinition = afterDefinition_;
    return state;
}

void MdParserCore::restorePrepareState(const PrepareState &state)
{
    inFence_ = state.inFence;
    afterBlank_ = state.afterBlank;
    inIndentedCode_ = state.inIndentedCode;
    opensBlock_ = state.opensBlock;
    lastQuoted_ = state.lastQuoted;
    fenceChar_ = state.fenceChar;
    fenceLength_ = state.fenceLength;
    fenceContainers_ = state.fenceContainers;
    fenceBase_ = state.fenceBase;
    items_ = state.items;
    inQuote_ = state.inQuote;
    quoteItems_ = state.quoteItems;
    quoteItemsNoted_ = true;
    afterDefinition_ = state.afterDefinition;
}

void MdParserCore::markLine(MdBuffer *text, size_t begin)
{
    PrepareMark line;
    line.input = begin;
    line.text = text->size + (pendingTo_ - pendingFrom_);
    line.state = markState();
    marks_.push_back(line);
}

// A page's lines go through a few states over and over (after a blank line,
// in a list item, in a quote): one of the states noted last is mostly it.
size_t MdParserCore::markState()
{
    constexpr size_t kRecent = 8;
    const PrepareState state = prepareState();
    const size_t n = markStates_.size();
    for (size_t k = n; k > 0 && n - k < kRecent; --k) {
        if (markStates_[k - 1] == state)
            return k - 1;
    }
    markStates_.push_back(state);
    return n;
}

bool MdParserCore::atEarlierMark(size_t begin, size_t *mark) const
{
    while (*mark < marks_.size() && marks_[*mark].input < begin)
        ++*mark;
    return *mark < marks_.size() && marks_[*mark].input == begin
        && markStates_[marks_[*mark].state] == prepareState();
}

size_t MdParserCore::reuseEarlierText(
    MdBuffer *text, const uint8_t *data, size_t mark, size_t to, size_t *definition)
{
    const PrepareMark &from = marks_[mark];
    size_t textEnd = earlierText_.size;
    const PrepareMark *target = nullptr;
    if (to < lineEnds_.size) {
        // Every definition's line is marked.
        auto at = std::lower_bound(marks_.begin() + static_cast<std::ptrdiff_t>(mark),
            marks_.end(), to, [](const PrepareMark &m, size_t input) { return m.input < input; });
        if (at == marks_.end() || at->input != to)
            return from.input;
        target = &*at;
        textEnd = target->text;
    }
    copyPending(text);
    text->append(earlierText_.data + from.text, textEnd - from.text);
    for (; *definition < earlierDefinitions_.size() && earlierDefinitions_[*definition].begin < to;
         ++*definition) {
        const Definition &earlier = earlierDefinitions_[*definition];
        if (earlier.begin < from.input)
            continue;
        parseDefinition(data, earlier.parsedFrom, earlier.parsedLimit);
        Definition &found = definitions_.back();
        found.begin = earlier.begin;
        found.end = earlier.end;
        found.parsedFrom = earlier.parsedFrom;
        found.parsedLimit = earlier.parsedLimit;
    }
    if (target)
        restorePrepareState(markStates_[target->state]);
    pendingFrom_ = pendingTo_ = to;
    return to;
}

size_t MdParserCore::parseDefinition(const uint8_t *data, size_t begin, size_t size)
{
    // Every definition opens with up to three spaces and "[": most lines
    // are told apart here.
    size_t bracket = begin;
    while (bracket < size && bracket - begin < 3 && data[bracket] == ' ')
        ++bracket;
    if (begin + 3 >= size || bracket >= size || data[bracket] != '[')
        return 0;
    size_t end = 0;
    if (extensions_ & MdExtensions::Footnotes)
        end = parseFootnoteDefinition(data, begin, size);
    return end ? end : parseReferenceDefinition(data, begin, size);
}

// Copies one line with its tabs expanded, then its line ends as "\n" each
// ("\r\n" counting once). Returns the start of the next line. A literal line
// (an unused definition) gets its span triggers escaped outside fenced code,
// so that it shows exactly as typed; an entity in it is its character, as
// anywhere else (escaped, it would be saved as its spelling, which every
// other reader shows where this is no definition).
size_t MdParserCore::copyLine(
    MdBuffer *text, const uint8_t *data, size_t begin, size_t size, bool literal)
{
    size_t end = lineEnds_.endOfLine(begin);
    size_t copied = begin; // the input before this is in the text
    const bool afterBlank = afterBlank_;
    const bool indentedCode = trackIndentedCode(data + begin, end - begin);
    if (end > begin) {
        leaveFenceOutsideItsContainer(data + begin, end - begin);
        const bool wasInFence = inFence_;
        inQuote_ = quoteMarkersEnd(data, begin, end) != 0 || (inQuote_ && !afterBlank);
        if (!inQuote_)
            forgetQuoteItems();
        if (!inFence_)
            trackItem(data + begin, end - begin, afterBlank);
        // A literal line outside fenced code has its fence characters
        // escaped: it opens no fence.
        if (mayBeFenceLine(data[begin]) && (wasInFence || !literal))
            trackFence(data + begin, end - begin);
        const bool inCode = (wasInFence && inFence_) || (indentedCode && !wasInFence && !literal);
        // A line without tabs that is not literal stays as it is: it is
        // copied with the line feeds after it.
        if (literal || lineEnds_.nextTab(begin) < end) {
            copyPending(text);
            expandTabs(text, data + begin, end - begin, inCode && canMarkTabs(), literal && !inCode);
            copied = end;
        }
    }
    const size_t lineEnd = end;
    while (end < size && data[end] == '\n')
        ++end;
    copyLater(text, copied, end);
    if (end < size && data[end] == '\r')
        copyPending(text);
    size_t lineEnds = end - lineEnd;
    while (end < size && (data[end] == '\n' || data[end] == '\r')) {
        if (data[end] == '\n' || (end + 1 < size && data[end + 1] != '\n')) {
            text->appendChar('\n');
            ++lineEnds;
        }
        ++end;
    }
    // Empty lines are copied with the line before.
    if (lineEnds > 1) {
        trackIndentedCode(data + end, 0);
        leaveFenceOutsideItsContainer(data + end, 0);
    }
    return end;
}

void MdParserCore::copyLater(MdBuffer *text, size_t from, size_t to)
{
    if (from == to)
        return;
    if (from != pendingTo_) {
        copyPending(text);
        pendingFrom_ = from;
    }
    pendingTo_ = to;
}

void MdParserCore::copyPending(MdBuffer *text)
{
    text->append(lineEnds_.data + pendingFrom_, pendingTo_ - pendingFrom_);
    pendingFrom_ = pendingTo_;
}

// A kept definition's text shows as typed: its span triggers are escaped,
// but a backslash escape of the page stays one (as an entity stays one):
// escaped again it would show its backslash, and each save would add one.
void MdParserCore::appendAsTyped(MdBuffer *text, const uint8_t *s, size_t n)
{
    const bool readEscapes = spanTriggers_[static_cast<uint8_t>('\\')] != 0;
    bool afterBackslash = false; // an escaped backslash was just written
    for (size_t k = 0; k < n; ++k) {
        const uint8_t c = s[k];
        if (readEscapes && c == '\\' && k + 1 < n && mdIsEscapable(s[k + 1])) {
            text->appendChar(c);
            text->appendChar(s[++k]);
            afterBackslash = s[k] == '\\';
            continue;
        }
        // After an escaped backslash, "(" would open a formula ("\\(").
        if ((spanTriggers_[c] && c != '\n' && c != '&') || (afterBackslash && c == '(')) {
            keptEscapes_.push_back(KeptEscape { 0, text->size });
            text->appendChar('\\');
        }
        text->appendChar(c);
        afterBackslash = false;
    }
}

// Each escape of a kept definition just written, by its line and its
// distance from that line's end.
void MdParserCore::placeKeptEscapes(const MdBuffer &text, const KeptDefinition &kept)
{
    size_t line = 0;
    size_t lineBegin = kept.textBegin;
    for (size_t e = kept.escapesBegin; e < kept.escapesEnd; ++e) {
        const size_t at = keptEscapes_[e].fromEnd;
        const uint8_t *feed = nullptr;
        for (;;) {
            feed = static_cast<const uint8_t *>(
                std::memchr(text.data + lineBegin, '\n', kept.textEnd - lineBegin));
            const size_t lineEnd = feed ? static_cast<size_t>(feed - text.data) : kept.textEnd;
            if (at < lineEnd) {
                keptEscapes_[e] = KeptEscape { line, lineEnd - at };
                break;
            }
            ++line;
            lineBegin = lineEnd + 1;
        }
    }
}

void MdParserCore::expandTabs(
    MdBuffer *text, const uint8_t *line, size_t n, bool markTabs, bool escapeTriggers)
{
    size_t i = 0;
    size_t column = 0;
    while (i < n) {
        const size_t start = i;
        const void *tab = std::memchr(line + i, '\t', n - i);
        i = tab ? static_cast<size_t>(static_cast<const uint8_t *>(tab) - line) : n;
        if (tab)
            column += codePointsIn(line + start, i - start);
        if (escapeTriggers) {
            appendAsTyped(text, line + start, i - start);
        } else {
            text->append(line + start, i - start);
        }
        if (i >= n)
            break;
        const size_t width = 4 - column % 4;
        text->appendChar(markTabs ? static_cast<uint8_t>(kTabMarkerFirst + width - 1) : ' ');
        tabMarkersWritten_ = tabMarkersWritten_ || markTabs;
        for (size_t k = 1; k < width; ++k)
            text->appendChar(' ');
        column += width;
        ++i;
    }
}

// A quote's line after which the next one opens a block of the quote, as
// the blocks read it: a heading, a rule, a fence's line or an empty item.
bool MdParserCore::leavesNoParagraph(const uint8_t *line, size_t n) const
{
    uint8_t c = 0;
    size_t length = 0;
    const size_t indent = leadingSpaces(line, n, 3);
    // An item's marker with nothing after it: the next line opens the
    // item's first block, as it does outside a quote.
    ListMarker marker;
    return isAtxHeading(line + indent, n - indent) || isHorizontalRule(line, n)
        || ((extensions_ & MdExtensions::FencedCode) && isFenceLine(line, n, &c, &length))
        || (listMarker(line, n, &marker) && marker.empty);
}

// Records that a definition starting at `begin` (kept as text or taken out)
// ended on the line before the next one. One in a quote is left out.
void MdParserCore::definitionEnded(const uint8_t *data, size_t begin)
{
    const size_t lineEnd = lineEnds_.endOfLine(begin);
    size_t indent = 0;
    while (begin + indent < lineEnd && data[begin + indent] == ' ')
        ++indent;
    afterDefinition_ = quoteMarkersEnd(data, begin, lineEnd) ? 0 : indent + 1;
}

// Markdown readers take a definition's lines as the start of a paragraph:
// the line right after them carries it on unless it opens a block that may
// interrupt a paragraph. An item numbered other than 1, or with nothing after
// its marker, may not: the line is text ("3." under a definition). Returns
// where the marker's "." or bullet stands in `data` on such a line at least as
// indented as the definition (a less indented one may leave the definition's
// list item, and open a list of its own), else 0.
size_t MdParserCore::markerOnDefinitionsParagraph(
    const uint8_t *data, size_t begin, size_t lineEnd) const
{
    ListMarker marker;
    if (!afterDefinition_ || inFence_ || followsBlankLine(data, begin)
        || !listMarker(data + begin, lineEnd - begin, &marker)
        || marker.indent + 1 < afterDefinition_
        || (!marker.empty && (!marker.ordered || marker.start == 1)))
        return 0;
    size_t at = begin + marker.indent;
    while (mdIsDigit(data[at]))
        ++at;
    return at;
}

// A light guess at indented code, made alongside the one at fenced code: a
// line indented four columns or more after a blank line, and the lines after
// it that are blank or indented as far. A line that opens a list item is left
// out: lists nested by tabs keep reading as before. Like a fence's, a wrong
// guess only costs markers in text.
bool MdParserCore::trackIndentedCode(const uint8_t *line, size_t n)
{
    size_t i = 0;
    size_t column = 0;
    for (; i < n && (line[i] == ' ' || line[i] == '\t'); ++i)
        column = line[i] == ' ' ? column + 1 : column + 4 - column % 4;
    if (i == n || line[i] == '\n' || line[i] == '\r') {
        afterBlank_ = true;
        return inIndentedCode_;
    }
    ListMarker marker;
    inIndentedCode_ = column >= 4 && (afterBlank_ || inIndentedCode_) && !inFence_
        && !listMarker(line + i, n - i, &marker);
    afterBlank_ = false;
    return inIndentedCode_;
}

// Tabs are marked only when the page holds none of the marker bytes itself;
// the page is looked at once, when the first tab inside fenced code shows up.
bool MdParserCore::canMarkTabs()
{
    if (!markTabsChecked_) {
        markTabs_ = !holdsTabMarkerBytes(input_, inputSize_);
        markTabsChecked_ = true;
    }
    return markTabs_;
}

// A light guess at where fenced code is, made before the block grammar runs:
// containers (indentation, '>', list markers) are skipped, then a run of at
// least three backticks or tildes opens a fence and a run of the same
// character at least as long closes it, as in the block grammar.
// Lines strictly inside get tab markers; a wrong guess only costs markers in
// text, which are written as the spaces of the tab.
void MdParserCore::trackFence(const uint8_t *line, size_t n)
{
    if (!(extensions_ & MdExtensions::FencedCode))
        return;
    size_t i = 0;
    size_t column = 0; // from the content of the innermost quote
    // Where the line's innermost container's content starts: a list item's
    // content column, or kUnknownColumn after a quote marker (the items
    // inside a quote are only roughly followed).
    size_t lineBase = kUnknownColumn;
    FenceContainers containers;
    size_t quotes = 0; // quote markers so far
    bool quoteTab = false; // a tab after the innermost quote marker
    for (int guard = 0; guard < 32 && i < n; ++guard) {
        if (containers.depth && lineBase == kUnknownColumn)
            noteQuoteItem(quotes, line + i, n - i, column, quoteTab);
        if (line[i] == ' ' || line[i] == '\t') {
            quoteTab = quoteTab || line[i] == '\t';
            column = columnAfterBlank(column, line[i]);
            ++i;
        } else if (line[i] == '>') {
            containers.add(0);
            ++quotes;
            // The blank a quote marker takes with it, as the blocks read it.
            i += i + 1 < n && line[i + 1] == ' ' ? 2 : 1;
            column = 0;
            lineBase = kUnknownColumn;
            quoteTab = false;
        } else if ((line[i] == '-' || line[i] == '*' || line[i] == '+') && i + 1 < n
            && (line[i + 1] == ' ' || line[i + 1] == '\t')) {
            column = columnAfterBlank(column + 1, line[i + 1]);
            containers.add(column);
            lineBase = column;
            i += 2;
        } else if (mdIsDigit(line[i])) {
            size_t j = i;
            while (j < n && mdIsDigit(line[j]))
                ++j;
            if (j + 1 < n && line[j] == '.' && (line[j + 1] == ' ' || line[j + 1] == '\t')) {
                column = columnAfterBlank(column + j + 1 - i, line[j + 1]);
                containers.add(column);
                lineBase = column;
                i = j + 2;
            } else {
                break;
            }
        } else {
            break;
        }
    }
    if (i >= n || (line[i] != '`' && line[i] != '~'))
        return;
    const uint8_t c = line[i];
    size_t run = 0;
    while (i + run < n && line[i + run] == c)
        ++run;
    if (run < 3)
        return;
    // Four columns past where its block starts, a run is indented code or
    // more of a paragraph, as the blocks read it, and neither opens nor
    // closes a fence.
    const size_t base = containers.depth ? lineBaseAfter(quotes, lineBase, quoteTab)
        : inFence_                       ? fenceBase_
                                         : fenceOpeningBase(column);
    if (base != kUnknownColumn && column >= base + 4)
        return;
    if (!inFence_) {
        if (!mdFenceInfoAllowed(c, line + i + run, n - i - run))
            return; // a code span, not a fence
        inFence_ = true;
        fenceChar_ = c;
        fenceLength_ = run;
        fenceBase_ = base;
        // A fence opened on a later line of an item is the item's when it
        // reaches the item's column.
        if (!containers.depth && !containers.lost && items_.top() && column >= items_.top())
            containers.add(items_.top());
        fenceContainers_ = containers;
        return;
    }
    if (c != fenceChar_ || run < fenceLength_)
        return;
    for (size_t k = i + run; k < n; ++k) {
        if (line[k] != ' ' && line[k] != '\t')
            return;
    }
    inFence_ = false;
}

// Where the block of a line's innermost container starts, for trackFence().
// After the `quotes`-th quote marker, the items of that quote are roughly
// followed: the furthest content column of the ones opened in it and not
// ended by a later item's marker bounds it (the quote's edge when none
// did), unless a tab after a marker blurred the columns. Quotes deeper
// than the guess holds share one bound, which no marker lowers.
size_t MdParserCore::lineBaseAfter(size_t quotes, size_t lineBase, bool quoteTab) const
{
    if (lineBase != kUnknownColumn || quoteTab || !quotes)
        return lineBase;
    const ItemColumns &items = quoteItems_[std::min(quotes, quoteItems_.size()) - 1];
    return items.lost ? kUnknownColumn : items.top();
}

// An item's marker at `s` (any other text is none), at `column` after the
// `quotes`-th quote marker, moves the bound lineBaseAfter() reads. It ends
// the items of that quote it stands left of: the line does not reach their
// paragraphs, so even an empty item or one numbered past 1 opens there.
// Most lines stand in no quote: the items are cleared once, not rewritten
// on every line.
void MdParserCore::forgetQuoteItems()
{
    if (!quoteItemsNoted_)
        return;
    quoteItems_ = QuoteItems();
    quoteItemsNoted_ = false;
}

void MdParserCore::noteQuoteItem(
    size_t quotes, const uint8_t *s, size_t n, size_t column, bool quoteTab)
{
    const size_t content = itemContentColumn(s, n, column);
    if (!content || !quotes)
        return;
    const bool shared = quotes >= quoteItems_.size();
    quoteItemsNoted_ = true;
    ItemColumns &items = quoteItems_[std::min(quotes, quoteItems_.size()) - 1];
    if (items.lost)
        return;
    if (quoteTab) {
        items = ItemColumns();
        items.lost = true;
        return;
    }
    if (!shared)
        items.popPast(column);
    if (content > items.top())
        items.push(content);
}

// Where the block a run of fence characters at `column` on a line without
// containers would open stands: the content column of the innermost item
// the line reaches, or the page's left edge. Unknown inside a quote, whose
// items are not followed, and where the items were lost.
size_t MdParserCore::fenceOpeningBase(size_t column) const
{
    if (inQuote_ || items_.lost)
        return kUnknownColumn;
    return items_.reachedBy(column);
}

// Code takes no lazy lines: a fence in a list item ends with the item, at a
// line indented less than the item's content and not blank, and one in a
// quote at a line without its quote marker (a blank one too), each
// container read in turn from where the one around it leaves the line, as
// the block grammar reads them.
void MdParserCore::leaveFenceOutsideItsContainer(const uint8_t *line, size_t n)
{
    if (!inFence_)
        return;
    size_t at = 0;
    size_t column = 0; // from the content of the innermost quote
    for (size_t k = 0; k < fenceContainers_.depth; ++k) {
        const size_t width = fenceContainers_.columns[k];
        if (!width) {
            const size_t pre = quotePrefix(line + at, n - at);
            if (!pre) {
                inFence_ = false;
                return;
            }
            at += pre;
            column = 0;
            continue;
        }
        for (; at < n && (line[at] == ' ' || line[at] == '\t') && column < width; ++at)
            column = columnAfterBlank(column, line[at]);
        if (column < width && at < n && line[at] != '\n' && line[at] != '\r') {
            inFence_ = false;
            if (k == 0)
                items_.popPast(width - 1); // the fence's item ended
            return;
        }
    }
}

// A light guess at the list items a line outside fenced code stands in, as
// the blocks read items: a line indented to an item's content column is the
// item's (and may open an item nested in it), a lazy line carries on a
// paragraph; a line after a blank one or opening a block of its own ends
// the items it is not indented into, and may open the next one. A tab in
// the indentation loses track.
void MdParserCore::trackItem(const uint8_t *line, size_t n, bool afterBlank)
{
    size_t indent = 0;
    while (indent < n && line[indent] == ' ')
        ++indent;
    if (indent == n || line[indent] == '\n' || line[indent] == '\r')
        return;
    if (line[indent] == '\t') {
        items_ = ItemColumns();
        items_.lost = true;
        return;
    }
    if (items_.lost && indent == 0 && afterBlank)
        items_.lost = false;
    if (indent < items_.top()) {
        // The blocks read the line past the content of the innermost item
        // it still reaches: a fence line there ends the items past it, four
        // columns in from the margin too.
        const size_t reached = items_.reachedBy(indent);
        if (!afterBlank && !interruptsListItem(line + reached, n - reached))
            return;
        items_.popPast(indent);
    }
    const size_t base = items_.top();
    ListMarker marker;
    if (indent >= base && listMarker(line + base, n - base, &marker))
        items_.push(base + marker.width);
}

void MdParserCore::ItemColumns::push(size_t column)
{
    if (depth == columns.size() || column > 0xFFFF) {
        *this = ItemColumns();
        lost = true;
        return;
    }
    columns[depth++] = static_cast<uint16_t>(column);
}

size_t MdParserCore::ItemColumns::reachedBy(size_t column) const
{
    for (size_t k = depth; k > 0; --k) {
        if (columns[k - 1] <= column)
            return columns[k - 1];
    }
    return 0;
}

void MdParserCore::ItemColumns::popPast(size_t column)
{
    while (depth && columns[depth - 1] > column)
        --depth;
}

void MdParserCore::FenceContainers::add(size_t column)
{
    if (lost)
        return;
    if (depth == columns.size() || column > 0xFFFF) {
        // The outermost container is still known: the fence ends with it at
        // the latest (with nothing kept, only at a closing fence line).
        depth = std::min<size_t>(depth, 1);
        lost = true;
        return;
    }
    columns[depth++] = static_cast<uint16_t>(column);
}

bool MdParserCore::FenceContainers::operator==(const FenceContainers &other) const
{
    return depth == other.depth && lost == other.lost
        && std::equal(columns.begin(), columns.begin() + static_cast<std::ptrdiff_t>(depth),
            other.columns.begin());
}

bool MdParserCore::ItemColumns::operator==(const ItemColumns &other) const
{
    return depth == other.depth && lost == other.lost
        && std::equal(columns.begin(), columns.begin() + static_cast<std::ptrdiff_t>(depth),
            other.columns.begin());
}

namespace {

// "[id]:" with up to three spaces before; on success returns the position
// after the colon and the id range.
size_t definitionHead(
    const uint8_t *data, size_t begin, size_t size, bool footnote, size_t *idBegin, size_t *idEnd)
{
    if (begin + 3 >= size)
        return 0;
    size_t i = begin;
    while (i < size && i - begin < 3 && data[i] == ' ')
        ++i;
    if (i >= size || data[i] != '[')
        return 0;
    ++i;
    if (footnote) {
        if (i >= size || data[i] != '^')
            return 0;
        ++i;
    }
    *idBegin = i;
    while (i < size && data[i] != '\n' && data[i] != '\r' && data[i] != ']')
        ++i;
    if (i >= size || data[i] != ']')
        return 0;
    *idEnd = i;
    ++i;
    if (i >= size || data[i] != ':')
        return 0;
    return i + 1;
}

// A tab separates a definition's parts as a space does: the page reads
// every tab outside code as blanks.
bool isDefinitionBlank(uint8_t c)
{
    return c == ' ' || c == '\t';
}

// Input bytes [from, to) of one line as the page shows them elsewhere: each
// tab the spaces up to the next tab stop, counted from the line's start. A
// link written back inline holds no tab, so an address or a title read
// with one could never be saved as it was read.
void appendWithTabsExpanded(std::string *out, const uint8_t *data, size_t from, size_t to)
{
    const char *const text = reinterpret_cast<const char *>(data);
    if (!std::memchr(data + from, '\t', to - from)) {
        out->append(text + from, to - from);
        return;
    }
    size_t lineBegin = from;
    while (lineBegin > 0 && !isLineEnd(data[lineBegin - 1]))
        --lineBegin;
    size_t column = 0;
    for (size_t i = lineBegin; i < from; ++i)
        column = data[i] == '\t' ? column + 4 - column % 4 : column + codePointsIn(data + i, 1);
    for (size_t i = from; i < to; ++i) {
        if (data[i] == '\t') {
            const size_t width = 4 - column % 4;
            out->append(width, ' ');
            column += width;
        } else {
            out->push_back(text[i]);
            column += codePointsIn(data + i, 1);
        }
    }
}

} // namespace

size_t MdParserCore::parseReferenceDefinition(const uint8_t *data, size_t begin, size_t size)
{
    size_t idBegin = 0;
    size_t idEnd = 0;
    size_t i = definitionHead(data, begin, size, false, &idBegin, &idEnd);
    if (!i)
        return 0;
    while (i < size && isDefinitionBlank(data[i]))
        ++i;
    if (size_t n = lineEndLength(data, i, size)) {
        i += n;
        while (i < size && isDefinitionBlank(data[i]))
            ++i;
    }
    if (i >= size)
        return 0;
    // "<...>" holds an address with blanks, as in a link.
    size_t bracketEnd = i;
    if (data[i] == '<') {
        ++bracketEnd;
        while (bracketEnd < size && data[bracketEnd] != '>' && data[bracketEnd] != '<'
            && !isLineEnd(data[bracketEnd]))
            ++bracketEnd;
    }
    const bool bracketed = bracketEnd > i && bracketEnd < size && data[bracketEnd] == '>';
    if (data[i] == '<')
        ++i;
    const size_t linkBegin = i;
    while (i < size && (bracketed ? i < bracketEnd : !isDefinitionBlank(data[i]))
        && !isLineEnd(data[i]))
        ++i;
    size_t linkEnd = i;
    if (bracketed)
        ++i;
    else if (linkEnd > linkBegin && data[linkEnd - 1] == '>')
        --linkEnd;
    while (i < size && isDefinitionBlank(data[i]))
        ++i;
    if (i < size && !isLineEnd(data[i]) && data[i] != '\'' && data[i] != '"' && data[i] != '(')
        return 0;

    size_t lineEnd = 0;
    if (i >= size) {
        lineEnd = size; // the end of the input ends the line too
    } else if (size_t n = lineEndLength(data, i, size)) {
        lineEnd = i + n;
        i = lineEnd;
        while (i < size && isDefinitionBlank(data[i]))
            ++i;
    }

    size_t titleBegin = 0;
    size_t titleEnd = 0;
    if (i + 1 < size && (data[i] == '\'' || data[i] == '"' || data[i] == '(')) {
        titleBegin = i + 1;
        size_t end = titleBegin;
        while (end < size && !isLineEnd(data[end]))
            ++end;
        const size_t titleLineEnd = end + lineEndLength(data, end, size);
        size_t last = end;
        while (last > titleBegin && isDefinitionBlank(data[last - 1]))
            --last;
        // A title ends with the quote that opened it, or ")" after "(": in
        // "e ('" the "('" is no title's (taken for one, it vanished). An
        // unclosed one on the line after the address is the page's text,
        // and no title too: taken for one, it showed twice.
        const uint8_t closer = data[i] == '(' ? ')' : data[i];
        if (last > titleBegin && data[last - 1] == closer) {
            titleEnd = last - 1;
            lineEnd = titleLineEnd;
        } else {
            titleBegin = 0;
        }
    }
    if (!lineEnd || linkEnd == linkBegin)
        return 0;

    Definition def;
    definitions_.push_back(def);
    Reference ref;
    ref.linkBegin = referenceText_.size();
    appendWithTabsExpanded(&referenceText_, data, linkBegin, linkEnd);
    ref.linkSize = referenceText_.size() - ref.linkBegin;
    ref.titleBegin = referenceText_.size();
    if (titleEnd > titleBegin)
        appendWithTabsExpanded(&referenceText_, data, titleBegin, titleEnd);
    ref.titleSize = referenceText_.size() - ref.titleBegin;
    ref.definition = definitions_.size() - 1;
    // The last definition of an id is the one looked up.
    bool added = false;
    const size_t k = referenceIds_.insert(data + idBegin, idEnd - idBegin, &added);
    if (added)
        references_.push_back(ref);
    else
        references_[k] = ref;
    return lineEnd;
}

size_t MdParserCore::parseFootnoteDefinition(const uint8_t *data, size_t begin, size_t size)
{
    size_t idBegin = 0;
    size_t idEnd = 0;
    const size_t afterColon = definitionHead(data, begin, size, true, &idBegin, &idEnd);
    if (!afterColon)
        return 0;

    // The lines after the colon are taken as a list item's: blank lines are
    // skipped (and remembered), indented lines continue the footnote, the
    // first unindented line ends it and is not consumed.
    MdBuffer *contents = newBuffer(64);
    bool inEmpty = false;
    size_t lineBegin = afterColon;
    while (lineBegin < size) {
        size_t end = lineBegin;
        while (end < size && !isLineEnd(data[end]))
            ++end;
        const size_t lineEnd = end + lineEndLength(data, end, size);
        size_t blank = lineBegin;
        while (blank < end && (data[blank] == ' ' || data[blank] == '\t'))
            ++blank;
        if (blank == end) {
            inEmpty = true;
            lineBegin = lineEnd;
            continue;
        }
        // Up to four spaces, or one tab standing for them.
        size_t indent = 0;
        if (data[lineBegin] == '\t')
            indent = 1;
        else
            while (indent < 4 && data[lineBegin + indent] == ' ')
                ++indent;
        if (!indent)
            break;
        if (inEmpty)
            contents->appendChar('\n');
        inEmpty = false;
        expandTabs(contents, data + lineBegin + indent, end - lineBegin - indent, false, false);
        if (lineEnd > end)
            contents->appendChar('\n');
        lineBegin = lineEnd;
    }

    Definition def;
    definitions_.push_back(def);
    Footnote fn;
    fn.contents = contents;
    fn.definition = definitions_.size() - 1;
    footnotes_.push_back(fn);
    bool added = false;
    footnoteIds_.insert(data + idBegin, idEnd - idBegin, &added);
    if (added)
        footnoteOfId_.push_back(footnotes_.size() - 1);
    return lineBegin;
}
