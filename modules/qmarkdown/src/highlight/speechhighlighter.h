#pragma once

#include <QSyntaxHighlighter>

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
// Its own highlightBlock colours the words of Chinese text by part of speech
// once the process-wide segmenter (GetJieba) is loaded; a derived
// highlighter calls it first in every block while the Chinese switch is on.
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
    // Colours the words of a block of the root frame by their part of
    // speech: adjectives, verbs and conjunctions (the tags "a", "v" and "c"
    // exactly), each in a colour of its own; other words and blocks inside a
    // quote, table or code frame keep their formats. Nothing while no
    // segmenter is loaded.
    virtual void highlightBlock(HighlightLine &line);

private:
    bool chinese_highlight_ = true;
    // Set while Qt's pending first pass is cancelled: blocks are left alone.
    bool suppressed_ = false;
};

} // namespace silk
