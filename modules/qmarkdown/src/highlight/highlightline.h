#pragma once

// One block being highlighted: its text, the formats laid over it so far and
// its stored state. Both ways a block is highlighted use it: Qt's per-block
// path (the formats are handed to QSyntaxHighlighter afterwards) and the
// whole-document pass (they go straight to the block's layout). Formats
// behave as QSyntaxHighlighter's do: one per character plus the block's
// separator, empty until set, and a range starting before the block or past
// its end is dropped. Main thread only.

#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QVector>

namespace silk {

class HighlightLine
{
public:
    HighlightLine(const QTextBlock &block, const QString &text);

    const QString &text() const { return text_; }
    int length() const { return text_.size(); }
    const QTextBlock &block() const { return block_; }

    // The block's stored state (QTextBlock::userState); setting it stores it.
    int state() const { return block_.userState(); }
    void setState(int state) { block_.setUserState(state); }
    // The state stored in the block before, -1 for the first block.
    int previousState() const;

    void setFormat(int start, int count, const QTextCharFormat &format);
    // The format set so far at `position`; empty outside the block.
    QTextCharFormat format(int position) const;

    // The same through the line's palette of distinct formats, for steps
    // that derive one format from another character by character: the
    // index of the format at `position` (0, the empty format, outside the
    // block), the format of an index, the index of a format (added when
    // new), and setting an index as setFormat sets a format.
    int formatIndex(int position) const;
    const QTextCharFormat &paletteFormat(int index) const { return palette_.at(index); }
    int paletteIndex(const QTextCharFormat &format);
    void setFormatIndex(int start, int count, int index);

    // Runs of equal non-empty formats, as a layout takes them.
    QVector<QTextLayout::FormatRange> formatRanges() const;

private:
    QTextBlock block_;
    QString text_;
    // The distinct formats of the line (0 is the empty one) and, per
    // character, the index of its format: cheaper than a format each.
    QVector<QTextCharFormat> palette_;
    QVector<int> formats_;
};

} // namespace silk
