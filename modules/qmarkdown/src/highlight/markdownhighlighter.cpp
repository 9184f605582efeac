#include "markdownhighlighter.h"

#include "codeblockrules.h"
#include "highlightline.h"
#include "markdownrules.h"
#include "mtextformatproperty.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QTextDocument>
#include <QTextFrame>
#include <QtGui/private/qtextdocument_p.h>

#include <algorithm>

namespace silk {

namespace {

// Keeps the input method's formats inside its preedit text and moves ours
// around it, as QSyntaxHighlighter does.
QVector<QTextLayout::FormatRange> WithPreedit(
    const QTextLayout *layout, QVector<QTextLayout::FormatRange> ranges)
{
    const int start = layout->preeditAreaPosition();
    const int length = layout->preeditAreaText().length();
    if (length == 0)
        return ranges;
    for (QTextLayout::FormatRange &range : ranges) {
        if (range.start >= start)
            range.start += length;
        else if (range.start + range.length >= start)
            range.length += length;
    }
    for (const QTextLayout::FormatRange &old : layout->formats()) {
        if (old.start >= start && old.start + old.length <= start + length)
            ranges.append(old);
    }
    return ranges;
}

// A pass that changed this much of the page has the layout start over, as a
// newly set layout does: in steps on the layout's timer, so the window stays
// responsive while a long page is laid out again. A smaller change is laid
// out at once.
constexpr int kRelayoutInStepsFrom = 64 * 1024;

class LayoutAccess : public QAbstractTextDocumentLayout
{
public:
    // The call QTextDocument::setDocumentLayout makes on a new layout.
    static void relayoutAll(QAbstractTextDocumentLayout *layout, int documentLength)
    {
        (layout->*&LayoutAccess::documentChanged)(0, 0, documentLength);
    }
};

void NotifyLayout(QTextDocument *document, int from, int to)
{
    // Without a layout there is no one to tell: a layout made later reads the
    // formats, and a change marked now would be held back and handed with the
    // next edit to every listener, Qt's highlighter among them.
    QAbstractTextDocumentLayout *layout = document->docHandle()->layout();
    if (!layout)
        return;
    if (to - from >= kRelayoutInStepsFrom)
        LayoutAccess::relayoutAll(layout, document->docHandle()->length());
    else
        document->markContentsDirty(from, to - from);
}

} // namespace

SpeechHighlighter::SpeechHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
{
    if (!document || document->isEmpty())
        return;
    // Qt has queued its first pass; cancel it and clear its pending flag
    // (which holds back every edit until then) with a pass that formats
    // nothing and so tells the layout nothing. Ours follows.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    suppressed_ = true;
    QSyntaxHighlighter::rehighlight();
    suppressed_ = false;
    QTimer::singleShot(0, this, &SpeechHighlighter::rehighlight);
}

SpeechHighlighter::~SpeechHighlighter() = default;

void SpeechHighlighter::rehighlight()
{
    QTextDocument *doc = document();
    if (!doc)
        return;
    int from = -1;
    int to = -1;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        HighlightLine line(block, block.text());
        highlightBlock(line);
        QTextLayout *layout = block.layout();
        const QVector<QTextLayout::FormatRange> ranges = WithPreedit(layout, line.formatRanges());
        if (ranges == layout->formats())
            continue;
        layout->setFormats(ranges);
        if (from < 0)
            from = block.position();
        to = block.position() + block.length();
    }
    if (from >= 0)
        NotifyLayout(doc, from, to);
}

void SpeechHighlighter::highlightBlock(const QString &text)
{
    if (suppressed_)
        return;
    HighlightLine line(currentBlock(), text);
    highlightBlock(line);
    for (const QTextLayout::FormatRange &range : line.formatRanges())
        setFormat(range.start, range.length, range.format);
}

void SpeechHighlighter::highlightBlock(HighlightLine &line)
{
    Q_UNUSED(line);
}

} // namespace silk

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
