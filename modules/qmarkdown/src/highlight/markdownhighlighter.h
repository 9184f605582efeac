#pragma once

#include "dirtyblocks.h"
#include "formattable.h"

#include <QObject>
#include <QPointer>
#include <QSyntaxHighlighter>
#include <QTimer>

class QTextDocument;

namespace silk {

class HighlightLine;

// The base of the editor's highlighter. Every block is highlighted through a
// HighlightLine, both by Qt's per-block path (edits, rehighlightBlock) and by
// the whole-document pass rehighlight(), which sets each block's formats on
// its layout and then tells the layout once; Qt's own rehighlight() tells it
// once per block, which takes minutes on a long laid-out page. Qt's delayed
// first pass on a non-empty document is replaced by ours.
//
// It also carries the part-of-speech switch: with it on, the part-of-speech
// colouring (highlightBlock of a line, here) runs first in every block.
// Main thread only.
class SpeechHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit SpeechHighlighter(QTextDocument *document);
    ~SpeechHighlighter() override;

    // On after construction. Re-highlights nothing by itself: the caller
    // calls rehighlight().
    void setChineseHighlight(bool on) { chinese_highlight_ = on; }
    bool isChineseHighlight() const { return chinese_highlight_; }

public slots:
    // Highlights the whole document with one layout notification. Hides
    // QSyntaxHighlighter::rehighlight(); call it through this class.
    void rehighlight();

protected:
    // Qt's entry point: highlights the current block through a line.
    void highlightBlock(const QString &text) final;
    // Colours the line's words by part of speech; nothing yet.
    virtual void highlightBlock(HighlightLine &line);

private:
    bool chinese_highlight_ = true;
    // Set while Qt's pending first pass is cancelled: blocks are left alone.
    bool suppressed_ = false;
};

} // namespace silk

// The markdown highlighter of an editor's document: markdown syntax outside
// code frames, code by language inside them. A setext heading is completed
// at the next tick of a 1000 ms timer, which highlights again the blocks
// listed as dirty. The page wrapper owns it and deletes it through the
// virtual destructor when it replaces it or goes itself. Main thread only.
class MarkdownHighlighter : public silk::SpeechHighlighter
{
    Q_OBJECT
public:
    // `mode` 0 is the page editor; `editor` is the editor item, not owned,
    // and may be null (the document's own formats are read then).
    MarkdownHighlighter(QTextDocument *document, int mode, QObject *editor);
    ~MarkdownHighlighter() override;

    int mode() const { return mode_; }
    // Null once the editor item is gone.
    QObject *editor() const { return editor_; }

    int dirtyBlockCountForTesting() const { return dirty_.size(); }

signals:
    // Emitted by a tick when blocks were highlighted since the last one.
    void highlightingFinished();

public slots:
    // Highlights the dirty blocks again, each at most twice per tick (a line
    // above an underline that is no heading would otherwise bounce between
    // the two forever).
    void timerTick();

protected:
    using silk::SpeechHighlighter::highlightBlock;
    void highlightBlock(silk::HighlightLine &line) override;

private:
    int mode_;
    QPointer<QObject> editor_;
    silk::DirtyBlocks dirty_;
    QTimer timer_;
    bool highlightedSinceTick_ = false;
    silk::FormatTable formats_;
};
