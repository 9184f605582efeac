#include "wrapspans.h"

#include <QRegularExpression>
#include <QVector>

namespace {

// A construct markers must not go into: [start, end) is the whole of it,
// and no marker may stand at an offset in (guardFrom, end).
struct Guarded
{
    int start;
    int guardFrom;
    int end;
};

bool escapedAt(const QString &text, int i)
{
    int backslashes = 0;
    while (i - backslashes - 1 >= 0 && text.at(i - backslashes - 1) == QLatin1Char('\\'))
        ++backslashes;
    return backslashes % 2 == 1;
}

int runLength(const QString &text, int from, QChar c)
{
    int n = 0;
    while (from + n < text.size() && text.at(from + n) == c)
        ++n;
    return n;
}

// The next unescaped `delimiter` at or after `from`, -1 when none.
int nextUnescaped(const QString &text, const QString &delimiter, int from)
{
    for (int i = text.indexOf(delimiter, from); i >= 0; i = text.indexOf(delimiter, i + 1)) {
        if (!escapedAt(text, i))
            return i;
    }
    return -1;
}

// A code span opening with the backtick run at `at`: it closes at the next
// run of exactly as many backticks. 0 when it does not close.
int codeSpanEnd(const QString &text, int at, int run)
{
    for (int i = at + run; i < text.size();) {
        const int next = runLength(text, i, QLatin1Char('`'));
        if (next == run)
            return i + run;
        i += next > 0 ? next : 1;
    }
    return 0;
}

// A formula opening at `at` with "$$" or "$", as the page's parser reads
// them: to the next unescaped delimiter of the same kind.
int formulaEnd(const QString &text, int at)
{
    const QString delimiter = text.midRef(at, 2) == QLatin1String("$$") ? QStringLiteral("$$")
                                                                          : QStringLiteral("$");
    const int close = nextUnescaped(text, delimiter, at + delimiter.size());
    return close < 0 ? 0 : close + delimiter.size();
}

// "[text](destination)" or "![alt](source)" whose "[" is at `at`: the end
// past ")" and, in guardFrom, the "]" whose destination follows. 0 when no
// destination follows the bracket that closes the text.
int linkEnd(const QString &text, int at, int *guardFrom)
{
    int depth = 0;
    int i = at;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(']') && --depth == 0) {
            break;
        }
    }
    if (i + 1 >= text.size() || text.at(i + 1) != QLatin1Char('('))
        return 0;
    const int close = nextUnescaped(text, QStringLiteral(")"), i + 2);
    if (close < 0)
        return 0;
    *guardFrom = i;
    return close + 1;
}

// "<scheme:...>" without blanks.
int autolinkEnd(const QString &text, int at)
{
    static const QRegularExpression autolink(QStringLiteral("\\G<[A-Za-z][A-Za-z0-9+.-]{1,31}:[^<>\\s]*>"));
    const QRegularExpressionMatch match = autolink.match(text, at);
    return match.hasMatch() ? match.capturedEnd() : 0;
}

// A bare address: a reader takes it as a link up to the next blank.
int bareAddressEnd(const QString &text, int at)
{
    static const QRegularExpression address(
        QStringLiteral("\\G(?:https?://|www\\.)[^\\s<]+"), QRegularExpression::CaseInsensitiveOption);
    if (at > 0 && text.at(at - 1).isLetterOrNumber())
        return 0;
    const QRegularExpressionMatch match = address.match(text, at);
    return match.hasMatch() ? match.capturedEnd() : 0;
}

// The construct opening at `at`, or one whose end is 0.
Guarded constructAt(const QString &text, int at)
{
    const QChar c = text.at(at);
    if (c == QLatin1Char('`')) {
        const int run = runLength(text, at, c);
        const int end = codeSpanEnd(text, at, run);
        return { at, at, end };
    }
    if (c == QLatin1Char('$'))
        return { at, at, formulaEnd(text, at) };
    if (c == QLatin1Char('<'))
        return { at, at, autolinkEnd(text, at) };
    const bool picture = c == QLatin1Char('!') && at + 1 < text.size() && text.at(at + 1) == QLatin1Char('[');
    if (c == QLatin1Char('[') || picture) {
        int guardFrom = at;
        const int end = linkEnd(text, picture ? at + 1 : at, &guardFrom);
        // A picture's alternative text shows no emphasis: it is guarded
        // whole, as a marker between "!" and "[" would make it a link.
        return { at, picture ? at : guardFrom, end };
    }
    return { at, at, bareAddressEnd(text, at) };
}

// The constructs opening in [from, to), in order; those in a link's text
// as well, which may hold code or formulas of its own.
void collectConstructs(const QString &text, int from, int to, QVector<Guarded> *found)
{
    for (int i = from; i < to;) {
        if (text.at(i) == QLatin1Char('\\')) {
            i += 2;
            continue;
        }
        const Guarded construct = constructAt(text, i);
        if (construct.end > i) {
            found->append(construct);
            if (construct.guardFrom > construct.start)
                collectConstructs(text, i + 1, construct.guardFrom, found);
            i = construct.end;
            continue;
        }
        // An unclosed backtick run is literal as a whole.
        i += text.at(i) == QLatin1Char('`') ? runLength(text, i, QLatin1Char('`')) : 1;
    }
}

} // namespace

WrapRange wrapRangeInBlock(const QString &text, int start, int end)
{
    start = qBound(0, start, text.size());
    end = qBound(start, end, text.size());
    while (start < end && text.at(start).isSpace())
        ++start;
    while (end > start && text.at(end - 1).isSpace())
        --end;
    QVector<Guarded> constructs;
    collectConstructs(text, 0, text.size(), &constructs);
    // Growing to one construct may put an end inside an enclosing one (a
    // code span in a link's text): repeat until both ends are free.
    for (bool moved = true; moved;) {
        moved = false;
        for (const Guarded &g : constructs) {
            if (start > g.guardFrom && start < g.end) {
                start = g.start;
                moved = true;
            }
            if (end > g.guardFrom && end < g.end) {
                end = g.end;
                moved = true;
            }
        }
    }
    return { start, end };
}
