#pragma once

#include <QObject>
#include <QPointer>
#include <QSyntaxHighlighter>

class QTextDocument;

namespace silk {

// The part-of-speech layer of the highlighter: colours Chinese words by their
// word class when switched on. The colouring itself belongs to the
// highlighting work; this base carries the switch. Main thread only.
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

private:
    bool chinese_highlight_ = true;
};

} // namespace silk

// The markdown highlighter of an editor's document. The page wrapper owns it
// and deletes it through the virtual destructor when it replaces it or goes
// itself. For now it attaches to the document and keeps the editor but
// changes no formats; the markdown and code rules are the highlighting work.
// Main thread only.
class MarkdownHighlighter : public silk::SpeechHighlighter
{
    Q_OBJECT
public:
    // `mode` 0 is the page editor; `editor` is the editor item, not owned.
    MarkdownHighlighter(QTextDocument *document, int mode, QObject *editor);
    ~MarkdownHighlighter() override;

    int mode() const { return mode_; }
    // Null once the editor item is gone.
    QObject *editor() const { return editor_; }

protected:
    void highlightBlock(const QString &text) override;

private:
    int mode_;
    QPointer<QObject> editor_;
};
