/*
 * Builds the markdown output in one string and puts the open quote and indent prefixes in front of
 * each line as text is written. A stack of prefixes ("> " per quote, spaces per indent) is pushed
 * and popped by the begin and end calls, which pair up. write() splits text at line ends and puts
 * the prefixes on each new line. When `mark` is given, its int is a position: syntax written ahead
 * of it (appendText() and prefixes) pushes it forward, while skipContent() and takeBackTo() pull
 * it back, never below the output's end or the cut.
 */
#include "h2mwriter.h"

#include <algorithm>

H2MWriter::H2MWriter(int *mark)
    : mark_(mark)
{
}

void H2MWriter::appendText(const QString &text)
{
    // Written as syntax, so it moves the mark when it lands ahead of it; append() below never
    // moves it.
    write(text, true);
}

void H2MWriter::append(QStringView text)
{
    write(text, false);
}

void H2MWriter::skipContent(int length)
{
    // Only a mark past the output moves: with mark 50, output 40 and length 15, the mark becomes
    // 40, not 35.
    if (mark_ && *mark_ > out_.size())
        *mark_ = qMax(out_.size(), *mark_ - length);
}

QString H2MWriter::lineSoFar() const
{
    const int lineBegin = out_.lastIndexOf(QLatin1Char('\n')) + 1;
    // No line end has been written yet, so the line began before this output, in lineBefore_.
    return lineBegin == 0 ? lineBefore_ + out_ : out_.mid(lineBegin);
}

bool H2MWriter::endsWithBlankLine() const
{
    if (out_.isEmpty())
        return true;
    if (!atLineStart_)
        return false;
    // The search starts before the final "\n" so that the last finished line is checked: "> a\n>
    // \n" gives ">  ", a blank line inside a quote.
    const int lineStart = out_.lastIndexOf(QLatin1Char('\n'), out_.size() - 2) + 1;
    for (int i = lineStart; i < out_.size() - 1; ++i) {
        const QChar c = out_.at(i);
        if (c != QLatin1Char('>') && c != QLatin1Char(' '))
            return false;
    }
    return true;
}

void H2MWriter::ensureBlankLine()
{
    if (!atLineStart_)
        append(QStringLiteral("\n"));
    if (!endsWithBlankLine())
        append(QStringLiteral("\n"));
}

bool H2MWriter::onlyLineEndsFrom(int at) const
{
    if (at < 0 || at > out_.size())
        return false;
    for (int i = at; i < out_.size(); ++i) {
        const QChar c = out_.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('>') && c != QLatin1Char(' '))
            return false;
    }
    return true;
}

// Cuts back to `at` only when all that follows is line ends, quote marks and spaces, so no content
// is lost. Afterwards the writer counts itself at a line's start, so the next write puts prefixes
// there unless resumeLine() says they already stand.
bool H2MWriter::takeBackTo(int at)
{
    if (!onlyLineEndsFrom(at))
        return false;
    const int removed = out_.size() - at;
    out_.truncate(at);
    if (mark_ && *mark_ > at)
        *mark_ = qMax(at, *mark_ - removed);
    atLineStart_ = true;
    return true;
}

bool H2MWriter::resumeLine(int at, int spaces)
{
    if (!takeBackTo(at))
        return false;
    beginIndent(spaces);
    // The prefixes up to and including this one already stand on the line taken back to, so the
    // next write adds only those pushed after it.
    resumedPrefixes_ = prefixes_.size();
    return true;
}

void H2MWriter::beginIndent(int spaces)
{
    prefixes_.push_back(QString(spaces, QLatin1Char(' ')));
}

void H2MWriter::endIndent()
{
    if (!prefixes_.empty())
        prefixes_.pop_back();
}

int H2MWriter::quoteDepth() const
{
    return static_cast<int>(std::count(prefixes_.begin(), prefixes_.end(), QStringLiteral("> ")));
}

int H2MWriter::quoteDepthAlone() const
{
    const int quotes = quoteDepth();
    // Gives 0 when an indent stands among the prefixes.
    return quotes == static_cast<int>(prefixes_.size()) ? quotes : 0;
}

void H2MWriter::beginQuote()
{
    prefixes_.push_back(QStringLiteral("> "));
}

void H2MWriter::endQuote()
{
    if (prefixes_.empty())
        return;
    // Blank quote lines at the end would keep the quote open for whatever
    // follows: the line after a quote must be empty at the outer depth.
    const QString blank = linePrefix(true) + QLatin1Char('\n');
    // The check of the character before keeps a blank line from being cut unless it is whole: with
    // prefix ">", "> a\n>\n" loses ">\n" and leaves "> a\n".
    while (atLineStart_ && out_.endsWith(blank) && out_.size() > blank.size()
        && out_.at(out_.size() - blank.size() - 1) == QLatin1Char('\n')) {
        out_.chop(blank.size());
    }
    prefixes_.pop_back();
    if (!atLineStart_)
        append(QStringLiteral("\n"));
    // Goes through write() with the outer prefixes only, so it is the empty line at the outer
    // depth.
    append(QStringLiteral("\n"));
}

void H2MWriter::endEmptyQuote()
{
    if (prefixes_.empty())
        return;
    if (!atLineStart_)
        append(QStringLiteral("\n"));
    // On a resumed line (an empty item's marker line) the outer prefixes
    // already stand there; written again, they would nest the quote deeper
    // and leave the line after it without them.
    put(linePrefix(true, resumedPrefixes_) + QLatin1Char('\n'), true);
    resumedPrefixes_ = 0;
    // put() bypasses write(), so the line start and the resumed count are set here by hand.
    atLineStart_ = true;
    prefixes_.pop_back();
    append(QStringLiteral("\n"));
}

QString H2MWriter::linePrefix(bool blankLine, size_t from) const
{
    QString prefix;
    for (size_t i = from; i < prefixes_.size(); ++i)
        prefix += prefixes_[i];
    if (!blankLine)
        return prefix;
    // A blank line loses its trailing spaces: the prefixes "> " and "  " give ">".
    while (prefix.endsWith(QLatin1Char(' ')))
        prefix.chop(1);
    return prefix;
}

void H2MWriter::write(QStringView text, bool syntax)
{
    const qsizetype size = text.size();
    qsizetype from = 0;
    while (from < size) {
        if (atLineStart_ && prefixes_.size() > resumedPrefixes_) {
            // A line opening with lazyLineMark() gets no prefix, and the mark itself is dropped.
            if (text.at(from) == lazyLineMark()) {
                ++from;
            } else {
                const bool blank = text.at(from) == QLatin1Char('\n');
                put(linePrefix(blank, resumedPrefixes_), true);
            }
        }
        // Resumed prefixes count only for the first line written after resumeLine().
        resumedPrefixes_ = 0;
        // Asked for every piece written: Qt's own character search, not
        // its general one (which costs more than most pieces are long).
        const QStringView rest = text.mid(from);
        const qsizetype lineEnd
            = reinterpret_cast<const QChar *>(QtPrivate::qustrchr(rest, '\n')) - text.data();
        // The piece runs through its "\n", so the next piece starts a new line.
        const qsizetype to = lineEnd < size ? lineEnd + 1 : size;
        put(text.mid(from, to - from), syntax);
        atLineStart_ = lineEnd < size;
        from = to;
    }
}

void H2MWriter::put(QStringView text, bool syntax)
{
    // Only text put before the mark shifts it, by that text's length.
    if (syntax && mark_ && out_.size() < *mark_)
        *mark_ += static_cast<int>(text.size());
    out_.append(text.data(), static_cast<int>(text.size()));
}
