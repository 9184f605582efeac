/*
 * Re-breaks a paragraph's lines in place after its text has changed, reusing each old line's
 * position and width. If the line count and line heights stay the same, nothing else in the
 * document has to move. RelayParagraphInPlace first derives the text option the document layout
 * would use (paragraphOption) and refuses the cases it does not handle. It then records the old
 * lines (oldLines) before beginLayout throws them away. Finally it creates new lines one by one
 * against those records and stops at the first line that no longer matches.
 */
#include "paragraphrelayout.h"

#include <private/qguiapplication_p.h>

#include <QTextBlock>
#include <QTextLayout>
#include <QTextOption>

#include <vector>

namespace {

// Everything beginLayout would discard that the new lines are checked against: where each line
// sat, how wide it was, and its vertical metrics.
struct OldLine
{
    QPointF position;
    qreal width;
    qreal ascent;
    qreal descent;
    qreal leading;
    qreal height;
};

// The old lines, or none if one of them was widened past the paragraph's
// width (unbreakable text), whose true width is then unknown.
std::vector<OldLine> oldLines(const QTextLayout *layout)
{
    std::vector<OldLine> lines;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        // A natural width at or above the line width means the line was widened to hold
        // unbreakable text. An exactly full line is refused as well.
        if (line.naturalTextWidth() >= line.width())
            return {};
        lines.push_back({ line.position(), line.width(), line.ascent(), line.descent(), line.leading(),
            line.height() });
    }
    return lines;
}

// The option the document layout gives the paragraph; right-aligned,
// centred and right-to-left text is left to it.
bool paragraphOption(const QTextBlock &block, QTextOption option, QTextOption *out)
{
    const QTextBlockFormat format = block.blockFormat();
    const Qt::LayoutDirection direction = block.textDirection();
    Qt::Alignment alignment = option.alignment();
    if (format.hasProperty(QTextFormat::BlockAlignment))
        alignment = format.alignment();
    // Turns the alignment into a visual one for the block's direction before it is tested for
    // AlignLeft.
    alignment = QGuiApplicationPrivate::visualAlignment(direction, alignment);
    // Anything other than left-aligned left-to-right text, or an option that reserves room for
    // separators, is refused before the option is touched.
    if (direction != Qt::LeftToRight || !(alignment & Qt::AlignLeft)
        || (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators))
        return false;
    option.setTextDirection(direction);
    option.setTabs(format.tabPositions());
    option.setAlignment(alignment);
    if (format.nonBreakableLines())
        option.setWrapMode(QTextOption::ManualWrap);
    *out = option;
    return true;
}

bool sameHeight(const QTextLine &line, const OldLine &old)
{
    // The comparison is exact, because any change in a line's metrics would move the text below
    // it.
    return line.ascent() == old.ascent && line.descent() == old.descent && line.leading() == old.leading
        && line.height() == old.height;
}

} // namespace

bool RelayParagraphInPlace(const QTextBlock &block, const QTextOption &documentOption)
{
    QTextLayout *layout = block.layout();
    QTextOption option;
    if (!layout || !paragraphOption(block, documentOption, &option))
        return false;
    // Read before beginLayout, which discards the existing lines.
    const std::vector<OldLine> old = oldLines(layout);
    if (old.empty())
        return false;
    layout->setTextOption(option);
    layout->beginLayout();
    size_t count = 0;
    bool same = true;
    // The increment runs before the validity check, so after a natural end count equals the number
    // of lines created; a break leaves count at the index of the failing line.
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine(), ++count) {
        // More lines than before means the paragraph has grown.
        if (count >= old.size()) {
            same = false;
            break;
        }
        // Leading is counted in height() so that sameHeight compares it with the recorded height.
        line.setLeadingIncluded(true);
        line.setLineWidth(old[count].width);
        line.setPosition(old[count].position);
        // Text wider than the old width would overflow the line, and different metrics would shift
        // everything after it.
        if (line.naturalTextWidth() > old[count].width || !sameHeight(line, old[count])) {
            same = false;
            break;
        }
    }
    // endLayout runs on failure too, leaving lines that the document layout must redo.
    layout->endLayout();
    // Fewer lines than before fails here through the count check.
    return same && count == old.size();
}
