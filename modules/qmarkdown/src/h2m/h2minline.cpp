#include "h2minline.h"

#include "h2mreadback.h"
#include "h2mspanwriter.h"
#include "h2mwriter.h"
#include "parser/mdparser.h"

#include <algorithm>
#include <array>

bool H2MStyle::operator==(const H2MStyle &other) const
{
    return bold == other.bold && italic == other.italic && strike == other.strike
        && code == other.code && escape == other.escape && raw == other.raw && link == other.link
        && href == other.href && title == other.title && linkOdd == other.linkOdd
        && linkSpaced == other.linkSpaced;
}

H2MInline::H2MInline()
    : readBack_(std::make_unique<H2MReadBack>())
{
}

H2MInline::~H2MInline() = default;

void H2MInline::addText(const QString &text, const H2MStyle &style)
{
    if (text.isEmpty())
        return;
    if (!items_.empty() && items_.back().kind == Kind::Text && items_.back().style == style
        && items_.back().verbatim == verbatim_) {
        items_.back().text += text;
        return;
    }
    items_.push_back({ Kind::Text, text, style, verbatim_ });
}

void H2MInline::addAtom(const QString &markdown, const H2MStyle &style, bool leavesTagOpen)
{
    if (markdown.isEmpty())
        return;
    items_.push_back({ Kind::Atom, markdown, style, verbatim_, leavesTagOpen });
    tagLeftOpen_ = tagLeftOpen_ || leavesTagOpen;
}

void H2MInline::addBreak(const H2MStyle &style)
{
    items_.push_back({ Kind::Break, QString(), style, verbatim_ });
}

bool H2MInline::holdsLines() const
{
    // A link's address or title is written as it stands, line feeds and all.
    return std::any_of(items_.begin(), items_.end(), [](const Item &item) {
        return item.kind == Kind::SoftBreak
            || (item.kind == Kind::Atom && item.text.contains(QLatin1Char('\n')))
            || (item.style.link
                && (item.style.href.contains(QLatin1Char('\n'))
                    || item.style.title.contains(QLatin1Char('\n'))));
    });
}

void H2MInline::addSoftBreak(const H2MStyle &style)
{
    items_.push_back({ Kind::SoftBreak, QString(), style, verbatim_ });
}

// Only a heading the editor shows as its source carries its marker in its
// text, and that one is written as it stands: any other heading's text is
// its own, "# " and all. Its first "#" is escaped where the text begins like
// the heading's marker, as earlier versions of the program, which may open
// the same pages, took such text for the marker and dropped it.
void H2MInline::escapeHeadingMarker(int level)
{
    if (items_.empty() || level < 1)
        return;
    Item &first = items_.front();
    const H2MStyle &style = first.style;
    if (first.kind != Kind::Text || style.escape || style.code || style.raw
        || !first.text.startsWith(QString(level, QLatin1Char('#')) + QLatin1Char(' ')))
        return;
    Item hash = first;
    hash.text = QStringLiteral("#");
    hash.style.escape = true;
    first.text.remove(0, 1);
    items_.insert(items_.begin(), hash);
}

namespace {

// The load splits a block at a break, so raw HTML after one opens the next
// block. Opening the block's first line, it may open an HTML block there,
// which shows the rest of the block as its source (escapes and markers
// included): it is taken as text then, and escaped as text is. Blanks before
// it open no line: the block's first line starts after them.
void TakeBlockOpeningRawAsText(std::vector<H2MInline::Item> &items)
{
    using Kind = H2MInline::Kind;
    const auto first = std::find_if(items.begin(), items.end(), [](const H2MInline::Item &item) {
        return item.kind != Kind::Text || !item.text.trimmed().isEmpty();
    });
    if (first == items.end() || first->kind != Kind::Text || !first->style.raw || first->verbatim)
        return;
    QString line;
    for (auto item = first; item != items.end(); ++item) {
        if (item->kind == Kind::Break || item->kind == Kind::SoftBreak)
            break;
        line += item->text;
    }
    const QByteArray bytes = line.toUtf8();
    if (mdHtmlBlockKind(reinterpret_cast<const uint8_t *>(bytes.constData()),
            static_cast<size_t>(bytes.size()))
        == 0)
        return;
    // The whole tag is text, over the line ends in it: left raw, its later
    // lines were written as they stand ("<a\n`>" over a "`" of the text
    // opened a code span there).
    for (auto item = first; item != items.end() && item->style.raw; ++item) {
        item->style.raw = false;
        if (item->kind == Kind::Text && item->text.contains(QLatin1Char('>')))
            break;
    }
}

} // namespace

void H2MInline::flush(H2MWriter *writer, H2MInlineMode mode)
{
    std::vector<Item> items;
    items.swap(items_);
    verbatim_ = false;
    tagLeftOpen_ = false;
    if (mode == H2MInlineMode::Paragraph || mode == H2MInlineMode::ListItem)
        TakeBlockOpeningRawAsText(items);
    // Runs of source text and of formatted text, each written its way.
    for (auto from = items.begin(); from != items.end();) {
        const auto to = std::find_if(
            from, items.end(), [from](const Item &item) { return item.verbatim != from->verbatim; });
        // A block of one kind (most blocks) is its own run, with no copy.
        const bool whole = from == items.begin() && to == items.end();
        const std::vector<Item> run = whole ? std::vector<Item>() : std::vector<Item>(from, to);
        if (from->verbatim)
            writeVerbatim(whole ? items : run, writer, mode);
        else
            writeFormatted(whole ? items : run, writer, mode);
        from = to;
    }
    backtickFollows_ = false;
    // The list's room serves the next block's items.
    if (items_.empty()) {
        items.clear();
        items.swap(items_);
    }
}

void H2MInline::writeFormatted(const std::vector<Item> &items, H2MWriter *writer, H2MInlineMode mode)
{
    // Escapes that the text does not need would change it on the next load
    // (an escaped character is formatted as one), and markers are best left
    // open across runs: the block is written that way first, then with every
    // escape that might be needed, as long as the parser reads the result
    // back as the same runs (and where a quotation may cut a marker, with
    // every double quote escaped too); failing all, the markers nest in a
    // fixed order.
    // Where all three ways write the same text, there is nothing to choose
    // and nothing to check: the text is what the checks would end with.
    if (inlineItemsWriteOneWay(items, mode)) {
        writeInlineItems(items, writer, mode, true, true);
        return;
    }
    // Where the mark cannot move, the text checked is the text to write: the
    // writer puts the prefixes of quotes and list items in the same places
    // whether it gets it in pieces or whole.
    const auto writeChecked = [&](const H2MWriter &scratch, bool minimal, bool everyQuote,
                                  bool bracketsAsTyped = false) {
        if (writer->markStaysBefore())
            writer->append(scratch.text());
        else
            writeInlineItems(items, writer, mode, minimal, true, everyQuote, bracketsAsTyped);
    };
    const int quotes = writer->quoteDepth();
    H2MWriter minimalText(nullptr);
    minimalText.goOnLineOf(*writer);
    writeInlineItems(items, &minimalText, mode, true, true);
    // The characters that only the full escaping may escape often need no
    // escape where they stand: the two writings are then one text, and
    // with no marker inside another, so is the fixed-order one.
    H2MWriter fullText(nullptr);
    fullText.goOnLineOf(*writer);
    const bool nestOneWay = inlineItemsNestOneWay(items, mode);
    const bool quotesMayPair = inlineQuotesMayPair(items, mode);
    if (nestOneWay) {
        writeInlineItems(items, &fullText, mode, false, true);
        if (fullText.text() == minimalText.text() && !quotesMayPair) {
            writeChecked(minimalText, true, false);
            return;
        }
    }
    if (!backtickFollows_ && readBack_->readsBackAs(minimalText.text(), items, mode, quotes)) {
        writeChecked(minimalText, true, false);
        return;
    }
    if (!nestOneWay)
        writeInlineItems(items, &fullText, mode, false, true);
    if (readBack_->readsBackAs(fullText.text(), items, mode, quotes)) {
        writeChecked(fullText, false, false);
        return;
    }
    // A picture's source in the text is written as it stands, to be a
    // picture again; where the page read it as text, the text's brackets
    // around it paired otherwise than the escaped ones do, and only those
    // brackets as typed read back alike.
    if (inlineItemsHoldPictureSources(items)) {
        H2MWriter bracketsText(nullptr);
        bracketsText.goOnLineOf(*writer);
        writeInlineItems(items, &bracketsText, mode, false, true, false, true);
        if (readBack_->readsBackAs(bracketsText.text(), items, mode, quotes)) {
            writeChecked(bracketsText, false, false, true);
            return;
        }
    }
    // A quotation the page reads over a marker's edge cuts the marker:
    // with every double quote escaped, there is none.
    if (quotesMayPair) {
        H2MWriter quotedText(nullptr);
        quotedText.goOnLineOf(*writer);
        writeInlineItems(items, &quotedText, mode, false, true, true);
        if (readBack_->readsBackAs(quotedText.text(), items, mode, quotes)) {
            writeChecked(quotedText, false, true);
            return;
        }
    }
    // Unchecked: where quotes may pair, none is left to open a quotation.
    writeInlineItems(items, writer, mode, false, false, quotesMayPair);
}

// A bar splits a row wherever it stands in a header row, escaped or not (an
// entity keeps it), and unescaped in a body row; inside a code span it
// splits nothing.
QString markdownCellText(const QString &text, bool headerRow)
{
    QString out;
    int openTicks = 0; // the backticks that opened the code span, 0 outside
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('`')) {
            int run = 1;
            while (i + run < text.size() && text.at(i + run) == QLatin1Char('`'))
                ++run;
            if (openTicks == 0 && !out.endsWith(QLatin1Char('\\')))
                openTicks = text.indexOf(QString(run, QLatin1Char('`')), i + run) >= 0 ? run : 0;
            else if (run == openTicks)
                openTicks = 0;
            out += text.mid(i, run);
            i += run - 1;
        } else if (c != QLatin1Char('|') || openTicks > 0) {
            out += c;
        } else if (headerRow) {
            if (out.endsWith(QLatin1Char('\\')))
                out.chop(1);
            out += QStringLiteral("&#124;");
        } else {
            out += out.endsWith(QLatin1Char('\\')) ? QStringLiteral("|") : QStringLiteral("\\|");
        }
    }
    return out;
}

namespace {

int leadingBlanks(const QString &text)
{
    int n = 0;
    while (n < text.size() && (text.at(n) == QLatin1Char(' ') || text.at(n) == QLatin1Char('\t')))
        ++n;
    return n;
}

} // namespace

// The text of a source block is the user's markdown: no escapes, no markers.
// Only what the block's place demands is changed: in a cell a bar that would
// split the row is escaped (as the cell writer does) and a break is "<br/>";
// the white space opening a later line goes, since the writer indents that
// line for its list item or quote, and a reader drops it anyway.
void H2MInline::writeVerbatim(
    const std::vector<Item> &items, H2MWriter *writer, H2MInlineMode mode)
{
    const bool cell = mode == H2MInlineMode::Cell || mode == H2MInlineMode::HeaderCell;
    bool lineStart = false;
    for (const Item &item : items) {
        if (item.kind == Kind::Break || item.kind == Kind::SoftBreak) {
            if (cell) {
                writer->appendText(item.kind == Kind::Break ? QStringLiteral("<br/>")
                                                            : QStringLiteral(" "));
            } else {
                writer->append(QStringLiteral("\n"));
                lineStart = true;
            }
            continue;
        }
        QString text = item.text;
        if (lineStart) {
            const int blank = leadingBlanks(text);
            writer->skipContent(blank);
            text.remove(0, blank);
            lineStart = text.isEmpty();
        }
        writer->append(cell ? markdownCellText(text, mode == H2MInlineMode::HeaderCell) : text);
    }
}
