#pragma once

// The markdown rules for a block outside code frames (paragraphs, quotes,
// tables), in the order they run: thematic break, headings (ATX and setext),
// indented code, list items and task boxes, then the inline rules (code
// spans, strikethrough, HTML comments, emphasis). Later rules may cover the
// formats of earlier ones. Every rule is linear in the line's length.

#include "spanwalk.h"

#include <QString>

#include <memory>
#include <vector>

namespace silk {

class DirtyBlocks;
class FormatTable;
class HighlightLine;

class MarkdownRules
{
public:
    // `dirty` receives the line above a setext underline, whose heading
    // format follows at the next tick.
    MarkdownRules(HighlightLine &line, const FormatTable &formats, DirtyBlocks &dirty);

    void run();

private:
    void thematicBreak();
    // True when the headings step stops (an ATX heading or an underline).
    void headings();
    void underline(int heading);
    void indentedCode();
    void listItems();
    void inlineRules();

    // The code span or strikethrough step for `marker` from `start`: every
    // span to the end of the line; returns where the walk goes on (less one).
    int spans(QChar marker, int start);
    void formatSpan(QChar marker, int open, int runLength, int close);
    // The first "-->" at or after `from`, -1 for none.
    int findCommentEnd(int from);

    struct Search
    {
        int from = 0;
        int found = -1;
    };

    HighlightLine &line_;
    const FormatTable &formats_;
    DirtyBlocks &dirty_;
    const QString &text_;
    // The span walks of the line, '`' and '~', made when first needed.
    std::unique_ptr<SpanWalk> spanWalks_[2];
    std::vector<SpanWalk::Span> spans_;
    // The last search for "-->"; a later one from further on reuses it.
    Search commentEnd_ { -1, -1 };
};

} // namespace silk
