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
#include <limits>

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
    edit_.clear();
}

void CodeLinePainter::prepare(QQuickItem *item)
{
    edit_ = qobject_cast<QuickTextEdit *>(item);
}

std::vector<CodeLinePainter::Line> CodeLinePainter::lines() const
{
    return linesBetween(-std::numeric_limits<qreal>::max(), std::numeric_limits<qreal>::max());
}

std::vector<CodeLinePainter::Line> CodeLinePainter::linesBetween(qreal top, qreal bottom) const
{
    std::vector<Line> lines;
    if (!edit_)
        return lines;
    QTextDocument *document = edit_->textDocument()->textDocument();
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    // The root's frames follow each other down the page.
    const QList<QTextFrame *> frames = document->rootFrame()->childFrames();
    auto frame = std::lower_bound(frames.begin(), frames.end(), top,
        [layout](QTextFrame *f, qreal y) { return layout->frameBoundingRect(f).bottom() < y; });
    for (; frame != frames.end(); ++frame) {
        const QRectF rect = layout->frameBoundingRect(*frame);
        if (rect.top() > bottom)
            break;
        if (isCodeFrame(*frame))
            appendLines(*frame, rect.topLeft(), &lines);
    }
    return lines;
}

// Each paragraph is placed relative to the frame, as blockBoundingRect()
// would place it after looking the frame up again for each line.
void CodeLinePainter::appendLines(QTextFrame *frame, QPointF origin, std::vector<Line> *lines) const
{
    QTextDocument *document = frame->document();
    const int last = frame->lastPosition();
    int number = 1;
    for (QTextBlock block = document->findBlock(frame->firstPosition());
         block.isValid() && block.position() <= last; block = block.next()) {
        const QPointF topLeft = block.isVisible() ? block.layout()->position() + origin : QPointF();
        lines->push_back({ number++, topLeft, block.position(), origin.x() });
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
    if (!edit || !edit_)
        return;
    const QuickTextVector *range = edit->textVector();
    const QRectF viewport = range ? range->viewport() : edit->boundingRect();
    const qreal slack = QFontMetricsF(edit->font()).height();
    const std::vector<Line> lines = linesBetween(viewport.top() - slack, viewport.bottom());
    auto line = std::lower_bound(lines.begin(), lines.end(), viewport.top() - slack,
        [](const Line &l, qreal top) { return l.topLeft.y() < top; });
    for (; line != lines.end() && line->topLeft.y() <= viewport.bottom(); ++line) {
        node->appendChildNode(new QSGTextNode(owner(),
            QRectF(QPointF(line->gutterLeft, line->topLeft.y()), QSizeF(0, 0)),
            QString::number(line->number), kNumberColor));
    }
}

void CodeLinePainter::paintOnTop(QSGContext *, QSGNode *)
{
}

} // namespace silk
