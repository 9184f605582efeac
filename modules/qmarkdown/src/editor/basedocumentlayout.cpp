#include "basedocumentlayout.h"

#include "paragraphrelayout.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

// Cells take their widths from their text, and Qt hides empty paragraphs
// next to a table inside its border: a paragraph in or beside a table is
// Qt's to place.
bool insideTable(const QTextDocument *document, const QTextBlock &block)
{
    if (!block.isValid())
        return false;
    for (QTextFrame *frame = document->frameAt(block.position()); frame; frame = frame->parentFrame()) {
        if (qobject_cast<QTextTable *>(frame))
            return true;
    }
    return false;
}

bool floatsOrBesideTable(const QTextDocument *document, const QTextBlock &block)
{
    for (QTextFrame *frame = document->frameAt(block.position()); frame; frame = frame->parentFrame()) {
        if (frame->frameFormat().position() != QTextFrameFormat::InFlow)
            return true;
    }
    return insideTable(document, block) || insideTable(document, block.previous())
        || insideTable(document, block.next());
}

} // namespace

BaseDocumentLayout::BaseDocumentLayout(QTextDocument *document)
    : QTextDocumentLayout(document)
{
}

void BaseDocumentLayout::draw(QPainter *painter, const PaintContext &context)
{
    catchUp();
    QTextDocumentLayout::draw(painter, context);
}

int BaseDocumentLayout::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    catchUp();
    return QTextDocumentLayout::hitTest(point, accuracy);
}

void BaseDocumentLayout::resizeInlineObject(QTextInlineObject item, int posInDocument, const QTextFormat &format)
{
    // A new item's width is -1 until it is sized.
    if (item.width() >= 0)
        return;
    QTextDocumentLayout::resizeInlineObject(item, posInDocument, format);
}

void BaseDocumentLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    const QTextBlock block = document()->findBlock(from);
    if (relayoutInPlace(block, from, charsRemoved, charsAdded)) {
        if (skippedFrom_ < 0 || block.position() < skippedFrom_)
            skippedFrom_ = block.position();
        emit update(blockBoundingRect(block));
        return;
    }
    // Qt lays out from its mark before the change: that mark must be true.
    if (skippedFrom_ >= 0 && from >= skippedFrom_)
        catchUp();
    skippedFrom_ = -1;
    QTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    blockCount_ = document()->blockCount();
    rememberFormats(from, charsAdded);
}

// Lays out the paragraph of a typing edit where it stands, if that moves
// nothing: the edit stays inside one paragraph of a fully laid out page, the
// paragraph keeps its format and its lines keep their number and heights.
bool BaseDocumentLayout::relayoutInPlace(const QTextBlock &block, int from, int charsRemoved, int charsAdded)
{
    const QTextDocument *doc = document();
    const QSizeF page = doc->pageSize();
    if (charsRemoved == charsAdded || page.width() <= 0 || page.height() > 0 || layoutStatus() != 100
        || doc->blockCount() != blockCount_)
        return false;
    if (!block.isValid() || !block.isVisible() || from + charsAdded > block.position() + block.length() - 1)
        return false;
    if (!formatUnchanged(block) || floatsOrBesideTable(doc, block))
        return false;
    return RelayParagraphInPlace(block, doc->defaultTextOption());
}

bool BaseDocumentLayout::formatUnchanged(const QTextBlock &block) const
{
    const auto known = blockFormats_.constFind(block.fragmentIndex());
    return known != blockFormats_.constEnd() && *known == block.blockFormatIndex();
}

void BaseDocumentLayout::rememberFormats(int from, int length)
{
    const QTextDocument *doc = document();
    if (from == 0 && length >= doc->characterCount())
        blockFormats_.clear();
    for (QTextBlock block = doc->findBlock(from); block.isValid() && block.position() <= from + length;
         block = block.next())
        blockFormats_.insert(block.fragmentIndex(), block.blockFormatIndex());
}

// Has Qt place the page again from the first skipped edit down, which also
// renews its marks. Qt lays out the paragraph at a change and moves the rest.
void BaseDocumentLayout::catchUp() const
{
    if (skippedFrom_ < 0)
        return;
    const int from = skippedFrom_;
    skippedFrom_ = -1;
    auto *self = const_cast<BaseDocumentLayout *>(this);
    self->QTextDocumentLayout::documentChanged(from, 0, 1);
}
