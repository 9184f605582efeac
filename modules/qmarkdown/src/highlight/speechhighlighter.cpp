#include "speechhighlighter.h"

#include "highlightline.h"
#include "jiebaholder.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QTextDocument>
#include <QTextFrame>
#include <QTimer>
#include <QtGui/private/qtextdocument_p.h>

#include <cppjieba/Jieba.hpp>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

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

// The colours of the parts of speech that are coloured; a word of any other
// tag keeps its format. Each format sets the foreground only.
const QTextCharFormat *PartOfSpeechFormat(const std::string &tag)
{
    static const auto formats = [] {
        std::array<QTextCharFormat, 3> made;
        const char *colours[] = { "#fc00ed", "#0473b2", "#f5382a" };
        for (int i = 0; i < 3; ++i)
            made[i].setForeground(QColor(QLatin1String(colours[i])));
        return made;
    }();
    if (tag.size() != 1)
        return nullptr;
    switch (tag[0]) {
    case 'a':
        return &formats[0];
    case 'v':
        return &formats[1];
    case 'c':
        return &formats[2];
    default:
        return nullptr;
    }
}

bool IsInRootFrame(const QTextBlock &block)
{
    const QTextDocument *document = block.document();
    return document->frameAt(block.position()) == document->rootFrame();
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
    const cppjieba::Jieba *jieba = GetJieba().get();
    if (!jieba || line.text().isEmpty() || !IsInRootFrame(line.block()))
        return;
    std::vector<std::pair<std::string, std::string>> words;
    jieba->Tag(line.text().toStdString(), words);
    // Offsets are counted in UTF-16 units; a word that does not fit (text the
    // segmenter read differently) is cut at the end of the block.
    int offset = 0;
    for (const auto &[word, tag] : words) {
        if (offset >= line.length())
            break;
        const int length = QString::fromUtf8(word.data(), int(word.size())).size();
        if (const QTextCharFormat *format = PartOfSpeechFormat(tag))
            line.setFormat(offset, std::min(length, line.length() - offset), *format);
        offset += length;
    }
}

} // namespace silk
