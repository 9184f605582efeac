#include "h2mspanwriter.h"

#include "h2mwriter.h"
#include "parser/mdparser.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <unordered_map>

QString markdownFence(const QString &text, QChar c, int minimum)
{
    int longest = 0;
    int run = 0;
    for (QChar ch : text) {
        run = ch == c ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return QString(std::max(minimum, longest + 1), c);
}

namespace {

// A reader takes a backslash in a destination as an escape (this program's
// before any character, others before punctuation and the ")" or ">" that
// ends it): every backslash is doubled, so that the address reads back whole.
QString WithBackslashesKept(QString href)
{
    return href.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
}

// True when every ")" closes an earlier "(" and every "(" is closed: only
// then does a reader end the destination at the ")" that closes the link.
bool BalancedParentheses(const QString &href)
{
    int depth = 0;
    for (QChar c : href) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth < 0)
            return false;
    }
    return depth == 0;
}

// Each of `characters` in `text` behind a backslash.
QString Escaped(QString text, const QString &characters)
{
    for (int i = text.size() - 1; i >= 0; --i) {
        if (characters.contains(text.at(i)))
            text.insert(i, QLatin1Char('\\'));
    }
    return text;
}

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

// A quote after a blank opens a title for this reader: one of the address's
// own is escaped (an escaped quote follows a backslash, no blank).
QString QuotesAfterBlanksEscaped(QString destination)
{
    for (int i = destination.size() - 1; i > 0; --i) {
        const QChar c = destination.at(i);
        if ((c == QLatin1Char('\'') || c == QLatin1Char('"')) && IsBlank(destination.at(i - 1)))
            destination.insert(i, QLatin1Char('\\'));
    }
    return destination;
}

// An address's lines after its first stand at line starts of the page, and
// the load drops the line feed that may stand before an address, so that its
// second line can come right under the block's first line. A line that would
// read as block syntax there gets a backslash, which the address loses on
// the next load: before its first character where that opens a heading, a
// quote, an item, a rule or an underline, a fence, an HTML block, a table's
// underline (with the line above, a table) or a definition's "[id]:" (taken
// out of the page, it cut the link, which was text then); before the dot of
// an item's "1.". A line of "[]:" defines nothing, and the page keeps it as
// text, as typed: the marks on its line after the link would show as typed
// too. It is escaped where `emptyLabels` asks, and so is the address's last
// line when it opens with "[" and holds no "]" where `definitionAfter` says
// that the first "]" after the link on that line (escaped or not) is
// followed by ":": that makes the line one of the page's definition-like
// lines, kept as typed. A line indented four columns or more carries on the
// block, whatever it holds: only a table's underline and a definition are
// looked for there, as always. Returns where in `line` (its indent left
// out) the backslash goes, or -1.
int BlockSyntaxEscapeAt(const QString &line, bool indented, bool emptyLabels, bool definitionAfter)
{
    if (line.isEmpty())
        return -1;
    static const QRegularExpression tableUnderline(QStringLiteral("^[-|:][-|: \\t]*$"));
    static const QRegularExpression definition(QStringLiteral("^\\[[^\\]]+\\]:"));
    static const QRegularExpression opening(QStringLiteral(
        "^(>|#{1,6}([ \\t]|$)|[-+*]([ \\t]|$)|([-*_])([ \\t]*\\4){2,}[ \\t]*$|(-+|=+)[ \\t]*$"
        "|`{3}|~{3}|<[A-Za-z/!?])"));
    static const QRegularExpression firstItem(QStringLiteral("^0*1\\.([ \\t]|$)"));
    const QChar first = line.at(0);
    if (first == QLatin1Char('['))
        return definition.match(line).hasMatch()
                || (emptyLabels && line.startsWith(QLatin1String("[]:")))
                || (definitionAfter && !line.contains(QLatin1Char(']')))
            ? 0
            : -1;
    if (line.contains(QLatin1Char('|')) && line.contains(QLatin1Char('-'))
        && tableUnderline.match(line).hasMatch())
        return 0;
    if (indented)
        return -1;
    if (first == QLatin1Char('0') || first == QLatin1Char('1')) {
        const QRegularExpressionMatch item = firstItem.match(line);
        return item.hasMatch() ? item.capturedStart(1) - 1 : -1;
    }
    return opening.match(line).hasMatch() ? 0 : -1;
}

QString BlockLikeLinesEscaped(QString destination, bool emptyLabels, bool definitionAfter = false)
{
    for (int from = destination.indexOf(QLatin1Char('\n')); from >= 0;
         from = destination.indexOf(QLatin1Char('\n'), from + 1)) {
        int at = from + 1;
        int column = 0;
        for (; at < destination.size(); ++at) {
            const QChar c = destination.at(at);
            if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
                break;
            column = c == QLatin1Char('\t') ? column + 4 - column % 4 : column + 1;
        }
        const int lineEnd = destination.indexOf(QLatin1Char('\n'), at);
        const int escape = BlockSyntaxEscapeAt(destination.mid(at, lineEnd < 0 ? -1 : lineEnd - at),
            column >= 4, emptyLabels, definitionAfter && lineEnd < 0);
        if (escape >= 0)
            destination.insert(at + escape, QLatin1Char('\\'));
    }
    return destination;
}

// Whether the first line of `text`, standing at a line start in a block's
// text, opens no block there.
bool OpensNoBlock(const QString &text)
{
    const QString line = QLatin1Char('\n') + text.left(text.indexOf(QLatin1Char('\n')));
    return BlockLikeLinesEscaped(line, true) == line;
}

// Whether the first line of `code`, standing at a line start after the
// line feed that opens the code, reads back as it stands though it opens a
// line of "[]:": the page keeps that line as typed, and the escapes of its
// marks are dropped again inside code, unless they split a backtick run or
// the code's closing backtick stands where the line's address goes.
bool KeptAsTypedInCode(const QString &code)
{
    const QString line = code.left(code.indexOf(QLatin1Char('\n')));
    return line.startsWith(QLatin1String("[]:")) && !line.contains(QLatin1Char('`'))
        && !line.mid(3).trimmed().isEmpty();
}

// Whether `code`, whose first "]" is followed by ":" on the line a link
// opens, written with a blank of padding on each side, leaves that line no
// definition: the address after the ":" must end before the code's closing
// backtick, which follows it then where a title's quote or parenthesis would
// have to.
bool PaddingEndsDefinitionHead(const QString &code)
{
    const int lineEnd = code.indexOf(QLatin1Char('\n'));
    const QStringView line = QStringView(code).left(lineEnd < 0 ? code.size() : lineEnd);
    const int colon = line.indexOf(QLatin1Char(']')) + 1;
    if (lineEnd >= 0 || colon <= 0 || colon >= line.size() || line.at(colon) != QLatin1Char(':'))
        return false;
    int at = colon + 1;
    while (at < line.size() && IsBlank(line.at(at)))
        ++at;
    if (at == line.size())
        return false; // the address would start at the closing backtick
    while (at < line.size() && !IsBlank(line.at(at)))
        ++at;
    while (at < line.size() && IsBlank(line.at(at)))
        ++at;
    return at == line.size() || !QStringLiteral("'\"(").contains(line.at(at));
}

// Whether an address line of `href` after its first is one of "[]:", which
// only a link with more of its block after it escapes.
bool HoldsLineOfNoLabel(const QString &href)
{
    return href.contains(QLatin1Char('\n'))
        && BlockLikeLinesEscaped(href, true) != BlockLikeLinesEscaped(href, false);
}

// True when WrittenDestination() would leave `href` as it is: most
// addresses, told by one look at each character (every link of a page is
// written this way, some more than once).
bool IsPlainDestination(const QString &href)
{
    const bool special = std::any_of(href.begin(), href.end(), [](QChar c) {
        return c == QLatin1Char('\\') || c == QLatin1Char('(') || c == QLatin1Char(')')
            || IsBlank(c);
    });
    return !special && !href.startsWith(QLatin1Char('<')) && !href.endsWith(QLatin1Char('>'));
}

// Whether `title` in `quote`s reads back whole here: this reader ends a
// title at the last quote before the first ")" after its first closing
// quote, so a ")" after a quote of the title's own ends it early. The
// search passes over quotes and parentheses behind a backslash, which the
// title keeps: `")'\)` reads back in single quotes.
bool TitleReadsBackIn(const QString &title, QChar quote)
{
    bool escaped = false;
    bool closed = false;
    for (const QChar c : title) {
        if (!escaped && c == quote)
            closed = true;
        else if (!escaped && closed && c == QLatin1Char(')'))
            return false;
        escaped = !escaped && c == QLatin1Char('\\');
    }
    return true;
}

// A backslash ending a title would escape its closing quote, and the link
// would read back as text: one more keeps the quote closing it (readers
// that take escapes in titles read the pair as the one).
QString WithEndingBackslashPaired(QString title)
{
    int run = 0;
    while (run < title.size() && title.at(title.size() - 1 - run) == QLatin1Char('\\'))
        ++run;
    if (run % 2)
        title += QLatin1Char('\\');
    return title;
}

// A title in double quotes, or in single ones when it holds double quotes
// (or `singleWanted`) and no single one: every reader ends it at the first
// matching quote. A title holding both is in the quotes that this reader
// reads it back in.
QString QuotedTitle(const QString &text, bool singleWanted)
{
    const QString title = WithEndingBackslashPaired(text);
    const QChar doubleQuote = QLatin1Char('"');
    const QChar singleQuote = QLatin1Char('\'');
    const bool single
        = (singleWanted || title.contains(doubleQuote)) && !title.contains(singleQuote);
    QChar quote = single ? singleQuote : doubleQuote;
    const QChar other = single ? doubleQuote : singleQuote;
    if (!TitleReadsBackIn(title, quote) && TitleReadsBackIn(title, other))
        quote = other;
    return quote + title + quote;
}

// Whether the last line of `title`, after its first, opens with "[" (after
// up to three blanks), as a definition's line does.
bool EndsWithBracketLine(const QString &title)
{
    const int lineEnd = title.lastIndexOf(QLatin1Char('\n'));
    if (lineEnd < 0)
        return false;
    int first = lineEnd + 1;
    while (first < title.size() && first - lineEnd <= 3 && title.at(first) == QLatin1Char(' '))
        ++first;
    return first < title.size() && title.at(first) == QLatin1Char('[');
}

// A title takes no escapes. Where its last line opens with "[", a "]:" on
// that line, in the title or after the link, makes the line one the page
// keeps as text, with its double quotes escaped, which then close no
// title: a single quote still does.
QString WithTitle(const QString &destination, const QString &title)
{
    return title.isEmpty()
        ? destination
        : destination + QLatin1Char(' ') + QuotedTitle(title, EndsWithBracketLine(title));
}

// In a table cell the row is split at the first "|" after an unclosed code
// span, even one in a link's address: there each is escaped, and the
// address reads it back as "|" (backslashes of the address are doubled
// where it is not plain).
QString WithCellBarsEscaped(const QString &destination, bool inCell)
{
    return inCell ? Escaped(destination, QStringLiteral("|")) : destination;
}

// Whether `text`, written as it stands, holds a "<" that this reader
// takes for the start of a tag (a letter or digit after it, or "/" and
// one; no backslash before it) with no ">" after it: the tag then runs on
// to the next ">" written after the text, wherever that stands in the
// block.
bool LeavesTagOpen(QStringView text)
{
    const auto isName = [&](int at) {
        return at < text.size() && text.at(at).unicode() < 128 && text.at(at).isLetterOrNumber();
    };
    const int lastClose = text.lastIndexOf(QLatin1Char('>'));
    for (int at = text.indexOf(QLatin1Char('<'), lastClose + 1); at >= 0;
         at = text.indexOf(QLatin1Char('<'), at + 1)) {
        int backslashes = 0;
        while (at - backslashes > 0 && text.at(at - backslashes - 1) == QLatin1Char('\\'))
            ++backslashes;
        const bool slash = at + 1 < text.size() && text.at(at + 1) == QLatin1Char('/');
        if (backslashes % 2 == 0 && isName(slash ? at + 2 : at + 1))
            return true;
    }
    return false;
}

// An address with blanks or parentheses is written in angle brackets (its
// own angle brackets escaped), and parentheses that do not pair up are
// escaped: every reader then ends the address where this one does. After a
// tag left open (`tagOpen`) the closing ">" would end the tag, and the link
// or picture whose "](" the tag swallowed would be lost: the parentheses
// are escaped then, and blanks inside the address left bare, which this
// reader reads as the address's (one opening or ending with a blank, or
// ending with ">", has no other writing).
QString WrittenDestination(
    const QString &href, bool emptyLabels, bool definitionAfter, bool tagOpen = false)
{
    const bool paired = BalancedParentheses(href);
    QString destination = WithBackslashesKept(href);
    // A ">" that ends the address would be taken for the closing bracket.
    const bool bracketed = href.contains(QLatin1Char(' '))
        || (paired && href.contains(QLatin1Char('('))) || href.endsWith(QLatin1Char('>'));
    const bool bare = tagOpen && bracketed && !href.endsWith(QLatin1Char('>'))
        && !IsBlank(href.front()) && !IsBlank(href.back());
    if (!paired || bare)
        destination = Escaped(destination, QStringLiteral("()"));
    if (bracketed && !bare)
        destination
            = QLatin1Char('<') + Escaped(destination, QStringLiteral("<>")) + QLatin1Char('>');
    else if (destination.startsWith(QLatin1Char('<')))
        destination.prepend(QLatin1Char('\\'));
    return BlockLikeLinesEscaped(
        QuotesAfterBlanksEscaped(destination), emptyLabels, definitionAfter);
}

// Per length, whether `text` holds a run of that many backticks.
std::vector<bool> BacktickRunLengths(const QString &text)
{
    std::vector<bool> lengths(text.size() + 1, false);
    for (int i = text.indexOf(QLatin1Char('`')); i >= 0; i = text.indexOf(QLatin1Char('`'), i)) {
        int run = 0;
        while (i < text.size() && text.at(i) == QLatin1Char('`'))
            ++i, ++run;
        lengths[run] = true;
    }
    return lengths;
}

// The length of the first backtick run of a picture's `description` that
// no later run as long in it closes, the spans it closes passed over as
// the page's search for the description's end passes them (0 when every
// run it meets closes). The page ends the description at the first "]"
// after that run: a run of the address as long alone can still close it.
int UnclosedRunLength(const QString &description)
{
    int open = 0; // the length of the run waiting for its close, 0 when none
    for (int i = 0; i < description.size();) {
        if (description.at(i) != QLatin1Char('`')) {
            ++i;
            continue;
        }
        int backslashes = 0;
        while (i - backslashes > 0 && description.at(i - backslashes - 1) == QLatin1Char('\\'))
            ++backslashes;
        if (open == 0 && backslashes % 2) {
            // An escaped backtick opens nothing; one after it may.
            ++i;
            continue;
        }
        int end = i;
        while (end < description.size() && description.at(end) == QLatin1Char('`'))
            ++end;
        if (open == 0)
            open = end - i;
        else if (end - i == open)
            open = 0;
        i = end;
    }
    return open;
}

// A picture's description is written as it stands, and a run of its
// backticks opens a code span that the next run of as many closes, one of
// the address too, escaped or not (the page looks for the closing run
// past escapes): the picture is lost. The address's runs are written as no
// run of the description is long (`taken`): one backtick at a time, each
// escaped, where the description has no single backtick (backslashes of
// the address are doubled where it is not plain, so each added one
// escapes its backtick); else a run whole, or as two runs parted by an
// escaped backtick. Where no writing keeps a run apart from them all, it
// is kept apart from the run the description leaves open (`open`,
// UnclosedRunLength()), which alone reaches the address.
QString WithBackticksApart(const QString &destination, const std::vector<bool> &taken, int open)
{
    if (!taken[1])
        return Escaped(destination, QStringLiteral("`"));
    const auto apart = [&](int length) {
        return length >= static_cast<int>(taken.size()) || !taken[length];
    };
    QString written;
    int i = 0;
    while (i < destination.size()) {
        if (destination.at(i) != QLatin1Char('`')) {
            written += destination.at(i++);
            continue;
        }
        int run = 0;
        while (i + run < destination.size() && destination.at(i + run) == QLatin1Char('`'))
            ++run;
        i += run;
        int first = apart(run) ? run : 2;
        while (first < run - 1 && !(apart(first) && apart(run - first)))
            ++first;
        if (first >= run - 1 && !apart(run)) {
            // Each backtick escaped, unless single runs would close the
            // description's open one: the run whole then.
            written += open == 1 && run > 1
                ? QString(run, QLatin1Char('`'))
                : Escaped(QString(run, QLatin1Char('`')), QStringLiteral("`"));
            continue;
        }
        written += QString(first, QLatin1Char('`'));
        if (first < run)
            written += QStringLiteral("\\`") + QString(run - first - 1, QLatin1Char('`'));
    }
    return written;
}

} // namespace

QString markdownDestination(const QString &href, const QString &title, bool emptyLabels,
    bool definitionAfter, bool tagOpen)
{
    return WithTitle(IsPlainDestination(href)
            ? href
            : WrittenDestination(href, emptyLabels, definitionAfter, tagOpen),
        title);
}

QString markdownPictureDestination(const QString &href, const QString &title,
    const QString &description, bool inCell, bool tagOpen)
{
    // A picture's source is written before what follows it is known: an
    // address line of "[]:" is escaped wherever it stands, or the marks
    // after the picture on that line showed as typed.
    QString destination = IsPlainDestination(href)
        ? href
        : WrittenDestination(href, true, false, tagOpen || LeavesTagOpen(description));
    if (description.contains(QLatin1Char('`')))
        destination = WithBackticksApart(
            destination, BacktickRunLengths(description), UnclosedRunLength(description));
    return WithTitle(WithCellBarsEscaped(destination, inCell), title);
}

bool markdownLeavesTagOpen(QStringView markdown)
{
    return LeavesTagOpen(markdown);
}

QString continuationIndent(QStringView line)
{
    int columns = 0;
    for (const QChar c : line) {
        if (columns >= 4)
            return QString();
        if (c == QLatin1Char(' '))
            ++columns;
        else if (c == QLatin1Char('\t'))
            columns += 4 - columns % 4;
        else if (c.isLetter() || c == QLatin1Char('\\'))
            return QString();
        else
            break;
    }
    return columns >= 4 ? QString() : QString(4 - columns, QLatin1Char(' '));
}

namespace {

using Item = H2MInline::Item;
using Kind = H2MInline::Kind;

bool IsSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsAsciiAlphaNumeric(QChar c)
{
    const ushort u = c.unicode();
    return IsAsciiDigit(c) || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool IsAsciiPunct(QChar c)
{
    return c.unicode() < 128 && (c.isPunct() || c.isSymbol());
}

enum MarkerKind { LinkMarker, StrikeMarker, BoldMarker, ItalicMarker, CodeMarker };

struct Marker
{
    MarkerKind kind = LinkMarker;
    QString href;
    QString title;
    QString fence; // code only
    bool padded = false; // code only: a blank inside each fence
    bool endsWithItsLine = false; // code only: closed before a soft break
    int openedAt = 0; // output length before and after its opening text
    int openEnd = 0;
    bool odd = false; // link only: its parity
    bool spaced = false; // link only: a blank between "]" and "("

    bool same(const Marker &other) const
    {
        return kind == other.kind && href == other.href && title == other.title
            && odd == other.odd && spaced == other.spaced;
    }
};

// The markers of one run: at most one of each kind. Made for every run
// with a format, so held in place rather than on the heap.
class MarkerList
{
public:
    const Marker *begin() const { return markers_.data(); }
    const Marker *end() const { return markers_.data() + size_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Marker &operator[](size_t i) const { return markers_[i]; }
    void push_back(const Marker &marker)
    {
        Q_ASSERT(size_ < markers_.size());
        if (size_ < markers_.size())
            markers_[size_++] = marker;
    }

private:
    std::array<Marker, 5> markers_;
    size_t size_ = 0;
};

bool Contains(const MarkerList &markers, const Marker &marker)
{
    return std::any_of(
        markers.begin(), markers.end(), [&](const Marker &other) { return other.same(marker); });
}

bool SameMarkers(const MarkerList &a, const MarkerList &b)
{
    return a.size() == b.size() && std::all_of(a.begin(), a.end(), [&](const Marker &marker) {
        return Contains(b, marker);
    });
}

bool HasKind(const MarkerList &markers, MarkerKind kind)
{
    return std::any_of(
        markers.begin(), markers.end(), [&](const Marker &m) { return m.kind == kind; });
}

QString OpeningText(const Marker &marker)
{
    switch (marker.kind) {
    case LinkMarker:
        return QStringLiteral("[");
    case StrikeMarker:
        return QStringLiteral("~~");
    case BoldMarker:
        return QStringLiteral("**");
    case ItalicMarker:
        return QStringLiteral("*");
    case CodeMarker:
        return marker.fence;
    }
    return QString();
}

// `emptyLabels`, `definitionAfter` and `tagOpen` as for
// markdownDestination(); `inCell` when the link stands in a table cell.
QString ClosingText(
    const Marker &marker, bool emptyLabels, bool definitionAfter, bool inCell, bool tagOpen)
{
    if (marker.kind != LinkMarker)
        return OpeningText(marker);
    const QString destination
        = markdownDestination(marker.href, QString(), emptyLabels, definitionAfter, tagOpen);
    return (marker.spaced ? QStringLiteral("] (") : QStringLiteral("]("))
        + WithTitle(WithCellBarsEscaped(destination, inCell), marker.title) + QLatin1Char(')');
}

MarkerList MarkersOf(const H2MStyle &style, bool allowBold)
{
    MarkerList markers;
    if (style.link) {
        Marker link { LinkMarker, style.href, style.title, QString() };
        link.odd = style.linkOdd;
        link.spaced = style.linkSpaced;
        markers.push_back(link);
    }
    if (style.strike)
        markers.push_back({ StrikeMarker, QString(), QString(), QString() });
    if (style.bold && allowBold)
        markers.push_back({ BoldMarker, QString(), QString(), QString() });
    if (style.italic)
        markers.push_back({ ItalicMarker, QString(), QString(), QString() });
    if (style.code)
        markers.push_back({ CodeMarker, QString(), QString(), QString() });
    return markers;
}

bool IsBracketMark(QChar c)
{
    return c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('!');
}

// Whether `text` holds "![", looked for by its rarer first character.
bool HasPictureOpening(const QString &text)
{
    for (int at = text.indexOf(QLatin1Char('!')); at >= 0 && at + 1 < text.size();
         at = text.indexOf(QLatin1Char('!'), at + 1)) {
        if (text.at(at + 1) == QLatin1Char('['))
            return true;
    }
    return false;
}

// The picture sources in `text` ("![alt](address)" of no blank), as the
// document keeps a picture that could not be loaded.
QRegularExpressionMatchIterator PictureSourcesIn(const QString &text)
{
    static thread_local const QRegularExpression picture(
        QStringLiteral("!\\[[^\\]\\n]*\\]\\([^()\\s]*\\)"));
    return picture.globalMatch(text);
}

// Whether MarkersOf() gives any marker, without making them.
bool HasMarkers(const H2MStyle &style, bool allowBold)
{
    return style.link || style.strike || (style.bold && allowBold) || style.italic || style.code;
}

// A code that starts or ends with a backtick, or starts and ends with a
// blank (and is not blanks only), is written with one blank of padding on
// each side, which the reader takes off again.
bool NeedsCodePadding(const QString &code)
{
    if (code.startsWith(QLatin1Char('`')) || code.endsWith(QLatin1Char('`')))
        return true;
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\n'); };
    return code.size() >= 2 && blank(code.front()) && blank(code.back())
        && std::any_of(code.begin(), code.end(), [&](QChar c) { return !blank(c); });
}

// The characters of every escape the parser knows.
bool IsEscapable(QChar c)
{
    static const QString escapable = QStringLiteral("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");
    return escapable.contains(c);
}

// A link whose whole text is its address (or, for mail, the address after
// "mailto:") is written as an autolink, "<address>", as pages write them:
// nothing in it is escaped, as a reader takes an autolink literally.
bool IsAutolinkRun(const std::vector<H2MInline::Item> &items, size_t i)
{
    const H2MInline::Item &item = items[i];
    const H2MStyle &style = item.style;
    if (item.kind != H2MInline::Kind::Text || !style.link || !style.title.isEmpty() || style.bold
        || style.italic || style.strike || style.code || style.escape || style.raw)
        return false;
    const auto sameLink = [&](size_t j) {
        return j < items.size() && items[j].style.link && items[j].style.href == style.href
            && items[j].style.linkOdd == style.linkOdd;
    };
    if ((i > 0 && sameLink(i - 1)) || sameLink(i + 1))
        return false;
    static thread_local const QRegularExpression url(
        QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]{1,31}:[^\\s<>\\x{0}-\\x{1f}]*$"));
    static thread_local const QRegularExpression mail(QStringLiteral(
        "^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
        "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    if (item.text == style.href)
        return url.match(item.text).hasMatch();
    // Compared in place: most links are no mail address.
    const QLatin1String scheme("mailto:");
    return style.href.size() == scheme.size() + item.text.size() && style.href.startsWith(scheme)
        && style.href.midRef(scheme.size()) == item.text && mail.match(item.text).hasMatch();
}

std::vector<H2MInline::Item> WithAutolinks(std::vector<H2MInline::Item> items, size_t before)
{
    for (size_t i = 0; i < before; ++i) {
        if (!IsAutolinkRun(items, i))
            continue;
        items[i].kind = H2MInline::Kind::Atom;
        items[i].text = QLatin1Char('<') + items[i].text + QLatin1Char('>');
        items[i].style = H2MStyle();
    }
    return items;
}

// The index of the first picture in `items` whose description leaves a
// tag open (see LeavesTagOpen()), or the number of items. Until the block
// ends, the page reads a ">" written after it as the end of that tag, over
// the picture's "](": after it, the block writes none that it can help
// (no autolink, no address in angle brackets, a text's ">" as a
// reference).
size_t TagLeftOpenAt(const std::vector<H2MInline::Item> &items)
{
    for (size_t i = 0; i < items.size(); ++i) {
        const H2MInline::Item &item = items[i];
        if (item.kind == H2MInline::Kind::Atom && item.leavesTagOpen)
            return i;
    }
    return items.size();
}

// A formula opens with dollars or a backslash; a picture or an autolink
// with neither.
bool IsFormula(const Item &item)
{
    return item.kind == Kind::Atom
        && (item.text.startsWith(QLatin1Char('$')) || item.text.startsWith(QLatin1Char('\\')));
}

// Writes one block's items; all decisions that look past a single run live
// here. `minimal` and `shared` as for writeInlineItems().
class InlineSerializer
{
public:
    InlineSerializer(const std::vector<Item> &items, H2MWriter *writer, H2MInlineMode mode,
        bool minimal, bool shared)
        : items_(items)
        , writer_(writer)
        , mode_(mode)
        , minimal_(minimal)
        , shared_(shared)
    {
        counts_.fill(-1);
        buildFlatText();
        tagOpenAt_ = TagLeftOpenAt(items_);
    }

    // Every double quote of the text is escaped (see writeInlineItems()).
    void escapeEveryQuote() { everyQuote_ = true; }
    // The text's "[", "]" and "!" are escaped only where the minimal
    // writing escapes them (see writeInlineItems()).
    void keepBracketsAsTyped() { bracketsAsTyped_ = true; }

    void run()
    {
        lineStart_ = keepsLines();
        for (index_ = 0; index_ < items_.size(); ++index_)
            writeItem(items_[index_]);
        blockEnded_ = true;
        closeDownTo(0);
        // A paragraph keeps its trailing spaces; elsewhere they would run
        // into the syntax that follows.
        if (mode_ == H2MInlineMode::Paragraph)
            appendBlanks(pending_);
        else
            writer_->skipContent(pending_.size());
        if (mode_ == H2MInlineMode::Heading && writer_->text().endsWith(QLatin1Char('#')))
            writer_->appendText(QStringLiteral(" #")); // keeps a trailing '#' out of the marker
    }

private:
    void buildFlatText()
    {
        // One item's text is shared rather than copied.
        if (items_.size() > 1) {
            int size = 0;
            for (const Item &item : items_)
                size += item.kind == Kind::Text ? item.text.size() : 1;
            flat_.reserve(size);
        }
        starts_.reserve(items_.size());
        for (const Item &item : items_) {
            starts_.push_back(flat_.size());
            if (item.kind == Kind::Text)
                flat_ += item.text;
            else
                flat_ += item.kind == Kind::Atom ? QChar(QChar::ObjectReplacementCharacter)
                                                 : QChar(QLatin1Char('\n')); // either break
            if (IsFormula(item))
                hasFormula_ = true;
            if (item.kind == Kind::Text && !item.style.code) {
                hasStarMarkers_
                    |= item.style.italic || (item.style.bold && !isHeadingMode(mode_));
                hasStrike_ |= item.style.strike;
            }
        }
    }

    // Where a character is counted: in the block's plain text (not code,
    // not an escape); in its formulas, written as their source; or in all
    // it writes as it stands but that text: code, raw HTML, formulas,
    // pictures, addresses and titles. The page's searches for a closing
    // star or quote skip code spans and links, not formulas; the one for a
    // formula's closing "$" skips nothing.
    enum Counted { InPlainText, InFormulas, AsItStands };

    // How often `c` ("*", "$", a double quote or a backtick) stands
    // `where`: counted when first asked, as only the full escaping asks,
    // and only at such a character.
    int count(QChar c, Counted where) const
    {
        const int which = c == QLatin1Char('*') ? 0
            : c == QLatin1Char('$')             ? 1
            : c == QLatin1Char('"')             ? 2
                                                : 3;
        int &count = counts_[static_cast<size_t>(which * 3 + where)];
        if (count >= 0)
            return count;
        count = 0;
        for (const Item &item : items_)
            count += countIn(item, c, where);
        return count;
    }

    static int countIn(const Item &item, QChar c, Counted where)
    {
        const bool text = item.kind == Kind::Text;
        switch (where) {
        case InPlainText:
            return text && !item.style.code && !item.style.escape ? item.text.count(c) : 0;
        case InFormulas:
            return IsFormula(item) ? item.text.count(c) : 0;
        case AsItStands:
            return (item.kind == Kind::Atom || (text && item.style.code) ? item.text.count(c) : 0)
                + (item.style.link ? item.style.href.count(c) + item.style.title.count(c) : 0);
        }
        return 0;
    }

    bool boldAllowed() const { return !isHeadingMode(mode_); }
    // Whether the block's soft breaks stay line feeds (and each line's start
    // is escaped as a line start).
    bool keepsLines() const
    {
        return mode_ == H2MInlineMode::Paragraph || mode_ == H2MInlineMode::ListItem
            || mode_ == H2MInlineMode::SetextHeading;
    }

    void writeItem(const Item &item)
    {
        if (item.kind == Kind::Break) {
            writeBreak(item.style);
            return;
        }
        if (item.kind == Kind::SoftBreak) {
            writeSoftBreak(item.style);
            return;
        }
        QString core = item.text;
        QString lead;
        QString trail;
        if (item.kind == Kind::Text) {
            // The blanks at the edges of code are part of the code.
            const bool trim = !item.style.code;
            int b = 0;
            while (trim && b < core.size() && IsSpace(core.at(b)))
                ++b;
            int e = core.size();
            while (trim && e > b && IsSpace(core.at(e - 1)))
                --e;
            // Most runs have no blanks at their edges: nothing to cut.
            if ((b > 0 || e < core.size()) && blanksStayInLink(item.style, index_ + 1)) {
                b = b == core.size() ? 0 : b;
                e = core.size();
            }
            if (b > 0 && index_ > 0 && blanksStayInLink(item.style, index_ - 1))
                b = 0;
            if (b > 0 || e < core.size()) {
                lead = core.left(b);
                trail = core.mid(e);
                core = core.mid(b, e - b);
            }
            coreStart_ = starts_[index_] + b;
        }
        if (core.isEmpty() && item.kind == Kind::Text && !item.text.isEmpty()
            && linkOfBlanksAlone(item.style)) {
            writeLinkOfBlanks(item);
            return;
        }
        if (core.isEmpty()) {
            // Spaces between two runs keep their own format as far as
            // markers can: those the spaces lack end before them.
            closeMissing(item.style);
            pending_ += lead;
            return;
        }
        pending_ += lead;
        transition(item.style, core);
        if (item.kind == Kind::Atom)
            writeAtom(core);
        else
            writeCore(item, core);
        lineStart_ = false;
        pending_ = trail;
    }

    // Whether the blanks at an edge of a run of `style` stay in its link:
    // the run at `other`, next to them, is in another link to the same
    // address. Written outside both, they would part what reads as one link
    // ("[a ](u)[b](u)" and "[a](u) [b](u)" read apart). Emphasis inside the
    // link would close after them or open before them, where it cannot. A
    // line feed opening the other link is in it as well: the link opens
    // before it.
    bool blanksStayInLink(const H2MStyle &style, size_t other) const
    {
        if (!style.link || style.bold || style.italic || style.strike || other >= items_.size())
            return false;
        const Item &next = items_[other];
        return next.kind != Kind::Break && next.style.link
            && next.style.href == style.href
            && (next.style.linkOdd != style.linkOdd || next.style.title != style.title);
    }

    // Whether the run at index_, of `style`, is in a link whose runs in the
    // block hold blanks alone: such a link opens at no run, and was left out
    // with its address. The run of items in one link is looked over once.
    bool linkOfBlanksAlone(const H2MStyle &style)
    {
        if (!style.link)
            return false;
        const auto sameLink = [&](const Item &other) {
            return other.style.link && other.style.href == style.href
                && other.style.title == style.title && other.style.linkOdd == style.linkOdd;
        };
        if (index_ >= blankLinkEnd_) {
            size_t start = index_;
            while (start > 0 && sameLink(items_[start - 1]))
                --start;
            blankLinkEnd_ = index_;
            while (blankLinkEnd_ < items_.size() && sameLink(items_[blankLinkEnd_]))
                ++blankLinkEnd_;
            blankLink_ = std::none_of(items_.begin() + static_cast<std::ptrdiff_t>(start),
                items_.begin() + static_cast<std::ptrdiff_t>(blankLinkEnd_), [](const Item &item) {
                    return item.kind == Kind::Atom
                        || (item.kind == Kind::Text
                            && (item.style.code
                                || !std::all_of(item.text.begin(), item.text.end(), IsSpace)));
                });
        }
        return blankLink_;
    }

    // Whether the link of `style` is open.
    bool linkOpen(const H2MStyle &style) const
    {
        const Marker link = MarkersOf(style, boldAllowed())[0];
        return std::any_of(
            stack_.begin(), stack_.end(), [&](const Marker &open) { return open.same(link); });
    }

    // The page reads brackets around blanks alone as text: the first blank
    // of such a link (or the line feed of a soft break opening it) is
    // written as its reference, which reads as text.
    void writeLinkOfBlanks(const Item &item)
    {
        const bool opened = linkOpen(item.style);
        QString blanks = item.kind == Kind::SoftBreak ? QStringLiteral("\n") : item.text;
        transition(item.style, blanks);
        if (!opened && linkOpen(item.style)) {
            const QChar first = blanks.at(0);
            appendReference(first == QLatin1Char('\t') ? QStringLiteral("&#9;")
                    : first == QLatin1Char('\n')       ? QStringLiteral("&#10;")
                                                       : QStringLiteral("&#32;"));
            blanks.remove(0, 1);
        }
        appendBlanks(blanks);
        lineStart_ = false;
    }

    // A hard break: two spaces ending the line. In a heading, whose markdown
    // is one line, it is a space; a cell is one line too, and its blocks are
    // joined by the break that reads back as a new block of the cell.
    void writeBreak(const H2MStyle &style)
    {
        closeDownTo(keptOverBreak(style));
        writer_->skipContent(pending_.size());
        pending_.clear();
        if (mode_ == H2MInlineMode::Paragraph || mode_ == H2MInlineMode::ListItem) {
            writer_->appendText(QStringLiteral("  "));
            writer_->append(QStringLiteral("\n"));
            if (nextRawEndsTheBlock())
                writer_->appendText(continuationIndent(items_[index_ + 1].text));
            lineStart_ = true;
            continuationLine_ = true;
        } else if (inCell()) {
            writer_->appendText(QStringLiteral("<br/>"));
        } else {
            writer_->append(QStringLiteral(" "));
        }
    }

    // A soft break: the line feed the page was wrapped with, inside the
    // markers around it. The spaces before it are dropped, as a reader does.
    // One that would leave its line empty (a line feed written as a
    // character reference, or two of them) would end the block: it is
    // written as the reference.
    void writeSoftBreak(const H2MStyle &style)
    {
        // A link whose text is line feeds (and blanks) alone opens here,
        // or it was left out with its address.
        if (!style.code && linkOfBlanksAlone(style) && !linkOpen(style)) {
            writeLinkOfBlanks(items_[index_]);
            return;
        }
        closeMissing(style);
        const bool codeEndsWithItsLine = !stack_.empty() && stack_.back().endsWithItsLine;
        if (codeEndsWithItsLine)
            closeDownTo(stack_.size() - 1);
        // A line feed that opens a code span is written inside it: the
        // code opens before it (written after it, the code lost it). On a
        // line of nothing yet, a fence of three backticks would open fenced
        // code: there the line feed is a reference, as before.
        const bool inCode = !stack_.empty() && stack_.back().kind == CodeMarker;
        const bool opensCode = style.code && !inCode && !codeEndsWithItsLine
            && (!lineStart_
                || markdownFence(codeSpanText(QStringLiteral("\n")), QLatin1Char('`'), 1).size()
                    < 3);
        if (opensCode) {
            transition(style, QStringLiteral("\n"));
            lineStart_ = false;
        } else {
            openLinkBefore(style);
        }
        // A marker closed after the line feed (or the space a heading
        // writes) would follow a blank and close nothing: what the next
        // runs close is closed before it. Code going on past the line feed
        // is closed after it, and the others after its backtick.
        if (stack_.empty() || stack_.back().kind != CodeMarker)
            closeDownTo(keptWithEndingLink(index_, keptPastSoftBreak(index_), style));
        writer_->skipContent(pending_.size());
        pending_.clear();
        if (keepsLines() && lineStart_) {
            appendReference(QStringLiteral("&#10;"));
            lineStart_ = false;
        } else if (keepsLines()) {
            writer_->append(QStringLiteral("\n"));
            if (!stack_.empty() && stack_.back().kind == CodeMarker)
                writer_->appendText(continuationIndent(nextCodeLine(stack_.back())));
            else if ((style.raw && nextIsRaw()) || nextRawEndsTheBlock())
                writer_->appendText(continuationIndent(items_[index_ + 1].text));
            lineStart_ = true;
            continuationLine_ = true;
        } else {
            writer_->append(QStringLiteral(" "));
        }
    }

    // A line feed that opens a link's text is written inside the link:
    // the link opens before it (written after it, the link's text lost
    // it, and a link of the same address before it was taken for one with
    // it). Its other markers open after the line feed, as one before it
    // opens nothing. A link of nothing but line feeds (and blanks) opens
    // as a link of blanks does (writeLinkOfBlanks()).
    void openLinkBefore(const H2MStyle &style)
    {
        if (!style.link || index_ + 1 >= items_.size())
            return;
        const MarkerList wanted = MarkersOf(style, boldAllowed());
        const size_t keep = keptOpening(wanted, index_);
        const MarkerList opening = missing(wanted, keep);
        const Item &next = items_[index_ + 1];
        if (opening.empty() || opening[0].kind != LinkMarker || next.kind == Kind::SoftBreak
            || !Contains(MarkersOf(next.style, boldAllowed()), opening[0]))
            return;
        closeDownTo(keep);
        writePending();
        open(opening[0], QString(), false);
    }

    // The text of the code that opens with `core`, over the soft breaks
    // that keep it going: its fence and padding suit all of it. Code ends
    // where the markers around it change (a link's code before a line feed
    // after the link is a span of its own): counted on, its line seemed to
    // go on past the link, and the "[id]:" check let a definition through.
    QString codeSpanText(const QString &core) const
    {
        QString text = core;
        const MarkerList around = MarkersOf(items_[index_].style, boldAllowed());
        for (size_t i = index_ + 1; i < items_.size() && items_[i].style.code
             && SameMarkers(MarkersOf(items_[i].style, boldAllowed()), around);
             ++i) {
            if (items_[i].kind == Kind::SoftBreak)
                text += QLatin1Char('\n');
            else if (items_[i].kind == Kind::Text)
                text += items_[i].text;
            else
                break;
        }
        return text;
    }

    // What starts the line after a soft break inside code: the code's next
    // run, or the fence that closes it.
    QString nextCodeLine(const Marker &code) const
    {
        const size_t next = index_ + 1;
        if (next < items_.size() && items_[next].kind == Kind::Text && items_[next].style.code
            && !items_[next].text.isEmpty())
            return items_[next].text;
        return code.fence;
    }

    // Raw HTML goes on after the soft break: written as it is, its line
    // may need the blanks the load dropped, which kept it from reading as
    // a block ("<q\n    ```>").
    bool nextIsRaw() const
    {
        const size_t next = index_ + 1;
        return next < items_.size() && items_[next].kind == Kind::Text && items_[next].style.raw;
    }

    // Raw HTML opening the line after a break that opens an HTML block
    // there (of the kinds that end a paragraph) would end the block: the
    // line is indented as far as a line going on with the block may be.
    bool nextRawEndsTheBlock() const
    {
        if (!nextIsRaw())
            return false;
        const QByteArray line = restOfLine(starts_[index_ + 1]).toUtf8();
        const int kind = mdHtmlBlockKind(
            reinterpret_cast<const uint8_t *>(line.constData()), static_cast<size_t>(line.size()));
        return kind >= 1 && kind <= 6;
    }

    // Markers always nest in one order (link, strike, bold, italic, code):
    // the parser reads "**a*b* c**" but not "*a**b** c*", and code holds none.
    // A run keeps the markers it shares with the open ones from the
    // outermost on; the rest are closed and opened again.
    void transition(const H2MStyle &style, const QString &core)
    {
        // Plain text (most of a page) keeps and opens nothing.
        if (!HasMarkers(style, boldAllowed())) {
            closeDownTo(0);
            writePending();
            return;
        }
        const MarkerList wanted = MarkersOf(style, boldAllowed());
        const size_t keep = keptOpening(wanted, index_);
        const MarkerList opening = missing(wanted, keep);
        closeDownTo(keep);
        writePending();
        // Only code that opens here needs its text: a run of code already
        // open would walk the rest of its span again, once for each line.
        QString code = HasKind(opening, CodeMarker) ? codeSpanText(core) : QString();
        // Three backticks or more that open a line with none after them on
        // it open fenced code: such code ends with its line instead. The
        // fence is the one written, kept apart from the pictures' runs. A
        // link or emphasis opening before the code opens the line instead.
        const bool opensLine = lineStart_ && opening.size() == 1;
        const bool endsWithItsLine = opensLine && code.contains(QLatin1Char('\n'))
            && !code.left(code.indexOf(QLatin1Char('\n'))).contains(QLatin1Char('`'))
            && codeFence(code).size() >= 3;
        if (endsWithItsLine)
            code = code.left(code.indexOf(QLatin1Char('\n')));
        for (const Marker &marker : opening)
            open(marker, code, endsWithItsLine);
    }

    // Writes the opening of `marker` and pushes it; `code` and
    // `endsWithItsLine` as the code a code marker opens stands.
    void open(Marker marker, const QString &code, bool endsWithItsLine)
    {
        marker.endsWithItsLine = marker.kind == CodeMarker && endsWithItsLine;
        if (marker.kind == CodeMarker)
            marker.fence = codeFence(code);
        marker.openedAt = writer_->text().size();
        if (marker.kind == LinkMarker && opensDefinitionLikeLine()) {
            definitionLikeLineAt_ = marker.openedAt;
            headCheckedTo_ = marker.openedAt;
        }
        writer_->appendText(OpeningText(marker));
        // Code that may end the "[id]:" of a definition on the line a
        // link opens goes on the next line, after a line feed that the
        // reader takes off as padding (with a blank after the code). Where
        // that line would open a block, the blank of padding before the
        // closing backtick may end the definition's address inside the code
        // instead, with no title after it.
        const bool endsHead = marker.kind == CodeMarker && !minimal_ && !endsWithItsLine
            && endsDefinitionHeadInside(code);
        // Where the blank cannot, and the code's first line is one of a
        // definition itself ("[J]:T"), that line goes on the next line too:
        // inside the code opened above it the reader takes no definition.
        const bool definitionLine = endsHead && code.startsWith(QLatin1Char('['));
        const bool headCut = endsHead && !OpensNoBlock(code) && !KeptAsTypedInCode(code)
            && PaddingEndsDefinitionHead(code);
        const bool overLine = endsHead && !headCut
            && (OpensNoBlock(code) || KeptAsTypedInCode(code) || definitionLine);
        marker.padded
            = marker.kind == CodeMarker && (overLine || headCut || NeedsCodePadding(code));
        if (marker.padded)
            writer_->appendText(overLine ? QStringLiteral("\n") : QStringLiteral(" "));
        marker.openEnd = writer_->text().size();
        stack_.push_back(marker);
        if (marker.kind != CodeMarker)
            lineStart_ = false;
    }

    // How many of the open markers stay open for the run at `at`, with the
    // `wanted` ones, as it is written. The parser ends a bold at the first
    // two stars of "***": an italic opened inside it and closed with it
    // ("**a*b***") would read as the bold "a*b" and a star. The bold is
    // closed and opened again with the italic, as one "***"
    // ("**a*****b***").
    size_t keptOpening(const MarkerList &wanted, size_t at) const
    {
        size_t keep = keptFor(wanted, at);
        if (keep > 0 && stack_[keep - 1].kind == BoldMarker
            && HasKind(missing(wanted, keep), ItalicMarker) && italicClosesWithBold(keep, at))
            --keep;
        return keep;
    }

    // How many of the open markers, from the outermost, stay open for the
    // run at `at` with the `wanted` ones; the others are closed before it.
    size_t keptFor(const MarkerList &wanted, size_t at) const
    {
        size_t keep = keptOutsideLink(wanted, keptPrefix(wanted), at);
        MarkerList opening = missing(wanted, keep);
        // Code holds no markers, and the parser reads no bold that opens
        // right inside an italic: both are closed before such a marker opens.
        // A link's text is read on its own, so a bold opening in a link
        // inside an italic opens inside no italic.
        for (size_t i = 0; i < keep && !opening.empty(); ++i) {
            const bool blocks = stack_[i].kind == CodeMarker
                || (stack_[i].kind == ItalicMarker && HasKind(opening, BoldMarker)
                    && !linkOpenInside(i, keep));
            if (blocks) {
                keep = i;
                opening = missing(wanted, keep);
            }
        }
        return keptWhole(keep);
    }

    // Whether a link is among the open markers after the one at `outer`,
    // up to `keep`.
    bool linkOpenInside(size_t outer, size_t keep) const
    {
        for (size_t i = outer + 1; i < keep; ++i) {
            if (stack_[i].kind == LinkMarker)
                return true;
        }
        return false;
    }

    // A link opened inside markers that a later run of its text lacks (a
    // picture or a formula has no emphasis of its own) was closed before
    // that run with them and opened again after it: two links where the
    // page had one. Of the first `keep` open markers, those that some run
    // of the link opening at `at` lacks close before it instead, so that
    // the link stays whole outside them.
    size_t keptOutsideLink(const MarkerList &wanted, size_t keep, size_t at) const
    {
        const MarkerList opening = missing(wanted, keep);
        const auto link = std::find_if(opening.begin(), opening.end(),
            [](const Marker &marker) { return marker.kind == LinkMarker; });
        if (keep == 0 || link == opening.end())
            return keep;
        for (size_t j = at; j < items_.size() && keep > 0; ++j) {
            const MarkerList markers = MarkersOf(items_[j].style, boldAllowed());
            if (!Contains(markers, *link))
                break;
            for (size_t i = 0; i < keep; ++i) {
                if (!Contains(markers, stack_[i]))
                    keep = i;
            }
        }
        return keep;
    }

    // "***" opens bold and italic as one: closing only the italic would
    // leave a run the parser reads differently ("***a*\nb**" as a star and
    // the bold "a*\nb"). Of `keep` open markers, the bold goes too then.
    size_t keptWhole(size_t keep) const
    {
        if (keep > 0 && keep < stack_.size() && stack_[keep - 1].kind == BoldMarker
            && stack_[keep].kind == ItalicMarker
            && stack_[keep - 1].openEnd == stack_[keep].openedAt)
            --keep;
        return keep;
    }

    // How many of the open markers stay open over blanks or a soft break
    // with the `wanted` ones, which open none.
    size_t keptOverBlanks(const MarkerList &wanted) const
    {
        return keptWhole(keptPrefix(wanted));
    }

    // Whether an italic opening at index_ inside the first `outer` open
    // markers (the innermost a bold) closes together with the bold: the
    // first later run that drops the italic drops the bold too, or none
    // does before the block ends or a break closes all. Blanks write
    // nothing before the markers the next run closes, nor does a line feed
    // before those that the run after it closes: an italic dropped there
    // closes with those too, and so it does where the next run opens an
    // italic again that closes with the bold, which is then closed and
    // opened again before it ("**a*b* *c*" then a formula: "*b***" read as
    // the bold "a*b" and a star). Italics apart by blanks alone ask it of
    // one another along the block: the answers are kept while the same
    // markers stand open, so that each run is looked at once.
    bool italicClosesWithBold(size_t outer, size_t at) const
    {
        std::vector<int> open;
        open.reserve(stack_.size());
        for (const Marker &marker : stack_)
            open.push_back(marker.openedAt * 8 + marker.kind);
        std::vector<size_t> asked;
        bool closes = true;
        for (;;) {
            const auto known = closesWithBold_.find(at);
            if (known != closesWithBold_.end() && known->second.outer == outer
                && known->second.open == open) {
                closes = known->second.closes;
                break;
            }
            asked.push_back(at);
            size_t next = 0;
            closes = italicClosesWithBoldUpTo(outer, at, &next);
            if (!next)
                break;
            at = next;
        }
        for (const size_t a : asked)
            closesWithBold_[a] = { open, outer, closes };
        return closes;
    }

    // italicClosesWithBold() up to the next italic that opens after blanks
    // alone: *next is set to its run then, whose answer is the one.
    bool italicClosesWithBoldUpTo(size_t outer, size_t at, size_t *next) const
    {
        bool italicDropped = false;
        int lineFeeds = 0; // since the italic was dropped
        for (size_t j = at + 1; j < items_.size(); ++j) {
            const Item &item = items_[j];
            if (item.kind == Kind::Break)
                return keptOverBreak(item.style) < outer;
            const MarkerList wanted = MarkersOf(item.style, boldAllowed());
            const bool blanks = item.kind == Kind::Text
                && std::all_of(item.text.begin(), item.text.end(), IsSpace);
            const size_t kept = item.kind == Kind::SoftBreak || blanks ? keptOverBlanks(wanted)
                                                                       : keptFor(wanted, j);
            if (std::min(kept, outer) < outer)
                return true;
            const bool italic = HasKind(wanted, ItalicMarker);
            if (italicDropped && italic && item.kind != Kind::SoftBreak && !blanks) {
                *next = j;
                return false;
            }
            italicDropped = italicDropped || !italic;
            if (italicDropped && (item.kind == Kind::SoftBreak ? ++lineFeeds > 1 : !blanks))
                return false;
        }
        return true;
    }

    // How many of the open markers stay open past the soft break at `at`:
    // the runs after it close the others, up to the first that writes a
    // character (blanks at a line start are left out, a break closes all).
    size_t keptPastSoftBreak(size_t at) const
    {
        size_t keep = stack_.size();
        for (size_t j = at + 1; j < items_.size(); ++j) {
            const Item &item = items_[j];
            const MarkerList wanted = MarkersOf(item.style, boldAllowed());
            if (item.kind == Kind::Break)
                return std::min(keep, keptOverBreak(item.style));
            const bool blanks = item.kind == Kind::Text
                && std::all_of(item.text.begin(), item.text.end(), IsSpace);
            if (item.kind == Kind::SoftBreak || blanks)
                keep = std::min(keep, keptOverBlanks(wanted));
            else
                return std::min(keep, keptOpening(wanted, j));
            if (item.kind == Kind::SoftBreak)
                return keep;
        }
        return 0;
    }

    // Of the open markers, `keep` stay open past the soft break at `at`,
    // and one more where the next is a link whose text ends with the line
    // feed (of `style`) and a link to the same address comes right after
    // it (its text may open with a line feed of its own): closed before the
    // line feed, the link left it out, between two links that read as one
    // before. The link closes after it, where its "](" closes it as
    // anywhere.
    size_t keptWithEndingLink(size_t at, size_t keep, const H2MStyle &style) const
    {
        if (keep >= stack_.size() || stack_[keep].kind != LinkMarker || !style.link
            || at + 1 >= items_.size())
            return keep;
        const Item &next = items_[at + 1];
        const bool ownLink = Contains(MarkersOf(style, boldAllowed()), stack_[keep]);
        const bool sameAddress = next.style.link && next.style.href == stack_[keep].href;
        return ownLink && sameAddress ? keep + 1 : keep;
    }

    // How many of the open markers stay open over a hard break of `style`:
    // the link around it, whose text the break is part of (closed before
    // it, the break fell out of the link), and the markers the link opened
    // inside, which the break has too. Emphasis and code close. A heading
    // writes the break as a space, which the link's text holds as well.
    size_t keptOverBreak(const H2MStyle &style) const
    {
        const bool linesKept
            = mode_ == H2MInlineMode::Paragraph || mode_ == H2MInlineMode::ListItem;
        if (!(linesKept || isHeadingMode(mode_)) || !style.link)
            return 0;
        const MarkerList wanted = MarkersOf(style, boldAllowed());
        for (size_t i = 0; i < stack_.size() && Contains(wanted, stack_[i]); ++i) {
            if (stack_[i].kind == LinkMarker)
                return i + 1;
        }
        return 0;
    }

    // The blanks before a run, which at a line start would indent the
    // block into code and are left out.
    void writePending()
    {
        if (lineStart_ && !pending_.isEmpty()) {
            writer_->skipContent(pending_.size());
            pending_.clear();
        }
        appendBlanks(pending_);
        pending_.clear();
    }

    // The load reads a tab outside code as spaces: its reference keeps it.
    void appendBlanks(const QString &blanks)
    {
        int run = 0;
        for (int k = blanks.indexOf(QLatin1Char('\t')); k != -1;
             k = blanks.indexOf(QLatin1Char('\t'), run)) {
            writer_->append(QStringView(blanks).mid(run, k - run));
            appendReference(QStringLiteral("&#9;"));
            run = k + 1;
        }
        writer_->append(QStringView(blanks).mid(run));
    }

    // A character reference standing for one character of the document:
    // the mark moves past it as past that character.
    void appendReference(const QString &reference)
    {
        writer_->appendText(reference.left(reference.size() - 1));
        writer_->append(reference.right(1));
    }

    // How many of the open markers, from the outermost, a run with the
    // `wanted` ones shares, in the way this writing keeps markers. Soft
    // breaks and blanks ask it as the runs around them do: asked in the
    // fixed order alone, a link opened inside an emphasis ended at a line
    // end within its text and opened again after it, as a second link.
    size_t keptPrefix(const MarkerList &wanted) const
    {
        return shared_ ? sharedPrefix(wanted) : orderedPrefix(wanted);
    }

    size_t orderedPrefix(const MarkerList &wanted) const
    {
        size_t keep = 0;
        while (keep < stack_.size() && keep < wanted.size() && stack_[keep].same(wanted[keep]))
            ++keep;
        return keep;
    }

    size_t sharedPrefix(const MarkerList &wanted) const
    {
        size_t keep = 0;
        while (keep < stack_.size() && Contains(wanted, stack_[keep]))
            ++keep;
        return keep;
    }

    // The wanted markers that are not among the first `keep` open ones.
    MarkerList missing(const MarkerList &wanted, size_t keep) const
    {
        const auto kept = stack_.begin() + static_cast<std::ptrdiff_t>(keep);
        MarkerList result;
        for (const Marker &marker : wanted) {
            if (std::none_of(
                    stack_.begin(), kept, [&](const Marker &open) { return open.same(marker); }))
                result.push_back(marker);
        }
        return result;
    }

    void closeMissing(const H2MStyle &style)
    {
        if (stack_.empty())
            return;
        closeDownTo(keptOverBlanks(MarkersOf(style, boldAllowed())));
    }

    // Blanks after a closing marker are not at the line's start.
    void closeDownTo(size_t keep)
    {
        if (stack_.size() > keep)
            lineStart_ = false;
        while (stack_.size() > keep) {
            const Marker &top = stack_.back();
            if (top.kind == CodeMarker
                && (top.padded || writer_->text().endsWith(QLatin1Char('`'))))
                writer_->appendText(QStringLiteral(" "));
            // The last marker of the block has nothing of it after it.
            const bool followed = !blockEnded_ || stack_.size() > 1;
            const bool escapes = !minimal_ && followed;
            // Where the block's lines open with a quote's marker, the page
            // keeps no line of the address as typed: under a quoted line of
            // the same paragraph, it goes on the paragraph.
            writer_->appendText(ClosingText(top, escapes,
                escapes && top.kind == LinkMarker && top.href.contains(QLatin1Char('\n'))
                    && !writer_->linesOpenWithQuote() && definitionHeadFollows(),
                inCell(), tagOpenAt_ < index_));
            stack_.pop_back();
        }
    }

    // Whether the first "]" of the block's text from the current run on,
    // before its line ends, is followed by ":" (the text after a link that
    // closes here). A formula is written as its source, which no escape
    // reaches: its "]" and ":" stand on the line as typed ("$]:s$" after
    // the link made the line a definition's, and the formula text).
    bool definitionHeadFollows() const
    {
        bool bracket = false;
        for (size_t k = index_; k < items_.size(); ++k) {
            const Item &item = items_[k];
            if (item.kind == Kind::Break || item.kind == Kind::SoftBreak)
                return false;
            if (item.kind == Kind::Atom && !IsFormula(item)) {
                if (bracket)
                    return false;
                continue;
            }
            for (const QChar c : item.text) {
                if (bracket)
                    return c == QLatin1Char(':');
                if (c == QLatin1Char('\n'))
                    return false;
                bracket = c == QLatin1Char(']');
            }
        }
        return false;
    }

    // Characters that need nothing are written in runs, as one piece of
    // content each: the writer's output and mark are the same as character
    // by character, without a string made per character.
    void writeCore(const Item &item, const QString &core)
    {
        if (item.style.code || item.style.raw) {
            writer_->append(core);
            return;
        }
        const std::vector<bool> raw = pictureSources(core);
        const bool tagOpen = tagOpenAt_ < index_;
        orderedDot_ = lineStart_ ? orderedMarkerDot(core) : -1;
        int run = 0; // the first character not written yet
        const auto writeRun = [&](int end) {
            if (end > run)
                writer_->append(QStringView(core).mid(run, end - run));
        };
        for (int k = 0; k < core.size(); ++k) {
            const QChar c = core.at(k);
            // Most characters need nothing wherever they stand: passed over
            // at once.
            if (!item.style.escape && !mayNeedEscape(c, k) && c != QLatin1Char('|')
                && c != QLatin1Char('\t') && !(c == QLatin1Char(':') && definitionLikeLineAt_ >= 0)
                && !(c == QLatin1Char('>') && tagOpen))
                continue;
            if (!raw.empty() && raw[k]) {
                pictureTickWritten_ = pictureTickWritten_ || c == QLatin1Char('`');
                continue;
            }
            if (c == QLatin1Char('\t')) {
                writeRun(k);
                run = k + 1;
                appendReference(QStringLiteral("&#9;"));
                continue;
            }
            if (c == QLatin1Char(':') && !item.style.escape
                && endsDefinitionHead(QStringView(core).mid(run, k - run))) {
                writeRun(k);
                run = k;
                writer_->appendText(QStringLiteral("\\"));
                continue;
            }
            if (item.style.escape) {
                if (IsEscapable(c)) {
                    writeRun(k);
                    run = k;
                    writer_->appendText(QStringLiteral("\\"));
                }
                continue;
            }
            // After a picture that leaves a tag open, a ">" of the text is
            // a reference, which ends no tag (the page looks for the
            // tag's end past escapes).
            if (c == QLatin1Char('>') && tagOpen) {
                writeRun(k);
                run = k + 1;
                appendReference(QStringLiteral("&gt;"));
                continue;
            }
            const QString replacement
                = c == QLatin1Char('|') ? cellReplacement(c) : QString(); // bars only
            if (!replacement.isEmpty()) {
                writeRun(k);
                run = k + 1;
                appendReference(replacement);
                continue;
            }
            // A backtick after a picture whose source holds one, written as
            // it stands, would close the code span that one opens, escaped
            // or not (an escape means nothing inside code): its reference
            // closes none.
            if (c == QLatin1Char('`') && !minimal_ && pictureTickWritten_) {
                writeRun(k);
                run = k + 1;
                appendReference(QStringLiteral("&#96;"));
                continue;
            }
            if (needsEscape(core, k)) {
                writeRun(k);
                run = k;
                writer_->appendText(QStringLiteral("\\"));
            }
        }
        writeRun(core.size());
    }

    // A line that a link opens reads as a definition when the first "]" on
    // it, escaped or not, is followed by ":" ("[\\[\\]:]()" is no link but an
    // unused definition kept as text). The first line of an item, after its
    // marker, holds no definition.
    bool opensDefinitionLikeLine() const
    {
        return lineStart_ && (mode_ != H2MInlineMode::ListItem || continuationLine_);
    }

    // Whether a ":" written after the output so far and `unwritten` (the
    // run not handed to the writer yet) would end a definition's "[id]:".
    // Once the line holds a second "]" or has ended, no later ":" can: the
    // line is let go, so that a long line of "]:" is looked over once, not
    // once for each.
    bool endsDefinitionHead(QStringView unwritten)
    {
        if (definitionLikeLineAt_ < 0)
            return false;
        const QStringView written = QStringView(writer_->text()).mid(definitionLikeLineAt_);
        const QChar last = unwritten.isEmpty() ? (written.isEmpty() ? QChar() : written.back())
                                               : unwritten.back();
        if (last != QLatin1Char(']'))
            return false;
        const auto brackets = std::count(written.begin(), written.end(), QLatin1Char(']'))
            + std::count(unwritten.begin(), unwritten.end(), QLatin1Char(']'));
        if (brackets == 1
            && std::find(written.begin(), written.end(), QLatin1Char('\n')) == written.end())
            return true;
        if (brackets > 1 || written.contains(QLatin1Char('\n')))
            definitionLikeLineAt_ = -1;
        return false;
    }

    // A picture or a formula, as it stands. A formula that may end the
    // "[id]:" of a definition on the line a link opens goes on the next
    // line after its "$": the reader takes the line feed off its source,
    // and the blanks that keep a line that would open a block (one of
    // "[]:" read as a definition, say) on the paragraph.
    void writeAtom(const QString &atom)
    {
        const bool dollar = !minimal_ && atom.startsWith(QLatin1Char('$'))
            && !atom.startsWith(QLatin1String("$$"));
        if (dollar && endsDefinitionHeadInside(atom)) {
            const QString line = atom.mid(1);
            writer_->append(atom.left(1));
            writer_->appendText(QStringLiteral("\n"));
            if (!OpensNoBlock(line))
                writer_->appendText(continuationIndent(line));
            writer_->append(line);
            return;
        }
        writer_->append(atom);
        pictureTickWritten_ = pictureTickWritten_
            || (atom.startsWith(QLatin1String("![")) && atom.contains(QLatin1Char('`')));
    }

    // Whether `text`, written as it stands on the line a link opens, holds
    // the "]" that ends the "[id]:" of a definition there: the line holds
    // no "]" before it, and ":" follows it. Once the text settles the line
    // (it holds a "]" or a line end) the line is let go; what was written
    // is looked over once, not once for each text.
    bool endsDefinitionHeadInside(const QString &text)
    {
        if (definitionLikeLineAt_ < 0)
            return false;
        const QString &out = writer_->text();
        for (int i = std::max(definitionLikeLineAt_, headCheckedTo_); i < out.size(); ++i) {
            if (out.at(i) == QLatin1Char(']') || out.at(i) == QLatin1Char('\n')) {
                definitionLikeLineAt_ = -1;
                return false;
            }
        }
        headCheckedTo_ = out.size();
        const int bracket = text.indexOf(QLatin1Char(']'));
        const int lineEnd = text.indexOf(QLatin1Char('\n'));
        if (bracket < 0 && lineEnd < 0)
            return false;
        definitionLikeLineAt_ = -1;
        return bracket >= 0 && (lineEnd < 0 || bracket < lineEnd)
            && text.mid(bracket + 1, 1) == QLatin1String(":");
    }

    // A picture that could not be loaded stays in the document as its own
    // source text; written back unescaped it is a picture again next time.
    // Empty when the text holds none.
    std::vector<bool> pictureSources(const QString &core) const
    {
        std::vector<bool> raw;
        if (!HasPictureOpening(core))
            return raw;
        raw.assign(core.size(), false);
        auto it = PictureSourcesIn(core);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            std::fill(raw.begin() + match.capturedStart(), raw.begin() + match.capturedEnd(), true);
        }
        return raw;
    }

    // A code span's fence: longer than any run of backticks in the code,
    // and of another length than each run in the block's pictures and the
    // picture sources it writes as typed, which it would pair with ("![`]()"
    // before "`a`" reads as "![", code "]()" and "a`").
    QString codeFence(const QString &code)
    {
        int length = markdownFence(code, QLatin1Char('`'), 1).size();
        const std::vector<int> &runs = pictureTickRuns();
        while (std::find(runs.begin(), runs.end(), length) != runs.end())
            ++length;
        return QString(length, QLatin1Char('`'));
    }

    // The lengths of the runs of backticks in the block's pictures and
    // picture sources, found when a code span first opens.
    const std::vector<int> &pictureTickRuns()
    {
        if (pictureTickRunsFound_)
            return pictureTickRuns_;
        pictureTickRunsFound_ = true;
        static thread_local const QRegularExpression ticks(QStringLiteral("`+"));
        const auto addRuns = [&](const QString &source) {
            auto run = ticks.globalMatch(source);
            while (run.hasNext())
                pictureTickRuns_.push_back(run.next().capturedLength());
        };
        for (const Item &item : items_) {
            if (item.kind == Kind::Atom && item.text.startsWith(QLatin1String("!["))
                && item.text.contains(QLatin1Char('`'))) {
                addRuns(item.text);
                continue;
            }
            const bool kept = item.kind == Kind::Text && !item.style.code && !item.style.raw
                && !item.style.escape && item.text.contains(QLatin1Char('`'))
                && HasPictureOpening(item.text);
            if (!kept)
                continue;
            auto it = PictureSourcesIn(item.text);
            while (it.hasNext())
                addRuns(it.next().captured());
        }
        return pictureTickRuns_;
    }

    bool inCell() const
    {
        return mode_ == H2MInlineMode::Cell || mode_ == H2MInlineMode::HeaderCell;
    }

    // The parser splits a header row at every '|', escaped or not; an entity
    // keeps the character.
    QString cellReplacement(QChar c) const
    {
        if (c != QLatin1Char('|'))
            return QString();
        if (mode_ == H2MInlineMode::HeaderCell)
            return QStringLiteral("&#124;");
        if (mode_ == H2MInlineMode::Cell)
            return QStringLiteral("\\|");
        return QString();
    }

    QChar flatAt(int position) const
    {
        return position >= 0 && position < flat_.size() ? flat_.at(position) : QChar();
    }

    // True when nothing but spaces follows the current run in the block.
    bool endsBlock() const
    {
        if (!stack_.empty())
            return false;
        for (size_t i = index_ + 1; i < items_.size(); ++i) {
            if (items_[i].kind != Kind::Text || !items_[i].text.trimmed().isEmpty())
                return false;
        }
        return true;
    }

    // True when a soft line break follows the current run, no marker closing
    // in between: none is open, or the break keeps the run's style and its
    // markers stay open past it (a link whose text ends with the break
    // closes before it: its "]" follows the run).
    bool endsLine() const
    {
        const size_t next = index_ + 1;
        if (next >= items_.size() || items_[next].kind != Kind::SoftBreak)
            return false;
        if (stack_.empty())
            return true;
        const H2MStyle &style = items_[next].style;
        return style == items_[index_].style
            && keptWithEndingLink(next, keptPastSoftBreak(next), style) >= stack_.size();
    }

    bool nextItemOpensLink() const
    {
        const size_t next = index_ + 1;
        if (next >= items_.size())
            return false;
        const Item &item = items_[next];
        return item.kind == Kind::Atom || (item.style.link && !items_[index_].style.link);
    }

    // False for a character that needsEscape() never escapes where it
    // stands: most characters, told by a table.
    bool mayNeedEscape(QChar c, int k) const
    {
        static const std::array<bool, 128> escaped = [] {
            std::array<bool, 128> table {};
            for (const char *e = "\\([`*~^$]!<&\""; *e; ++e)
                table[static_cast<uchar>(*e)] = true;
            return table;
        }();
        return k == 0 || k == orderedDot_ || (c.unicode() < escaped.size() && escaped[c.unicode()]);
    }

    bool needsEscape(const QString &core, int k) const
    {
        const int at = coreStart_ + k;
        const QChar c = core.at(k);
        const QChar prev = flatAt(at - 1);
        const QChar next = flatAt(at + 1);
        const bool last = k == core.size() - 1;
        if (k == 0 && lineStart_
            && (escapesLineStart(core)
                || (continuationLine_ && (isSetextUnderline(core) || isTableUnderline(core)))))
            return true;
        // "\\(" and "\\[" open formulas: the bracket after an escaped
        // backslash is escaped too.
        if ((c == QLatin1Char('(') || c == QLatin1Char('[')) && prev == QLatin1Char('\\'))
            return true;
        if (lineStart_ && k == orderedDot_)
            return true;
        // A backslash that ends a line of the block stays as typed: this
        // reader shows it, others take it as a line break, as they did
        // when the page was opened.
        if (c == QLatin1Char('\\'))
            return IsAsciiPunct(next) || (last && !endsBlock() && !endsLine());
        if (minimal_ || (bracketsAsTyped_ && IsBracketMark(c)))
            return false;
        switch (c.unicode()) {
        case '`':
            return true;
        // A star between blanks makes no emphasis, but in an italic it
        // still stops the page's search for the italic's closing star,
        // which then reads as no italic at all ("*a * b*"). A formula's
        // backtick opens a code span for that search, which then ends at
        // the opening backtick of real code and goes on inside it: a star
        // of code could close there ("*a$`$`b*`" reads as an italic).
        case '*':
            return (hasStarMarkers_ || count(c, InPlainText) > 1 || count(c, InFormulas) > 0
                       || (count(QLatin1Char('`'), InFormulas) > 0 && count(c, AsItStands) > 0))
                && (items_[index_].style.italic
                    || !((prev.isNull() || IsSpace(prev)) && (next.isNull() || IsSpace(next))));
        case '"':
            return everyQuote_ || count(c, InFormulas) > 0;
        case '~':
            return hasStrike_ || prev == QLatin1Char('~') || next == QLatin1Char('~');
        case '^':
            return last || !IsSpace(next);
        case '$':
            return hasFormula_ || count(c, InPlainText) + count(c, AsItStands) > 1;
        // A "[" of the text opens no link: every link is written by its
        // markers. The page looks for a link's "]" past code spans and
        // bracket pairs, not formulas nor escapes the save adds, so that a
        // "[" before a formula, in a link's text or before an escaped "]"
        // could take a "]" that was not its own and open a link.
        case '[':
            return true;
        // In a link's text, with every "[" escaped, a "]" pairs with none:
        // it would end the link's text there.
        case ']':
            return next == QLatin1Char('(') || next == QLatin1Char('[') || next == QLatin1Char(':')
                || (last && nextItemOpensLink()) || items_[index_].style.link;
        case '!':
            return next == QLatin1Char('[') || (last && nextItemOpensLink());
        // The page reads a tag from "<" and a letter or digit on to the
        // next ">", and a mail address in "<...>".
        case '<':
            return next.isLetterOrNumber() || next == QLatin1Char('/') || next == QLatin1Char('!')
                || next == QLatin1Char('?') || opensMailAutolink(at);
        case '&':
            return startsEntity(at);
        default:
            return false;
        }
    }

    // The block's text from `at` to the end of its line.
    QString restOfLine(int at) const
    {
        const int end = flat_.indexOf(QLatin1Char('\n'), at);
        return flat_.mid(at, end < 0 ? -1 : end - at);
    }

    // "<" at `at` opening what reads as a mail address: "<local@d".
    bool opensMailAutolink(int at) const
    {
        static thread_local const QRegularExpression mail(
            QStringLiteral("<[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9]"));
        return mail.match(flat_, at, QRegularExpression::NormalMatch,
                       QRegularExpression::AnchoredMatchOption)
            .hasMatch();
    }

    // "&name;" or "&#123;" within the 40 characters from `at`.
    bool startsEntity(int at) const
    {
        const int end = std::min(flat_.size(), at + 40);
        int i = at + 1;
        if (i < end && flat_.at(i) == QLatin1Char('#'))
            ++i;
        const int nameStart = i;
        while (i < end && IsAsciiAlphaNumeric(flat_.at(i)))
            ++i;
        return i > nameStart && i < end && flat_.at(i) == QLatin1Char(';');
    }

    // Block syntax that a line beginning with this text would make.
    bool escapesLineStart(const QString &core) const
    {
        const QChar first = core.at(0);
        if (first == QLatin1Char('#') || first == QLatin1Char('>'))
            return true;
        // A line "[id]: ..." is a link definition, escaped bracket or not,
        // and whichever runs make it up: code is not escaped ("[;`[1]:~`").
        static thread_local const QRegularExpression definition(QStringLiteral("^\\[[^\\]]*\\]:"));
        if (first == QLatin1Char('[') && definition.match(restOfLine(coreStart_)).hasMatch())
            return true;
        const QChar second = core.size() > 1 ? core.at(1) : QChar();
        if ((first == QLatin1Char('-') || first == QLatin1Char('+') || first == QLatin1Char('*'))
            && (second.isNull() || IsSpace(second)))
            return true;
        // An HTML block or comment, which can run on into later blocks and
        // swallow them.
        if (first == QLatin1Char('<')
            && (second.isLetter() || second == QLatin1Char('/') || second == QLatin1Char('!')
                || second == QLatin1Char('?')))
            return true;
        static thread_local const QRegularExpression rule(QStringLiteral("^([-*_])( *\\1){2,} *$"));
        const bool ruleMark
            = first == QLatin1Char('-') || first == QLatin1Char('*') || first == QLatin1Char('_');
        return ruleMark && (rule.match(core).hasMatch() || makesRuleAfterMarker());
    }

    // An item's first line stands after its marker, which may make it a
    // rule: "- " and "--" read "- --", a rule and no item. So does an item's
    // underlined heading's.
    bool makesRuleAfterMarker() const
    {
        const bool item
            = mode_ == H2MInlineMode::ListItem || mode_ == H2MInlineMode::SetextHeading;
        if (!item || continuationLine_)
            return false;
        static thread_local const QRegularExpression rule(
            QStringLiteral("^[ \\t>]*([-*_])( *\\1){2,} *$"));
        return rule.match(writer_->lineSoFar() + restOfLine(coreStart_)).hasMatch();
    }

    // A line of "=" or "-" alone under a paragraph's line makes it a heading.
    static bool isSetextUnderline(const QString &core)
    {
        static thread_local const QRegularExpression underline(QStringLiteral("^(=+|-+) *$"));
        const QChar first = core.at(0);
        return (first == QLatin1Char('=') || first == QLatin1Char('-'))
            && underline.match(core).hasMatch();
    }

    // A line of dashes, colons and pipes under a line holding as many
    // pipes makes the two a table.
    static bool isTableUnderline(const QString &core)
    {
        static thread_local const QRegularExpression underline(QStringLiteral("^[-|:][-|: \\t]*$"));
        return core.contains(QLatin1Char('|')) && core.contains(QLatin1Char('-'))
            && underline.match(core).hasMatch();
    }

    // Index of the dot of "12. " at the start, or -1.
    static int orderedMarkerDot(const QString &core)
    {
        static thread_local const QRegularExpression ordered(QStringLiteral("^[0-9]+\\.(\\s|$)"));
        if (!IsAsciiDigit(core.at(0)))
            return -1;
        const QRegularExpressionMatch match = ordered.match(core);
        if (!match.hasMatch())
            return -1;
        return match.capturedStart(1) - 1;
    }

    // The block's items, or a copy with its autolinks made atoms.
    const std::vector<Item> &items_;
    H2MWriter *writer_;
    H2MInlineMode mode_;
    bool minimal_;
    bool shared_;
    bool everyQuote_ = false;
    bool bracketsAsTyped_ = false;
    QString flat_;
    std::vector<int> starts_;
    mutable std::array<int, 12> counts_; // -1 until counted
    bool hasFormula_ = false;
    bool hasStarMarkers_ = false;
    bool hasStrike_ = false;
    std::vector<int> pictureTickRuns_;
    bool pictureTickRunsFound_ = false;
    // A picture whose source holds a backtick has been written.
    bool pictureTickWritten_ = false;

    size_t index_ = 0;
    size_t tagOpenAt_ = 0; // see TagLeftOpenAt()
    int coreStart_ = 0;
    int orderedDot_ = -1;
    bool lineStart_ = false;
    bool blockEnded_ = false; // every run is written
    // The current line is one after a soft break, not the block's first.
    bool continuationLine_ = false;
    // Where the link opening the current line was written, -1 when no link
    // opened it.
    int definitionLikeLineAt_ = -1;
    // How far the output from there is known to hold no "]" nor line end.
    int headCheckedTo_ = 0;
    QString pending_;
    std::vector<Marker> stack_;
    // Answers of italicClosesWithBold() per run, with the open markers
    // (where each opened, and its kind) and the bold they were found for.
    struct ClosesWithBold
    {
        std::vector<int> open;
        size_t outer = 0;
        bool closes = false;
    };
    mutable std::unordered_map<size_t, ClosesWithBold> closesWithBold_;
    // The items up to here are in a link looked over by linkOfBlanksAlone(),
    // which holds blanks alone when `blankLink_`.
    size_t blankLinkEnd_ = 0;
    bool blankLink_ = false;
};

} // namespace

bool inlineItemsNestOneWay(const std::vector<H2MInline::Item> &items, H2MInlineMode mode)
{
    const bool allowBold = !isHeadingMode(mode);
    return std::all_of(items.begin(), items.end(), [allowBold](const Item &item) {
        const H2MStyle &style = item.style;
        return int(style.link) + int(style.strike) + int(style.bold && allowBold)
            + int(style.italic) + int(style.code)
            <= 1;
    });
}

bool inlineItemsWriteOneWay(const std::vector<H2MInline::Item> &items, H2MInlineMode mode)
{
    // The characters that needsEscape() escapes only when not minimal.
    static const std::array<bool, 128> fullOnly = [] {
        std::array<bool, 128> table {};
        for (const char *c = "`*~^$[]!<&"; *c; ++c)
            table[static_cast<uchar>(*c)] = true;
        return table;
    }();
    if (!inlineItemsNestOneWay(items, mode) || inlineQuotesMayPair(items, mode))
        return false;
    bool addressOverLines = false;
    for (const Item &item : items) {
        const H2MStyle &style = item.style;
        if (style.link && HoldsLineOfNoLabel(style.href))
            return false;
        // Code or a formula in a link's text may end the "[id]:" of a
        // definition on the link's line, which only the full writing mends;
        // so may a formula after a link on its address's last line.
        addressOverLines
            = addressOverLines || (style.link && style.href.contains(QLatin1Char('\n')));
        if ((style.link || (addressOverLines && IsFormula(item)))
            && (style.code || item.kind == Kind::Atom) && item.text.contains(QLatin1String("]:")))
            return false;
        if (item.kind != Kind::Text || style.code || style.raw || style.escape)
            continue;
        for (const QChar c : item.text) {
            if (c.unicode() < fullOnly.size() && fullOnly[c.unicode()])
                return false;
        }
    }
    return true;
}

bool inlineQuotesMayPair(const std::vector<H2MInline::Item> &items, H2MInlineMode mode)
{
    bool quotes = false;
    bool pairsWith = false;
    for (const Item &item : items) {
        const H2MStyle &style = item.style;
        pairsWith = pairsWith || HasMarkers(style, !isHeadingMode(mode))
            || ((IsFormula(item) || style.raw) && item.text.contains(QLatin1Char('"')));
        quotes = quotes
            || (item.kind == Kind::Text && !style.code && !style.raw && !style.escape
                && item.text.contains(QLatin1Char('"')));
    }
    return quotes && pairsWith;
}

bool inlineItemsHoldPictureSources(const std::vector<H2MInline::Item> &items)
{
    return std::any_of(items.begin(), items.end(), [](const Item &item) {
        return item.kind == Kind::Text && !item.style.code && !item.style.raw
            && !item.style.escape && HasPictureOpening(item.text)
            && PictureSourcesIn(item.text).hasNext();
    });
}

void writeInlineItems(const std::vector<H2MInline::Item> &items, H2MWriter *writer,
    H2MInlineMode mode, bool minimal, bool shared, bool everyQuote, bool bracketsAsTyped)
{
    const size_t tagOpenAt = TagLeftOpenAt(items);
    // Most blocks hold no autolink, and are written without a copy.
    bool autolinks = false;
    for (size_t i = 0; i < tagOpenAt && !autolinks; ++i)
        autolinks = IsAutolinkRun(items, i);
    const std::vector<H2MInline::Item> linked
        = autolinks ? WithAutolinks(items, tagOpenAt) : std::vector<H2MInline::Item>();
    InlineSerializer serializer(autolinks ? linked : items, writer, mode, minimal, shared);
    if (everyQuote)
        serializer.escapeEveryQuote();
    if (bracketsAsTyped)
        serializer.keepBracketsAsTyped();
    serializer.run();
}
