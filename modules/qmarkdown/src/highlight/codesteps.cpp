/*
 * Line scanners for XML, INI and tagger-script code blocks, plus the extra passes that run after
 * the word scan for CSS, YAML and make. Each function reads one line's text and calls setFormat on
 * the HighlightLine with formats looked up in the FormatTable. A later setFormat over the same
 * characters replaces an earlier one, so the order of the calls decides what shows. NextChar
 * caches a forward search for one character, so lookups from growing positions reuse the earlier
 * answer. Most scanners stop at their first unclosed construct and leave the rest of the line as
 * it stands.
 */
#include "codesteps.h"

#include "formattable.h"
#include "highlightline.h"

#include <QColor>

namespace silk {

namespace {

// The next `c` at or after a position, remembered while it lies ahead.
class NextChar
{
public:
    NextChar(const QString &text, QChar c)
        : text_(text)
        , c_(c)
    {
    }

    // Searches again only in three cases: no search has run yet, the position is before the last
    // search start, or the cached hit lies behind the position. Otherwise the cached answer still
    // holds, including -1, since no c after from_ means none after any later position. With ':' at
    // 4, from(1) after from(0) returns 4 without searching, while from(6) searches anew.
    int from(int position)
    {
        if (from_ < 0 || from_ > position || (found_ >= 0 && found_ < position)) {
            from_ = position;
            found_ = text_.indexOf(c_, position);
        }
        return found_;
    }

private:
    // Held by reference, so the string must outlive this object.
    const QString &text_;
    QChar c_;
    // Start of the last search; -1 until the first one.
    int from_ = -1;
    // Result of that search: the index of c, or -1 when none lies at or after from_.
    int found_ = -1;
};

// Takes the format by value and returns the changed copy. The default colour is invalid, so it
// leaves the underline colour unset.
QTextCharFormat Underlined(QTextCharFormat format, QTextCharFormat::UnderlineStyle style,
    const QColor &color = QColor())
{
    format.setUnderlineStyle(style);
    if (color.isValid())
        format.setUnderlineColor(color);
    return format;
}

} // namespace

// --- XML and HTML ------------------------------------------------------

void scanXml(HighlightLine &line, const FormatTable &formats)
{
    const QString &text = line.text();
    const int length = text.size();
    // The whole line starts in the code format. Tag names, attribute names and strings show
    // because they are painted over it afterwards.
    line.setFormat(0, length, formats.at(FencedCode));
    NextChar tagEnd(text, QLatin1Char('>'));
    // The last two spaces before the position reached.
    int lastSpace = -1;
    int spaceBefore = -1;
    int i = 0;
    auto advanceTo = [&](int target) {
        for (; i < target && i < length; ++i) {
            if (text.at(i) == QLatin1Char(' ')) {
                spaceBefore = lastSpace;
                lastSpace = i;
            }
        }
    };
    while (i < length) {
        const QChar c = text.at(i);
        // A '<' not followed by '!' starts a tag, and everything up to the next '>' is coloured as
        // keyword, after a leading '/' for a closing tag. i is not moved past the tag, so an '='
        // or a quote inside it is recoloured by the branches below.
        if (c == QLatin1Char('<') && !(i + 1 < length && text.at(i + 1) == QLatin1Char('!'))) {
            const int end = tagEnd.from(i);
            if (end >= 0) {
                int start = i + 1;
                if (start < length && text.at(start) == QLatin1Char('/'))
                    ++start;
                line.setFormat(start, end - start, formats.at(TokenKeyword));
            }
        } else if (c == QLatin1Char('=')) {
            // The attribute name runs from the space before it to the '='. When the '=' itself
            // follows a space, lastSpace is that space, so the one before it is used. For `<a
            // href="x">`, the '=' at 7 takes lastSpace 2 and colours " href", [2, 7). A space at
            // index 0 is never used.
            const bool afterSpace = i > 0 && text.at(i - 1) == QLatin1Char(' ');
            const int space = afterSpace ? spaceBefore : lastSpace;
            if (space > 0)
                line.setFormat(space, i - space, formats.at(TokenBuiltin));
        } else if (c == QLatin1Char('"')) {
            // With fewer than two characters after the quote, the scan ends without colouring it.
            if (length - i - 1 < 2)
                return;
            const int close = text.indexOf(QLatin1Char('"'), i + 1);
            // The string includes both quotes. An unclosed one runs to the line's end and ends the
            // scan.
            line.setFormat(i, (close < 0 ? length : close + 1) - i, formats.at(TokenString));
            if (close < 0)
                return;
            // Skips the closing quote and the one character after it. The spaces passed, including
            // those inside the string, still update the last two spaces.
            advanceTo(close + 2);
            continue;
        }
        advanceTo(i + 1);
    }
}

// --- INI -----------------------------------------------------------------

void scanIni(HighlightLine &line, const FormatTable &formats)
{
    const QString &text = line.text();
    const int length = text.size();
    const QColor red(Qt::red);
    int i = 0;
    while (i < length) {
        const QChar c = text.at(i);
        // A section header is coloured as type through its ']'. Without a ']', the rest of the
        // line gets a red dotted underline and the scan stops.
        if (c == QLatin1Char('[')) {
            const int end = text.indexOf(QLatin1Char(']'), i);
            if (end < 0) {
                line.setFormat(i, length - i,
                    Underlined(formats.at(TokenType), QTextCharFormat::DotLine, red));
                return;
            }
            line.setFormat(i, end + 1 - i, formats.at(TokenType));
            i = end + 1;
        } else if (c == QLatin1Char(';')) {
            line.setFormat(i, length - i, formats.at(TokenComment));
            return;
        } else if (c.isLetter()) {
            const int equals = text.indexOf(QLatin1Char('='), i);
            if (equals < 0) {
                line.setFormat(i, length - i,
                    Underlined(formats.at(TokenKeyword), QTextCharFormat::DotLine, red));
                return;
            }
            line.setFormat(i, equals - i, formats.at(TokenKeyword));
            i = equals;
        } else if (c == QLatin1Char('=')) {
            // The value stays plain; a comment after it is coloured.
            const int comment = text.indexOf(QLatin1Char(';'), i);
            if (comment < 0)
                return;
            // Jumps to the ';' so the next pass colours the comment; the letters of the value
            // never reach the key branch.
            i = comment;
        } else {
            ++i;
        }
    }
}

// --- Tagger script -------------------------------------------------------

void scanTaggerScript(HighlightLine &line, const FormatTable &formats)
{
    const QString &text = line.text();
    const int length = text.size();
    int i = 0;
    while (i < length) {
        const QChar c = text.at(i);
        // Checked at every position, so a '$' that starts "$noop" takes the comment branch instead
        // of the function branch.
        const bool noop = text.midRef(i, 5) == QLatin1String("$noop");
        if (c == QLatin1Char('$') && !noop) {
            // A function name runs from '$' to the next '(', and i lands on that '(' so the
            // arguments are scanned in turn. With no '(' left, the scan stops.
            const int open = text.indexOf(QLatin1Char('('), i);
            if (open < 0)
                return;
            line.setFormat(i, open - i, formats.at(TokenKeyword));
            i = open;
        } else if (c == QLatin1Char('%')) {
            const int close = text.indexOf(QLatin1Char('%'), i + 1);
            // An unmatched '%' alone gets a red wave underline, and the scan ends.
            if (close < 0) {
                line.setFormat(i, 1,
                    Underlined(formats.at(Plain), QTextCharFormat::WaveUnderline, QColor(Qt::red)));
                return;
            }
            // A variable is coloured with both of its '%' signs.
            line.setFormat(i, close + 1 - i, formats.at(TokenType));
            i = close + 1;
        } else if (noop) {
            // The comment runs through the first ')' after "$noop".
            const int close = text.indexOf(QLatin1Char(')'), i);
            if (close < 0)
                return;
            line.setFormat(i, close + 1 - i, formats.at(TokenComment));
            i = close + 1;
        } else if (c == QLatin1Char('\\')) {
            // A backslash and the character after it are coloured and skipped as a pair, so an
            // escaped '%' or '$' starts nothing.
            line.setFormat(i, 2, formats.at(TokenOther));
            i += 2;
        } else {
            ++i;
        }
    }
}

// --- CSS -----------------------------------------------------------------

namespace {

// Longer values are no colour: names have at most 20 characters, hexadecimal
// forms 13, "rgb(255, 255, 255)" 18. The bound keeps a line of many
// "color:" from parsing the rest of the line again at each one.
constexpr int kLongestColorValue = 64;

// A colour in Qt's notation, or "rgb(r, g, b)"; invalid otherwise.
QColor ParseCssColor(const QStringRef &value)
{
    if (value.size() > kLongestColorValue)
        return QColor();
    // Anything not starting with "rgb" goes to QColor's own name and hexadecimal parsing.
    if (!value.startsWith(QLatin1String("rgb"))) {
        const QString name = value.toString();
        return QColor::isValidColor(name) ? QColor(name) : QColor();
    }
    // Finds '(', then two commas, then ')', each searched after the one before; a missing one
    // gives an invalid colour. For "rgb(10, 20, 30)" the bounds are 3, 6, 10 and 14. The parts
    // between them, "10", " 20" and " 30", are trimmed before toInt, and each must lie from 0 to
    // 255.
    const int open = value.indexOf(QLatin1Char('('));
    const int first = open < 0 ? -1 : value.indexOf(QLatin1Char(','), open + 1);
    const int second = first < 0 ? -1 : value.indexOf(QLatin1Char(','), first + 1);
    const int close = second < 0 ? -1 : value.indexOf(QLatin1Char(')'), second + 1);
    if (close < 0)
        return QColor();
    int rgb[3];
    const int bounds[4] = { open, first, second, close };
    for (int k = 0; k < 3; ++k) {
        bool ok = false;
        rgb[k] = value.mid(bounds[k] + 1, bounds[k + 1] - bounds[k] - 1).trimmed().toInt(&ok);
        if (!ok || rgb[k] < 0 || rgb[k] > 255)
            return QColor();
    }
    return QColor(rgb[0], rgb[1], rgb[2]);
}

// Text that stays readable on the colour itself.
QColor ReadableOn(const QColor &color)
{
    // Lightness runs from 0 to 255. Dark colours get white or fixed greys. From 111 to 127 the
    // colour is lightened by a factor of lightness + 100 percent, and above 127 it is darkened by
    // that factor. A lightness of 200 gives darker(300), a third of the colour's value.
    const int lightness = color.lightness();
    if (lightness <= 20)
        return QColor(Qt::white);
    if (lightness <= 51)
        return QColor(204, 204, 204);
    if (lightness <= 110)
        return QColor(187, 187, 187);
    if (lightness <= 127)
        return color.lighter(lightness + 100);
    return color.darker(lightness + 100);
}

} // namespace

void cssStep(HighlightLine &line, const FormatTable &formats)
{
    const QString &text = line.text();
    const int length = text.size();
    NextChar colon(text, QLatin1Char(':'));
    NextChar semicolon(text, QLatin1Char(';'));
    NextChar space(text, QLatin1Char(' '));
    NextChar brace(text, QLatin1Char('{'));
    int valueColon = -1;
    int valueStart = -1;
    int i = 0;
    while (i < length) {
        const QChar c = text.at(i);
        // A '.' or '#' followed by anything but a space or a digit starts a selector. It is
        // coloured as keyword up to the nearest following space or '{', or the line's end. A '.'
        // or '#' as the last character ends the step.
        if (c == QLatin1Char('.') || c == QLatin1Char('#')) {
            if (i + 1 == length)
                return;
            const QChar next = text.at(i + 1);
            if (!next.isSpace() && !next.isDigit()) {
                int end = length;
                for (int stop : { space.from(i + 1), brace.from(i + 1) }) {
                    if (stop >= 0 && stop < end)
                        end = stop;
                }
                line.setFormat(i, end - i, formats.at(TokenKeyword));
                i = end;
                continue;
            }
        } else if (text.midRef(i, 5) == QLatin1String("color")) {
            // The value belongs to the first ':' after the name. "color" inside a longer name such
            // as "background-color" matches too.
            const int separator = colon.from(i + 5);
            if (separator >= 0) {
                // Names ending at one ':' share its value.
                if (separator != valueColon) {
                    valueColon = separator;
                    valueStart = separator + 1;
                    while (valueStart < length && text.at(valueStart).isSpace())
                        ++valueStart;
                }
                const int start = valueStart;
                // The value ends at the next ';' or the line's end. For "a { color: #ff0000; }"
                // the colon is at 9, and the value runs from 11, past the space, to the ';' at 18.
                const int stop = semicolon.from(start);
                const int end = stop < 0 ? length : stop;
                const QColor color = ParseCssColor(text.midRef(start, end - start));
                if (color.isValid()) {
                    QTextCharFormat painted = formats.at(FencedCode);
                    // The value is painted on its own colour as background, with a text colour
                    // picked by ReadableOn.
                    painted.setBackground(color);
                    painted.setForeground(ReadableOn(color));
                    line.setFormat(start, end - start, painted);
                    // Moving past the value keeps a '#' inside it from being taken as a selector.
                    i = std::max(end, i + 1);
                    continue;
                }
            }
        }
        ++i;
    }
}

// --- YAML ----------------------------------------------------------------

void yamlStep(HighlightLine &line, const FormatTable &formats)
{
    const QString &text = line.text();
    const int length = text.size();
    const QString trimmed = text.trimmed();
    // A comment line, leading spaces ignored, is left untouched.
    if (trimmed.startsWith(QLatin1Char('#')))
        return;
    NextChar colon(text, QLatin1Char(':'));
    bool keysOver = false; // a letter without ':' after it was met
    int keyedUpTo = -1; // the ':' ending the key coloured last
    int i = 0;
    while (i < length) {
        const QChar c = text.at(i);
        // Non-letters are skipped. Once a letter without a ':' after it has been met, only 'h' is
        // still examined, as the possible start of "http".
        if (!c.isLetter() || (keysOver && c != QLatin1Char('h'))) {
            ++i;
            continue;
        }
        const QChar before = i > 0 ? text.at(i - 1) : QChar();
        // A letter right after a quote starts a quoted word. The scan jumps to the next matching
        // quote, which is then skipped as a non-letter. An unclosed quote ends the step.
        if (before == QLatin1Char('"') || before == QLatin1Char('\'')) {
            const int close = text.indexOf(before, i);
            if (close < 0)
                return;
            i = close;
            continue;
        }
        // In "name: value", the 'n' at 0 gets the ':' at 4 and colours [0, 4). 'a', 'm' and 'e'
        // get 4 again from the cache. 'v' at 6 finds no ':' and sets keysOver.
        const int separator = colon.from(i);
        if (separator >= 0) {
            // Letters of a key coloured already would colour the same again.
            if (separator != keyedUpTo)
                line.setFormat(i, separator - i, formats.at(TokenKeyword));
            keyedUpTo = separator;
            // A ':' as the line's last character ends the step, since nothing follows it to
            // colour.
            if (separator == length - 1)
                return;
        } else {
            keysOver = true;
        }
        if (text.midRef(i, 4) == QLatin1String("http")) {
            const int space = text.indexOf(QLatin1Char(' '), i);
            const int end = space < 0 ? length : space;
            line.setFormat(i, end - i,
                Underlined(formats.at(TokenString), QTextCharFormat::SingleUnderline));
            i = end;
            continue;
        }
        ++i;
    }
}

// --- make ----------------------------------------------------------------

void makeStep(HighlightLine &line, const FormatTable &formats)
{
    // The text before the first ':' is coloured as the target; a line without ':' is left as it
    // is.
    const int colon = line.text().indexOf(QLatin1Char(':'));
    if (colon >= 0)
        line.setFormat(0, colon, formats.at(TokenBuiltin));
}

} // namespace silk
