#include "mtextcoordinates.h"

#include "quicktextedit.h"
#include "quicktextedit_p.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

namespace silk {

QPointF documentOrigin(const QuickTextEdit *editor)
{
    const QuickTextEditPrivate *d = QuickTextEditPrivate::get(editor);
    return QPointF(d->xoff, d->yoff);
}

QPointF itemToDocument(const QuickTextEdit *editor, const QPointF &itemPoint)
{
    return itemPoint - documentOrigin(editor);
}

QRectF documentToItem(const QuickTextEdit *editor, const QRectF &documentRect)
{
    return documentRect.translated(documentOrigin(editor));
}

int documentHitTest(const QuickTextEdit *editor, const QPointF &itemPoint)
{
    const QTextDocument *document = QuickTextEditPrivate::get(editor)->document;
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    const QPointF point = itemToDocument(editor, itemPoint);
    // A fuzzy hit answers every point with the nearest position; one above
    // or below the text is on no block.
    if (point.y() < 0 || point.y() > layout->documentSize().height())
        return -1;
    return layout->hitTest(point, Qt::FuzzyHit);
}

} // namespace silk
