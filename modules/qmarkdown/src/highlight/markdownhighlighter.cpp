/*
 * Highlights each block by resetting its state to Plain and then choosing markdown or code rules
 * from the frame the block sits in, after the speech pass when Chinese highlighting is on. Rules
 * that change a neighbouring block's state add that block to dirty_, and a one-second timer
 * highlights those blocks again and emits highlightingFinished when any block was highlighted
 * since the last tick.
 */
#include "markdownhighlighter.h"

#include "codeblockrules.h"
#include "highlightline.h"
#include "markdownrules.h"
#include "mtextformatproperty.h"

#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>

MarkdownHighlighter::MarkdownHighlighter(QTextDocument *document, int mode, QObject *editor)
    : silk::SpeechHighlighter(document)
    , mode_(mode)
    , editor_(editor)
    , formats_(silk::FormatTable::build())
{
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &MarkdownHighlighter::timerTick);
    timer_.start();
}

MarkdownHighlighter::~MarkdownHighlighter() = default;

void MarkdownHighlighter::highlightBlock(silk::HighlightLine &line)
{
    if (isChineseHighlight())
        silk::SpeechHighlighter::highlightBlock(line);
    // An underline being highlighted again first takes back the heading it gave: the block above
    // returns to Plain and is queued, so it keeps the heading only if this line still qualifies.
    if (line.state() == silk::SetextUnderline) {
        QTextBlock above = line.block().previous();
        if (above.isValid()) {
            above.setUserState(silk::Plain);
            dirty_.add(above);
        }
    }
    line.setState(silk::Plain);
    if (!line.text().isEmpty()) {
        const QTextFrame *frame = line.block().document()->frameAt(line.block().position());
        const QTextFrameFormat format = frame ? frame->frameFormat() : QTextFrameFormat();
        if (format.property(silk::FrameTypeProperty).toString() == QLatin1String("blockcode"))
            silk::CodeBlockRules(line, formats_)
                .run(format.property(silk::FrameLanguageProperty).toString());
        else
            silk::MarkdownRules(line, formats_, dirty_).run();
    }
    highlightedSinceTick_ = true;
}

void MarkdownHighlighter::timerTick()
{
    QVector<QPair<int, int>> passes; // (block number, highlights this tick)
    // rehighlightBlock can add blocks to dirty_ while this loop runs, so the queue is drained
    // until it is empty rather than walked once.
    while (!dirty_.isEmpty()) {
        const QTextBlock block = dirty_.takeFirst();
        if (!block.isValid())
            continue;
        const int number = block.blockNumber();
        auto it = std::find_if(passes.begin(), passes.end(),
            [number](const QPair<int, int> &p) { return p.first == number; });
        if (it == passes.end())
            it = passes.insert(passes.end(), { number, 0 });
        if (it->second >= 2)
            continue;
        ++it->second;
        rehighlightBlock(block);
    }
    if (highlightedSinceTick_) {
        highlightedSinceTick_ = false;
        emit highlightingFinished();
    }
}
