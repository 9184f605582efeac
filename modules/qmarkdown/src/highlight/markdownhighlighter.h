#pragma once

#include "dirtyblocks.h"
#include "formattable.h"
#include "speechhighlighter.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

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
