/*
 * Applies markdown's block and inline rules to one line in a fixed order (thematic break,
 * headings, indented code, list items, then inline spans, comments and emphasis), so later rules
 * lay their formats over earlier ones. Every rule writes formats and the block state through the
 * HighlightLine. The heading rules also read the neighbouring blocks, and for a setext heading
 * they change the block above and list it in the DirtyBlocks for the next timer pass. The span
 * walkers and the comment-end search cache their results over this line's text.
 */
#include "markdownrules.h"

#include "dirtyblocks.h"
#include "emphasis.h"
#include "formattable.h"
#include "highlightline.h"

#include <QTextBlock>

namespace silk {

namespace {

bool StartsIndented(const QString &text)
{
    return text.startsWith(QLatin1String("    ")) || text.startsWith(QLatin1Char('\t'));
}

int LeadingSpaces(const QString &text, int most)
{
    int n = 0;
    while (n < text.size() && n < most && text.at(n) == QLatin1Char(' '))
        ++n;
    return n;
}

// True when `text`, after at most three leading spaces, is a non-empty run
// of `c` alone.
bool IsOnly(const QString &text, int from, QChar c)
{
    if (from >= text.size())
        return false;
    for (int i = from; i < text.size(); ++i) {
        if (text.at(i) != c)
            return false;
    }
    return true;
}

// 1 for '=', 2 for '-', 0 otherwise: the setext level `text` underlines.
int UnderlineLevel(const QString &text)
{
    // At most three spaces may precede the marks: "   ===" is level 1, while "    ===" gives 0
    // because the fourth space is not '='.
    const int from = LeadingSpaces(text, 3);
    if (IsOnly(text, from, QLatin1Char('=')))
        return 1;
    if (IsOnly(text, from, QLatin1Char('-')))
        return 2;
    return 0;
}

} // namespace

MarkdownRules::MarkdownRules(HighlightLine &line, const FormatTable &formats, DirtyBlocks &dirty)
    : line_(line)
    , formats_(formats)
    , dirty_(dirty)
    , text_(line.text())
{
}

void MarkdownRules::run()
{
    thematicBreak();
    headings();
    indentedCode();
    listItems();
    inlineRules();
}

// --- Block rules -------------------------------------------------------

void MarkdownRules::thematicBreak()
{
    if (StartsIndented(text_))
        return;
    // simplified trims the ends and turns each inner whitespace run into one space, so "* * *",
    // "*\t*\t*" and "***" are all accepted.
    const QString collapsed = text_.simplified();
    if (collapsed.isEmpty())
        return;
    const QChar mark = collapsed.at(0);
    if (mark != QLatin1Char('-') && mark != QLatin1Char('_') && mark != QLatin1Char('*'))
        return;
    int marks = 0;
    for (const QChar c : collapsed) {
        if (c == mark)
            ++marks;
        else if (c != QLatin1Char(' '))
            return;
    }
    if (marks < 3)
        return;
    QTextCharFormat format = formats_.at(ThematicBreak);
    if (mark == QLatin1Char('-')) {
        format.setFontLetterSpacingType(QFont::PercentageSpacing);
        format.setFontLetterSpacing(80);
    } else if (mark == QLatin1Char('_')) {
        format.setFontUnderline(true);
    }
    line_.setFormat(0, text_.size(), format);
}

void MarkdownRules::headings()
{
    const int spaces = LeadingSpaces(text_, 4);
    // Four spaces mean indented code, and an all-space line has no character to test; both return
    // before text_.at(spaces).
    if (spaces == 4 || spaces == text_.size())
        return;
    if (text_.at(spaces) == QLatin1Char('#')) {
        int level = 0;
        // At most six '#' are counted: "### Title" gives level 3 and state Heading1 + 2, while
        // seven '#' stop at six, find '#' instead of a space and fall through to the setext
        // checks.
        while (level < 6 && spaces + level < text_.size()
            && text_.at(spaces + level) == QLatin1Char('#'))
            ++level;
        if (spaces + level < text_.size() && text_.at(spaces + level) == QLatin1Char(' ')) {
            line_.setState(Heading1 + level - 1);
            line_.setFormat(0, text_.size(), formats_.at(Heading1 + level - 1));
            return;
        }
    }
    const QTextBlock previous = line_.block().previous();
    if (previous.isValid()) {
        const QString above = previous.text();
        if (!above.isEmpty() && LeadingSpaces(above, 4) < 4) {
            if (IsOnly(text_, spaces, QLatin1Char('='))) {
                underline(Heading1);
                return;
            }
            if (IsOnly(text_, spaces, QLatin1Char('-'))) {
                underline(Heading1 + 1);
                return;
            }
        }
    }
    // A line followed by an underline takes the heading during its own pass, so it does not depend
    // on underline() reaching it from below.
    const QTextBlock next = line_.block().next();
    const int level = next.isValid() ? UnderlineLevel(next.text()) : 0;
    if (level > 0) {
        line_.setFormat(0, text_.size(), formats_.at(Heading1 + level - 1));
        line_.setState(Heading1 + level - 1);
    }
}

// The line above becomes the heading at the next tick: its state is set now
// and it is listed as dirty.
void MarkdownRules::underline(int heading)
{
    const int above = line_.previousState();
    // Only a Plain or setext-heading line above can be promoted; after a list item, code or an ATX
    // heading the underline is left unformatted and its state is unchanged.
    if (above != Plain && above != Heading1 && above != Heading1 + 1)
        return;
    line_.setFormat(0, text_.size(), formats_.at(Markup));
    line_.setState(SetextUnderline);
    // A line above that already holds this heading is not queued again.
    if (above != heading) {
        QTextBlock previous = line_.block().previous();
        dirty_.add(previous);
        previous.setUserState(heading);
    }
}

void MarkdownRules::indentedCode()
{
    if (!StartsIndented(text_))
        return;
    const QString trimmed = text_.trimmed();
    const int above = line_.previousState();
    // Indented text counts as code only after code or a heading line, while an indented blank line
    // counts as code after anything.
    const bool afterBlock = above == IndentedCode || (above >= Heading1 && above <= Heading6)
        || above == SetextUnderline;
    if (!trimmed.isEmpty() && !afterBlock)
        return;
    if (trimmed.startsWith(QLatin1String("- ")) || trimmed.startsWith(QLatin1String("+ "))
        || trimmed.startsWith(QLatin1String("* ")) || (!trimmed.isEmpty() && trimmed.at(0).isDigit()))
        return;
    line_.setState(IndentedCode);
    line_.setFormat(0, text_.size(), formats_.at(FencedCode));
}

void MarkdownRules::listItems()
{
    int p = 0;
    while (p < text_.size() && text_.at(p).isSpace())
        ++p;
    if (p >= text_.size())
        return;
    const int length = text_.size();
    // For "12) x", p stops on ')' at index 2 and index 3 is a space, so the state becomes
    // ListItem; "12." at the end of the line fails the p + 1 < length test.
    if (text_.at(p).isNumber()) {
        while (p < length && text_.at(p).isNumber())
            ++p;
        if (p + 1 < length && (text_.at(p) == QLatin1Char('.') || text_.at(p) == QLatin1Char(')'))
            && text_.at(p + 1) == QLatin1Char(' '))
            line_.setState(ListItem);
        return;
    }
    const QChar bullet = text_.at(p);
    if (bullet != QLatin1Char('-') && bullet != QLatin1Char('+') && bullet != QLatin1Char('*'))
        return;
    if (p + 1 >= length || text_.at(p + 1) != QLatin1Char(' '))
        return;
    const int box = p + 2;
    if (box < length && text_.at(box) == QLatin1Char('[')) {
        // With fewer than three characters from '[' on, the rule returns before setting ListItem:
        // "- [" and "- [x" stay in their earlier state.
        if (length - box < 3)
            return;
        const QStringRef mark = text_.midRef(box, 3);
        if (mark == QLatin1String("[x]"))
            line_.setFormat(box, 3, formats_.at(TaskDone));
        else if (mark == QLatin1String("[ ]"))
            line_.setFormat(box, 3, formats_.at(TaskOpen));
        else if (mark.startsWith(QLatin1String("[]")))
            line_.setFormat(box, 2, formats_.at(TaskOpen));
    }
    line_.setState(ListItem);
}

// --- Inline rules ------------------------------------------------------

void MarkdownRules::inlineRules()
{
    bool emphasisSeen = false;
    int p = 0;
    while (p < text_.size()) {
        const QChar c = text_.at(p);
        // A span walk returns the last index it consumed, so scanning resumes after it; a closed
        // comment is formatted through its "-->", and an unclosed "<!--" moves the scan five
        // characters ahead.
        if (c == QLatin1Char('`') || c == QLatin1Char('~')) {
            p = spans(c, p) + 1;
        } else if (c == QLatin1Char('<') && text_.midRef(p, 4) == QLatin1String("<!--")) {
            const int end = findCommentEnd(p + 4);
            if (end >= 0) {
                line_.setFormat(p, end + 3 - p, formats_.at(HtmlComment));
                p = end + 3;
            } else {
                p += 5;
            }
        } else {
            // highlightEmphasis is called only once, with the first '*' or '_'; later ones are
            // just stepped over.
            if (!emphasisSeen && (c == QLatin1Char('*') || c == QLatin1Char('_'))) {
                emphasisSeen = true;
                highlightEmphasis(line_, formats_, p);
            }
            ++p;
        }
    }
}

int MarkdownRules::spans(QChar marker, int start)
{
    std::unique_ptr<SpanWalk> &walk = spanWalks_[marker == QLatin1Char('~') ? 1 : 0];
    if (!walk)
        walk = std::make_unique<SpanWalk>(text_, marker);
    spans_.clear();
    const int result = walk->walk(start, &spans_);
    for (const SpanWalk::Span &span : spans_)
        formatSpan(marker, span.open, span.run, span.close);
    return result;
}

void MarkdownRules::formatSpan(QChar marker, int open, int runLength, int close)
{
    const bool code = marker == QLatin1Char('`');
    QTextCharFormat format = formats_.at(code ? InlineCode : Plain);
    // Underline style, a positive pixel size and italics are read at open + 1 and kept, so a span
    // inside a heading or emphasis keeps them.
    const QTextCharFormat current = line_.format(open + 1);
    format.setUnderlineStyle(current.underlineStyle());
    const QVariant size = current.property(QTextFormat::FontPixelSize);
    if (size.toDouble() > 0)
        format.setProperty(QTextFormat::FontPixelSize, size);
    format.setFontItalic(current.fontItalic());
    if (!code)
        format.setFontStrikeOut(true);
    line_.setFormat(open + 1, close - open, format);
    // The markers are set after the content, so where the content range reaches close they
    // overwrite it with the markup format.
    line_.setFormat(open, runLength, formats_.at(Markup));
    line_.setFormat(close, runLength, formats_.at(Markup));
}

int MarkdownRules::findCommentEnd(int from)
{
    // A cached search is reused while from is not before its start and not past the "-->" it
    // found: a search from 4 that found 20 answers a later query from 12, since no "-->" starts
    // between 4 and 19.
    if (commentEnd_.from < 0 || commentEnd_.from > from
        || (commentEnd_.found >= 0 && commentEnd_.found < from)) {
        commentEnd_.from = from;
        commentEnd_.found = text_.indexOf(QLatin1String("-->"), from);
    }
    return commentEnd_.found;
}

} // namespace silk
