#include "markdownhighlighter.h"

#include <QTextDocument>

namespace silk {

SpeechHighlighter::SpeechHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
{
}

SpeechHighlighter::~SpeechHighlighter() = default;

} // namespace silk

MarkdownHighlighter::MarkdownHighlighter(QTextDocument *document, int mode, QObject *editor)
    : silk::SpeechHighlighter(document)
    , mode_(mode)
    , editor_(editor)
{
}

MarkdownHighlighter::~MarkdownHighlighter() = default;

void MarkdownHighlighter::highlightBlock(const QString &text)
{
    Q_UNUSED(text);
}
