#include "codelinepainter.h"

#include "mtextformatproperty.h"
#include "qsgtextnode.h"
#include "quicktextdocument.h"
#include "quicktextedit.h"
#include "quicktextvector.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QSGTransformNode>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>

namespace silk {

namespace {

const QColor kNumberColor(QStringLiteral("#909a9d"));

bool isCodeFrame(const QTextFrame *frame)
{
    return frame->frameFormat().property(FrameTypeProperty).toString()
        == QLatin1String("blockcode");
}

} // namespace

void CodeLinePainter::clear()
{
    lines_.clear();
}

void CodeLinePainter::prepare(QQuickItem *item)
{
    clear();
    auto *edit = qobject_cast<QuickTextEdit *>(item);
    if (!edit)
        return;
    QTextDocument *document = edit->textDocument()->textDocument();
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    const QList<QTextFrame *> frames = document->rootFrame()->childFrames();
    for (QTextFrame *frame : frames) {
        if (!isCodeFrame(frame))
            continue;
        // This runs on every edit: the frame is placed once, and each of its
        // paragraphs is placed relative to it, as blockBoundingRect() would
        // place it after looking the frame up again for each line.
        const QPointF origin = layout->frameBoundingRect(frame).topLeft();
        const int last = frame->lastPosition();
        int number = 1;
        for (QTextBlock block = document->findBlock(frame->firstPosition());
             block.isValid() && block.position() <= last; block = block.next()) {
            const QPointF topLeft
                = block.isVisible() ? block.layout()->position() + origin : QPointF();
            lines_.push_back({ number++, topLeft, block.position(), origin.x() });
        }
    }
}

void CodeLinePainter::paintBelowText(QSGContext *, QSGNode *)
{
}

// Labels only for the lines in view: a long page has thousands of code lines,
// and every pass builds its labels anew. A label starting up to one line
// above the viewport may still show its lower part.
void CodeLinePainter::paintAboveText(QSGContext *, QSGNode *root)
{
    auto *node = new QSGTransformNode;
    root->appendChildNode(node);
    auto *edit = qobject_cast<QuickTextEdit *>(owner());
    if (!edit || lines_.empty())
        return;
    const QuickTextVector *range = edit->textVector();
    const QRectF viewport = range ? range->viewport() : edit->boundingRect();
    const qreal slack = QFontMetricsF(edit->font()).height();
    auto line = std::lower_bound(lines_.begin(), lines_.end(), viewport.top() - slack,
        [](const Line &l, qreal top) { return l.topLeft.y() < top; });
    for (; line != lines_.end() && line->topLeft.y() <= viewport.bottom(); ++line) {
        node->appendChildNode(new QSGTextNode(owner(),
            QRectF(QPointF(line->gutterLeft, line->topLeft.y()), QSizeF(0, 0)),
            QString::number(line->number), kNumberColor));
    }
}

void CodeLinePainter::paintOnTop(QSGContext *, QSGNode *)
{
}

} // namespace silk
