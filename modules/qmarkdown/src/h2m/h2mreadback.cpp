#include "h2mreadback.h"

#include "dom/mhtmldom.h"
#include "parser/pagexhtml.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace {

using Item = H2MInline::Item;
using Kind = H2MInline::Kind;

// One character of a block with the formats that make it differ from plain
// text; escapes do not count.
struct ReadChar
{
    QChar c;
    quint16 formats;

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
    ReadOther = 32,
    ReadRaw = 64
};

// Code keeps the emphasis and strike around it, as the page reads them
// ("*`a`*" is italic code): without them no writing of a block with code in
// an emphasis would read back alike, and every such block would take the
// unchecked fixed-order writing.
quint16 FormatsOf(const H2MStyle &style, H2MInlineMode mode)
{
    quint16 formats = 0;
    if (style.bold && !isHeadingMode(mode))
        formats |= ReadBold;
    if (style.italic)
        formats |= ReadItalic;
    if (style.strike)
        formats |= ReadStrike;
    if (style.code)
        formats |= ReadCode;
    if (style.link)
        formats |= ReadLink;
    if (style.raw)
        formats |= ReadRaw;
    return formats;
}

// The characters that a block's items stand for, walked one at a time
// without the spaces at either end, and without a copy: a block may hold a
// whole page.
class ExpectedChars
{
public:
    ExpectedChars(const std::vector<Item> &items, H2MInlineMode mode)
        : items_(&items)
        , mode_(mode)
    {
        // The end: one past the last character that is not a space.
        for (size_t i = items_->size(); i > 0 && endOffset_ == 0; --i) {
            for (int k = lengthOf(i - 1); k > 0; --k) {
                if (!charAt(i - 1, k - 1).isSpace()) {
                    endItem_ = i - 1;
                    endOffset_ = k;
                    break;
                }
            }
        }
        if (!items_->empty())
            formats_ = FormatsOf(items_->front().style, mode_);
        skipEmptyItems();
        while (!atEnd() && current().c.isSpace())
            next();
    }

    bool atEnd() const
    {
        return item_ >= items_->size() || item_ > endItem_
            || (item_ == endItem_ && offset_ >= endOffset_);
    }
    ReadChar current() const { return { charAt(item_, offset_), formats_ }; }
    void next()
    {
        ++offset_;
        skipEmptyItems();
    }

private:
    void skipEmptyItems()
    {
        if (item_ >= items_->size() || offset_ < lengthOf(item_))
            return;
        while (item_ < items_->size() && offset_ >= lengthOf(item_)) {
            ++item_;
            offset_ = 0;
        }
        // Once an item, not once a character.
        if (item_ < items_->size())
            formats_ = FormatsOf((*items_)[item_].style, mode_);
    }

    int lengthOf(size_t item) const
    {
        return (*items_)[item].kind == Kind::Text ? (*items_)[item].text.size() : 1;
    }
    QChar charAt(size_t item, int offset) const
    {
        if ((*items_)[item].kind == Kind::Text)
            return (*items_)[item].text.at(offset);
        if ((*items_)[item].kind == Kind::Atom)
            return QChar(QChar::ObjectReplacementCharacter);
        return QLatin1Char('\n'); // a break of either kind
    }

    const std::vector<Item> *items_;
    H2MInlineMode mode_;
    size_t item_ = 0;
    int offset_ = 0;
    size_t endItem_ = 0;
    int endOffset_ = 0;
    quint16 formats_ = 0; // of the item at item_
};

// Compares the characters read back, as they come, with the expected ones;
// spaces at either end do not count. Nothing read is kept.
class ReadBackComparer
{
public:
    explicit ReadBackComparer(ExpectedChars *expected)
        : expected_(expected)
    {
    }

    void push(const ReadChar &read)
    {
        if (failed_ || (!started_ && read.c.isSpace()))
            return;
        started_ = true;
        // Spaces count only when more than spaces follow them: those that
        // match are taken, and the next character must match in turn.
        if (read.c.isSpace()) {
            if (!spacesBroken_ && !expected_->atEnd() && read == expected_->current()) {
                expected_->next();
                spacesTaken_ = true;
            } else {
                spacesBroken_ = true;
            }
            return;
        }
        if (spacesBroken_ || expected_->atEnd() || !(read == expected_->current())) {
            failed_ = true;
            return;
        }
        expected_->next();
        spacesTaken_ = false;
    }

    // Spaces taken at the end were read where the expected text goes on.
    bool equal() const { return !failed_ && !spacesTaken_ && expected_->atEnd(); }

private:
    ExpectedChars *expected_;
    bool started_ = false;
    bool failed_ = false;
    bool spacesBroken_ = false;
    bool spacesTaken_ = false;
};

// Hands the characters of the editor's reading of a block, with their
// formats, to the comparer as the reader meets them; no tree is built.
class Collector : public silk::MHtmlSink
{
public:
    explicit Collector(ExpectedChars *expected)
        : expected_(*expected)
        , start_(*expected)
        , out_(expected)
    {
    }

    bool equal() const { return out_.equal(); }

    void startElement(const QByteArray &tag, silk::MHtmlAttributes &&, bool) override
    {
        // What a picture or a formula holds is no character of the block.
        if (skipped_ > 0) {
            ++skipped_;
            return;
        }
        afterBreak_ = false;
        quint16 formats = open_.empty() ? 0 : open_.back().formats;
        if (tag == "img" || tag == "time") {
            push(QChar(QChar::ObjectReplacementCharacter), formats);
            skipped_ = 1;
            return;
        }
        if (tag == "br") {
            push(QLatin1Char('\n'), formats);
            afterBreak_ = true;
        } else if (tag == "strong") {
            formats |= ReadBold;
        } else if (tag == "em") {
            formats |= ReadItalic;
        } else if (tag == "del") {
            formats |= ReadStrike;
        } else if (tag == "code") {
            formats |= ReadCode;
        } else if (tag == "a") {
            formats |= ReadLink;
        } else if (tag == "kbd") {
            formats |= ReadRaw;
        } else if (tag == "q") {
            push(QLatin1Char('"'), formats);
        } else if (tag != "p" && tag != "samp" && tag != "h1" && tag != "blockquote") {
            formats |= ReadOther;
        }
        open_.push_back({ formats, tag == "q" });
    }

    void endElement() override
    {
        if (skipped_ > 0) {
            --skipped_;
            return;
        }
        const Open closed = open_.back();
        open_.pop_back();
        if (closed.quote)
            push(QLatin1Char('"'), closed.formats);
    }

    void text(const QByteArray &utf8) override
    {
        if (skipped_ == 0)
            collectText(utf8, open_.empty() ? 0 : open_.back().formats);
    }

    void restart() override
    {
        expected_ = start_;
        out_ = ReadBackComparer(&expected_);
        open_.clear();
        skipped_ = 0;
        afterBreak_ = false;
    }

private:
    // Character by character, so that a long text is not copied whole.
    void collectText(const QByteArray &text, quint16 formats)
    {
        int from = 0;
        // The parser writes a line feed after a hard break; it is no
        // character of the block.
        if (afterBreak_ && text.startsWith('\n'))
            from = 1;
        afterBreak_ = false;
        // ASCII (most of a page) goes straight on; each run of other
        // characters is decoded on its own, as it ends where ASCII begins.
        const char *const bytes = text.constData();
        bool lineStart = false;
        while (from < text.size()) {
            if (uchar(bytes[from]) < 0x80) {
                // The document drops the blanks that open a later line of
                // a text (a code span's too): they are the page's layout.
                const bool blank = bytes[from] == ' ' || bytes[from] == '\t';
                if (!(lineStart && blank))
                    push(QLatin1Char(bytes[from]), formats);
                lineStart = bytes[from] == '\n' || (lineStart && blank);
                ++from;
                continue;
            }
            lineStart = false;
            int to = from + 1;
            while (to < text.size() && uchar(bytes[to]) >= 0x80)
                ++to;
            for (QChar c : silk::utf8Text(bytes + from, to - from))
                push(c, formats);
            from = to;
        }
    }

    void push(QChar c, quint16 formats) { out_.push({ c, formats }); }

    struct Open
    {
        quint16 formats;
        bool quote;
    };

    ExpectedChars &expected_;
    const ExpectedChars start_; // where a restart begins again
    ReadBackComparer out_;
    std::vector<Open> open_;
    int skipped_ = 0; // elements open inside a picture or formula
    bool afterBreak_ = false;
};

} // namespace

H2MReadBack::H2MReadBack() = default;

H2MReadBack::~H2MReadBack() = default;

namespace {

// Whether a line after the first of `markdown` opens with a "[" (after up
// to three spaces), as a definition does.
bool HoldsDefinitionLikeLine(const QString &markdown)
{
    for (int at = markdown.indexOf(QLatin1Char('\n')); at >= 0;
         at = markdown.indexOf(QLatin1Char('\n'), at + 1)) {
        int first = at + 1;
        while (first < markdown.size() && first - at <= 3 && markdown.at(first) == QLatin1Char(' '))
            ++first;
        if (first < markdown.size() && markdown.at(first) == QLatin1Char('['))
            return true;
    }
    return false;
}

// `markdown` with the quote markers of `depth` quotes before each line.
QString Quoted(const QString &markdown, int depth)
{
    const QString prefix = QStringLiteral("> ").repeated(depth);
    return prefix + QString(markdown).replace(QLatin1Char('\n'), QLatin1Char('\n') + prefix);
}

} // namespace

bool H2MReadBack::readsBackAs(const QString &markdown, const std::vector<Item> &items,
    H2MInlineMode mode, int quoteDepth)
{
    // A line that reads as a definition on its own reads as text inside a
    // quote, where it carries on the quote's block: its marks are the
    // page's there, and may pair with others (a definition line the page
    // kept as typed stood unquoted, after the quote's line). The block is
    // read in its quote too then.
    if (!readsAs(markdown, items, mode))
        return false;
    return quoteDepth == 0 || !HoldsDefinitionLikeLine(markdown)
        || readsAs(Quoted(markdown, quoteDepth), items, mode);
}

bool H2MReadBack::readsAs(
    const QString &markdown, const std::vector<Item> &items, H2MInlineMode mode)
{
    // A heading is read as one so that its closing marks count.
    QByteArray bytes = mode == H2MInlineMode::Heading ? (QStringLiteral("# ") + markdown).toUtf8()
                                                      : markdown.toUtf8();
    bytes.squeeze();
    // Read as the editor loads pages, which is what the markdown must survive.
    ExpectedChars expected(items, mode);
    Collector collector(&expected);
    if (!renderer_)
        renderer_ = std::make_unique<EditorPageXhtmlRenderer>(silk::isCharacterReferenceText);
    renderer_->read(
        bytes.constData(), static_cast<size_t>(bytes.size()), [&](const char *xhtml, size_t size) {
            bytes.clear();
            silk::readHtmlFragment(
                QByteArray::fromRawData(xhtml, static_cast<int>(size)), &collector);
        });
    return collector.equal();
}

namespace {

// The formulas of a page's XHTML, in-line or shown apart for `display`, and
// what stands outside them.
class FormulaCollector : public silk::MHtmlSink
{
public:
    FormulaCollector(bool display, int quoteDepth)
        : display_(display)
        , quoteDepth_(quoteDepth)
    {
    }

    void startElement(const QByteArray &tag, silk::MHtmlAttributes &&attributes, bool) override
    {
        ++depth_;
        if (inFormula_ > 0) {
            ++inFormula_;
            other_ = true;
            return;
        }
        if (tag == "time") {
            const QByteArray kind = display_ ? "block" : "span";
            const bool ofKind = std::any_of(
                attributes.begin(), attributes.end(), [&](const silk::MHtmlAttribute &a) {
                    return a.first == "type" && a.second == kind;
                });
            other_ = other_ || !ofKind;
            ++formulas_;
            inFormula_ = 1;
        } else if (depth_ <= quoteDepth_ ? tag != "blockquote"
                                         : tag != "p" || depth_ > quoteDepth_ + 1) {
            other_ = true;
        }
    }

    void endElement() override
    {
        --depth_;
        if (inFormula_ > 0)
            --inFormula_;
    }

    void text(const QByteArray &utf8) override
    {
        if (inFormula_ > 0)
            source_ += utf8;
        else if (!utf8.trimmed().isEmpty())
            other_ = true;
    }

    void restart() override { *this = FormulaCollector(display_, quoteDepth_); }

    // The source of the one formula read, and nothing else; or null.
    QString onlyFormula() const
    {
        return formulas_ == 1 && !other_ ? QString::fromUtf8(source_).trimmed() : QString();
    }

private:
    bool display_;
    int quoteDepth_;
    QByteArray source_;
    int formulas_ = 0;
    int depth_ = 0;
    int inFormula_ = 0; // elements open from a formula's on
    bool other_ = false;
};

// `source` with the blanks opening each line after its first left out:
// they mean nothing to the typesetter, and the save adds them to a
// formula's later lines so that none opens a block.
QString WithoutLineIndents(const QString &source)
{
    static const QRegularExpression indents(QStringLiteral("\n[ \t]+"));
    return QString(source).replace(indents, QStringLiteral("\n"));
}

} // namespace

bool readsAsOneFormula(const QString &markdown, const QString &source, bool display, int quoteDepth)
{
    const QByteArray bytes = markdown.toUtf8();
    FormulaCollector collector(display, quoteDepth);
    EditorPageXhtmlRenderer(silk::isCharacterReferenceText)
        .read(bytes.constData(), static_cast<size_t>(bytes.size()),
            [&](const char *xhtml, size_t size) {
                silk::readHtmlFragment(
                    QByteArray::fromRawData(xhtml, static_cast<int>(size)), &collector);
            });
    const QString read = collector.onlyFormula();
    return !read.isEmpty() && WithoutLineIndents(read) == WithoutLineIndents(source.trimmed());
}
