// R4: every character of md0 that is not markdown syntax is in md1.
//
// Characters are counted, not aligned: md1 may hold more of any character
// (escapes, inline links written out, renumbered lists), never fewer of one
// that is content. Markdown syntax is what the allowed normalisations may
// drop or rewrite: white space, the markup characters below, list numbers,
// table underlines, rules and setext underlines, reference ids and the
// punctuation of definitions the page uses, title quotes, entity spellings,
// the form of a link whose text is its address, the backslash formula
// delimiters and the case of code languages. Everything else (letters, digits, CJK, emoji, "^", "&", "|",
// parentheses, ...) must survive in full.
#include "roundtrip.h"

#include "dom/mhtmldom.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace pennaro::roundtrip {

namespace {

const QString kMarkupCharacters = QStringLiteral("#*-+=`~\\<>");

// A list marker and the blanks after it. "6)" is one only before text: the
// page reads "6)" alone as text.
//
// The blanks after a marker, and quote markers before a line's text, are
// taken whole ("++", "*+"): a line that fails to match would otherwise be
// tried with its blanks shared every way between the markers and what
// follows them, which on a line of many quote or list markers took a
// tenth of a second.
const QString kListMarker
    = QStringLiteral("(?:(?:\\d{1,9}\\.|[-+*])(?:[ \\t]++|$)|\\d{1,9}\\)[ \\t]++)");

// A definition's address alone on its line, or with a title after a blank
// that closes on it: the title ends at the line's last quote ("h \"a\"b\""
// has the title a"b); one left open ("e '") makes text of the definition.
// So does anything else after it ("~~~ T", "~~~ \"T\" x"), and the line
// opens a block of its own; and an address of nothing ("<>", ">"), or in
// angle brackets with more after them ("<>~"; one left open, "<u", is read
// up to a blank, and "<" alone is none; a break mark ends one, "<<br />" is
// "<" and a break). Closed, they may hold blanks alone ("< >"), and the
// title may follow them with no blank ("<x>\"u\""). A tab ends an address as
// a blank does ("~~~\tF" is a fence's line).
const QString kAddressLine = QStringLiteral(
    "(?!(?:<>|>)(?:[ \\t]|$))(?:<(?:(?!<br ?/>)[^>\\n])*>(?:[ \\t]*(?:\"[^\\n]*\"|'[^\\n]*'|\\([^\\n]*\\)))?"
    "|(?:<(?![ \\t]|$)[^> \\t\\n]*|(?!<)[^ \\t\\n]+)(?:[ \\t]+(?:\"[^\\n]*\"|'[^\\n]*'|\\([^\\n]*\\)))?)"
    "[ \\t]*$");

// A run that opens a fence where a block may start: a backtick fence's
// info holds no backtick ("```[`" is text, "````a" a fence).
const QString kFenceRun = QStringLiteral("(?:`{3,}(?!.*`)|~~~)");

// A regular expression match costs its set-up each time: the ones asked of
// every line are asked only of lines whose start could match (most lines
// of a page start with a letter).
QChar FirstMark(const QString &line) // past quote markers and blanks
{
    for (const QChar c : line) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('>'))
            return c;
    }
    return QChar();
}

bool MayOpenItem(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-')
        || c == QLatin1Char('+') || c == QLatin1Char('*');
}

bool MayOpenFence(const QString &line)
{
    return line.contains(QLatin1String("```")) || line.contains(QLatin1String("~~~"));
}

// Blanks and tabs only: a closing fence takes no other white space after
// its run ("~~~\v" is code).
bool IsBlankRun(QStringRef text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
}

// Whether `line` holds quote markers and blanks alone (">", "> >"): a
// quote's blank line, which ends the paragraph above it.
bool IsQuotesBlankLine(const QString &line)
{
    static const QRegularExpression blankLine(QStringLiteral("^(?: {0,3}> ?)++[ \\t]*$"));
    return line.contains(QLatin1Char('>')) && blankLine.match(line).hasMatch();
}

int LeadingBlanks(const QString &line)
{
    int blanks = 0;
    while (blanks < line.size() && line.at(blanks) == QLatin1Char(' '))
        ++blanks;
    return blanks;
}

// The quote markers that open a line: a line of code in a quote has them
// all, or has left the quote (code takes no lazy lines).
int LeadingQuoteMarkers(const QString &line)
{
    static const QRegularExpression markers(QStringLiteral("^(?: {0,3}> ?)*+"));
    return markers.match(line).capturedRef().count(QLatin1Char('>'));
}

// Whether the character at `at` follows an odd run of backslashes: it is
// escaped, and stands for itself.
bool IsEscaped(QStringView text, int at)
{
    int backslashes = 0;
    while (at - backslashes > 0 && text.at(at - backslashes - 1) == QLatin1Char('\\'))
        ++backslashes;
    return backslashes % 2 == 1;
}

// Past a code span opening at `at`, or past its backtick run when no run as
// long closes it (the whole run is text then).
int PastCodeSpan(QStringView text, int at)
{
    int open = at;
    while (open < text.size() && text.at(open) == QLatin1Char('`'))
        ++open;
    const int length = open - at;
    for (int run = open; run < text.size();) {
        if (text.at(run) != QLatin1Char('`')) {
            ++run;
            continue;
        }
        int end = run;
        while (end < text.size() && text.at(end) == QLatin1Char('`'))
            ++end;
        if (end - run == length)
            return end;
        run = end;
    }
    return open;
}

// Rules and setext underlines: three or more of one character ("-__" is text).
bool IsRule(const QString &line)
{
    static const QRegularExpression rule(
        QStringLiteral("^(?: {0,3}> ?)*+ {0,3}([-*_=])[ \\t]*(?:\\1[ \\t]*){2,}$"));
    const QChar first = FirstMark(line);
    return (first == QLatin1Char('-') || first == QLatin1Char('*') || first == QLatin1Char('_')
               || first == QLatin1Char('='))
        && rule.match(line).hasMatch();
}

// Whether `line` is an item of a star or a plus holding nothing ("*"),
// which breaks no paragraph: under one it is more of its text.
bool IsEmptyItemOfAStarOrPlus(const QString &line)
{
    static const QRegularExpression emptyItem(QStringLiteral("^(?: {0,3}> ?)*+ {0,3}[*+][ \\t]*$"));
    const QChar first = FirstMark(line);
    return (first == QLatin1Char('*') || first == QLatin1Char('+')) && emptyItem.match(line).hasMatch();
}

QString HtmlBlockEnd(QStringView line, bool afterText);
bool InterruptsAnItem(const QString &line);
bool CodeAfterAnItemsMarker(const QString &line);
bool IsAsciiDigit(QChar c);
bool TakeQuoteMarkers(QString *line, int depth);
bool EndsTable(const QString &line);
bool IsTableUnderline(const QString &line, const QString &before);
int QuoteDepth(const QString &underline);
int ColumnAfterBlank(int column, QChar blank);
bool IsLineSpace(QChar c);

// The column past `text` standing at `column` of its line, tabs counted to
// their columns; `blanks`, the columns of the blanks that end it.
int ColumnPast(int column, QStringView text, int *blanks)
{
    *blanks = 0;
    for (const QChar c : text) {
        const bool blank = IsLineSpace(c);
        const int next = blank ? ColumnAfterBlank(column, c) : column + 1;
        *blanks = blank ? *blanks + next - column : 0;
        column = next;
    }
    return column;
}

// Where the text after the list markers `markers` starts, they standing at
// `column` of their line: five columns of blanks or more after the last
// marker make code of the rest, the item's text then starting one column
// past the marker ("-\ta" has its text at 4, "-\t   l" at 2).
int ColumnPastMarkers(int column, QStringView markers)
{
    int blanks = 0;
    const int end = ColumnPast(column, markers, &blanks);
    return blanks >= 5 ? end - blanks + 1 : end;
}

// Whether the list markers `markers` opening a line under a paragraph's
// line break it: a bullet, or the number 1.
bool BreaksAParagraph(const QString &markers)
{
    static const QRegularExpression one(QStringLiteral("^ *0*1[.)]"));
    const QChar first = markers.trimmed().isEmpty() ? QChar() : markers.trimmed().at(0);
    return !IsAsciiDigit(first) || one.match(markers).hasMatch();
}

// Whether `text`, list markers and what follows them, is one marker
// alone: an item of nothing.
bool IsAMarkerAlone(QStringRef text)
{
    return std::none_of(text.begin(), text.end(), IsLineSpace);
}

// The blanks a line indents the text of its `quotes`-th quote with:
// before its next quote marker in `quoteMarkers` (the line's quote markers
// and the blanks before them), or `indent` when it has no more.
int IndentIn(QStringRef quoteMarkers, int quotes, int indent)
{
    int from = 0;
    for (int k = 0; k < quotes; ++k) {
        from = quoteMarkers.indexOf(QLatin1Char('>'), from) + 1;
        if (from <= 0)
            return indent;
    }
    const int next = quoteMarkers.indexOf(QLatin1Char('>'), from);
    return next < 0 ? indent : next - from;
}

// Whether `line` opens a block of its own where text goes on lazily: the
// blocks that end an item, and the HTML blocks that break a paragraph.
bool OpensABlock(const QString &line)
{
    return InterruptsAnItem(line) || !HtmlBlockEnd(line, true).isNull();
}

bool IsTableUnderline(const QString &line, const QString &before);
bool EndsTable(const QString &line);
bool TakeQuoteMarkers(QString *line, int depth);
int QuoteDepth(const QString &underline);

// Told line by line: whether a line is a table's, as the page reads tables
// (a header over its underline, then rows up to a line that ends them).
class TableLines
{
public:
    // Whether `line` is a table's; `starts`, set when its underline opens
    // one (the line above is the header).
    bool follow(const QString &line, bool *starts = nullptr)
    {
        QString cells = line; // less the table's quote markers
        if (depth_ >= 0 && (!TakeQuoteMarkers(&cells, depth_) || EndsTable(cells)))
            depth_ = -1;
        const bool opens
            = depth_ < 0 && line.contains(QLatin1Char('|')) && IsTableUnderline(line, above_);
        if (opens)
            depth_ = QuoteDepth(line);
        if (starts)
            *starts = opens;
        above_ = line;
        return depth_ >= 0;
    }

private:
    QString above_;
    int depth_ = -1; // the quotes the open table stands in; -1 outside one
};

// Told line by line, from the first: whether a line continues the text of
// the block above it, being indented four columns or more past where that
// block's first line has its text (a list item's, or none's: a paragraph's
// own few blanks move no block), inside as many quotes. Such a line opens no
// block, nor makes one of the lines above. Also told: where the text of the
// innermost list item the line is in starts (0 when in none).
class ContinuationLines
{
public:
    // `code`: the line is one of fenced code, past the fence's opening
    // line. It is no paragraph's: the line under it is no lazy line ("- ```"
    // over "  a" over "m": "m" leaves the item, and its fence).
    bool continues(const QString &line, bool code = false)
    {
        const bool continued = follow(line);
        if (code)
            paragraph_ = false;
        return continued;
    }

    int item() const { return items_.empty() ? 0 : items_.back().column; }

    // Whether the line followed last is a paragraph's: an indented line
    // under it goes on with that paragraph rather than opening code.
    bool inParagraph() const { return paragraph_; }

private:
    bool follow(const QString &line)
    {
        const bool underTable = inTable_;
        inTable_ = table_.follow(line);
        // Quote markers, the blanks after them, then list markers.
        static const QRegularExpression start(
            QStringLiteral("^((?: *>)*)( *)((?:") + kListMarker + ")*)");
        static const QRegularExpression block(QStringLiteral("^(?:") + kFenceRun + "|#{1,6}(?:[ \\t]|$))");
        int quotes = 0;
        int indent = 0;
        int textStart = 0; // past quote markers and blanks
        int markersEnd = 0;
        QString markers;
        QStringRef quoteMarkers; // and the blanks between them
        if (!line.isEmpty()
            && (line.at(0) == QLatin1Char(' ') || line.at(0) == QLatin1Char('>')
                || MayOpenItem(line.at(0)))) {
            const auto match = start.match(line);
            quoteMarkers = line.midRef(0, match.capturedEnd(1));
            quotes = quoteMarkers.count(QLatin1Char('>'));
            indent = match.capturedLength(2);
            textStart = match.capturedEnd(2);
            markers = match.captured(3);
            markersEnd = match.capturedEnd(3);
        }
        // So far past the text of the item it reaches, a quote marker opens
        // no quote ("    >u" over "2." is code, then an item).
        const int lead = LeadingBlanks(line);
        if (quotes > 0 && lead - itemReaching(lead, 0) >= 4) {
            quoteMarkers = line.midRef(0, 0);
            quotes = 0;
            indent = lead;
            textStart = lead;
            markers.clear();
            markersEnd = textStart;
        }
        // Four columns past the text of the item it reaches, a marker opens
        // no item: the line is code, or more of the text above ("    -"
        // over "x" over "    ```" is code, then a paragraph of three lines).
        if (!markers.isEmpty() && indent - itemReaching(indent, quotes) >= 4) {
            markers.clear();
            markersEnd = textStart;
        }
        if (line.midRef(textStart).trimmed().isEmpty()) {
            // An item that opens with a blank line holds nothing after it.
            if (afterEmptyItem_ && !items_.empty())
                items_.pop_back();
            column_ = -1;
            afterEmptyItem_ = false;
            paragraph_ = false;
            return false;
        }
        // After a blank line, a line with fewer quote markers has left the
        // quotes, and the items in them (">- ~", a blank line, "    ~~~F":
        // code after the quote).
        while (column_ < 0 && !items_.empty() && items_.back().quotes > quotes)
            items_.pop_back();
        // Indented so far, a quote marker is text too ("    >|").
        if (column_ >= 0 && quotes_ == 0 && LeadingBlanks(line) >= column_ + 4)
            return true;
        // The page reads a line four blanks in under a quote's item, with
        // no quote marker, as a line of the quote: ">-" or ">- x" over
        // "    ~~~" opens a fence in the item.
        if (quotes == 0 && quotes_ > 0 && column_ >= 0 && indent >= 4 && !items_.empty()
            && items_.back().quotes == quotes_)
            quotes = quotes_;
        if (column_ >= 0 && quotes == quotes_ && indent >= column_ + 4)
            return true;
        // So does a lazy line four blanks in under a quote's paragraph.
        if (column_ >= 0 && paragraph_ && quotes < quotes_ && LeadingBlanks(line) >= 4)
            return true;
        // Under a paragraph's line "-" or "=" alone underlines a heading; it
        // opens no item ("|" over "-" over "    ```A": code). Under a table's
        // line, or less indented than the item's text ("-" over "l" over
        // "-" is two items), "-" opens an item ("- 2" over "-"): an
        // underline is never a lazy line. A quote takes one with fewer
        // quote markers as more of its paragraph, which it then underlines
        // (">a" over "-" over "7." is a quote of a heading and an item).
        static const QRegularExpression underline(QStringLiteral("^ {0,3}(?:=+|-+)[ \\t]*$"));
        const bool quoteTakes = quotes == quotes_ || (quotes < quotes_ && !IsRule(line));
        if (paragraph_ && quoteTakes && !underTable && indent >= itemIn(quotes_)
            && underline.match(line.midRef(textStart - indent)).hasMatch()) {
            paragraph_ = false;
            afterEmptyItem_ = false;
            column_ = quotes == 0 ? item() : indent;
            return false;
        }
        // An item with nothing after its marker has its text one column
        // past the marker, on the lines below ("-" then "  ```x" is a fence).
        const bool empty = !markers.isEmpty() && line.midRef(markersEnd).trimmed().isEmpty();
        // Under a paragraph's line, in its item, an item that breaks no
        // paragraph (an empty one, or numbered other than 1) is more of
        // its text ("t" over "0. ```E"; "o" over "7." over "-" is a
        // heading). A table's row is no paragraph's line ("|" over "-|"
        // over "o" over "7." is a table, then an item).
        if (paragraph_ && !underTable && !markers.isEmpty() && indent >= itemIn(quotes)
            && (quotes == quotes_ || (quotes < quotes_ && items_.empty()))
            && (IsAMarkerAlone(line.midRef(textStart).trimmed()) || !BreaksAParagraph(markers)))
            return true;
        // An item's text may open a block too ("- ```"), up to three columns
        // past the item's text ("-" over "    ```" opens a fence); so does a
        // line that opens an HTML block that breaks into a paragraph.
        const QStringRef text = line.midRef(markers.isEmpty() ? textStart : markersEnd);
        const bool opensBlock = (indent - (markers.isEmpty() ? itemReaching(indent, quotes) : 0) <= 3
                                    && (block.match(text).hasMatch() || !HtmlBlockEnd(text, true).isNull()))
            || IsRule(line);
        // A line less indented than an item's text ends it, unless it is
        // a lazy line that opens no block ("- u", "m", then "    ```H" is a
        // fence in the item; so is "    ```" under "   - m"), or the line
        // after an item of no text that opens none ("-", "m" is the item's
        // text; "-", "```" opens a fence after the item).
        // A block opening outside a quote ends the items in it (">-" over
        // "  ```" opens a fence after the quote).
        // A quote opening breaks a paragraph, and is no text of an empty
        // item above it ("-" over ">|" ends the item).
        const bool opensQuote = quotes > quotes_;
        const bool lazy = paragraph_ && markers.isEmpty() && !opensBlock && !opensQuote;
        // Such a line, or the text under an item of none, stays in the
        // quote of the block it goes on with (">-" over "'" over "\t~~~":
        // the fence is the quote's item's).
        if (quotes >= quotes_ || !markers.isEmpty() || !(lazy || (afterEmptyItem_ && !opensBlock)))
            quotes_ = quotes;
        // A quote indented into an item is the item's ("- l" over "  >```I").
        if (!markers.isEmpty() || ((!afterEmptyItem_ || opensBlock || opensQuote) && !lazy)) {
            while (!items_.empty()
                && (items_.back().column > IndentIn(quoteMarkers, items_.back().quotes, indent)
                    || (opensBlock && items_.back().quotes > quotes)))
                items_.pop_back();
        }
        if (!markers.isEmpty())
            openItems(markers, textStart, textStart - indent, empty, quotes);
        // A quote opening in the item's text may open items of its own on
        // the line ("- > - a"): their text stands past the quote's marker,
        // where the lines of the quote count their blanks from.
        static const QRegularExpression quoted(
            QStringLiteral("^ {0,3}>( *)((?:") + kListMarker + ")+)");
        const auto inner = markers.isEmpty() || empty ? QRegularExpressionMatch()
                                                      : quoted.match(line.midRef(markersEnd));
        if (inner.hasMatch() && !line.midRef(markersEnd + inner.capturedEnd()).trimmed().isEmpty())
            openItems(inner.captured(2), inner.capturedLength(1), 0, false, quotes + 1);
        afterEmptyItem_ = empty;
        // With no paragraph to go on, a line four columns past where a
        // block of its quotes and items would start is indented code,
        // which takes no lazy line either ("\tx" over "4. a" is code, then
        // an item).
        const int blockStart = markers.isEmpty() ? itemReaching(indent, quotes) : 0;
        const bool code = markers.isEmpty() && !lazy
            && indent - (blockStart > 0 ? blockStart : quotes > 0 && indent > 0 ? 1 : 0) >= 4;
        // Where no paragraph goes on, a tag alone on its line opens an HTML
        // block too, and a quote opening in an item's text holds the block
        // its line opens: neither takes a lazy line ("><d>" or "- > # h"
        // over "0.": an item after the quote).
        static const QRegularExpression quoteOpening(QStringLiteral("^(?: {0,3}>)+ ?"));
        const QStringRef quotedText = markers.isEmpty() ? text : text.mid(quoteOpening.match(text).capturedEnd());
        const bool innerBlock = !lazy && indent - blockStart <= 3
            && (!HtmlBlockEnd(quotedText, false).isNull() || (!markers.isEmpty() && block.match(quotedText).hasMatch()));
        // An item's marker line of code takes no lazy line.
        paragraph_ = !opensBlock && !empty && !code && !innerBlock
            && !(!markers.isEmpty() && CodeAfterAnItemsMarker(line));
        column_ = !markers.isEmpty() || quotes == 0 ? item() : indent;
        return false;
    }

public:
    // The quotes that innermost item stands in (0 when none).
    int itemQuotes() const { return items_.empty() ? 0 : items_.back().quotes; }

    // The quotes the line told last stands in, a line without quote
    // markers that the quote above takes too.
    int quotes() const { return quotes_; }

    // The text column of the innermost open item standing in `quotes`
    // quotes, past their markers (0 when none).
    int itemIn(int quotes) const
    {
        for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
            if (it->quotes == quotes)
                return it->column;
        }
        return 0;
    }

    // The text column of the innermost item a line indented `indent` in
    // `quotes` reaches.
    int itemReaching(int indent, int quotes) const
    {
        for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
            if (it->column <= indent && it->quotes == quotes)
                return it->column;
        }
        return 0;
    }

private:
    struct Item
    {
        int column; // where its text starts
        int quotes; // that it stands in
    };

    // Each marker of a run opens an item in the one before ("- -": the outer
    // item's text at 2, the inner one's at 4), standing at `start` of the
    // line, past `prefix` columns of quote markers; the last holds the rest.
    void openItems(const QString &markers, int start, int prefix, bool empty, int quotes)
    {
        static const QRegularExpression marker(kListMarker);
        int at = 0;
        int column = start;
        for (auto match = marker.match(markers, 0, QRegularExpression::NormalMatch,
                 QRegularExpression::AnchoredMatchOption);
             match.hasMatch() && match.capturedEnd() < markers.size();
             match = marker.match(markers, at, QRegularExpression::NormalMatch,
                 QRegularExpression::AnchoredMatchOption)) {
            int blanks = 0;
            column = ColumnPast(
                column, QStringView(markers).mid(at, match.capturedEnd() - at), &blanks);
            at = match.capturedEnd();
            items_.push_back({ column - prefix, quotes });
        }
        const QString last = markers.mid(at);
        items_.push_back({ empty ? column - prefix + int(last.trimmed().size()) + 1
                                 : ColumnPastMarkers(column, last) - prefix,
            quotes });
    }

    int quotes_ = 0;
    int column_ = -1; // of the block's first line's text; -1 after a blank line
    std::vector<Item> items_; // the open items, outermost first
    bool afterEmptyItem_ = false;
    bool paragraph_ = false; // the line above is a paragraph's
    TableLines table_;
    bool inTable_ = false; // the line above is a table's
};



// Every list marker that opens the line, nested ones ("3. 1. x") included,
// and a rule after them ("- ___" is an item holding a rule).
QString WithoutListNumbers(const QString &line)
{
    static const QRegularExpression marker(QStringLiteral("^([ >]*)(?:") + kListMarker + ")+");
    if (!MayOpenItem(FirstMark(line)))
        return line;
    QString result = line;
    result.replace(marker, QStringLiteral("\\1"));
    return result != line && IsRule(result) ? QString() : result;
}

// The first unescaped `c` at or after `from`, or -1.
int NextUnescaped(QStringView text, int from, QChar c)
{
    for (int at = text.indexOf(c, from); at >= 0; at = text.indexOf(c, at + 1)) {
        if (!IsEscaped(text, at))
            return at;
    }
    return -1;
}

int InlineLinkClose(QStringView text, int from);
int LinkTextEnd(QStringView text, int from);

bool IsQuoteMarker(QStringView text, int at);

// Where the address or label ends after the "]" at `close`, blanks and a
// line end allowed before it, as the link reads it ("([e](*\n[1])" holds no
// ")" closing the first "("): its ")" or "]"; -1 when none follows, and
// `after` is then past the blanks. A quote's markers after the line end
// are no text between them (">[a]" over "> (b)" is a link).
int AddressOrLabelEnd(QStringView text, int close, int *after)
{
    *after = close + 1;
    while (*after < text.size()
        && (text.at(*after).isSpace() || (text.at(*after) == QLatin1Char('>') && IsQuoteMarker(text, *after))))
        ++*after;
    if (*after >= text.size())
        return -1;
    const QChar opener = text.at(*after);
    if (opener == QLatin1Char('('))
        return InlineLinkClose(text, *after + 1);
    return opener == QLatin1Char('[') ? text.indexOf(QLatin1Char(']'), *after + 1) : -1;
}

// Past the link whose text the "[" at `open` opens, as a closer's search
// passes it: its text up to the "]" it ends at (past code spans inside),
// else up to its first "]", then its address or label. -1 when it opens
// none: the "[" is text, and the search goes on right after it, where an
// inner bracket may open a link ("[\\[](\")" passes no quote).
int PastBracketLink(QStringView text, int open)
{
    int close = LinkTextEnd(text, open + 1);
    if (close < 0)
        close = NextUnescaped(text, open + 1, QLatin1Char(']'));
    int after = 0;
    const int end = close < 0 ? -1 : AddressOrLabelEnd(text, close, &after);
    return end < 0 ? -1 : end + 1;
}

int PastTag(QStringView text, int at);

// The next `c` at or after `from` that the page's search for the closer of
// a span finds (a pipe parting a table's cells, the end of an emphasis or a
// quotation): not escaped, nor in a code span, nor in a link's brackets or
// the address or label after them ("[a|b](c|d)" holds none). Past a
// backtick run that nothing closes it is the first unescaped one. An
// emphasis or strike is read over a tag whole, as its text reads it: a star
// or backtick of "<b*``>" closes nothing and opens no code span. -1 when
// there is none.
int NextSpanCloser(QStringView text, int from, QChar c)
{
    const bool overTags = c == QLatin1Char('*') || c == QLatin1Char('~');
    for (int i = from; i < text.size();) {
        int j = i;
        while (j < text.size() && text.at(j) != c && text.at(j) != QLatin1Char('[')
            && text.at(j) != QLatin1Char('`') && !(overTags && text.at(j) == QLatin1Char('<')))
            ++j;
        if (j >= text.size())
            return -1;
        if (IsEscaped(text, j)) {
            i = j + 1;
            continue;
        }
        if (text.at(j) == c)
            return j;
        if (text.at(j) == QLatin1Char('<')) {
            i = PastTag(text, j);
            continue;
        }
        if (text.at(j) == QLatin1Char('`')) {
            int run = j;
            while (run < text.size() && text.at(run) == QLatin1Char('`'))
                ++run;
            const int past = PastCodeSpan(text, j);
            if (past > run) {
                i = past;
                continue;
            }
            return NextUnescaped(text, run, c);
        }
        if (c != QLatin1Char(']')) {
            const int past = PastBracketLink(text, j);
            i = past < 0 ? j + 1 : past;
            continue;
        }
        // A link text's own search passes an inner "[" to its first "]",
        // then the address or label after it; in an address left open, the
        // first "]" ends the text.
        const int close = text.indexOf(QLatin1Char(']'), j + 1);
        if (close < 0)
            return -1;
        int after = 0;
        const int end = AddressOrLabelEnd(text, close, &after);
        if (after >= text.size())
            return -1;
        if (end < 0 && (text.at(after) == QLatin1Char('(') || text.at(after) == QLatin1Char('[')))
            return NextUnescaped(text, after + 1, c);
        i = end < 0 ? after : end + 1;
    }
    return -1;
}

// The pipes that part the cells of a table line, as the page finds them.
std::vector<int> CellPipes(QStringView line)
{
    std::vector<int> pipes;
    for (int pipe = NextSpanCloser(line, 0, QLatin1Char('|')); pipe >= 0;
         pipe = NextSpanCloser(line, pipe + 1, QLatin1Char('|')))
        pipes.push_back(pipe);
    return pipes;
}

// The cells of a table line, counted as the page counts them: an outer
// pipe at either end parts none. Only spaces come before an outer pipe:
// after other white space ("\f|||") the first pipe parts cells.
int CellCount(const QString &line)
{
    int first = 0;
    while (first < line.size() && line.at(first) == QLatin1Char(' '))
        ++first;
    int end = line.size();
    while (end > first && line.at(end - 1).isSpace())
        --end;
    const QString cells = line.mid(first, end - first);
    const std::vector<int> pipes = CellPipes(cells);
    int count = 0;
    auto pipe = pipes.begin();
    for (int i = cells.startsWith(QLatin1Char('|')) ? 1 : 0; i < cells.size(); ++count) {
        while (i < cells.size() && cells.at(i).isSpace())
            ++i;
        while (pipe != pipes.end() && *pipe < i)
            ++pipe;
        i = (pipe == pipes.end() ? cells.size() : *pipe) + 1;
    }
    return std::max(count, 1);
}

// Takes `depth` quote markers off `line` ("> > a" less one is "> a"):
// false when it has fewer.
bool TakeQuoteMarkers(QString *line, int depth)
{
    static const QRegularExpression marker(QStringLiteral("^ {0,3}> ?"));
    for (int i = 0; i < depth; ++i) {
        const auto match = marker.match(*line);
        if (!match.hasMatch())
            return false;
        line->remove(0, match.capturedEnd());
    }
    return true;
}

// How many quotes a table underline stands in.
int QuoteDepth(const QString &underline)
{
    return underline.left(underline.indexOf(QLatin1Char('-'))).count(QLatin1Char('>'));
}

// A table underline: per column an optional colon, dashes, an optional
// colon, between pipes (the outer ones optional). It is one only under a
// line of as many cells (`before`, the line above): under anything else it
// is text. The page reads the line above less the underline's quote
// markers, more of them and a list marker as text of its first cell (">|R"
// over "-|-:" is a table of two cells), or else as the quote or item the
// table stands in ("- ||" over "-:|" is an item holding a table of one
// column). A dash and a blank open a list item ("- |"), not an underline;
// a heading ("# ||") is no header.
bool IsTableUnderline(const QString &line, const QString &before)
{
    static const QRegularExpression underline(QStringLiteral(
        "^(?: {0,3}> ?)*+ {0,3}\\|?[ \\t]*:?-+:?[ \\t]*(?:\\|[ \\t]*:?-+:?[ \\t]*)*\\|?[ \\t]*$"));
    static const QRegularExpression item(QStringLiteral("^[ >]*-[ \\t]"));
    static const QRegularExpression opening(QStringLiteral("^[ >]*(?:") + kListMarker + "[ >]*)*");
    static const QRegularExpression heading(QStringLiteral("^[ >]*#{1,6}(?:[ \\t]|$)"));
    if (!line.contains(QLatin1Char('|')) || !before.contains(QLatin1Char('|'))
        || !underline.match(line).hasMatch() || item.match(line).hasMatch()
        || heading.match(before).hasMatch())
        return false;
    const int depth = QuoteDepth(line);
    QString header = before;
    QString cells = line;
    if (!TakeQuoteMarkers(&header, depth) || !TakeQuoteMarkers(&cells, depth))
        return false;
    const int columns = CellCount(cells);
    return CellCount(header) == columns
        || CellCount(header.mid(opening.match(header).capturedEnd())) == columns;
}

// Whether `line`, whose line end is at `end` of `markdown`, opens with a
// quote's or an item's marker and is a table's header: the page reads a
// table before a quote or an item, and a fence in it (">~~~P|x" or
// "- ```A|" over "-|-" is a table; "~~~|x" over "-|-" a fence).
bool IsMarkedTableHeader(const QString &markdown, int end, const QString &line)
{
    static const QRegularExpression marker(QStringLiteral("^[ \\t]*(?:>|") + kListMarker + ')');
    if (end >= markdown.size() || !marker.match(line).hasMatch())
        return false;
    int next = markdown.indexOf(QLatin1Char('\n'), end + 1);
    next = next < 0 ? markdown.size() : next;
    return IsTableUnderline(markdown.mid(end + 1, next - end - 1), line);
}

// Where a table's rows end (`line` less the table's quote markers): at a
// blank line, or a line that opens a block of its own (a quote, an item, a
// heading, a fence, a rule; "``` ``" is a row).
bool EndsTable(const QString &line)
{
    static const QRegularExpression block(QStringLiteral(
        "^ {0,3}(?:>|#{1,6}(?:[ \\t]|$)|[-+*](?:[ \\t]|$)|\\d{1,9}\\.(?:[ \\t]|$)|") + kFenceRun + ')');
    return line.trimmed().isEmpty() || block.match(line).hasMatch() || IsRule(line);
}

// "```REQUIRE``` fails" opens a paragraph with code, not a fence: a
// backtick fence's info string holds no backtick. The page nests blocks 16
// deep: past 16 quote markers (`before`, with the blanks between them) a
// fence is text.
bool OpensFence(const QStringRef &before, const QString &run, const QString &rest)
{
    return (run.at(0) != QLatin1Char('`') || !rest.contains(QLatin1Char('`')))
        && before.count(QLatin1Char('>')) <= 16;
}

// Whether the blanks and quote markers before a run of fence characters
// make code of it: four blanks or more past the last quote marker (and the
// blank it takes), or past the text of the item open in those quotes
// ("> - &" over ">     ```O" is a fence in the item). The quote may stand
// in an item ("- l" over "    >     ```I" is code in the item's quote).
bool QuotedIndentedCode(const QString &before, const ContinuationLines &items)
{
    static const QRegularExpression quoted(QStringLiteral("^( *)(>(?: {0,3}>)*+)( *)$"));
    const auto match = quoted.match(before);
    return match.hasMatch() && match.capturedLength(1) <= items.itemIn(0) + 3
        && match.capturedLength(3) >= std::max(items.itemIn(match.capturedRef(2).count(QLatin1Char('>'))), 1) + 4;
}

bool IsAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool IsLineSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Past the attributes and the ">" (or "/>") of an opening tag whose name
// ends at `i`, as the page reads a tag alone on its line; -1 when the tag
// does not close there.
int OpeningTagEnd(QStringView t, int i)
{
    static const QString notInAValue = QStringLiteral("\"'=<>`");
    for (;;) {
        const int before = i;
        while (i < t.size() && IsLineSpace(t.at(i)))
            ++i;
        if (i < t.size() && t.at(i) == QLatin1Char('>'))
            return i + 1;
        if (t.mid(i, 2) == QLatin1String("/>"))
            return i + 2;
        // An attribute needs white space before it.
        if (i == before || i >= t.size()
            || !(IsAsciiLetter(t.at(i)) || t.at(i) == QLatin1Char('_') || t.at(i) == QLatin1Char(':')))
            return -1;
        while (i < t.size()
            && (t.at(i).unicode() < 128
                && (t.at(i).isLetterOrNumber() || QStringLiteral("_.:-").contains(t.at(i)))))
            ++i;
        int k = i;
        while (k < t.size() && IsLineSpace(t.at(k)))
            ++k;
        if (k >= t.size() || t.at(k) != QLatin1Char('='))
            continue;
        ++k;
        while (k < t.size() && IsLineSpace(t.at(k)))
            ++k;
        if (k < t.size() && (t.at(k) == QLatin1Char('"') || t.at(k) == QLatin1Char('\''))) {
            const int close = t.indexOf(t.at(k), k + 1);
            if (close < 0)
                return -1;
            i = close + 1;
            continue;
        }
        const int valueStart = k;
        while (k < t.size() && !IsLineSpace(t.at(k)) && !notInAValue.contains(t.at(k)))
            ++k;
        if (k == valueStart)
            return -1;
        i = k;
    }
}

// What ends the HTML block that `line` opens, as the page reads one: the
// first line holding "-->", "?>", ">", "]]>" or a raw text element's
// closing tag (returned), or a blank line (an empty string). Null when the
// line opens none: past up to three blanks, a comment, a processing
// instruction, a declaration, CDATA, a raw text element ("<pre"), a block
// tag ("<div"), or any other whole tag alone on its line, which does not
// break into a paragraph (`afterText`).
QString HtmlBlockEnd(QStringView line, bool afterText)
{
    static const QStringList raw = { QStringLiteral("script"), QStringLiteral("pre"), QStringLiteral("style"),
        QStringLiteral("textarea") };
    static const QSet<QString> blockTags = { "address", "article", "aside", "base", "basefont",
        "blockquote", "body", "caption", "center", "col", "colgroup", "dd", "details", "dialog", "dir",
        "div", "dl", "dt", "fieldset", "figcaption", "figure", "footer", "form", "frame", "frameset",
        "h1", "h2", "h3", "h4", "h5", "h6", "head", "header", "hr", "html", "iframe", "legend", "li",
        "link", "main", "menu", "menuitem", "nav", "noframes", "ol", "optgroup", "option", "p", "param",
        "search", "section", "summary", "table", "tbody", "td", "tfoot", "th", "thead", "title", "tr",
        "track", "ul" };
    const int indent = LeadingBlanks(line.toString());
    if (indent > 3 || indent >= line.size() || line.at(indent) != QLatin1Char('<'))
        return QString();
    const QStringView t = line.mid(indent);
    if (t.startsWith(QLatin1String("<!--")))
        return QStringLiteral("-->");
    if (t.startsWith(QLatin1String("<?")))
        return QStringLiteral("?>");
    if (t.startsWith(QLatin1String("<![CDATA[")))
        return QStringLiteral("]]>");
    if (t.size() > 2 && t.at(1) == QLatin1Char('!') && IsAsciiLetter(t.at(2)))
        return QStringLiteral(">");
    const bool closing = t.mid(1, 1) == QLatin1String("/");
    int i = closing ? 2 : 1;
    if (i >= t.size() || !IsAsciiLetter(t.at(i)))
        return QString();
    const int nameStart = i;
    while (i < t.size() && (t.at(i) == QLatin1Char('-') || (t.at(i).unicode() < 128 && t.at(i).isLetterOrNumber())))
        ++i;
    const QString name = t.mid(nameStart, i - nameStart).toString().toLower();
    const QStringView after = t.mid(i, 1);
    const bool ends = after.isEmpty() || IsLineSpace(after.at(0)) || after == QLatin1String(">");
    if (!closing && raw.contains(name) && ends)
        return QStringLiteral("</") + name + QLatin1Char('>');
    if (blockTags.contains(name) && (ends || t.mid(i, 2) == QLatin1String("/>")))
        return QStringLiteral("");
    if (raw.contains(name) || afterText)
        return QString();
    int end = -1;
    if (closing) {
        while (i < t.size() && IsLineSpace(t.at(i)))
            ++i;
        end = t.mid(i, 1) == QLatin1String(">") ? i + 1 : -1;
    } else {
        end = OpeningTagEnd(t, i);
    }
    return end >= 0 && t.mid(end).trimmed().isEmpty() ? QStringLiteral("") : QString();
}

// How long the run of quote markers and blanks opening `line` is.
int QuoteAndBlankPrefix(const QString &line)
{
    int end = 0;
    while (end < line.size() && (line.at(end) == QLatin1Char(' ') || line.at(end) == QLatin1Char('>')))
        ++end;
    return end;
}

// Where the list markers opening `line`, and the blanks after them, end;
// 0 when it opens with none.
int ListMarkersEnd(const QString &line)
{
    static const QRegularExpression markers(QStringLiteral("^ *(?:") + kListMarker + " *)+");
    const auto match = MayOpenItem(FirstMark(line)) ? markers.match(line) : QRegularExpressionMatch();
    return match.hasMatch() ? match.capturedEnd() : 0;
}

// An HTML block the page reads, while its lines go on.
class HtmlBlock
{
public:
    bool isOpen() const { return open_; }

    // Whether `line`, past the item's text column `item` (where it stands
    // in an item, or after the item's markers on their line: "- <?"),
    // opens a block; `afterText`, under a paragraph's line.
    bool opens(const QString &line, int item, bool afterText)
    {
        if (LeadingQuoteMarkers(line) > 0 || (LeadingBlanks(line) < item && ListMarkersEnd(line) != item))
            return false;
        end_ = HtmlBlockEnd(QStringView(line).mid(item), afterText);
        item_ = item;
        afterBlank_ = false;
        open_ = !end_.isNull();
        return open_;
    }

    // Whether `line` ends the block before it (a blank line, or one less
    // indented than its item's text that ends the item: after a blank line,
    // or opening a block of its own; else it is a lazy line of the item,
    // and of its block: "-" over "  <div" over "7"), or with it (holding its
    // end).
    bool endsBefore(const QString &line)
    {
        const bool blank = line.trimmed().isEmpty();
        if ((end_.isEmpty() && blank)
            || (item_ > 0 && !blank && LeadingBlanks(line) < item_ && (afterBlank_ || OpensABlock(line))))
            open_ = false;
        afterBlank_ = blank;
        return !open_;
    }
    bool endsWith(const QString &line)
    {
        if (!end_.isEmpty() && line.contains(end_, end_.startsWith(QLatin1String("</")) ? Qt::CaseInsensitive : Qt::CaseSensitive))
            open_ = false;
        return !open_;
    }

private:
    QString end_; // empty for a block that ends at a blank line
    int item_ = 0;
    bool open_ = false;
    bool afterBlank_ = false; // the line before is blank
};

// The blanks opening `line` past its first `quotes` quote markers, where
// the text column of an item standing in those quotes is counted from (">
// - ```" over ">    x": x is the fence's code, three columns in).
int IndentPastQuoteMarkers(const QString &line, int quotes)
{
    int at = 0;
    for (int k = 0; k < quotes; ++k) {
        while (at < line.size() && line.at(at) == QLatin1Char(' '))
            ++at;
        if (at >= line.size() || line.at(at) != QLatin1Char('>'))
            return 0;
        ++at;
    }
    int blanks = 0;
    while (at + blanks < line.size() && line.at(at + blanks) == QLatin1Char(' '))
        ++blanks;
    return blanks;
}

// Where fenced code stands in `markdown`: [begin, end) of each fence's
// lines (a fence closes in its own quotes, less than four columns in:
// ">~~~" or "    ~~~" is code of one outside them), and of each HTML block's (code to the page too: no spans, no
// fences, no brackets naming a definition in it). A definition's lines
// are one line by now: a line like a label left alone is text, and a
// fence may open under it ("[][]:" over "~~~").
std::vector<std::pair<int, int>> FencedRanges(const QString &markdown)
{
    // A fence may open on an item's marker line ("- ```").
    static const QRegularExpression fence(
        QStringLiteral("^([ >]*(?:") + kListMarker + "[ >]*)*)(`{3,}|~{3,})(.*)$");
    static const QRegularExpression noMarker(QStringLiteral("^[ >]*$"));
    static const QRegularExpression heading(QStringLiteral("^(?: {0,3}> ?)*+ {0,3}#{1,6}(?:[ \\t]|$)"));
    std::vector<std::pair<int, int>> ranges;
    QString open; // the opening fence while inside one
    int item = 0; // where the text of the open fence's list item starts
    int itemQuotes = 0; // the quotes that item stands in
    bool lazyFence = false; // the open fence stands on a lazy line of its item
    int lazyItem = 0; // the text column of that item
    bool afterBlank = false; // the line before is blank
    int quotes = 0; // the quotes the open fence stands in
    HtmlBlock html;
    bool afterText = false; // the line above is a paragraph's
    ContinuationLines continuation;
    for (int start = 0; start <= markdown.size();) {
        int end = markdown.indexOf(QLatin1Char('\n'), start);
        end = end < 0 ? markdown.size() : end;
        const QString line = markdown.mid(start, end - start);
        if (html.isOpen() && html.endsBefore(line))
            ranges.back().second = start - 1;
        if (html.isOpen()) {
            if (html.endsWith(line))
                ranges.back().second = end;
            continuation.continues(line);
            start = end + 1;
            continue;
        }
        // A line less indented than the item's text ends the item, and its
        // code; one less quoted ends the quote, and its code (">```" over
        // "x": code is never lazy). A fence on a lazy line ends with its
        // item: at a line that opens a block, or one less indented than the
        // item's text after a blank line ("   -" over "    ```", a blank
        // line, "y|`").
        const bool blank = line.trimmed().isEmpty();
        const bool endsLazyItem = lazyFence && !blank
            && (OpensABlock(line) || (afterBlank && LeadingBlanks(line) < lazyItem));
        afterBlank = blank;
        if (!open.isEmpty()
            && ((item > 0 && !blank && IndentPastQuoteMarkers(line, itemQuotes) < item)
                || LeadingQuoteMarkers(line) < quotes || endsLazyItem)) {
            open.clear();
            ranges.back().second = start - 1;
        }
        const bool continues = continuation.continues(line, !open.isEmpty());
        // HTML blocks in quotes are not followed, nor one on a line a quote
        // takes without its markers (">*" over "    <?").
        if (open.isEmpty() && !continues && continuation.quotes() == 0
            && html.opens(line, continuation.item(), afterText)) {
            ranges.emplace_back(start, markdown.size());
            if (html.endsWith(line))
                ranges.back().second = end;
            afterText = false;
            start = end + 1;
            continue;
        }
        const auto match = MayOpenFence(line) ? fence.match(line) : QRegularExpressionMatch();
        const QString run = match.captured(2);
        // Blanks four columns past the item's text, or past a quote's
        // markers, make code of the line, whatever markers follow them
        // ("    - ```" is code, not an item's fence).
        const bool indentedCode = match.hasMatch()
            && (LeadingBlanks(line) >= continuation.item() + 4
                || QuotedIndentedCode(match.captured(1), continuation) || CodeAfterAnItemsMarker(line));
        if (match.hasMatch() && open.isEmpty()
            && OpensFence(match.capturedRef(1), run, match.captured(3)) && !continues
            && !indentedCode
            && !IsMarkedTableHeader(markdown, end, line)) {
            open = run;
            // Opened on a lazy line of an item ("   -" over "    ```"), it
            // takes the lazy lines after it too.
            lazyFence = match.captured(1).trimmed().isEmpty() && match.capturedLength(1) < continuation.item();
            lazyItem = continuation.item();
            item = lazyFence ? 0 : lazyItem;
            itemQuotes = continuation.itemQuotes();
            quotes = match.capturedRef(1).count(QLatin1Char('>'));
            ranges.emplace_back(start, markdown.size());
        } else if (match.hasMatch() && !open.isEmpty() && run.at(0) == open.at(0)
            && run.size() >= open.size() && IsBlankRun(match.capturedRef(3))
            && noMarker.match(match.capturedRef(1)).hasMatch()
            && match.capturedRef(1).count(QLatin1Char('>')) == quotes && !indentedCode) {
            open.clear();
            ranges.back().second = end;
        }
        afterText = open.isEmpty() && !match.hasMatch() && !line.trimmed().isEmpty() && !IsRule(line)
            && !heading.match(line).hasMatch();
        start = end + 1;
    }
    return ranges;
}

// The column after a blank or tab at `column`.
int ColumnAfterBlank(int column, QChar blank)
{
    return blank == QLatin1Char('\t') ? column + 4 - column % 4 : column + 1;
}

// Whether what follows the list markers opening `line` is code: five
// columns of blanks or more after the last marker, tabs counted to their
// columns ("-      ```H", "-\t\t```H": the item's text starts one column
// past the marker, and the rest is indented code).
bool CodeAfterAnItemsMarker(const QString &line)
{
    static const QRegularExpression markers(QStringLiteral("^[ >]*(?:") + kListMarker + "[ >]*)+");
    const auto match = MayOpenItem(FirstMark(line)) ? markers.match(line) : QRegularExpressionMatch();
    if (!match.hasMatch() || match.capturedEnd() == line.size())
        return false;
    int blanks = 0;
    ColumnPast(0, QStringView(line).left(match.capturedEnd()), &blanks);
    return blanks >= 5;
}

bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Where the text of a list item opening `line` starts, as the page's first
// reading takes items: up to three blanks, a bullet or one to nine digits
// and ".", then a blank or nothing; the text is one column past the marker
// when nothing or five blanks or more follow it (code then). -1 for none;
// a rule of bullets opens none.
int ItemTextColumn(const QString &line)
{
    int i = LeadingBlanks(line);
    if (i > 3 || i >= line.size())
        return -1;
    const QChar c = line.at(i);
    const bool bullet = c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('*');
    if (bullet) {
        ++i;
    } else {
        const int digits = i;
        while (i < line.size() && i - digits < 10 && IsAsciiDigit(line.at(i)))
            ++i;
        if (i == digits || i - digits > 9 || i >= line.size() || line.at(i) != QLatin1Char('.'))
            return -1;
        ++i;
    }
    if ((i < line.size() && line.at(i) != QLatin1Char(' ')) || (bullet && IsRule(line)))
        return -1;
    int blanks = 0;
    while (i + blanks < line.size() && line.at(i + blanks) == QLatin1Char(' '))
        ++blanks;
    return i + (i + blanks >= line.size() || blanks >= 5 ? 1 : blanks);
}

// Whether a line under an item's lazy text opens a block of its own, which
// ends the items it is not indented into. (An HTML block or a table opening
// there does too; the guess leaves them out.)
bool InterruptsAnItem(const QString &line)
{
    static const QRegularExpression block(
        QStringLiteral("^ {0,3}(?:>|#{1,6}(?:[ \\t]|$)|") + kFenceRun + ')');
    return ItemTextColumn(line) >= 0 || block.match(line).hasMatch() || IsRule(line);
}

// The page's first reading, which takes the definitions out before the
// blocks are read, guesses line by line where fenced code is: past blanks,
// quote markers and list markers a run of three backticks or tildes opens a
// fence and a run of the same character at least as long closes it, unless
// the run stands four columns past where its block starts (more of a
// paragraph, or code): past the text column of an item whose marker is on
// the line, else past that of the innermost item the line reaches (the
// items are followed as the blocks read them), else past the margin; a
// closing run, four past where its fence opened. Inside a quote, and once a
// tab in the indentation has lost the items, it does not know where a block
// starts and takes the run. A fence ends, too, with its item or quote (code
// takes no lazy lines). It takes no definition inside, even on a line the
// blocks read as text ("    ```" over "[a]: T"); the lines of one it takes
// are not looked at.
class GuessedFence
{
public:
    // A line of a definition kept as text (`literal`) is shown as typed:
    // it may close a fence, but opens none.
    void feed(const QString &line, bool literal)
    {
        const bool afterBlank = afterBlank_;
        afterBlank_ = IsBlanks(line);
        leaveOutsideItsContainers(line);
        if (line.isEmpty())
            return;
        const bool wasInside = inside();
        inQuote_ = LeadingQuoteMarkers(line) > 0 || (inQuote_ && !afterBlank);
        if (!inQuote_)
            quoteItem_ = 0;
        if (!wasInside)
            followItems(line, afterBlank);
        if (MayOpenFence(line) && (wasInside || !literal))
            followFence(line);
    }

    // Code takes no lazy lines: a line less indented than the fence's item
    // (and not blank), or without its quote's marker, ends the fence, each
    // container read from where the one around it leaves the line. So does
    // a line like a definition's ("[]:" under ">```").
    void leaveOutsideItsContainers(const QString &line)
    {
        if (!inside())
            return;
        int at = 0;
        int column = 0; // from the text of the innermost quote
        for (size_t k = 0; k < containers_.size(); ++k) {
            const int width = containers_[k];
            if (width == 0) {
                static const QRegularExpression marker(QStringLiteral("^ {0,3}> ?"));
                const auto match = marker.match(line.midRef(at));
                if (!match.hasMatch())
                    return close();
                at += match.capturedLength();
                column = 0;
                continue;
            }
            for (; at < line.size() && IsBlank(line.at(at)) && column < width; ++at)
                column = ColumnAfterBlank(column, line.at(at));
            if (column < width && at < line.size()) {
                if (k == 0)
                    popItemsPast(width - 1);
                return close();
            }
        }
    }

    bool inside() const { return !open_.isEmpty(); }

private:
    static constexpr int kUnknown = -1;
    static constexpr size_t kDepth = 8; // the containers and items it follows

    static bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
    static bool IsBlanks(const QString &line)
    {
        return std::all_of(line.begin(), line.end(), IsBlank);
    }

    void close() { open_.clear(); }

    // The text column of an item whose marker may open at `at` of `line`,
    // standing at `column`; 0 when none opens there. Past four blanks, or
    // none before the line's end, one blank is the marker's.
    static int ItemColumnAt(const QString &line, int at, int column)
    {
        int i = at;
        while (i < line.size() && i - at < 9 && IsAsciiDigit(line.at(i)))
            ++i;
        const bool marker = i > at ? i < line.size() && (line.at(i) == QLatin1Char('.') || line.at(i) == QLatin1Char(')'))
                                   : i < line.size() && QStringLiteral("-*+").contains(line.at(i));
        if (!marker)
            return 0;
        ++i;
        const int afterMarker = column + i - at;
        if (i == line.size())
            return afterMarker + 1;
        if (!IsBlank(line.at(i)))
            return 0;
        int text = afterMarker;
        for (; i < line.size() && IsBlank(line.at(i)); ++i)
            text = ColumnAfterBlank(text, line.at(i));
        return i == line.size() || text - afterMarker > 4 ? afterMarker + 1 : text;
    }

    // The items of a quote are not followed: the furthest text column of
    // those opened in it bounds where its blocks start (the quote's edge
    // when none did), unless a tab after the marker blurs the columns.
    void noteQuoteItem(int column, bool quoteTab)
    {
        if (column == 0 || quoteItem_ == kUnknown)
            return;
        quoteItem_ = quoteTab ? kUnknown : std::max(quoteItem_, column);
    }

    void popItemsPast(int column)
    {
        while (!items_.empty() && items_.back() > column)
            items_.pop_back();
    }

    // A line indented to an item's text column is the item's, and may open
    // one nested in it; a lazy line goes on with the text. A line after a
    // blank one, or opening a block, ends the items it is not indented
    // into. A tab in the indentation loses them all, until a line at the
    // margin after a blank one.
    void followItems(const QString &line, bool afterBlank)
    {
        const int indent = LeadingBlanks(line);
        if (indent == line.size())
            return;
        if (line.at(indent) == QLatin1Char('\t')) {
            items_.clear();
            itemsLost_ = true;
            return;
        }
        if (itemsLost_ && indent == 0 && afterBlank)
            itemsLost_ = false;
        const int top = items_.empty() ? 0 : items_.back();
        if (indent < top) {
            if (!afterBlank && !InterruptsAnItem(line))
                return;
            popItemsPast(indent);
        }
        const int base = items_.empty() ? 0 : items_.back();
        const int text = indent >= base ? ItemTextColumn(line.mid(base)) : -1;
        if (text < 0)
            return;
        if (items_.size() == kDepth) {
            items_.clear();
            itemsLost_ = true;
            return;
        }
        items_.push_back(base + text);
    }

    // Where a block opening at `column` of a line without containers
    // stands: the text column of the innermost item the line reaches.
    int openingBase(int column) const
    {
        if (inQuote_ || itemsLost_)
            return kUnknown;
        for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
            if (*it <= column)
                return *it;
        }
        return 0;
    }

    void followFence(const QString &line)
    {
        static const QRegularExpression ordered(QStringLiteral("^\\d+\\.[ \\t]"));
        int i = 0;
        int column = 0; // from the text of the innermost quote
        int lineBase = kUnknown; // where the innermost container's text starts
        std::vector<int> containers; // 0 for a quote, an item's text column
        bool lost = false; // more containers than followed
        bool quoteTab = false; // a tab after the innermost quote marker
        // Past as many as it follows only the outermost is kept: the fence
        // ends with it at the latest (">>>>>>>>>```" over "[]:").
        const auto add = [&](int width) {
            if (containers.size() == kDepth) {
                containers.resize(1);
                lost = true;
            }
            if (!lost)
                containers.push_back(width);
        };
        for (int guard = 0; guard < 32 && i < line.size(); ++guard) {
            if (!containers.empty() && lineBase == kUnknown)
                noteQuoteItem(ItemColumnAt(line, i, column), quoteTab);
            const QChar c = line.at(i);
            if (IsBlank(c)) {
                quoteTab = quoteTab || c == QLatin1Char('\t');
                column = ColumnAfterBlank(column, c);
                ++i;
            } else if (c == QLatin1Char('>')) {
                add(0);
                i += line.midRef(i + 1, 1) == QLatin1String(" ") ? 2 : 1;
                column = 0;
                lineBase = kUnknown;
                quoteTab = false;
            } else if ((c == QLatin1Char('-') || c == QLatin1Char('*') || c == QLatin1Char('+'))
                && i + 1 < line.size() && IsBlank(line.at(i + 1))) {
                column = ColumnAfterBlank(column + 1, line.at(i + 1));
                add(column);
                lineBase = column;
                i += 2;
            } else if (const auto number = ordered.match(line.midRef(i)); number.hasMatch()) {
                const int marker = number.capturedLength() - 1;
                column = ColumnAfterBlank(column + marker, line.at(i + marker));
                add(column);
                lineBase = column;
                i += marker + 1;
            } else {
                break;
            }
        }
        static const QRegularExpression fence(QStringLiteral("^(`{3,}|~{3,})(.*)$"));
        const auto match = fence.match(line.midRef(i));
        if (!match.hasMatch())
            return;
        const QString run = match.captured(1);
        // In a quote, four columns past the furthest text of its items
        // (">     ```-" opens no fence).
        const int base = !containers.empty() ? (lineBase != kUnknown || lost || quoteTab ? lineBase : quoteItem_)
            : inside()                       ? fenceBase_
                                             : openingBase(column);
        if (base != kUnknown && column >= base + 4)
            return;
        if (!inside()) {
            if (run.at(0) == QLatin1Char('`') && match.capturedRef(2).contains(QLatin1Char('`')))
                return; // a code span
            open_ = run;
            fenceBase_ = base;
            // A fence opened on a later line of an item is the item's when
            // it reaches the item's column.
            if (containers.empty() && !lost && !items_.empty() && column >= items_.back())
                containers.push_back(items_.back());
            containers_ = containers;
            return;
        }
        if (run.at(0) == open_.at(0) && run.size() >= open_.size()
            && IsBlankRun(match.capturedRef(2)))
            close();
    }

    QString open_; // the opening run while inside
    int fenceBase_ = 0; // where the block of the open fence starts
    std::vector<int> containers_; // of the open fence, outermost first
    std::vector<int> items_; // the text columns of the items a line is in, innermost last
    bool itemsLost_ = false;
    bool inQuote_ = false; // a quote's lines, lazy ones too, go on
    int quoteItem_ = 0; // see noteQuoteItem()
    bool afterBlank_ = true;
};

// Asked of positions in increasing order: whether each is in one of the
// ranges (sorted, as FencedRanges() gives them).
class InRanges
{
public:
    explicit InRanges(std::vector<std::pair<int, int>> ranges) : ranges_(std::move(ranges)) { }

    bool contains(int at)
    {
        while (next_ < ranges_.size() && ranges_[next_].second <= at)
            ++next_;
        return next_ < ranges_.size() && ranges_[next_].first <= at;
    }

private:
    std::vector<std::pair<int, int>> ranges_;
    size_t next_ = 0;
};

// Each match that no backslash escapes becomes what `replace` makes of it;
// an escaped one is text and stays as written.
template <typename Replace>
QString WithUnescapedMatchesReplaced(const QString &text, const QRegularExpression &expression,
                                     Replace replace)
{
    QString out;
    int last = 0;
    auto it = expression.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        if (IsEscaped(text, match.capturedStart()))
            continue;
        out += text.midRef(last, match.capturedStart() - last);
        out += replace(match);
        last = match.capturedEnd();
    }
    out += text.midRef(last);
    return out;
}

// Whether a line opening with `quotes` and `items` (its quote and list
// markers) goes on lazily with the paragraph of the line above: that line
// holds text past its own markers (no heading, fence, rule, underline or
// break marks alone), and this one opens no quote deeper than that
// paragraph's (a lazy line above, "<" over ":" over "><br/>", keeps the
// quote its paragraph opened in) nor an item that may break into a
// paragraph ("- ", "1. ", but not "2. "). Asked of lines in increasing
// order: each line is read once.
class ParagraphAbove
{
public:
    explicit ParagraphAbove(const QString &text) : text_(text) { }

    // Break marks alone on a line read as more of the paragraph's text,
    // which they are in a span opened above them ("`" over "<br/>" over
    // "a`<br/>`" is one code span, then a break). A mark there that is a
    // break ends the paragraph where it stands, what follows it the same.
    static ParagraphAbove WithMarksAsText(const QString &text)
    {
        ParagraphAbove above(text);
        above.marksAsText_ = true;
        return above;
    }

    bool goesOn(int lineStart, const QString &quotes, const QString &items)
    {
        static const QRegularExpression interrupting(QStringLiteral("^(?:[-+*]|0*1[.)])"));
        followTo(lineStart);
        return lineStart > 0 && quotes.count(QLatin1Char('>')) <= quotes_
            && !interrupting.match(items).hasMatch();
    }

    // Where the text of the list item outside quotes that a lazy line
    // starting at `lineStart` stands in starts, as the first item marker
    // of the paragraph above tells, or of an item of nothing right above
    // ("- a" or "- " over "b": 2); 0 for none.
    int itemAbove(int lineStart)
    {
        followTo(lineStart);
        return lineStart > 0 ? item_ : 0;
    }

    // Whether the line above is an item's marker alone ("-"): a line under
    // it opens the item's first block.
    bool underAnEmptyItem(int lineStart)
    {
        followTo(lineStart);
        return lineStart > 0 && emptyItem_;
    }

private:
    void followTo(int lineStart)
    {
        for (int end = 0; next_ < lineStart; next_ = end + 1) {
            end = text_.indexOf(QLatin1Char('\n'), next_);
            follow(text_.midRef(next_, (end < 0 ? text_.size() : end) - next_));
            if (end < 0)
                break;
        }
    }

    // The quotes of the paragraph `line` is a line of, -1 for none: a
    // line that goes on with one keeps its quotes, an item's line opens one.
    void follow(QStringRef line)
    {
        static const QRegularExpression markers(
            QStringLiteral("^((?: {0,3}>)*)[ \\t]*((?:(?:\\d{1,9}[.)]|[-+*])[ \\t]+)*)"));
        // A backtick run with a backtick after it opens no fence: the line
        // is text ("```<br/>``" over "    ```" is one code span).
        static const QRegularExpression noText(
            QStringLiteral("^(?:#{1,6}(?:[ \\t]|$)|") + kFenceRun + "|(?:<br ?/>)+[ \\t]*$)");
        static const QRegularExpression marks(QStringLiteral("^(?:<br ?/>)+[ \\t]*$"));
        items_.continues(line.toString());
        const auto match = markers.match(line);
        const QStringRef rest = line.mid(match.capturedEnd());
        const int quotes = match.capturedRef(1).count(QLatin1Char('>'));
        const int item = quotes > 0 ? -1 : ItemTextColumn(line.toString());
        emptyItem_ = item >= 0 && line.mid(item).trimmed().isEmpty();
        // A list goes on over blank lines and the lines indented into its
        // items; a line of text at the margin outside a paragraph ends it.
        if (item >= 0)
            listItem_ = item;
        else if (match.capturedEnd() == 0 && quotes_ < 0 && !rest.trimmed().isEmpty())
            listItem_ = 0;
        // Four blanks past the text of its item, a line under a paragraph's
        // is more of its text, a fence's run or a heading's marks too ("<b"
        // over "    ~~~" over "    <br/>" is one tag).
        const bool indented = quotes_ >= 0 && quotes == 0 && match.capturedLength(2) == 0
            && match.capturedLength() >= item_ + 4;
        // So in a quote, past the text of the item of the quote it reaches,
        // or past the marker's blank in none (">`4``" over ">     ```<d"
        // over ">     <br/>" is a code span, then one tag).
        const int quotedIndent = match.capturedStart(2) - match.capturedEnd(1);
        const bool quotedIndented = quotes_ >= 0 && quotes > 0 && quotes <= quotes_ && match.capturedLength(2) == 0
            && quotedIndent - std::max(items_.itemReaching(quotedIndent, quotes), 1) >= 4;
        const bool text = indented || quotedIndented || !noText.match(rest).hasMatch() || (marksAsText_ && marks.match(rest).hasMatch());
        if (rest.trimmed().isEmpty() || !text || IsRule(line.toString())) {
            quotes_ = -1;
            item_ = rest.trimmed().isEmpty() ? std::max(item, 0) : 0;
            return;
        }
        // Four columns past the text of the last item (or the margin, in no
        // list) and under no paragraph, a line is indented code, no
        // paragraph's ("    x" over "[]:u" over "7.": a kept line like a
        // definition under code opens a block, and "7." an item). Past an
        // inner item's text, a line less indented may be an outer item's:
        // this takes it for none.
        int blanks = 0;
        if (quotes_ < 0 && quotes == 0 && match.capturedLength(2) == 0
            && ColumnPast(0, line.left(match.capturedEnd()), &blanks) >= listItem_ + 4) {
            item_ = 0;
            return;
        }
        // A line of no marker goes on in the item of the line above.
        if (quotes > 0 || item >= 0)
            item_ = std::max(item, 0);
        if (quotes_ < 0 || quotes > quotes_ || match.capturedLength(2) > 0)
            quotes_ = quotes;
    }

    const QString &text_;
    ContinuationLines items_; // the items of quotes each line stands in
    int next_ = 0; // where the next line to follow starts
    int quotes_ = -1; // of the paragraph of the last line followed
    int item_ = 0; // where the text of the item a lazy line would stand in starts
    bool emptyItem_ = false; // the last line followed is an item of nothing
    int listItem_ = 0; // where the text of the last item of a list going on starts
    bool marksAsText_ = false;
};

// The quote markers and list markers opening a line, as a line under it
// that stands in the same quotes and items opens: the quote markers, and a
// blank for each other character.
QString AsContainersOfANextLine(const QRegularExpressionMatch &opening)
{
    QString items = opening.captured(2);
    for (QChar &c : items) {
        if (c != QLatin1Char('>'))
            c = QLatin1Char(' ');
    }
    return opening.captured(1) + items;
}

// Whether `line` opens with a list marker that breaks no paragraph: a
// number other than 1, or a marker alone. Under a paragraph's line outside
// items the line is more of its text ("x" over "2. y", "x" over "*").
bool OpensAnItemBreakingNoParagraph(const QString &line)
{
    static const QRegularExpression item(QStringLiteral("^ {0,3}(\\d{1,9}[.)]|[-+*])(?:[ \\t]|$)"));
    if (!MayOpenItem(FirstMark(line)))
        return false;
    const auto match = item.match(line);
    return match.hasMatch()
        && (!BreaksAParagraph(match.captured(1)) || line.midRef(match.capturedEnd(1)).trimmed().isEmpty());
}

// Paragraphs as runs of lines, told line by line in increasing order. A
// line goes on with the paragraph above it where ParagraphAbove says so and
// it opens no block of its own past its quote markers, nor underlines the
// paragraph; a paragraph opens on a line of text less than four blanks past
// its quote and list markers, and less than five past a list marker (the
// rest is code, where "-     <4<br/>" opens no tag over the mark). A
// heading is a run of its one line. A blank line, and lines of fenced code,
// of an HTML block or of a table, are in none: a table's header ends the
// paragraph above it ("`<br/>" over "`|v" over "-|-" holds no code span).
class ParagraphRuns
{
public:
    // `fenced`, FencedRanges(text), and `tables`, TableRanges(text),
    // outlive the runs and their copies.
    ParagraphRuns(const QString &text, const std::vector<std::pair<int, int>> *fenced,
                  const std::vector<std::pair<int, int>> *tables)
        : text_(text), above_(ParagraphAbove::WithMarksAsText(text)), fenced_(fenced), tables_(tables)
    {
    }

    // [start, end) of the paragraph holding the line that starts at
    // `lineStart`, or (-1, -1) when that line is no paragraph's.
    std::pair<int, int> runOf(int lineStart)
    {
        while (next_ <= lineStart && next_ <= text_.size()) {
            const int start = next_;
            next_ = LineEndAt(start) + 1;
            const Line line = follow(start);
            if (line != Line::GoesOn)
                run_ = { line == Line::Opens ? start : -1, -1 };
        }
        if (run_.first >= 0 && run_.second < 0)
            run_.second = EndOfRun();
        return run_;
    }

private:
    enum class Line { None, Opens, GoesOn };

    int LineEndAt(int start) const
    {
        const int end = text_.indexOf(QLatin1Char('\n'), start);
        return end < 0 ? text_.size() : end;
    }

    bool inFence(int at)
    {
        while (nextRange_ < fenced_->size() && (*fenced_)[nextRange_].second < at)
            ++nextRange_;
        return nextRange_ < fenced_->size() && (*fenced_)[nextRange_].first <= at;
    }

    bool inTable(int at)
    {
        while (nextTable_ < tables_->size() && (*tables_)[nextTable_].second < at)
            ++nextTable_;
        return nextTable_ < tables_->size() && (*tables_)[nextTable_].first <= at;
    }

    // How the line starting at `start` stands; `paragraph_`, whether a
    // line under it may go on with it.
    Line follow(int start)
    {
        // A quote in an item may stand four blanks in or more; a list
        // marker up to three (" - `" opens an item's paragraph). A quote
        // opening on an item's marker line holds the text after it: "1. >`"
        // opens the quote's paragraph. The quote markers before the first
        // list marker, the items' quotes, then the list markers.
        static const QRegularExpression containers(QStringLiteral(
            "^((?: *> ?)*)((?:(?: {0,3}(?:\\d{1,9}[.)]|[-+*])[ \\t]+)+ *> ?)*)"
            "((?: {0,3}(?:\\d{1,9}[.)]|[-+*])[ \\t]+)*)"));
        static const QRegularExpression heading(QStringLiteral("^ {0,3}#{1,6}(?:[ \\t]|$)"));
        static const QRegularExpression underline(QStringLiteral("^ {0,3}(?:=+|-+)[ \\t]*$"));
        // The markers as ParagraphAbove reads the lines above.
        static const QRegularExpression markers(
            QStringLiteral("^((?: {0,3}>)*)[ \\t]*((?:(?:\\d{1,9}[.)]|[-+*])[ \\t]+)*)"));
        const QString line = text_.mid(start, LineEndAt(start) - start);
        items_.continues(line);
        const auto match = containers.match(line);
        const auto marked = markers.match(line);
        const bool above = above_.goesOn(start, marked.captured(1), marked.captured(2));
        const QString rest = line.mid(match.capturedEnd(1));
        const QString words = line.mid(match.capturedEnd(3));
        const bool wasParagraph = paragraph_;
        paragraph_ = false;
        if (inFence(start) || inTable(start) || words.trimmed().isEmpty() || (wasParagraph && underline.match(rest).hasMatch()))
            return Line::None;
        if (wasParagraph && above
            && (!OpensABlock(rest) || (above_.itemAbove(start) == 0 && OpensAnItemBreakingNoParagraph(rest)))) {
            paragraph_ = true;
            return Line::GoesOn;
        }
        if (CodeAfterAnItemsMarker(line))
            return Line::None;
        if (heading.match(words).hasMatch())
            return Line::Opens;
        // Four blanks past the text of the item it reaches in its quotes, a
        // line with no list marker is code ("- a", a blank line, "    `<br/>`"
        // is the item's paragraph; so is ">     `<br/>`" under "> - a").
        const int blanks = LeadingBlanks(words);
        const QStringRef quoteMarkers = line.leftRef(match.capturedEnd(2));
        const int quotes = quoteMarkers.count(QLatin1Char('>'));
        const int indent = blanks + (quotes > 0 && quoteMarkers.endsWith(QLatin1Char(' ')) ? 1 : 0);
        const int item = match.capturedLength(3) > 0 ? 0 : items_.itemReaching(indent, quotes);
        if (OpensABlock(words) || (item > 0 ? indent - item : blanks) >= 4)
            return Line::None;
        paragraph_ = true;
        return Line::Opens;
    }

    // Where the run of the line told last ends: at the line end before the
    // first line that does not go on with it.
    int EndOfRun() const
    {
        ParagraphRuns ahead = *this;
        int start = next_;
        while (start <= text_.size() && ahead.follow(start) == Line::GoesOn)
            start = LineEndAt(start) + 1;
        return std::min(start - 1, int(text_.size()));
    }

    const QString &text_;
    ParagraphAbove above_;
    ContinuationLines items_; // the items each line stands in
    const std::vector<std::pair<int, int>> *fenced_;
    size_t nextRange_ = 0;
    const std::vector<std::pair<int, int>> *tables_;
    size_t nextTable_ = 0;
    int next_ = 0; // where the next line to follow starts
    bool paragraph_ = false; // the line followed last is a paragraph's
    std::pair<int, int> run_ { -1, -1 };
};

int PastFormula(QStringView text, int at);
bool SpanInside(QStringView text, int at, int *innerStart, int *innerEnd, int *past);
std::vector<std::pair<int, int>> TableRanges(const QString &text);

// A link or picture found: its "[", its text's "]", where its address
// starts (after "(") and its ")".
struct FoundLink
{
    int bracket;
    int close;
    int start;
    int end;
};

std::vector<FoundLink> FoundLinks(QStringView text);

// Told the break marks of a text in order: whether each stands in a code
// span, a formula or a tag of its paragraph, which the page reads before the marks
// ("`" over "    [<br/>]:`" is one code span, "<r" over "[<br/>" one
// tag): opened before the mark, that span closes after its start, and the
// mark is its text. The page reads a quotation's text, and a link's text
// and address, on their own: a span opened there closes inside them
// ("\"<r\"<br/>" and "[t](<i)<br/>" end in a break).
class MarksInSpans
{
public:
    explicit MarksInSpans(const QString &text)
        : text_(text), fenced_(FencedRanges(text)), tables_(TableRanges(text)), runs_(text, &fenced_, &tables_)
    {
    }
    MarksInSpans(const MarksInSpans &) = delete; // the runs point at its ranges
    MarksInSpans &operator=(const MarksInSpans &) = delete;

    // A mark that opened a block ends the paragraph before it.
    void opened(int past) { from_ = past; }

    // Whether the line starting at `lineStart` opens fenced code, in the
    // items above it too ("- i" over "    ```<br/>": the mark is the
    // fence's info), or an HTML block ("<br/>" alone on its line), which
    // the caller tells apart by the fence's run. Asked of lines in
    // increasing order.
    bool opensAFence(int lineStart)
    {
        while (nextFence_ < fenced_.size() && fenced_[nextFence_].first < lineStart)
            ++nextFence_;
        return nextFence_ < fenced_.size() && fenced_[nextFence_].first == lineStart;
    }

    bool covers(int mark, int lineStart)
    {
        const auto [start, end] = runs_.runOf(lineStart);
        if (start < 0)
            return false;
        if (std::max(start, from_) > scan_) {
            scan_ = std::max(start, from_);
            coveredTo_ = -1;
            inside_.clear();
        }
        if (start != linksRun_) {
            linksRun_ = start;
            links_ = LinksByBracket(QStringView(text_).mid(start, end - start), start);
        }
        if (mark < coveredTo_)
            return true;
        int i = scan_;
        for (;;) {
            while (!inside_.empty() && i >= inside_.back().first) {
                i = std::max(i, inside_.back().second);
                inside_.pop_back();
            }
            if (i >= mark)
                break;
            // The text of a link, an emphasis or a quotation is read up to
            // its closer, which a code span or tag inside does not pass.
            const QStringView run = QStringView(text_).left(inside_.empty() ? end : inside_.back().first);
            if (entersLink(run, &i) || enterSpan(run, i, mark, &i))
                continue;
            int past = 0;
            if (SpanHolds(run, i, mark, &past)) {
                coveredTo_ = scan_ = past;
                return true;
            }
            i = past;
        }
        scan_ = i;
        return false;
    }

private:
    // The links of a paragraph's run, which starts at `offset` of the
    // text: a formula of the paragraph above holds none of them ("$" over
    // ">[n](`)$<br/>`" links "n").
    static std::vector<FoundLink> LinksByBracket(QStringView run, int offset)
    {
        if (!run.contains(QLatin1Char(']')))
            return {};
        std::vector<FoundLink> links = FoundLinks(run);
        for (FoundLink &link : links) {
            link.bracket += offset;
            link.close += offset;
            link.start += offset;
            link.end += offset;
        }
        std::sort(links.begin(), links.end(),
            [](const FoundLink &a, const FoundLink &b) { return a.bracket < b.bracket; });
        return links;
    }

    // Whether a link, closing within `text`, opens at `*at`: then `*at` is
    // where its text starts; the scan goes on at its address past the "]",
    // and past its ")" when the address is read.
    bool entersLink(QStringView text, int *at)
    {
        if (text.at(*at) != QLatin1Char('['))
            return false;
        const auto link = std::lower_bound(links_.begin(), links_.end(), *at,
            [](const FoundLink &found, int bracket) { return found.bracket < bracket; });
        if (link == links_.end() || link->bracket != *at || link->end >= text.size())
            return false;
        inside_.emplace_back(link->end, link->end + 1);
        inside_.emplace_back(link->close, link->start);
        *at += 1;
        return true;
    }

public:
    // Whether a span opening at `at`, before `mark`, holds the mark; where
    // the scan goes on in `*past` (past that span, or past what stands at
    // `at`).
    static bool SpanHolds(QStringView text, int at, int mark, int *past)
    {
        *past = PastSpan(text, at);
        return *past > mark && at < mark && *past - at > 1 && IsSpanOpening(text, at);
    }

    static bool IsMark(QStringView text, int at)
    {
        return text.mid(at, 5) == QLatin1String("<br/>") || text.mid(at, 6) == QLatin1String("<br />");
    }
    // A formula's text is its source, marks and all ("$a<br/>b$").
    static bool IsSpanOpening(QStringView text, int at)
    {
        const QChar c = text.at(at);
        return ((c == QLatin1Char('`') || c == QLatin1Char('<')) && !IsMark(text, at))
            || ((c == QLatin1Char('$') || c == QLatin1Char('\\')) && PastFormula(text, at) >= 0);
    }

    // Past what opens at `at`: a formula, an escape, a code span (or its
    // backtick run, which nothing closes), a mark, a tag; else one
    // character. A backtick of a formula opens no code span ("$`$<br/>`"
    // is a formula, a break and a backtick).
    static int PastSpan(QStringView text, int at)
    {
        const QChar c = text.at(at);
        const int pastFormula = c == QLatin1Char('$') || c == QLatin1Char('\\') ? PastFormula(text, at) : -1;
        if (pastFormula >= 0)
            return pastFormula;
        if (c == QLatin1Char('\\'))
            return at + 2;
        if (c == QLatin1Char('`')) {
            int run = at;
            while (run < text.size() && text.at(run) == QLatin1Char('`'))
                ++run;
            return std::max(PastCodeSpan(text, at), run);
        }
        if (c == QLatin1Char('<'))
            return IsMark(text, at) ? at + (text.at(at + 3) == QLatin1Char('/') ? 5 : 6) : PastTag(text, at);
        return at + 1;
    }

private:

    // Whether an emphasis, strike or quotation opens at `at`: its text is
    // read then (`next` its start) when it holds `mark`, else it is passed
    // whole. Its closer may stand past a backtick run that nothing closes,
    // inside what would be a code span over the mark ("~~``;`<br/>~~`" is
    // a strike holding a break, then a backtick).
    bool enterSpan(QStringView text, int at, int mark, int *next)
    {
        const QChar c = text.at(at);
        if (c != QLatin1Char('*') && c != QLatin1Char('~') && c != QLatin1Char('"'))
            return false;
        int innerStart = 0;
        int innerEnd = 0;
        int past = 0;
        if (!SpanInside(text, at, &innerStart, &innerEnd, &past))
            return false;
        if (mark < innerEnd) {
            inside_.emplace_back(innerEnd, past);
            *next = innerStart;
        } else {
            *next = past;
        }
        return true;
    }

    const QString &text_;
    const std::vector<std::pair<int, int>> fenced_;
    const std::vector<std::pair<int, int>> tables_;
    ParagraphRuns runs_;
    size_t nextFence_ = 0; // the first of `fenced_` not opening above the line asked last
    int from_ = 0; // past the last mark that opened a block
    int scan_ = 0; // read up to here
    int coveredTo_ = -1; // the end of the span that holds the last mark
    int linksRun_ = -1; // where the run of `links_` starts
    std::vector<FoundLink> links_; // in the order of their brackets
    std::vector<std::pair<int, int>> inside_; // the end of the text and past each span read into, outermost first
};

// Told the break marks in a table's rows in order: whether each is text of
// a code span, a formula or a tag of its cell. The page reads each cell on
// its own, so such a span closes inside its cell ("| `<br/>` |" is code).
class MarksInCells
{
public:
    explicit MarksInCells(const QString &text) : text_(text) { }

    bool covers(int mark)
    {
        if (mark >= lineEnd_) {
            const int lineStart = text_.lastIndexOf(QLatin1Char('\n'), mark) + 1;
            lineEnd_ = text_.indexOf(QLatin1Char('\n'), mark);
            lineEnd_ = lineEnd_ < 0 ? text_.size() : lineEnd_;
            pipes_ = CellPipes(QStringView(text_).mid(lineStart, lineEnd_ - lineStart));
            for (int &pipe : pipes_)
                pipe += lineStart;
            nextPipe_ = 0;
            scan_ = lineStart;
            coveredTo_ = -1;
        }
        for (; nextPipe_ < pipes_.size() && pipes_[nextPipe_] < mark; ++nextPipe_) {
            scan_ = std::max(scan_, pipes_[nextPipe_] + 1);
            coveredTo_ = -1;
        }
        if (mark < coveredTo_)
            return true;
        const QStringView cell = QStringView(text_).left(nextPipe_ < pipes_.size() ? pipes_[nextPipe_] : lineEnd_);
        int i = scan_;
        while (i < mark) {
            int past = 0;
            if (MarksInSpans::SpanHolds(cell, i, mark, &past)) {
                coveredTo_ = scan_ = past;
                return true;
            }
            i = past;
        }
        scan_ = i;
        return false;
    }

private:
    const QString &text_;
    int lineEnd_ = -1; // of the line of the last mark
    std::vector<int> pipes_; // parting the cells of that line
    size_t nextPipe_ = 0; // the first of `pipes_` past the last mark
    int scan_ = 0; // read up to here
    int coveredTo_ = -1; // the end of the span that holds the last mark
};

// Where the tables of `text` stand, [start, end) of their lines each, as
// the lines are read before the marks of breaks are: a header over its
// underline, then rows up to a line that ends the table. A table in a list
// item stands past the item's text column: the save writes one four blanks
// in ("- ## a" over "    | e |" over "    | --- |").
std::vector<std::pair<int, int>> TableRanges(const QString &text)
{
    std::vector<std::pair<int, int>> ranges;
    if (!text.contains(QLatin1Char('|')))
        return ranges;
    TableLines tables;
    ContinuationLines items;
    int beforeStart = 0;
    for (int start = 0; start < text.size();) {
        int end = text.indexOf(QLatin1Char('\n'), start);
        end = end < 0 ? text.size() : end;
        const QString line = text.mid(start, end - start);
        items.continues(line);
        const int item = items.item();
        bool starts = false;
        const bool inTable
            = tables.follow(item > 0 && LeadingBlanks(line) >= item ? line.mid(item) : line, &starts);
        if (starts)
            ranges.emplace_back(beforeStart, end);
        else if (inTable)
            ranges.back().second = end;
        beforeStart = start;
        start = end + 1;
    }
    return ranges;
}

// The line before the one starting at `lineStart` (> 0) of `text`.
QString LineBefore(const QString &text, int lineStart)
{
    const int start = lineStart > 1 ? text.lastIndexOf(QLatin1Char('\n'), lineStart - 2) + 1 : 0;
    return text.mid(start, lineStart - 1 - start);
}

std::vector<std::pair<int, int>> LinkTitles(const QString &text);
std::vector<std::pair<int, int>> AddressesOnTheirLine(const QString &text);
// Whether a line opening with `before` is a fence's line, whatever follows
// it (`backtickAfter`: a backtick does, which a backtick fence's line holds
// none of past its run).
bool IsAFenceLineUpTo(const QString &before, bool backtickAfter)
{
    static const QRegularExpression fenceLine(QStringLiteral("^(?: {0,3}> ?)*+(?: {0,3}(?:") + kListMarker
        + ")(?: {0,3}> ?)*+)* {0,3}(?:(`{3,})[^`]*|~{3,}.*)$");
    if (!MayOpenFence(before))
        return false;
    const auto match = fenceLine.match(before);
    return match.hasMatch() && !(match.capturedLength(1) > 0 && backtickAfter);
}

// "<br/>" is the save path's own mark of a break, which ends the block
// ("<br/>~~~V" opens a fence); escaped ("\<br />"), it is text. Only a mark
// where a block may start opens a block after it: opening its line, past
// quote markers (with one blank each) and list markers, or right after
// such a mark ("<br/><br/>~~~V"). After text the rest is text of the next
// block ("a<br/>```L", "a<br/><br/>```L" open no fence), so it is after
// other blanks ("  <br/>```L", ">  <br/>```L"), a marker's character with
// no blank after it ("-<br/>```L") and on a line that goes on with the
// paragraph above (":" over "<br/>~~~A"). A line that holds a backtick past
// its backtick run opens no fence either ("```U<br/>`"): the line end ends
// with a backtick (syntax) there. In a table's cell it is a break in the
// cell, and the row goes on ("t||<br/>" over "-|:-|-"), unless a span of
// the cell holds it ("| `<br/>` |" is code). After the run
// of a fence's line it is that line's text ("~~~<br/>" in a fence closes
// none).
QString WithBreakMarksAsLineEnds(const QString &text)
{
    static const QRegularExpression mark(QStringLiteral("<br ?/>"));
    static const QRegularExpression opening(QStringLiteral(
        "^((?: {0,3}> ?)*)((?:(?:\\d{1,9}[.)]|[-+*])[ \\t]+(?: {0,3}> ?)*)*)$"));
    static const QRegularExpression backtickFence(
        QStringLiteral("^[ >]*(?:") + kListMarker + "[ >]*)*```");
    static const QRegularExpression lineContainers(
        QStringLiteral("^((?: *> ?)*+ *)((?:(?:\\d{1,9}[.)]|[-+*])[ \\t]+(?: *> ?)*+ *)*)"));
    int segment = 0; // where the text before the next mark starts
    bool opened = false; // the mark that ends at `segment` opened a block
    QString containers; // of the block it opened
    int containersLine = -1; // where the line of `sameContainers` starts
    QString sameContainers; // of that line, for the text after a mark on it
    InRanges inTables(TableRanges(text));
    MarksInCells inCells(text);
    // In a link's title a mark is text ("[-]( \"" over "<br/>\")"), and in
    // its address on the line of its "[" ("[x](a<br/>~~~V)" links to
    // "a<br/>~~~V"). Over more lines the address may be cut by an underline
    // ("[a](<br/>" over "-" is a heading and a break).
    const bool marksInLinks = text.contains(QLatin1String("<br")) && text.contains(QLatin1Char(']'));
    InRanges inTitles(marksInLinks ? LinkTitles(text) : std::vector<std::pair<int, int>>());
    InRanges inAddresses(marksInLinks ? AddressesOnTheirLine(text) : std::vector<std::pair<int, int>>());
    ParagraphAbove paragraph(text);
    std::optional<MarksInSpans> inSpans; // made for the first mark
    return WithUnescapedMatchesReplaced(text, mark, [&](const QRegularExpressionMatch &match) {
        if (inTables.contains(match.capturedStart()))
            return inCells.covers(match.capturedStart()) ? match.captured() : QStringLiteral("=");
        if (inTitles.contains(match.capturedStart()) || inAddresses.contains(match.capturedStart()))
            return match.captured();
        const int lineStart = text.lastIndexOf(QLatin1Char('\n'), match.capturedStart()) + 1;
        const int from = std::max(segment, lineStart);
        const bool afterOpening = opened && segment > lineStart && match.capturedStart() == segment;
        segment = match.capturedEnd();
        const QString before = text.mid(from, match.capturedStart() - from);
        int lineEnd = text.indexOf(QLatin1Char('\n'), segment);
        lineEnd = lineEnd < 0 ? text.size() : lineEnd;
        const bool backtickAfter = text.midRef(segment, lineEnd - segment).contains(QLatin1Char('`'));
        if (!inSpans)
            inSpans.emplace(text);
        const bool fenceInItem = MayOpenFence(before) && inSpans->opensAFence(lineStart);
        if (from == lineStart && (IsAFenceLineUpTo(before, backtickAfter) || fenceInItem)) {
            opened = false;
            return match.captured(0);
        }
        const auto start = from == lineStart ? opening.match(before) : QRegularExpressionMatch();
        opened = afterOpening
            || (start.hasMatch()
                && !paragraph.goesOn(lineStart, start.captured(1), start.captured(2)));
        // The block after the mark stands in the quotes and items of its
        // line ("><br/>~~~" opens a fence in the quote).
        if (opened && !afterOpening)
            containers = AsContainersOfANextLine(start);
        if (opened) {
            inSpans->opened(segment);
            return QLatin1Char('\n') + containers;
        }
        if (inSpans->covers(match.capturedStart(), lineStart))
            return match.captured(0);
        // Nor is the text before it a table's underline ("n|`" over
        // "-|-<br/>" is a paragraph).
        if (from == lineStart && lineStart > 0 && before.contains(QLatin1Char('|'))
            && IsTableUnderline(before, LineBefore(text, lineStart)))
            return QStringLiteral("=");
        // After blanks alone it leaves no blank line: the paragraph, and a
        // span over the mark, go on ("$" over "[$]:(" over "    <br/>$" is
        // one formula).
        if (from == lineStart && IsBlankRun(QStringRef(&before)))
            return QStringLiteral("=");
        const bool noFence = from == lineStart && backtickFence.match(before).hasMatch() && backtickAfter;
        // The text after the mark stays in the quotes and items of its line
        // ("- \-`" over "      <br/>`" over "    ``` G": the fence is the
        // item's; "> | <br/> |" is one table row).
        if (lineStart != containersLine) {
            containersLine = lineStart;
            sameContainers = AsContainersOfANextLine(lineContainers.match(text.midRef(lineStart, lineEnd - lineStart)));
        }
        return (noFence ? QStringLiteral("`\n") : QStringLiteral("\n")) + sameContainers + QLatin1Char('=');
    });
}

// A definition's address and title without their delimiters: the address
// may be in angle brackets, the title quoted three ways; md1 chooses its
// own. Parentheses and quotes elsewhere are content ("[1]:e)" under a line
// ending in a link's open address is text for the page).
QString WithoutDefinitionDelimiters(const QString &text)
{
    static const QRegularExpression parts(QStringLiteral("^(\\s*)(?:<([^>\\n]*)>|(\\S*))(.*)$"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QString open = QStringLiteral("\"'(");
    static const QString close = QStringLiteral("\"')");
    const auto match = parts.match(text);
    QString title = match.captured(4).trimmed();
    const int kind = title.size() >= 2 ? open.indexOf(title.at(0)) : -1;
    if (kind >= 0 && title.endsWith(close.at(kind)))
        title = title.mid(1, title.size() - 2);
    // The page drops a ">" ending an address that "<" does not open: in
    // "x<ab:c>" no autolink closes.
    QString address = match.captured(3);
    if (address.endsWith(QLatin1Char('>')))
        address.chop(1);
    return match.captured(1) + match.captured(2) + address + QLatin1Char(' ') + title;
}

// How a bracket names a definition: case and runs of blanks aside.
QString IdKey(const QString &id)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return id.toCaseFolded().replace(blanks, QStringLiteral(" "));
}

// Where the first `closer` at or after `from` that no backslash escapes
// starts, or -1.
int UnescapedCloser(QStringView text, int from, QLatin1String closer)
{
    for (int at = text.indexOf(closer, from); at >= 0; at = text.indexOf(closer, at + 1)) {
        if (!IsEscaped(text, at))
            return at;
    }
    return -1;
}

// Past the formula that opens at `at` ("$", "$$", "\\(" or "\\[") up to
// the first unescaped closer of its kind, or -1 when none opens there.
int PastFormula(QStringView text, int at)
{
    QLatin1String opener("$");
    QLatin1String closer("$");
    if (text.mid(at, 2) == QLatin1String("$$")) {
        opener = closer = QLatin1String("$$");
    } else if (text.mid(at, 3) == QLatin1String("\\\\(")) {
        opener = QLatin1String("\\\\(");
        closer = QLatin1String("\\\\)");
    } else if (text.mid(at, 3) == QLatin1String("\\\\[")) {
        opener = QLatin1String("\\\\[");
        closer = QLatin1String("\\\\]");
    } else if (text.mid(at, 1) != QLatin1String("$")) {
        return -1;
    }
    const int close = UnescapedCloser(text, at + opener.size(), closer);
    return close < 0 ? -1 : close + closer.size();
}

// A blank next to an emphasis mark, as the page tells one: a blank, a tab or
// a line end; other white space ("\f", a no-break space) is text there
// ("*&nbsp;*" is an emphasis).
bool IsSpanBlank(QChar c)
{
    return IsLineSpace(c) || c == QLatin1Char('\n');
}

// Where the emphasis or quotation that opens at `at` holds its text, as the
// page reads them (a formula inside ends inside): "*a*" and "**a**" or
// "~~a~~" up to the first closer the search finds, unless a blank stands
// before it; "\"a\"", a run of quotes, up to a run at least as long. False
// when `at` opens none: the marks are text. Runs of three or more
// asterisks are not followed.
bool SpanInside(QStringView text, int at, int *innerStart, int *innerEnd, int *past)
{
    const QChar c = text.at(at);
    int run = at;
    while (run < text.size() && text.at(run) == c)
        ++run;
    const int n = run - at;
    const bool quotation = c == QLatin1Char('"');
    if (!quotation
        && (n > 2 || (c == QLatin1Char('~') && n == 1) || run >= text.size() || IsSpanBlank(text.at(run))))
        return false;
    for (int from = run;;) {
        const int q = NextSpanCloser(text, from, c);
        if (q < 0 || q == from)
            return false;
        int end = q;
        while (end < text.size() && text.at(end) == c)
            ++end;
        const bool closes = quotation
            ? end - q >= n
            : (n == 1 || (q + 1 < text.size() && text.at(q + 1) == c)) && !IsSpanBlank(text.at(q - 1));
        if (closes) {
            *innerStart = run;
            *innerEnd = q;
            *past = q + n;
            return true;
        }
        if (!quotation && n == 1)
            return false;
        from = quotation ? end : q + 1;
    }
}

// Whether the ">" at `at` is a quote's marker, among the markers and
// blanks that open its line: the page reads a quote's text without them
// ("><B`-`" over ">`[a]`" holds no tag, but a code span and "[a]").
bool IsQuoteMarker(QStringView text, int at)
{
    while (at > 0 && (text.at(at - 1) == QLatin1Char('>') || text.at(at - 1) == QLatin1Char(' ')))
        --at;
    return at > 0 && text.at(at - 1) == QLatin1Char('\n');
}

// Past the tag or autolink that opens at `at` ("<f`>", "</a>", "<!-- -->"),
// which the page takes whole, up to the first ">" that is no quote's marker;
// past the "<" when none opens there.
int PastTag(QStringView text, int at)
{
    if (text.mid(at, 4) == QLatin1String("<!--")) {
        const int end = text.indexOf(QLatin1String("-->"), at + 4);
        if (end >= 0)
            return end + 3;
    }
    const int name = text.mid(at + 1, 1) == QLatin1String("/") ? at + 2 : at + 1;
    if (name >= text.size() || text.at(name).unicode() > 127 || !text.at(name).isLetterOrNumber())
        return at + 1;
    int end = text.indexOf(QLatin1Char('>'), name);
    while (end >= 0 && IsQuoteMarker(text, end))
        end = text.indexOf(QLatin1Char('>'), end + 1);
    return end >= 0 ? end + 1 : at + 1;
}

// Whether the line after the line end at `newline` is blank: a paragraph,
// and any link in it, ends there.
bool BlankLineAfter(QStringView text, int newline)
{
    int next = text.indexOf(QLatin1Char('\n'), newline + 1);
    next = next < 0 ? text.size() : next;
    return text.mid(newline + 1, next - newline - 1).trimmed().isEmpty();
}

// Where the paragraph holding `from` ends: at the line end before a blank
// line, or the text's end.
int ParagraphEnd(QStringView text, int from)
{
    for (int at = text.indexOf(QLatin1Char('\n'), from); at >= 0; at = text.indexOf(QLatin1Char('\n'), at + 1)) {
        if (BlankLineAfter(text, at))
            return at;
    }
    return text.size();
}

// Where the ")" that closes a parenthesis opened before `from` stands,
// parentheses in pairs and escapes aside, or -1. With `titleQuote`, a quote
// after a blank or a line end stops the search too: -1, and the quote's
// place there.
int ClosingParenthesis(QStringView text, int from, int *titleQuote = nullptr)
{
    int depth = 0;
    for (int i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            ++i;
        } else if (c == QLatin1Char('\n') && BlankLineAfter(text, i)) {
            return -1;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && depth-- == 0) {
            return i;
        } else if (titleQuote && (c == QLatin1Char('"') || c == QLatin1Char('\'')) && i > from
            && (text.at(i - 1) == QLatin1Char(' ') || text.at(i - 1) == QLatin1Char('\t')
                || text.at(i - 1) == QLatin1Char('\n'))) {
            *titleQuote = i;
            return -1;
        }
    }
    return -1;
}

// Whether a link's text is blanks and line ends alone: no link then (a
// form feed is text: "[\f](u)" is a link).
bool IsBlankText(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
    });
}

// Whether the "[" at `bracket` opens a picture's text.
bool IsPicture(QStringView text, int bracket)
{
    return bracket > 0 && text.at(bracket - 1) == QLatin1Char('!') && !IsEscaped(text, bracket - 1);
}

// Where the "(" that may open the address of a link whose text ends at the
// "]" at `close` stands: after it, or after blanks and a line end ("[a] (u)"
// and "[a]" over "(u)" are links), not over a blank line. -1 when none does.
int AddressParenthesis(QStringView text, int close)
{
    int at = close + 1;
    int lineEnds = 0;
    while (at < text.size() && (text.at(at) == QLatin1Char(' ') || text.at(at) == QLatin1Char('\t')
               || text.at(at) == QLatin1Char('\n'))) {
        lineEnds += text.at(at) == QLatin1Char('\n') ? 1 : 0;
        ++at;
    }
    return at < text.size() && text.at(at) == QLatin1Char('(') && lineEnds < 2 ? at : -1;
}

// Where the ")" ending the address and title of a link whose "(" stands
// just before `from` is, as the page reads the link: the address runs to a
// ")" that closes no parenthesis of its own, or to a quote after a blank or
// a line end, which opens the title; the title runs to the same quote, and
// the first ")" after it ends the link ("[d](( \"\")" links to "("). -1 when
// none does.
int InlineLinkClose(QStringView text, int from)
{
    int quote = -1;
    const int close = ClosingParenthesis(text, from, &quote);
    if (quote < 0)
        return close;
    const int titleEnd = NextUnescaped(text, quote + 1, text.at(quote));
    const int end = titleEnd < 0 ? -1 : NextUnescaped(text, titleEnd + 1, QLatin1Char(')'));
    for (int at = text.indexOf(QLatin1Char('\n'), quote); at >= 0 && at < end; at = text.indexOf(QLatin1Char('\n'), at + 1)) {
        if (BlankLineAfter(text, at))
            return -1;
    }
    return end;
}

// Whether a bracket's text holds an inline link of its own (a picture is
// none): the page makes no link of the brackets around it, whose id and
// label then name nothing ("[[a](u)][b](v)" names no "b").
bool HoldsInlineLink(QStringView text)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            ++i;
        } else if (c == QLatin1Char('`')) {
            i = PastCodeSpan(text, i) - 1;
        } else if (c == QLatin1Char('[') && (i == 0 || text.at(i - 1) != QLatin1Char('!'))) {
            const int close = NextSpanCloser(text, i + 1, QLatin1Char(']'));
            const int parenthesis
                = close > i && !IsBlankText(text.mid(i + 1, close - i - 1)) ? AddressParenthesis(text, close) : -1;
            if (parenthesis >= 0 && ClosingParenthesis(text, parenthesis + 1) >= 0)
                return true;
        }
    }
    return false;
}

// The ids brackets name, and those defined (the last definition of each
// id, which the page reads a bracket naming it as first).
struct NamedIdSearch
{
    const std::set<QString> &defined;
    std::set<QString> ids;
};

// Adds the ids the brackets of one text name, found as the page finds its
// links: left to right, a code span holding what follows its opening
// backticks, a formula (in dollars, "\\(" or "\\["), a tag or an
// autolink holding none, an emphasis or a quotation its text up to the
// closer its search finds ("*[`[a]*`" names "a"), each "[" up to the "]"
// its search for a closer finds (past code spans and links inside it;
// "[` ``0]``" names "` ``0"); an escaped "[" or one of a link of its own
// ("[id](") names none, nor does one of blanks alone ("[]" is text: the
// page looks no such label up), nor one in the address of a link. A title
// that no quote closes leaves no address ("[~](" over "'[^])" names "^").
void AddNamedIds(QStringView text, NamedIdSearch *names)
{
    for (int i = 0; i < text.size();) {
        const QChar c = text.at(i);
        const int pastFormula = c == QLatin1Char('$') || c == QLatin1Char('\\') ? PastFormula(text, i) : -1;
        if (pastFormula >= 0) {
            i = pastFormula;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            i += 2;
            continue;
        }
        if (c == QLatin1Char('`')) {
            i = PastCodeSpan(text, i);
            continue;
        }
        if (c == QLatin1Char('<')) {
            i = PastTag(text, i);
            continue;
        }
        int innerStart = 0;
        int innerEnd = 0;
        if ((c == QLatin1Char('*') || c == QLatin1Char('~') || c == QLatin1Char('"'))
            && SpanInside(text, i, &innerStart, &innerEnd, &i)) {
            AddNamedIds(text.mid(innerStart, innerEnd - innerStart), names);
            continue;
        }
        if (c == QLatin1Char('[')) {
            const int close = NextSpanCloser(text, i + 1, QLatin1Char(']'));
            // Text of blanks makes no link nor picture ("[]([^])" holds the
            // reference "[^]").
            const bool linkText = close > i && !IsBlankText(text.mid(i + 1, close - i - 1));
            // Blanks before the "(" leave the brackets a reference when they
            // name a definition ("[a] (u)" is the link "a", then text).
            const int parenthesis = linkText ? AddressParenthesis(text, close) : -1;
            const bool shortcut = parenthesis > close + 1
                && names->defined.count(IdKey(text.mid(i + 1, close - i - 1).toString())) > 0;
            const int addressEnd = parenthesis >= 0 && !shortcut ? InlineLinkClose(text, parenthesis + 1) : -1;
            if (addressEnd >= 0) {
                AddNamedIds(text.mid(i + 1, close - i - 1), names);
                i = addressEnd + 1;
                continue;
            }
            if (linkText && HoldsInlineLink(text.mid(i + 1, close - i - 1))) {
                ++i;
                continue;
            }
            const QStringView id = close > i ? text.mid(i + 1, close - i - 1) : QStringView();
            // A full reference's label runs to the first "]" ("[>][$[]" names
            // "$["); the text names nothing then, unless the label is empty
            // ("[a][]"), nor when the label is left open ("[a][" is text).
            // Text of blanks opens none ("[][a](u)" is text and a link).
            const bool full = close > i && text.mid(close + 1, 1) == QLatin1String("[") && !id.trimmed().isEmpty();
            const int labelEnd = full ? text.indexOf(QLatin1Char(']'), close + 2) : -1;
            const QStringView label = labelEnd > close ? text.mid(close + 2, labelEnd - close - 2) : QStringView();
            const bool byText = close > i && text.mid(close + 1, 1) != QLatin1String("(")
                && !id.trimmed().isEmpty() && (!full || (labelEnd > close && label.trimmed().isEmpty()));
            if (byText)
                names->ids.insert(IdKey(id.toString()));
            if (!label.trimmed().isEmpty())
                names->ids.insert(IdKey(label.toString()));
            // A defined reference is read as a link first: its text holds no
            // span that goes on past it ("[$&]" then "$": no formula).
            if (byText && !full && names->defined.count(IdKey(id.toString())) > 0) {
                i = close + 1;
                continue;
            }
        }
        ++i;
    }
}

// A tab in a line's indentation stands for the blanks up to the next
// column of four, as the blocks read it ("\t``" is code). Past a quote's
// markers too: a quote's marker takes one column of the tab after it, and
// the rest indents the quote's text (">\t~~~E" is a fence, ">\t\t~~~E"
// code), which the line models read from blanks alone.
QString WithIndentingTabsExpanded(const QString &markdown)
{
    if (!markdown.contains(QLatin1Char('\t')))
        return markdown;
    QString out;
    out.reserve(markdown.size());
    bool indenting = true; // at the line's start, past blanks and quote markers only
    int column = 0;
    for (const QChar c : markdown) {
        if (c == QLatin1Char('\n')) {
            indenting = true;
            column = 0;
            out += c;
        } else if (indenting && c == QLatin1Char('\t')) {
            const int next = ColumnAfterBlank(column, c);
            out += QString(next - column, QLatin1Char(' '));
            column = next;
        } else {
            indenting = indenting && (c == QLatin1Char(' ') || c == QLatin1Char('>'));
            ++column;
            out += c;
        }
    }
    return out;
}

// The ids the brackets of `markdown` name, text by text: a paragraph ends
// at a blank line, a line like a fence (not "```[a]`", text), a rule or an
// underline ("`" over "--" is a heading: "[a]`" under it names "a"), and a
// line that opens an item (not an empty "*": "``" over "*" over "``[a]"
// names "a") or a quote deeper than the text's opens a text of its own
// ("`" over "- [a]`" names "a"), a heading is one, in an item too
// ("# `[1]" names "1", "[1]`" under it too); a line four
// columns past where the text above starts goes on with it ("`[a]" over
// "    ~~~`" is code). A table's header and each of its rows are texts of
// their own; fenced and indented code name nothing, nor does an item's
// line of code ("-\t\t`" over "[` `a]" names "` `a").
std::set<QString> NamedIds(const QString &markdown, const std::set<QString> &defined)
{
    static const QRegularExpression ending(
        QStringLiteral("^[ \\t>]*(?:(?:[-*+]|\\d+\\.)[ \\t]+)*(?:") + kFenceRun + "|$)");
    static const QRegularExpression opening(QStringLiteral("^[ >]*") + kListMarker);
    static const QRegularExpression heading(
        QStringLiteral("^(?: {0,3}> ?)*+ {0,3}(?:") + kListMarker + "[ >]*)*#{1,6}(?:[ \\t]|$)");
    static const QRegularExpression underline(QStringLiteral("^(?: {0,3}> ?)*+ {0,3}(?:=+|-+)[ \\t]*$"));
    NamedIdSearch names { defined, {} };
    int paragraph = 0;
    int quotes = 0; // that the text's first line opens with
    ContinuationLines continuation;
    InRanges fenced(FencedRanges(markdown));
    QString before; // the line above
    int beforeStart = 0;
    bool table = false; // the line is a table's row
    for (int start = 0; start <= markdown.size();) {
        int end = markdown.indexOf(QLatin1Char('\n'), start);
        end = end < 0 ? markdown.size() : end;
        const QString line = markdown.mid(start, end - start);
        const int item = continuation.item(); // of the lines above
        const bool continues = continuation.continues(line);
        table = table && !EndsTable(line);
        if (fenced.contains(start)) {
            AddNamedIds(QStringView(markdown).mid(paragraph, start - paragraph), &names);
            paragraph = end + 1;
        } else if (table) {
            AddNamedIds(line, &names);
            paragraph = end + 1;
        } else if (!continues && beforeStart >= paragraph && IsTableUnderline(line, before)) {
            AddNamedIds(QStringView(markdown).mid(paragraph, beforeStart - paragraph), &names);
            AddNamedIds(before, &names);
            paragraph = end + 1;
            table = true;
        } else if (continues && start > paragraph) {
            // More of the text above; the first line of a block, it is
            // indented code ("#" over "    `").
        } else if (ending.match(line).hasMatch() || underline.match(line).hasMatch() || IsRule(line)) {
            AddNamedIds(QStringView(markdown).mid(paragraph, start - paragraph), &names);
            paragraph = end + 1;
        } else if (heading.match(line).hasMatch()) {
            AddNamedIds(QStringView(markdown).mid(paragraph, start - paragraph), &names);
            AddNamedIds(line, &names);
            paragraph = end + 1;
        } else if (CodeAfterAnItemsMarker(line)) {
            AddNamedIds(QStringView(markdown).mid(paragraph, start - paragraph), &names);
            paragraph = end + 1;
        } else if (start == paragraph && LeadingBlanks(line) >= item + 4) {
            paragraph = end + 1; // indented code, which names nothing
        } else if (start == paragraph) {
            quotes = LeadingQuoteMarkers(line);
        } else if ((opening.match(line).hasMatch() && !IsEmptyItemOfAStarOrPlus(line))
            || LeadingQuoteMarkers(line) > quotes) {
            AddNamedIds(QStringView(markdown).mid(paragraph, start - paragraph), &names);
            paragraph = start;
            quotes = LeadingQuoteMarkers(line);
        }
        before = line;
        beforeStart = start;
        start = end + 1;
    }
    if (paragraph < markdown.size())
        AddNamedIds(QStringView(markdown).mid(paragraph), &names);
    return names.ids;
}

// A line like a definition's, with the lines it takes.
struct DefinitionLike
{
    QRegularExpressionMatch match;
    QString id; // null for a line the page reads no definition on ("[a]:e 1")
    bool kept = false; // a definition kept as text, never looked up
};

// A definition kept as text, as brackets are looked for: quote markers and
// line ends stay, an escaped backtick may close a code span but opens none,
// a "]" may close a bracket opened above it and a parenthesis an address
// ("[e](" over "[1]:)" ends at its ")"), anything else is a letter.
QString AsTextNamingNothing(QStringRef text)
{
    static const QString kept = QStringLiteral("\n >]()");
    QString out;
    for (const QChar c : text) {
        if (kept.contains(c))
            out += c;
        else if (c == QLatin1Char('`'))
            out += QLatin1String("\\`");
        else
            out += QLatin1Char('x');
    }
    return out;
}

// The words the brackets of a text open with, as the page first judges
// which definitions may be used, before it reads any span: "[word]" whole,
// and the first word of "[word more" (ASCII case aside). A definition whose
// id holds a bracket, a backslash, a pipe or a control character ("[a\\]",
// "[a|b]") or opens with a blank is not judged: it may be used.
class BracketWords
{
public:
    explicit BracketWords(const QString &text)
    {
        for (int at = text.indexOf(QLatin1Char('[')); at >= 0; at = text.indexOf(QLatin1Char('['), at)) {
            const int from = ++at;
            while (at < text.size() && IsPlain(text.at(at)))
                ++at;
            if (at == text.size() || at == from)
                continue;
            const QString word = AsciiLower(text.mid(from, at - from));
            if (text.at(at) == QLatin1Char(']'))
                whole_.insert(word);
            else if (text.at(at) <= QLatin1Char(' '))
                firstWords_.insert(word);
        }
    }

    bool mayName(const QString &id) const
    {
        if (id.isEmpty() || id.at(0) == QLatin1Char(' ')
            || !std::all_of(id.begin(), id.end(), [](QChar c) { return c == QLatin1Char(' ') || IsPlain(c); }))
            return true;
        const QString key = AsciiLower(id);
        const int space = key.indexOf(QLatin1Char(' '));
        return space < 0 ? whole_.count(key) > 0 : firstWords_.count(key.left(space)) > 0;
    }

private:
    static bool IsPlain(QChar c)
    {
        return c > QLatin1Char(' ') && c != QLatin1Char('[') && c != QLatin1Char(']')
            && c != QLatin1Char('\\') && c != QLatin1Char('|');
    }
    static QString AsciiLower(QString text)
    {
        for (QChar &c : text) {
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                c = QChar(c.unicode() + 32);
        }
        return text;
    }

    std::set<QString> whole_;
    std::set<QString> firstWords_;
};

// The page looks up only the last definition of an id, and only through a
// bracket naming it elsewhere ("[id]", "[text][id]"). No bracket names one
// that is escaped ("\\[id]"), opens a link of its own ("[id](u)"), stands
// in code or in a definition. True for each of `lines` that may be looked
// up; `byWords`, as the page first judges it (BracketWords).
std::vector<bool> MayBeUsed(
    const QString &markdown, const std::vector<DefinitionLike> &lines, bool byWords)
{
    // The first reading takes a definition's lines out of the text (a code
    // span may open above and close below them: "`" over "[a]: T" over
    // "`[a]`" holds no bracket in code); one kept as text is text that names
    // nothing, with its span triggers escaped: a code span may open above it
    // and close below it, or on one of its backticks ("`" over "[a]:`" over
    // "[1]" holds "[a]:" in code).
    QString rest;
    int from = 0;
    std::map<QString, size_t> last; // of each id
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].id.isNull())
            continue;
        const bool kept = lines[i].kept;
        if (!kept)
            last[IdKey(lines[i].id)] = i;
        const int start = lines[i].match.capturedStart();
        const int end = lines[i].match.capturedEnd();
        rest += markdown.midRef(from, start - from);
        if (kept)
            rest += AsTextNamingNothing(markdown.midRef(start, end - start));
        from = kept || end >= markdown.size() ? end : end + 1;
    }
    rest += markdown.midRef(from);
    std::vector<bool> used(lines.size(), false);
    if (last.empty())
        return used;
    if (byWords) {
        const BracketWords words(rest);
        for (const auto &entry : last)
            used[entry.second] = words.mayName(lines[entry.second].id);
        return used;
    }
    std::set<QString> defined;
    for (const auto &entry : last)
        defined.insert(entry.first);
    const std::set<QString> named = NamedIds(WithIndentingTabsExpanded(rest), defined);
    for (const auto &entry : last)
        used[entry.second] = named.count(entry.first) > 0;
    return used;
}

// Whether a quote's line like a definition may be one, as the page's first
// reading tells it from the last line above it that is no definition taken:
// where that line leaves a block of the quote to open (a blank line, quoted
// or not, a heading, a rule, a fence's line or an empty item of a quote, a
// line outside quotes under another outside). Under a quote's paragraph it
// goes on with the paragraph (">~" over ">[<br/>]:*" holds a break).
class QuotedDefinitionPlaces
{
public:
    bool opensBlock() const { return opensBlock_; }

    // A line the first reading takes no definition from; `literal`, one of
    // a definition kept as text. An empty line is read with a line above it
    // that is no definition taken: after text it opens a block, but the
    // quote that text stood in stays the last (">" over "" over "." over
    // ">[a]:B" is no definition); after one kept as text it changes nothing.
    void follow(const QString &line, bool literal)
    {
        if (line.isEmpty() && above_ != Above::Definition) {
            opensBlock_ = opensBlock_ || above_ == Above::Text;
            return;
        }
        above_ = literal ? Above::Literal : Above::Text;
        if (literal)
            return;
        static const QRegularExpression noParagraph(QStringLiteral("^ {0,3}(?:#{1,6}(?:[ \\t]|$)|") + kFenceRun
            + QStringLiteral("|(?:[-+*]|\\d{1,9}[.)])[ \\t]*$)"));
        const int markers = QuoteMarkersEnd(line);
        const QString rest = line.mid(markers);
        const bool onlyMarkers = std::all_of(rest.begin(), rest.end(),
            [](QChar c) { return c == QLatin1Char('>') || IsLineSpace(c); });
        const bool quoted = markers > 0;
        opensBlock_ = onlyMarkers || (!quoted && !lastQuoted_)
            || (quoted && (noParagraph.match(rest).hasMatch() || IsRule(rest)));
        lastQuoted_ = quoted;
    }

    // A definition taken: an empty line under it is read on its own.
    void takeDefinition() { above_ = Above::Definition; }

private:
    enum class Above { Definition, Text, Literal }; // the page's start reads as after a definition

    // Past the quote markers opening `line` (each after up to three
    // blanks, with the blank after it), 0 for none.
    static int QuoteMarkersEnd(const QString &line)
    {
        int after = 0;
        for (int i = 0;;) {
            int k = i;
            while (k < line.size() && k - i < 3 && line.at(k) == QLatin1Char(' '))
                ++k;
            if (k >= line.size() || line.at(k) != QLatin1Char('>'))
                return after;
            ++k;
            if (k < line.size() && line.at(k) == QLatin1Char(' '))
                ++k;
            i = after = k;
        }
    }

    bool opensBlock_ = true;
    bool lastQuoted_ = false;
    Above above_ = Above::Definition;
};

// The lines like definitions, where the page's first reading finds them:
// not in fenced code as it guesses it (which decides, before the blocks are
// read: "```" over "- ```" over "[a]:T" is a definition), nor a label with
// no address ("[1]:" ending the page). Only blanks and line ends part a
// label from its address: other white space is one ("[a]:\f", "[a]:" over
// U+3000). The lines of a definition it takes
// are not fed to the guess, those of one it keeps as text (whose starts are
// `kept`) are.
std::vector<DefinitionLike> DefinitionLines(const QString &markdown, const std::set<int> &kept)
{
    static const QString label = QStringLiteral("\\[([^\\]\\n]*)\\]:");
    // The line after a label holds its address, unless a label and an
    // address of its own open it ("[b]: x"; "[b]:" alone, or "[b]:x", is an
    // address).
    static const QString nextLine = QStringLiteral("\\n[ \\t]*(?!\\[[^\\]\\n]*\\]:[ \\t]+[^ \\t\\n])");
    // A title on the line after the address closes on it ("'[^]" under
    // "[]:T" is text). One in parentheses left open ("(t") is a title to the
    // page but its line is text too: it stays a line of its own.
    static const QString titleLine
        = QStringLiteral("(?:<[^>\\n]*>|\\S+)[ \\t]*\\n[ \\t]*(?:\"[^\\n]*\"|'[^\\n]*'|\\([^\\n]*\\))[ \\t]*");
    // In a quote a label alone takes no address from the line after it
    // (">[a]:" over "[a]:u" is text, then a definition).
    static const QRegularExpression definition(QStringLiteral("^(?|(?: {0,3}> ?)++ {0,3}") + label
            + QStringLiteral("[ \\t]*(") + titleLine + QStringLiteral("|.*)| {0,3}") + label
            + QStringLiteral("[ \\t]*((?:") + nextLine + QStringLiteral(")?") + titleLine + QLatin1Char('|')
            + nextLine + kAddressLine + QStringLiteral("|.*))$"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression sameLineAddress(QStringLiteral("^[ \\t]*") + kAddressLine);
    GuessedFence guessed;
    QuotedDefinitionPlaces quoted;
    int guessedTo = 0; // the lines before it are fed to `guessed`
    int literalTo = 0; // a line starting before it is of one kept as text
    std::vector<DefinitionLike> lines;
    auto it = definition.globalMatch(markdown);
    while (it.hasNext()) {
        const auto match = it.next();
        while (guessedTo < match.capturedStart()) {
            const int end = markdown.indexOf(QLatin1Char('\n'), guessedTo);
            const QString line = markdown.mid(guessedTo, end - guessedTo);
            const bool literal = guessedTo < literalTo;
            guessed.feed(line, literal);
            quoted.follow(line, literal);
            guessedTo = end + 1;
        }
        const bool keptHere = kept.count(match.capturedStart()) > 0;
        if (keptHere)
            literalTo = match.capturedEnd();
        const QString first = match.captured(0).section(QLatin1Char('\n'), 0, 0);
        const bool wasInFence = guessed.inside();
        guessed.leaveOutsideItsContainers(first);
        if (guessed.inside() || IsBlankText(match.capturedRef(2))
            || (first.trimmed().startsWith(QLatin1Char('>')) && !quoted.opensBlock() && !wasInFence))
            continue;
        if (!keptHere)
            guessedTo = match.capturedEnd() + 1;
        // More than an address and a title after the label ("[a]:e 1")
        // make the line text, its label a bracket that may name one.
        const bool taken = match.capturedRef(2).contains(QLatin1Char('\n'))
            || sameLineAddress.match(match.capturedRef(2)).hasMatch();
        if (!taken && !keptHere)
            quoted.follow(first, false);
        else if (!keptHere)
            quoted.takeDefinition();
        lines.push_back({ match, taken ? match.captured(1) : QString(), keptHere });
    }
    return lines;
}

// As the page does, reading again while definitions are found unused:
// kept as text, their lines are read as lines of text (they open no fence,
// but go on with an item or a quote): "[]:" over "~~~", twice, is two
// definitions kept as text.
std::vector<DefinitionLike> Definitions(const QString &markdown)
{
    std::set<int> kept;
    std::vector<DefinitionLike> lines;
    // The first judgement by words, then up to four readings.
    for (int pass = 0; pass < 5; ++pass) {
        lines = DefinitionLines(markdown, kept);
        const std::vector<bool> used = MayBeUsed(markdown, lines, pass == 0);
        bool more = false;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!lines[i].id.isNull() && !used[i]) {
                lines[i].kept = true;
                more = kept.insert(lines[i].match.capturedStart()).second || more;
            }
        }
        if (!more && pass > 0)
            break;
    }
    return lines;
}

// `text` with each `mark` that no backslash escapes escaped.
QString WithMarkEscaped(const QString &text, QChar mark)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == mark && !IsEscaped(text, i))
            out += QLatin1Char('\\');
        out += text.at(i);
    }
    return out;
}

// Text where no code span, formula, emphasis or quotation opens or closes.
// A backtick escaped already takes no second backslash, which would escape
// the first and leave the backtick to open a code span ("[]:)\\`" over
// "[`y`](d '\"" holds a link of a title).
QString WithSpanMarksEscaped(QString text)
{
    text = WithMarkEscaped(text, QLatin1Char('`'));
    text.replace(QLatin1String("\\\\("), QLatin1String("\\\\=("));
    text.replace(QLatin1String("\\\\["), QLatin1String("\\\\=["));
    // Its emphasis marks and quotes are text too ("*" over "[]:*" over "b*"
    // is one emphasis), and so are its dollars. One escaped already takes no
    // second backslash, which would escape the first and leave the "$" to
    // open a formula ("[)\$]:s" over "\\([$]:s\\)" is no formula, then one).
    for (const QChar mark : { QLatin1Char('*'), QLatin1Char('~'), QLatin1Char('"'), QLatin1Char('$') })
        text = WithMarkEscaped(text, mark);
    return text;
}

// The text of a definition kept as text, where no span is read, nor an
// autolink, nor a link: its "[" opens none ("[[]:](" over "'a')" is text).
// Its "<" opens no tag, and closes none opened above it either ("<h[$" over
// "[)]:s<" holds no tag). Its pipes part no cells: the page reads one as a
// block of its own, never a table's header ("[]:|R" over "-|-" over "-|:-"
// is a table of two dashes).
QString AsTextOfNoSpans(QString text)
{
    text.replace(QLatin1Char('|'), QLatin1String("\\|"));
    return WithMarkEscaped(WithMarkEscaped(WithSpanMarksEscaped(text), QLatin1Char('[')), QLatin1Char('<'));
}

// A definition kept as text under a paragraph's line is more of the
// paragraph, shown as typed: its lines are read as lines, and one of them
// that is a rule ends the paragraph (":" over "[]:" over "___": the rule
// stays a line of its own).
QString AsLinesOfAParagraph(const QString &kept)
{
    QString out;
    const QStringList lines = kept.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += IsRule(lines.at(i)) ? QLatin1Char('\n') : QLatin1Char(' ');
        out += AsTextOfNoSpans(lines.at(i));
    }
    return out;
}

// A definition kept as text on a lazy line of a list item, whose text
// starts at `item` (0 for none), is the item's up to a later line less
// indented that ends the item: how many of its `lines` are.
int LinesInTheItem(const QStringList &lines, int item)
{
    for (int i = 1; i < lines.size(); ++i) {
        if (LeadingBlanks(lines.at(i)) < item && InterruptsAnItem(lines.at(i)))
            return i;
    }
    return lines.size();
}

// A bracket naming a definition the page uses, with blanks before a "(",
// is the reference, and the parentheses are text ("[a] (u 'T')"): "="
// (syntax) after its "]" keeps the later steps from reading an address.
QString WithReferencesBeforeParenthesesKept(const QString &text, const std::set<QString> &taken)
{
    static const QRegularExpression shortcut(QStringLiteral("\\[([^\\[\\]\\n]*)\\](?=[ \\t]*\\n?[ \\t]*\\()"));
    if (taken.empty())
        return text;
    QString out;
    int last = 0;
    auto it = shortcut.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        const bool blanks = text.midRef(match.capturedEnd(), 1) != QLatin1String("(");
        if (!blanks || taken.count(IdKey(match.captured(1))) == 0 || IsEscaped(text, match.capturedStart()))
            continue;
        out += text.midRef(last, match.capturedEnd() - last) + QLatin1Char('=');
        last = match.capturedEnd();
    }
    return out + text.midRef(last);
}

// Whether the "]" at `at` closes a "[" before it on its line, brackets
// inside paired and escaped ones passed over; `open` is that "[". It looks a
// bounded way back (a line of many "][]" stays linear) and, not sure by
// then, says so, `open` being -1.
bool ClosesABracket(QStringView text, int at, int *open)
{
    int depth = 0;
    *open = -1;
    for (int i = at - 1; i >= 0 && text.at(i) != QLatin1Char('\n'); --i) {
        if (at - i > 1000)
            return true;
        if (IsEscaped(text, i))
            continue;
        if (text.at(i) == QLatin1Char(']')) {
            ++depth;
        } else if (text.at(i) == QLatin1Char('[') && depth-- == 0) {
            *open = i;
            return true;
        }
    }
    return false;
}

std::vector<std::pair<int, int>> LinkAddresses(QStringView text, std::vector<int> *brackets = nullptr);

// Where the bullet or the number's "." of the line at `at` of `markdown`
// stands, when the page takes that line, right under a definition indented
// `indent` blanks, for more of the paragraph the definition opens: an item
// that may not interrupt a paragraph (one of nothing, or numbered other
// than 1), as far in as the definition or further ("-" or "3." under
// "[a]: /u" is text, and so is "\t~~~J" under it); -1 for any other line.
int MarkerGoingOnUnderADefinition(const QString &markdown, int at, int indent)
{
    static const QRegularExpression item(QStringLiteral("\\G( {0,3})(?:[-+*]|(\\d{1,9})\\.)([ \\t]*)(?=\\n|$|[^ \\t])"));
    const auto match = item.match(markdown, at);
    if (!match.hasMatch() || match.capturedLength(1) < indent)
        return -1;
    const int end = match.capturedEnd();
    const bool empty = end >= markdown.size() || markdown.at(end) == QLatin1Char('\n');
    if (!empty && (match.capturedLength(3) == 0 || match.captured(2).isEmpty() || match.captured(2).toInt() == 1))
        return -1;
    return match.capturedStart(1) + match.capturedLength(1) + match.capturedLength(2);
}

// The address and title of a definition the page takes out, as the count
// keeps them (see WithoutReferenceSyntax): no span opens or closes in them,
// and a link whose address runs over the line ends at none of their
// parentheses, which are escaped ("[a](" over "[b]:)" over "\"\")" holds
// the title "" where "[b]" is used).
QString TakenParts(QString parts)
{
    QString text = WithSpanMarksEscaped(parts.replace(QLatin1Char('`'), QLatin1String("\\=")));
    for (const QChar mark : { QLatin1Char('('), QLatin1Char(')') })
        text = WithMarkEscaped(text, mark);
    return text;
}

// Reference definitions keep their address and title; full references
// "[text][id]" lose the id, as the inline link that replaces them has none.
// A definition's address, or its title, may stand on the line after, unless
// that line is a definition's own ("[0]:" over "[^1]: T" is text, then a
// definition). The page reads "[]:" as one too, and the line after it as
// its address ("[]:" over "~~~L" opens no fence, "[]:" over "~~~ L" is
// text over a fence). A definition never looked up is text, and so is a
// line like one that is none; their lines stay one, so that no line of it
// opens a block (but for those that leave the item it stands in).
QString WithoutReferenceSyntax(const QString &markdown)
{
    QSet<QString> ids;
    std::set<QString> taken; // the definitions the page uses
    QString text;
    int from = 0;
    ParagraphAbove paragraph(markdown);
    int keptBlockEnd = -2; // of the last one kept as a block of its own
    int keptItem = 0; // the text column of the empty item that one opens; 0 for none
    std::set<QString> labels; // the definitions' ids, as a bracket names them
    for (const DefinitionLike &line : Definitions(markdown)) {
        const auto &match = line.match;
        ids.insert(match.captured(1).toCaseFolded());
        labels.insert(IdKey(match.captured(1)));
        if (!line.id.isNull() && !line.kept)
            taken.insert(IdKey(line.id));
        // The line's blanks and quote markers stay: they keep it in the item
        // or quote it stands in ("- :" over "  []:-" over "  ```IC": the
        // fence is the item's).
        const int label = match.capturedStart(1) - 1;
        text += markdown.midRef(from, label - from);
        // "=" (syntax) keeps what follows from reading as a line's start:
        // "[1]:```T" opens no fence, nor does an address on the next line.
        // The page reads no spans in one kept as text: its "<" (syntax, not
        // counted) is escaped, so that no autolink or tag is read in it; "="
        // parts a backslash pair from "(" or "[", and a "$" is escaped, so
        // that no formula opens or closes in it. Nor does a later line's
        // code span or formula reach into the address and title of one it
        // takes ("[a]:`" over "$x$`[a]"), nor an earlier line's close in
        // them ("[a]`<br/>" over "[a]:`"): the page has taken the line out
        // by then. An escaped backtick still closes a code span, so theirs
        // (syntax, not counted) are written as escaped "=". Nor does a link
        // around the line end at its parentheses (TakenParts).
        const QString whole = markdown.mid(label, match.capturedEnd() - label);
        const int lineStart = markdown.lastIndexOf(QLatin1Char('\n'), label) + 1;
        const QStringRef containers = markdown.midRef(lineStart, label - lineStart);
        const bool quoted = containers.contains(QLatin1Char('>'));
        const bool inParagraph = line.kept && !quoted && lineStart != keptBlockEnd + 1
            && !paragraph.underAnEmptyItem(lineStart) && paragraph.goesOn(lineStart, QString(), QString());
        const QString kept = line.id.isNull() ? whole
            : line.kept                       ? AsTextOfNoSpans(whole)
                                              : TakenParts(WithoutDefinitionDelimiters(match.captured(2)));
        // The lines of one that leave its item are read as lines of their
        // own, where no span is read ("-" over "[]:" over "0." is an item
        // holding "[]:", then a list's item).
        const QStringList lines = whole.split(QLatin1Char('\n'));
        const int inItem = line.kept && !quoted ? LinesInTheItem(lines, paragraph.itemAbove(lineStart))
                                                : lines.size();
        if (inItem < lines.size()) {
            text += QLatin1Char('=') + AsLinesOfAParagraph(lines.mid(0, inItem).join(QLatin1Char('\n')))
                + QLatin1Char('\n') + AsTextOfNoSpans(lines.mid(inItem).join(QLatin1Char('\n')));
        } else if (inParagraph) {
            text += QLatin1Char('=') + AsLinesOfAParagraph(whole);
        } else {
            text += QLatin1Char('=') + QString(kept).replace(QLatin1Char('\n'), QLatin1Char(' '));
            // Where it opens a block, it is one of its own (one of a quote's
            // on one line only): the line after it opens the next block
            // ("[]:-" over "0." is a list's item).
            if (line.kept && !(quoted && whole.contains(QLatin1Char('\n')))) {
                text += QLatin1Char('\n') + containers;
                // Under an item of nothing it is the item's first block, and
                // so are those right under it; a lazy line after them opens
                // the item's next ("-" over "[]:-" over ":" over "\t~~~J":
                // the fence is the item's).
                keptItem = quoted                          ? 0
                    : lineStart == keptBlockEnd + 1        ? keptItem
                    : paragraph.underAnEmptyItem(lineStart) ? paragraph.itemAbove(lineStart)
                                                            : 0;
                keptBlockEnd = match.capturedEnd();
                const int next = keptBlockEnd + 1;
                int nextEnd = markdown.indexOf(QLatin1Char('\n'), next);
                nextEnd = nextEnd < 0 ? markdown.size() : nextEnd;
                const QString after = next < markdown.size() ? markdown.mid(next, nextEnd - next) : QString();
                int lead = 0;
                while (lead < after.size() && IsLineSpace(after.at(lead)))
                    ++lead;
                int blanks = 0;
                const int column = ColumnPast(0, QStringView(after).left(lead), &blanks);
                if (keptItem > column && !after.trimmed().isEmpty() && !InterruptsAnItem(after)) {
                    text += QLatin1Char('\n') + QString(keptItem - column, QLatin1Char(' '));
                    from = next;
                    continue;
                }
            }
        }
        from = match.capturedEnd();
        // The page keeps a marker line right under a definition outside
        // quotes text, as if escaped.
        const int marker = line.id.isNull() || quoted || from >= markdown.size()
            ? -1
            : MarkerGoingOnUnderADefinition(markdown, from + 1, label - lineStart);
        if (marker >= 0) {
            text += markdown.midRef(from, marker - from) + QLatin1Char('\\');
            from = marker;
        }
    }
    text += markdown.midRef(from);
    // The label follows its "]" at once: after a blank or a line end,
    // "[id]" is a bracket of its own.
    static const QRegularExpression fullReference(QStringLiteral("\\]\\[([^\\]\\n]*)\\]"));
    QString out;
    int last = 0;
    // A bracket pair that names no definition is text ("[MODES: a]" above a
    // paragraph): its "[...]" may still end in a reference, so the search
    // goes on inside it. So are brackets in a link's address ("[a]([][])"
    // links to "[][]").
    std::optional<InRanges> inAddresses; // made for the first match
    for (auto match = fullReference.match(text); match.hasMatch();) {
        QString id = match.captured(1);
        // "[]" after a "]" that closes no "[" of its line is text
        // ("`[]:][]`" is a code span of six characters), and so is one after
        // brackets that name no definition: a formula's or an address's
        // ("$[$][]", "[a]([][])") or any other text's.
        int open = -1;
        if (id.isEmpty()
            && (!ClosesABracket(text, match.capturedStart(), &open)
                || (open >= 0 && labels.count(IdKey(text.mid(open + 1, match.capturedStart() - open - 1))) == 0)))
            id = QStringLiteral("[]");
        if (!inAddresses)
            inAddresses.emplace(LinkAddresses(text));
        if ((!id.isEmpty() && !ids.contains(id.toCaseFolded())) || inAddresses->contains(match.capturedStart())) {
            match = fullReference.match(text, match.capturedStart() + 1);
            continue;
        }
        out += text.midRef(last, match.capturedStart() - last);
        out += QLatin1Char(']');
        last = match.capturedEnd();
        match = fullReference.match(text, last);
    }
    out += text.midRef(last);
    return WithReferencesBeforeParenthesesKept(out, taken);
}

// Whether the search for a link text's end, read on from the formula that
// opens at `at` and ends before `past`, ends in the formula at a "]" where a
// link may stand: the link goes first then ("[\\(]" over "(T)\\)" is a
// link). Ending past the formula, or at a "](" whose address never closes,
// it leaves the formula whole ("[$[]($]( \"\")": the "[]" takes its "](" and
// address past the closing "$").
bool LinkEndsInFormula(QStringView text, int at, int past)
{
    if (!text.mid(at, past - at).contains(QLatin1String("](")))
        return false;
    const int close = LinkTextEnd(text, at + 1);
    if (close < 0 || close >= past)
        return false;
    int after = close + 1;
    while (after < text.size() && IsBlankText(text.mid(after, 1)))
        ++after;
    return after >= text.size() || text.at(after) != QLatin1Char('(') || InlineLinkClose(text, after + 1) >= 0;
}

// Where the "]" ending the text of a link whose "[" stands just before
// `from` is, as the page's search finds it: not escaped, nor in a closed
// code span, a tag or a formula in dollars or backslash delimiters (unless
// the link ends in it, LinkEndsInFormula); a "[" inside is passed up to its
// first "]", and the address or label after that. Past a backtick run that
// no run as long closes, or an inner address left open, the first "]" ends
// the text. -1 when none does.
int LinkTextEnd(QStringView text, int from)
{
    static const QString stops = QStringLiteral("][`<$\\");
    for (int i = from; i < text.size();) {
        int j = i;
        while (j < text.size() && !stops.contains(text.at(j)))
            ++j;
        if (j >= text.size())
            return -1;
        const QChar c = text.at(j);
        if (IsEscaped(text, j)) {
            i = j + 1;
        } else if (c == QLatin1Char(']')) {
            return j;
        } else if (c == QLatin1Char('<')) {
            i = PastTag(text, j);
        } else if (c == QLatin1Char('$') || c == QLatin1Char('\\')) {
            const int past = PastFormula(text, j);
            i = past < 0 || LinkEndsInFormula(text, j, past) ? j + 1 : past;
        } else if (c == QLatin1Char('`')) {
            int run = j;
            while (run < text.size() && text.at(run) == QLatin1Char('`'))
                ++run;
            i = PastCodeSpan(text, j);
            if (i == run)
                return NextUnescaped(text, run, QLatin1Char(']'));
        } else {
            const int close = NextUnescaped(text, j + 1, QLatin1Char(']'));
            if (close < 0)
                return -1;
            i = close + 1;
            while (i < text.size() && IsBlankText(text.mid(i, 1)))
                ++i;
            if (i >= text.size() || (text.at(i) != QLatin1Char('(') && text.at(i) != QLatin1Char('[')))
                continue;
            const int end = text.at(i) == QLatin1Char('(') ? InlineLinkClose(text, i + 1)
                                                           : text.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                return NextUnescaped(text, i + 1, QLatin1Char(']'));
            i = end + 1;
        }
    }
    return -1;
}

// Past the fence run that opens at `at`: at its line's start (past quote
// markers and blanks), three backticks or more, and no backtick after them
// on the line; -1 when none does. Its info is no code span's ("~~~[a]( '\"')"
// and "``` [a]( '\"')" over "```" hold the same link).
int PastFenceRun(QStringView text, int at)
{
    int lineStart = at;
    while (lineStart > 0 && (text.at(lineStart - 1) == QLatin1Char(' ') || text.at(lineStart - 1) == QLatin1Char('>')))
        --lineStart;
    if (lineStart > 0 && text.at(lineStart - 1) != QLatin1Char('\n'))
        return -1;
    int run = at;
    while (run < text.size() && text.at(run) == QLatin1Char('`'))
        ++run;
    int lineEnd = text.indexOf(QLatin1Char('\n'), run);
    lineEnd = lineEnd < 0 ? text.size() : lineEnd;
    return run - at >= 3 && !text.mid(run, lineEnd - run).contains(QLatin1Char('`')) ? run : -1;
}

// Adds the links of one paragraph (`text` ends with it) from `from` on, as
// the page reads them: left to right, past code spans, tags and formulas,
// an emphasis or quotation holding those of its text ("*[`](u)*`" links);
// a "[" opens a link where its text (LinkTextEnd) holds more than blanks
// (a picture's may not) and an address closes after it, blanks and a line
// end allowed before its "(". A picture's text is no markdown, and a link
// whose text holds a link is text: its brackets and address are read as
// text, the link inside stands.
void AddLinks(QStringView text, int from, std::vector<FoundLink> *found)
{
    for (int i = from; i < text.size();) {
        const QChar c = text.at(i);
        const int pastFormula = c == QLatin1Char('$') || c == QLatin1Char('\\') ? PastFormula(text, i) : -1;
        if (pastFormula >= 0) {
            i = pastFormula;
        } else if (c == QLatin1Char('\\')) {
            i += 2;
        } else if (c == QLatin1Char('`')) {
            const int fence = PastFenceRun(text, i);
            i = fence >= 0 ? fence : PastCodeSpan(text, i);
        } else if (c == QLatin1Char('<')) {
            i = PastTag(text, i);
        } else if (c == QLatin1Char('*') || c == QLatin1Char('~') || c == QLatin1Char('"')) {
            int innerStart = 0;
            int innerEnd = 0;
            if (SpanInside(text, i, &innerStart, &innerEnd, &i))
                AddLinks(text.left(innerEnd), innerStart, found);
            else
                ++i;
        } else if (c != QLatin1Char('[')) {
            ++i;
        } else {
            const bool picture = IsPicture(text, i);
            const int close = LinkTextEnd(text, i + 1);
            const int parenthesis = close >= 0 && (picture || !IsBlankText(text.mid(i + 1, close - i - 1)))
                ? AddressParenthesis(text, close)
                : -1;
            const int end = parenthesis >= 0 ? InlineLinkClose(text, parenthesis + 1) : -1;
            if (end < 0) {
                ++i;
                continue;
            }
            const size_t before = found->size();
            if (!picture)
                AddLinks(text.left(close), i + 1, found);
            const bool holdsLink = std::any_of(found->begin() + before, found->end(),
                [&](const FoundLink &link) { return !IsPicture(text, link.bracket); });
            if (holdsLink) {
                i = close;
                continue;
            }
            found->push_back({ i, close, parenthesis + 1, end });
            i = end + 1;
        }
    }
}

// The links of `text`, in the order their addresses start (AddLinks), each
// paragraph's own ("]([n](\n)<i@v>)" holds the link "n" of an empty
// address, then an autolink; "[![]()](<i@v>)" links to "i@v"; a formula
// that opens before any bracket holds the brackets up to its closer:
// "$[[]](\n'$" is one).
std::vector<FoundLink> FoundLinks(QStringView text)
{
    std::vector<FoundLink> found;
    for (int paragraph = 0; paragraph < text.size();) {
        const int end = ParagraphEnd(text, paragraph);
        AddLinks(text.left(end), paragraph, &found);
        paragraph = end + 1;
    }
    return found;
}

// Where the addresses of `text`'s links stand, [after "(", at ")"), in the
// order FoundLinks tells them. With `brackets`, where the "[" of each link
// stands.
std::vector<std::pair<int, int>> LinkAddresses(QStringView text, std::vector<int> *brackets)
{
    std::vector<std::pair<int, int>> addresses;
    for (const FoundLink &link : FoundLinks(text)) {
        addresses.emplace_back(link.start, link.end);
        if (brackets)
            brackets->push_back(link.bracket);
    }
    return addresses;
}

// The titles of `links`, links of `text`, as LinkTitles() tells them. A
// link whose bracket stands on a line of no paragraph is none, and the
// lines after that one up to its ")" are looked through again for links
// ("    [n](" over "[a]( '')" is code, then a link of no title).
std::vector<std::pair<int, int>> TitlesOf(const QString &text, const std::vector<FoundLink> &links)
{
    std::vector<std::pair<int, int>> titles(links.size(), { -1, -1 });
    std::vector<std::pair<int, size_t>> overLines; // a bracket's line start, its link
    for (size_t k = 0; k < links.size(); ++k) {
        const FoundLink &link = links[k];
        const int lineEnd = text.indexOf(QLatin1Char('\n'), link.bracket);
        if (lineEnd >= 0 && lineEnd < link.end)
            overLines.emplace_back(text.lastIndexOf(QLatin1Char('\n'), link.bracket) + 1, k);
        int quote = -1;
        if (ClosingParenthesis(text, link.start, &quote) >= 0 || quote < 0)
            continue;
        int titleEnd = link.end - 1;
        // Blanks, tabs too, and a line end may stand between a title and
        // its ")" ("( 'a'\t)" has the title "a").
        while (titleEnd > quote
            && (text.at(titleEnd) == QLatin1Char(' ') || text.at(titleEnd) == QLatin1Char('\t')
                || text.at(titleEnd) == QLatin1Char('\n')))
            --titleEnd;
        if (titleEnd > quote && text.at(titleEnd) == text.at(quote))
            titles[k] = { quote, titleEnd };
    }
    std::vector<bool> cut(links.size(), false);
    std::vector<bool> noLink(links.size(), false);
    if (!overLines.empty()) {
        // Paragraphs are told in the order of their lines.
        std::sort(overLines.begin(), overLines.end());
        const auto fenced = FencedRanges(text);
        const auto tables = TableRanges(text);
        ParagraphRuns runs(text, &fenced, &tables);
        for (const auto &[lineStart, k] : overLines) {
            const auto [first, end] = runs.runOf(lineStart);
            noLink[k] = first < 0;
            cut[k] = first < 0 || end < titles[k].second;
        }
    }
    std::vector<std::pair<int, int>> kept;
    for (size_t k = 0; k < links.size(); ++k) {
        if (noLink[k]) {
            // Links of its text there, told before it, are looked for again.
            const int from = text.indexOf(QLatin1Char('\n'), links[k].bracket) + 1;
            while (!kept.empty() && kept.back().first >= from)
                kept.pop_back();
            std::vector<FoundLink> after;
            AddLinks(QStringView(text).left(links[k].end + 1), from, &after);
            const auto more = TitlesOf(text, after);
            kept.insert(kept.end(), more.begin(), more.end());
        } else if (!cut[k] && titles[k].first >= 0) {
            kept.push_back(titles[k]);
        }
    }
    return kept;
}

// Where the titles of `text`'s links stand, [opening quote, closing quote]:
// a quote after a blank or a line end opens one, and it stands when the
// same quote ends the text up to the ")" (see WithTitlesDoubleQuoted). A
// link whose paragraph a line of it ends before its title does ("[e]( '"
// over "+ ')" is a paragraph, then an item) holds no title, nor does one
// whose bracket stands on a line of no paragraph ("\t[a](" over "'x')" is
// code, then a paragraph).
std::vector<std::pair<int, int>> LinkTitles(const QString &text)
{
    return TitlesOf(text, FoundLinks(text));
}

// Where the addresses of `text`'s links that end on the line of their "["
// stand, [after "(", at ")").
std::vector<std::pair<int, int>> AddressesOnTheirLine(const QString &text)
{
    std::vector<int> brackets;
    std::vector<std::pair<int, int>> addresses = LinkAddresses(text, &brackets);
    std::vector<std::pair<int, int>> kept;
    for (size_t k = 0; k < addresses.size(); ++k) {
        if (!QStringView(text).mid(brackets[k], addresses[k].second - brackets[k]).contains(QLatin1Char('\n')))
            kept.push_back(addresses[k]);
    }
    return kept;
}

// An inline title may be in single quotes; md1 writes double quotes, and
// none for an empty title. A title is found as the page finds it: a quote
// after a blank or a line end opens it ("a \f'''" is an address), the same
// quote closes it, and it stands when that quote ends the text up to the
// ")" after it ("( ''\")')" has the address "''\"" and no title; "(u ''')"
// the title "'"). The page takes blanks and line ends into an address
// ("[d](x f \"\")" links to "x f").
QString WithTitlesDoubleQuoted(const QString &text)
{
    QString out;
    int last = 0;
    for (const auto &[quote, titleEnd] : LinkTitles(text)) {
        out += text.midRef(last, quote - last);
        const QStringRef title = text.midRef(quote + 1, titleEnd - quote - 1);
        if (!title.isEmpty())
            out += QLatin1Char('"') + title + QLatin1Char('"');
        last = titleEnd + 1;
    }
    out += text.midRef(last);
    return out;
}


bool IsEscapable(QChar c)
{
    static const QString escapable = QStringLiteral("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");
    return c.unicode() < 128 && escapable.contains(c);
}

// An address's escapes are read (syntax), from the left ("\\\\\\&" is "\\&",
// "&#9\\;" is "&#9;"), but for those of the characters that end an address
// or open a title, which later steps look for. Those that open a line of it
// after a line end (past blanks and digits) stay too, but for a backslash's
// or an "&"'s, which tell an entity: read, they would make the line a
// heading, an item or a fence ("\\#", "1\\." over "(") that ends the
// paragraph before the link does for later steps. So does an escaped
// backslash before one of those characters: read, it would escape that
// one (the title's closing quote of "( 'x\"\\\\')"). The escaped characters
// count alike either way.
QString AddressUnescaped(QStringView address)
{
    static const QString structure = QStringLiteral("()<>\"'");
    QString out;
    bool lineStart = false; // only blanks and digits since a line end
    for (int i = 0; i < address.size(); ++i) {
        const QChar c = address.at(i);
        const QChar next = i + 1 < address.size() ? address.at(i + 1) : QChar();
        const QChar after = i + 2 < address.size() ? address.at(i + 2) : QChar();
        const bool opensLine = lineStart && next != QLatin1Char('\\') && next != QLatin1Char('&');
        const bool escapesStructure = next == QLatin1Char('\\') && structure.contains(after);
        if (c == QLatin1Char('\\') && IsEscapable(next) && !structure.contains(next) && !opensLine
            && !escapesStructure)
            ++i;
        lineStart = c == QLatin1Char('\n')
            || (lineStart && (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.isDigit()));
        out += address.at(i);
    }
    return out;
}

// A link's address is kept as written, and a backslash there escapes
// nothing: "[t](\\&amp;)" and "[t](&amp;)" hold one address, which md1
// writes the second way; so do "[;](\\\\\\&bull;)" and "[;](\\\\&bull;)".
QString WithAddressesUnescaped(const QString &text)
{
    QString out;
    int last = 0;
    for (const auto &[start, end] : LinkAddresses(text)) {
        out += text.midRef(last, start - last);
        out += AddressUnescaped(QStringView(text).mid(start, end - start));
        last = end;
    }
    out += text.midRef(last);
    return out;
}

// "&amp;", "&#233;", "&eacute;" stand for one character, which md1 may
// write as itself. Decoded by the HTML reader a page load uses, which knows
// every HTML5 name ("&mp;" is U+2213), not only Qt's. After a backslash
// ("\&#2;", as md1 writes the text "&#2;") the spelling is text. A "<" so
// spelled is text, which opens no autolink ("&lt;a@b.c&gt;"), nor does a
// ">" so spelled end one: they are written escaped. A number of more than
// seven digits, or six hexadecimal ones, is text ("&#x8888889;"). A quote
// so spelled neither opens nor closes a link's title ("[^]( &#39;.')" links
// to "'.'", as "[^](&#39;.')" does): it is written escaped too.
QString WithEntitiesDecoded(const QString &text)
{
    static const QRegularExpression entity(
        QStringLiteral("&(?:#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6}|[A-Za-z][A-Za-z0-9]{0,31});"));
    return WithUnescapedMatchesReplaced(WithAddressesUnescaped(text), entity, [](const QRegularExpressionMatch &match) {
        const QString decoded
            = silk::utf8Text(silk::parseHtmlFragment(match.captured().toUtf8())->innerText());
        if (decoded == QLatin1String("<") || decoded == QLatin1String(">") || decoded == QLatin1String("'")
            || decoded == QLatin1String("\""))
            return QString(decoded).prepend(QLatin1Char('\\'));
        return decoded.size() <= 2 ? decoded : match.captured();
    });
}

// A link whose text is its address is saved as the autolink "<address>",
// however the page wrote it ("[address](address)", or by a reference):
// spelled out, every form counts the address twice. Inside a link's address
// ("[e](</@v>)", "[e]( <i@v>)", "[f](t<i@v>)", "[o](t>\n<i@v>)", up to its
// ")", the page taking line ends into an address) there is none, even one
// that would end past the ")" ("[d](a <gp:).>"), but after one there may be
// ("]([n](\n)<i@v>)", LinkAddresses()); nor after a backslash. Its
// scheme is of three letters or digits or more ("<iz:>" is text), something
// follows its colon ("<umm:>" is text), and an escaped ">" does not end it.
QString WithAutolinksSpelledOut(const QString &text)
{
    static const QRegularExpression autolink(QStringLiteral(
        "<(?:([A-Za-z0-9][A-Za-z0-9+.-]{2,}:(?:[^\\s<>\\\\\\x{0}-\\x{1f}]|\\\\\\S)+)"
        "|([A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?))>"));
    InRanges addresses(LinkAddresses(text));
    QString out;
    int last = 0;
    auto it = autolink.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        if (addresses.contains(match.capturedStart()) || IsEscaped(text, match.capturedStart()))
            continue;
        const QString address = match.captured(1) + match.captured(2);
        const QString target = match.capturedLength(2) > 0 ? QStringLiteral("mailto:") + address : address;
        out += text.midRef(last, match.capturedStart() - last);
        out += QLatin1Char('[') + address + QStringLiteral("](") + target + QLatin1Char(')');
        last = match.capturedEnd();
    }
    out += text.midRef(last);
    return out;
}

// Empty cells past a table row's columns ("| a | b ||", "a | b ||" of two
// columns) are dropped by the reader with their pipes: syntax, not content.
// Outside a table the line is text.
QString WithoutEmptyExtraCells(QString line, int columns)
{
    static const QRegularExpression row(QStringLiteral("^(.*\\|)[ \\t]*\\|[ \\t]*$"));
    while (CellCount(line) > columns) {
        const auto match = row.match(line);
        if (!match.hasMatch())
            break;
        line = match.captured(1);
    }
    return line;
}

// The editor keys code languages in lower case: the characters, not the
// entity names that spell them ("&rArr;" is not "&rarr;"). A line like a
// fence inside fenced code is code, and keeps its case ("```B" in a fence
// of four).
QString WithFenceInfoFolded(const QString &line)
{
    static const QRegularExpression fence(QStringLiteral("^[ >]*(```+|~~~+)"));
    if (!MayOpenFence(line))
        return line;
    const auto match = fence.match(line);
    return match.hasMatch() && OpensFence(line.leftRef(match.capturedStart(1)), match.captured(1),
               line.mid(match.capturedEnd()))
        ? line.left(match.capturedEnd()) + WithEntitiesDecoded(line.mid(match.capturedEnd())).toLower()
        : line;
}

// A carriage return alone ends a line too, as readers take it. A U+FEFF
// opening the page is read as a byte order mark.
QString WithLineFeeds(QString markdown)
{
    if (markdown.startsWith(QChar(0xFEFF)))
        markdown.remove(0, 1);
    markdown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return markdown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// How a line stands in the texts the page reads spans of: a paragraph runs
// over its lines; a heading, a table row's cells and code are texts of
// their own, and a list item's line opens a new one, but an empty one of a
// star or a plus ("$" over "*" over "$" is one formula).
enum class LineKind { Text, Opens, EmptyItem, Heading, Row, Code };

LineKind KindOf(const QString &line, bool code, bool row)
{
    static const QRegularExpression opening(
        QStringLiteral("^[ >]*(?:(#{1,6})(?:[ \\t]|$)|") + kListMarker + ")");
    if (code)
        return LineKind::Code;
    if (row)
        return LineKind::Row;
    const QChar first = FirstMark(line);
    if (first != QLatin1Char('#') && !MayOpenItem(first))
        return LineKind::Text;
    if (IsEmptyItemOfAStarOrPlus(line))
        return LineKind::EmptyItem;
    const auto match = opening.match(line);
    if (!match.hasMatch())
        return LineKind::Text;
    return match.capturedLength(1) > 0 ? LineKind::Heading : LineKind::Opens;
}


// The formulas of one text as the page reads them: from "$$", "$", "\\("
// or "\\[" to the first unescaped "$$", "$", "\\)" or "\\]"; an escape or
// a code span holds none, and one in an emphasis or a quotation ends in
// it ("*\\(*\\)" holds none). md1 writes formulas with dollars: the backslash
// delimiters become dollars (two for "\\["), and a backslash pair inside a
// formula written with dollars is its source ("$\\($\\)" is the formula
// "\\(", then text). A link's address or a tag holds none, nor a code
// span ("[~]($)$" opens a formula at its last "$", "<b`>$" at its "$"); a
// link's text holds the formulas that open in it, as the page reads it
// on its own ("[$](T)$" holds none, nor does "[[$]]()$" over "$"). A
// formula over a link's "](" is none: the link's text ends there
// ("[\\[]](u)\\]" is a link, then text).
void AppendWithFormulasInDollars(QStringView text, QString *out)
{
    // Each link's "]" and ")", by its "[".
    std::map<int, std::pair<int, int>> links;
    std::map<int, int> closes; // each link's "]", and its "["
    std::vector<int> brackets;
    const auto addresses = LinkAddresses(text, &brackets);
    for (size_t k = 0; k < addresses.size(); ++k) {
        const int close = text.lastIndexOf(QLatin1Char(']'), addresses[k].first - 2);
        links.emplace(brackets[k], std::make_pair(close, addresses[k].second));
        closes.emplace(close, brackets[k]);
    }
    const auto overALinksClose = [&](int from, int past) {
        const auto close = closes.lower_bound(from);
        return close != closes.end() && close->first < past;
    };
    // An emphasis or quotation opening in a link's text ends in it: the
    // page reads the link first ("[[\"]]()\\[\"\\]" is a link, then a
    // formula).
    const auto outOfALinksText = [&](int from, int past) {
        for (auto close = closes.lower_bound(from); close != closes.end() && close->first < past; ++close) {
            if (close->second < from)
                return true;
        }
        return false;
    };
    int last = 0;
    for (int i = 0; i < text.size();) {
        const QChar c = text.at(i);
        const auto link = c == QLatin1Char('[') ? links.find(i) : links.end();
        if (link != links.end()) {
            const auto [close, paren] = link->second;
            out->append(text.mid(last, i + 1 - last));
            AppendWithFormulasInDollars(text.mid(i + 1, close - i - 1), out);
            last = close;
            i = paren + 1;
        } else if (c == QLatin1Char('<')) {
            i = PastTag(text, i);
        } else if (c == QLatin1Char('`')) {
            i = PastCodeSpan(text, i);
        } else if (c == QLatin1Char('$')) {
            const int past = PastFormula(text, i);
            i = past >= 0 ? past : i + 1;
        } else if (c == QLatin1Char('*') || c == QLatin1Char('~') || c == QLatin1Char('"')) {
            int innerStart = 0;
            int innerEnd = 0;
            int past = i;
            int run = i;
            while (run < text.size() && text.at(run) == c)
                ++run;
            // Of a run of three marks or more only the last two may open an
            // emphasis, as the page steps into the run: both when a pair
            // closes it, or else the last; the run of marks that closes it
            // opens nothing then ("***x*\\(*\\)", "****8*a**\\(*\\)"
            // and "***x***$*$" each end in a formula).
            const bool longRun = c != QLatin1Char('"') && run - i > 2;
            int opener = longRun ? run - 2 : i;
            bool inside = SpanInside(text, opener, &innerStart, &innerEnd, &past);
            if (longRun && !inside) {
                opener = run - 1;
                inside = SpanInside(text, opener, &innerStart, &innerEnd, &past);
            }
            if (!inside || outOfALinksText(opener, innerEnd)) {
                i = longRun ? run : i + 1;
                continue;
            }
            while (longRun && past < text.size() && text.at(past) == c)
                ++past;
            out->append(text.mid(last, innerStart - last));
            AppendWithFormulasInDollars(text.mid(innerStart, innerEnd - innerStart), out);
            last = innerEnd;
            i = past;
        } else if (c != QLatin1Char('\\')) {
            ++i;
        } else if (text.mid(i, 3) == QLatin1String("\\\\(") || text.mid(i, 3) == QLatin1String("\\\\[")) {
            const QLatin1String closer(text.at(i + 2) == QLatin1Char('(') ? "\\\\)" : "\\\\]");
            const int close = UnescapedCloser(text, i + 3, closer);
            if (close < 0 || overALinksClose(i, close)) {
                i += 2; // an escaped backslash
                continue;
            }
            const QLatin1String dollars(closer == QLatin1String("\\\\]") ? "$$" : "$");
            out->append(text.mid(last, i - last)).append(dollars);
            // Its dollars are escaped: in dollars they would end it early
            // ("\\([$]:s\\)[~]( '" over "[')" holds a link of a title).
            out->append(WithMarkEscaped(text.mid(i + 3, close - i - 3).toString(), QLatin1Char('$'))).append(dollars);
            i = last = close + 3;
        } else {
            i += i + 1 < text.size() && IsEscapable(text.at(i + 1)) ? 2 : 1;
        }
    }
    out->append(text.mid(last));
}

// A table row's cells, each a text of its own. The page parts a row at as
// many pipes as its `columns` take; the rest of the row is its last cell's
// ("| \\\\[|\\\\] |" under one column is a cell of one formula).
void AppendCellsWithFormulasInDollars(const QString &row, int columns, QString *out)
{
    const int first = FirstMark(row) == QLatin1Char('|') ? 1 : 0;
    const std::vector<int> pipes = CellPipes(row);
    int cell = 0;
    for (size_t n = 0; n < pipes.size() && n < size_t(first + columns - 1); ++n) {
        const int i = pipes[n];
        AppendWithFormulasInDollars(QStringView(row).mid(cell, i - cell), out);
        out->append(QLatin1Char('|'));
        cell = i + 1;
    }
    AppendWithFormulasInDollars(QStringView(row).mid(cell), out);
}

// `columns`: of the table each row line stands in.
QString WithFormulasInDollars(
    const QStringList &lines, const std::vector<LineKind> &kinds, const std::vector<int> &columns)
{
    QString out;
    QString text; // the open paragraph or item text, over its lines
    bool open = false;
    int quotes = 0; // that the text's first line opens with
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const LineKind kind = kinds[i];
        // A line of other white space ("\f") is text, which goes on; one of
        // quote markers alone is a quote's blank line, which ends it.
        const bool quoteBlank = IsQuotesBlankLine(line);
        const bool blank = IsBlankRun(line.midRef(0)) || quoteBlank;
        // A deeper quote opens a text of its own ("\\(" over ">\\)").
        const bool goesOn = (kind == LineKind::Text && !blank) || kind == LineKind::EmptyItem;
        // An underline makes a heading of the text above and ends it
        // ("\\(" over "--" over "\\)" holds no formula).
        static const QRegularExpression underline(QStringLiteral("^(?: {0,3}> ?)*+ {0,3}(?:=+|-+)[ \\t]*$"));
        const bool sameText = open && goesOn && LeadingQuoteMarkers(line) <= quotes;
        const bool underlines = sameText && underline.match(line).hasMatch();
        if (sameText && !underlines) {
            text += QLatin1Char('\n') + line;
            continue;
        }
        AppendWithFormulasInDollars(text, &out);
        text.clear();
        if (i > 0)
            out += QLatin1Char('\n');
        // A text ends before the next block: the link or code span a later
        // step looks for ends there too ("`" over "- [`]( '')", "[a](" over
        // ">" over "> u)"). So does a table's row ("<m" over "[>]( '')" in
        // a table is text, then a link of an empty title).
        const bool afterRow = i > 0 && kinds[i - 1] == LineKind::Row;
        if ((open || afterRow) && (!blank || quoteBlank))
            out += QLatin1Char('\n');
        open = !blank && !underlines && (kind == LineKind::Text || kind == LineKind::Opens);
        quotes = LeadingQuoteMarkers(line);
        if (open)
            text = line;
        else if (kind == LineKind::Row)
            AppendCellsWithFormulasInDollars(line, columns[i], &out);
        else if (kind == LineKind::Heading)
            AppendWithFormulasInDollars(line, &out);
        else
            out += line;
    }
    AppendWithFormulasInDollars(text, &out);
    return out;
}

// The page nests blocks 16 deep, a quote a level and a list item three.
// Where the text after the containers opening `line` starts, when they
// nest 16 deep or more (`depth`; -1 when less): past 16 the rest is read as
// no block ("```X" after nine quotes, an item and five quotes is text).
// An item's paragraph is read at the item's level, so the text of an item
// 16 deep is within the limit (its heading, a level more, is not).
int NestingLimitEnd(const QString &line, int *depth)
{
    static const QRegularExpression heading(QStringLiteral("^#{1,6}(?:[ \\t]|$)"));
    *depth = 0;
    int i = 0;
    bool item = false; // the last container is an item
    while (*depth <= 16) {
        int k = i;
        while (k < line.size() && k - i < 3 && line.at(k) == QLatin1Char(' '))
            ++k;
        if (k < line.size() && line.at(k) == QLatin1Char('>')) {
            i = k + (line.midRef(k + 1, 1) == QLatin1String(" ") ? 2 : 1);
            *depth += 1;
            item = false;
            continue;
        }
        int digits = k;
        while (digits < line.size() && digits - k < 10 && IsAsciiDigit(line.at(digits)))
            ++digits;
        const bool bullet = digits == k && k < line.size()
            && (line.at(k) == QLatin1Char('-') || line.at(k) == QLatin1Char('+') || line.at(k) == QLatin1Char('*'));
        const bool number = digits > k && digits - k <= 9 && digits < line.size()
            && (line.at(digits) == QLatin1Char('.') || line.at(digits) == QLatin1Char(')'));
        int end = bullet ? k + 1 : number ? digits + 1 : -1;
        if (end < 0 || (end < line.size() && !IsLineSpace(line.at(end)))
            || (end == line.size() && !bullet && line.at(digits) == QLatin1Char(')')))
            break;
        while (end < line.size() && IsLineSpace(line.at(end)))
            ++end;
        i = end;
        *depth += 3;
        item = true;
    }
    if (*depth == 16 && item && !heading.match(line.midRef(i)).hasMatch())
        return -1;
    return *depth >= 16 ? i : -1;
}

// At the limit the page reads no span, nor on a lazy line (`lazy`: a line
// of text) of a paragraph there ("g" over "<hai:>"); `deep` tells whether
// the line above is one. It still reads the blocks the last level holds (a
// fence's line 16 deep opens one), none past it. Such a lazy line
// (`lazyText`) opens no block either: "<~~~K" under it is no fence. With
// `numbers`, the list numbers opening the line are dropped.
QString PastTheNestingLimit(const QString &line, bool numbers, bool lazy, bool *deep, bool *lazyText)
{
    int depth = 0;
    const int limit = NestingLimitEnd(line, &depth);
    const QString text = numbers ? WithoutListNumbers(line) : line;
    if (limit >= 0) {
        const QString rest = line.mid(limit);
        *deep = lazy && !rest.trimmed().isEmpty();
        *lazyText = depth > 16;
        if (depth == 16 && MayOpenFence(rest) && IsAFenceLineUpTo(rest, false))
            return text;
        const QString containers = line.left(limit);
        return (numbers ? WithoutListNumbers(containers) : containers) + AsTextOfNoSpans(rest);
    }
    *deep = *deep && lazy && !line.trimmed().isEmpty();
    *lazyText = *deep;
    return *deep ? AsTextOfNoSpans(text) : text;
}

QString Normalised(const QString &markdown)
{
    const QString lines
        = WithBreakMarksAsLineEnds(WithIndentingTabsExpanded(WithoutReferenceSyntax(WithLineFeeds(markdown))));
    const auto fenced = FencedRanges(lines);
    auto fence = fenced.begin();
    QStringList kept;
    std::vector<LineKind> kinds;
    std::vector<int> rowColumns; // of each line's table
    QString before;
    int depth = -1; // the quotes the open table stands in; -1 outside a table
    int columns = 0; // of the table
    bool deep = false; // the line above is a paragraph's past the nesting limit
    ContinuationLines continuation;
    int start = 0;
    for (const QString &line : lines.split(QLatin1Char('\n'))) {
        while (fence != fenced.end() && fence->second < start)
            ++fence;
        // Lines of fenced code are neither rows nor underlines.
        const bool code = fence != fenced.end() && fence->first < start;
        const bool fenceLine = code || (fence != fenced.end() && fence->first == start);
        start += line.size() + 1;
        const int item = continuation.item(); // of the lines above
        const bool quotedCode = QuotedIndentedCode(line.left(QuoteAndBlankPrefix(line)), continuation);
        const bool underParagraph = continuation.inParagraph();
        const bool continues = continuation.continues(line, code);
        QString cells = line; // less the table's quote markers
        if (depth >= 0 && (code || !TakeQuoteMarkers(&cells, depth) || EndsTable(cells)))
            depth = -1;
        // Inside a table a line like an underline is a row.
        const bool underline = !code && !continues && depth < 0 && IsTableUnderline(line, before);
        if (underline) {
            depth = QuoteDepth(line);
            TakeQuoteMarkers(&cells, depth);
            columns = CellCount(cells);
        } else if (code || !IsRule(line)) {
            const QString row = depth >= 0
                ? line.left(line.size() - cells.size()) + WithoutEmptyExtraCells(cells, columns)
                : line;
            LineKind kind = continues ? LineKind::Text : KindOf(line, fenceLine, depth >= 0);
            // An empty item less indented than the text of the item above
            // leaves that item, so it breaks no paragraph of it: it opens an
            // item of its own ("- a" over "*" over "\\)").
            if (kind == LineKind::EmptyItem && item > 0 && LeadingBlanks(line) < item)
                kind = LineKind::Opens;
            // Four blanks past the item's text or a quote's marker make code
            // of the line, or more of a paragraph ("    ```H", ">     ~~~L"):
            // its list markers are text ("#" over "    1.").
            const bool indentedCode = LeadingBlanks(line) >= std::min(item, continuation.item()) + 4 || quotedCode;
            // Indented code holds no formula, as md1's fenced code does not:
            // "\\(" in it is text ("    \\(\\)" is code).
            if (indentedCode && !underParagraph && kind != LineKind::Row)
                kind = LineKind::Code;
            bool lazyText = false; // past the nesting limit
            const QString text
                = PastTheNestingLimit(row, !(continues || code || indentedCode), kind == LineKind::Text, &deep, &lazyText);
            const bool header = MayOpenFence(line) && IsMarkedTableHeader(lines, start - 1, line);
            kept << (code || continues || indentedCode || header || lazyText || CodeAfterAnItemsMarker(line)
                        ? text
                        : WithFenceInfoFolded(text));
            kinds.push_back(kind);
            rowColumns.push_back(columns);
        } else {
            // A rule ends the paragraph above it: left out, it joined that
            // paragraph to the text under it, and a link's title over it
            // ("[e]( '" over "***" over "')") came to stand.
            kept << QString();
            kinds.push_back(LineKind::Text);
            rowColumns.push_back(columns);
        }
        before = line;
    }
    return WithTitlesDoubleQuoted(
        WithAutolinksSpelledOut(WithEntitiesDecoded(WithFormulasInDollars(kept, kinds, rowColumns))));
}

std::map<uint, int> ContentCount(const QString &markdown)
{
    std::map<uint, int> counts;
    for (const uint c : Normalised(markdown).toUcs4()) {
        if (c < 0x10000 && (QChar(c).isSpace() || kMarkupCharacters.contains(QChar(c))))
            continue;
        ++counts[c];
    }
    return counts;
}

QString Describe(uint c)
{
    return QStringLiteral("\"%1\" (U+%2)")
        .arg(QString::fromUcs4(&c, 1), QString::number(c, 16).toUpper().rightJustified(4, '0'));
}

} // namespace

QString checkNoLoss(const QString &md0, const QString &md1)
{
    const auto before = ContentCount(md0);
    const auto after = ContentCount(md1);
    QStringList lost;
    for (const auto &[c, count] : before) {
        const auto found = after.find(c);
        const int kept = found == after.end() ? 0 : found->second;
        if (kept < count)
            lost << QStringLiteral("%1 of %2 %3").arg(count - kept).arg(count).arg(Describe(c));
    }
    if (lost.isEmpty())
        return QString();
    const int shown = 3;
    QString text = QStringLiteral("md1 lacks ") + QStringList(lost.mid(0, shown)).join(", ");
    if (lost.size() > shown)
        text += QStringLiteral(" and %1 more").arg(lost.size() - shown);
    return text;
}

} // namespace pennaro::roundtrip
