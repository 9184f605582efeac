// The text edit item's paint pass. Every pass builds a new node tree, only
// for the blocks and frames in view, with the painters' layers around the
// text:
//   root (translated to the text's origin)
//     frame decorations (quote bars, code backgrounds, table rows and lines)
//     painters' paintBelowText nodes
//     one node per visible block, in document order
//     painters' paintAboveText nodes
//     painters' paintOnTop nodes
#include "quicktextedit.h"
#include "quicktextedit_p.h"

#include "logicframe.h"
#include "quicktextcontrol.h"
#include "quicktextdocument.h"
#include "quicktexteditpainter.h"
#include "quicktextnode.h"
#include "quicktextnodeengine.h"
#include "quicktextvector.h"

#include <QAbstractTextDocumentLayout>
#include <QQmlContext>
#include <QTextFrame>
#include <private/qquickitem_p.h>

namespace {

// The pass's root. It carries the picture textures from one pass to the
// next, and takes them with it when the scene graph drops the tree.
class QuickTextRootNode : public QSGTransformNode
{
public:
    explicit QuickTextRootNode(std::unique_ptr<QuickTextTextureCache> cache)
        : cache_(cache ? std::move(cache) : std::make_unique<QuickTextTextureCache>())
    {
    }
    // The children go first: no node outlives the textures it shows.
    ~QuickTextRootNode() override
    {
        while (QSGNode *child = firstChild()) {
            removeChildNode(child);
            if (child->flags() & OwnedByParent)
                delete child;
        }
    }

    QuickTextTextureCache *cache() const { return cache_.get(); }
    std::unique_ptr<QuickTextTextureCache> takeCache() { return std::move(cache_); }

private:
    std::unique_ptr<QuickTextTextureCache> cache_;
};

// Pictures are only looked up during a pass, never requested.
class LookupOnlyScope
{
public:
    explicit LookupOnlyScope(QuickTextDocumentWithImageResources *document)
        : document_(document)
    {
        document_->setLookupOnly(true);
    }
    ~LookupOnlyScope() { document_->setLookupOnly(false); }
    LookupOnlyScope(const LookupOnlyScope &) = delete;
    LookupOnlyScope &operator=(const LookupOnlyScope &) = delete;

private:
    QuickTextDocumentWithImageResources *document_;
};

} // namespace

QSGNode *QuickTextEdit::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    Q_D(QuickTextEdit);
    std::unique_ptr<QuickTextTextureCache> cache;
    if (auto *oldRoot = dynamic_cast<QuickTextRootNode *>(oldNode))
        cache = oldRoot->takeCache();
    delete oldNode;
    d->updateType = QuickTextEditPrivate::UpdateNone;

    auto *root = new QuickTextRootNode(std::move(cache));
    QMatrix4x4 origin;
    origin.translate(float(d->xoff), float(d->yoff));
    root->setMatrix(origin);
    if (!visibleRange) // before completion there is nothing to show yet
        return root;

    const LookupOnlyScope lookupOnly(d->document);
    paintLayer(&silk::QuickTextEditPainter::paintBelowText, root);
    visibleRange->updateViewport();
    const QTextBlock first = visibleRange->firstVisibleBlock();
    const QTextBlock end = visibleRange->endVisibleBlock();
    paintBlocks(root, first, end);
    paintLayer(&silk::QuickTextEditPainter::paintAboveText, root);
    paintFrameDecorations(root, first, end);
    paintLayer(&silk::QuickTextEditPainter::paintOnTop, root);
    // The previous tree is gone: textures no node of this pass shows go.
    root->cache()->endPass();
    return root;
}

void QuickTextEdit::paintLayer(void (silk::QuickTextEditPainter::*layer)(QSGContext *, QSGNode *), QSGNode *root)
{
    Q_D(QuickTextEdit);
    QSGContext *context = d->sceneGraphContext();
    for (const std::shared_ptr<silk::QuickTextEditPainter> &painter : painters)
        ((*painter).*layer)(context, root);
}

void QuickTextEdit::paintBlocks(QSGNode *root, QTextBlock block, const QTextBlock &end)
{
    Q_D(QuickTextEdit);
    const QTextCursor cursor = d->control->textCursor();
    // Without a selection the range is (position, position - 1): empty.
    const int selectionStart = cursor.selectionStart();
    const int selectionEnd = cursor.selectionEnd() - 1;
    QAbstractTextDocumentLayout *layout = d->document->documentLayout();
    auto *cache = static_cast<QuickTextRootNode *>(root)->cache();
    for (; block.isValid() && block != end; block = block.next()) {
        auto *node = new QuickTextNode(this);
        node->setUseNativeRenderer(d->renderType == NativeRendering);
        node->setTextureCache(cache);
        QuickTextNodeEngine engine;
        engine.setTextColor(d->color);
        engine.setSelectedTextColor(d->selectedTextColor);
        engine.setSelectionColor(d->selectionColor);
        engine.setVisibleRect(visibleRange->viewport());
        const QPointF offset = layout->blockBoundingRect(block).topLeft();
        QMatrix4x4 matrix;
        matrix.translate(float(offset.x()), float(offset.y()));
        node->setMatrix(matrix);
        engine.addTextBlock(d->document, block, -offset, d->color, QColor(), selectionStart, selectionEnd);
        engine.addToSceneGraph(node, QQuickText::Normal, QColor());
        root->appendChildNode(node);
    }
}

// The frames that hold a visible block are decorated, outer ones first, when
// they lie in view; the rest of the page costs nothing. The node goes
// beneath everything else of the pass.
void QuickTextEdit::paintFrameDecorations(QSGNode *root, const QTextBlock &first, const QTextBlock &end)
{
    Q_D(QuickTextEdit);
    auto *node = new QuickTextNode(this);
    node->setUseNativeRenderer(d->renderType == NativeRendering);
    QuickTextNodeEngine engine;
    const QList<QTextFrame *> frames = visibleRange->framesHolding(first, end);
    for (QTextFrame *frame : frames) {
        if (visibleRange->isFrameVisible(frame))
            engine.addFrameDecorations(d->document, frame);
    }
    engine.addToSceneGraph(node, QQuickText::Normal, QColor());
    root->prependChildNode(node);
}

// ===========================================================================
// Painters, ticker and completion
// ===========================================================================

void QuickTextEdit::addPainter(std::shared_ptr<silk::QuickTextEditPainter> painter)
{
    painter->setOwner(this);
    painters.push_back(std::move(painter));
}

void QuickTextEdit::preparePainters()
{
    for (const std::shared_ptr<silk::QuickTextEditPainter> &painter : painters)
        painter->prepare(this);
}

silk::LogicFrame *QuickTextEdit::logicFrame() const
{
    return logicFrame_.get();
}

void QuickTextEdit::componentComplete()
{
    Q_D(QuickTextEdit);
    QQuickImplicitSizeItem::componentComplete();
    d->document->setBaseUrl(baseUrl());
    if (d->richText)
        d->control->setHtml(d->text);
    else if (!d->text.isEmpty())
        d->control->setPlainText(d->text);
    if (d->dirty) {
        d->determineHorizontalAlignment();
        d->updateDefaultTextOption();
        updateSize();
        d->dirty = false;
    }
    if (d->cursorComponent && d->cursorVisible)
        d->createPendingCursor();
    visibleRange = std::make_shared<silk::QuickTextVector>(this, parentItem());
    logicFrame_ = std::make_shared<silk::LogicFrame>();
    logicFrame_->Start();
    Q_EMIT logicFrameStarted();
}
