/*
 * Builds the scene-graph leaves of the text edit item: a texture cache that keeps picture textures
 * from one paint pass to the next, and a transform node that makes glyph, image and rectangle
 * nodes through its owner item's scene-graph context and appends them as children. Glyph runs
 * become glyph nodes with static geometry. Pictures become image nodes whose texture comes from
 * the shared cache when one is set, or else from the node's own list. Whole text layouts are
 * handed to a node engine that fills this node. texture() marks an entry used and endPass() drops
 * the unused ones, so every lookup of a pass must come before its endPass().
 */
#include "quicktextnode.h"

#include "quicktextnodeengine.h"

#include <QGlyphRun>
#include <QImage>
#include <QQuickItem>
#include <QTextLayout>
#include <private/qfontengine_p.h>
#include <private/qquickitem_p.h>
#include <private/qrawfont_p.h>
#include <private/qsgadaptationlayer_p.h>
#include <private/qsgcontext_p.h>

// ===========================================================================
// Texture cache
// ===========================================================================

QuickTextTextureCache::~QuickTextTextureCache()
{
    // Deletes every texture still held, including ones used in the current pass; the nodes showing
    // them must already be gone, which the paint pass's root node ensures by deleting its children
    // before the cache.
    for (const Entry &entry : qAsConst(entries_))
        delete entry.texture;
}

QSGTexture *QuickTextTextureCache::texture(const QImage &image, QSGRenderContext *context)
{
    // operator[] inserts a default entry (null texture, unused) the first time a cache key is
    // seen, so lookup and insertion are one step; image copies that share data share a key and so
    // one texture.
    Entry &entry = entries_[image.cacheKey()];
    if (!entry.texture)
        entry.texture = context->createTexture(image);
    // Marking the entry keeps it through the next endPass().
    entry.used = true;
    return entry.texture;
}

void QuickTextTextureCache::endPass()
{
    // Sweeps in place: erase returns the next iterator, so the loop advances by hand only on kept
    // entries. E.g. A used and B unused: A is reset to unused for the next pass, while B's texture
    // is deleted and its entry removed.
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->used) {
            it->used = false;
            ++it;
        } else {
            delete it->texture;
            it = entries_.erase(it);
        }
    }
}

// ===========================================================================
// Node
// ===========================================================================

namespace {

QSGContext *sceneGraphContext(QQuickItem *item)
{
    return QQuickItemPrivate::get(item)->sceneGraphContext();
}

QSGRenderContext *renderContext(QQuickItem *item)
{
    return QQuickItemPrivate::get(item)->sceneGraphRenderContext();
}

// Fonts whose outlines cannot be trusted, or that do not scale smoothly
// (bitmap fonts), are drawn natively whatever the item asks for.
bool needsNativeGlyphs(const QGlyphRun &glyphs)
{
    const QFontEngine *engine = QRawFontPrivate::get(glyphs.rawFont())->fontEngine;
    // A null engine does not force native drawing.
    return engine && (engine->hasUnreliableGlyphOutline() || !engine->isSmoothlyScalable);
}

} // namespace

QuickTextNode::QuickTextNode(QQuickItem *owner)
    : owner_(owner)
{
}

QuickTextNode::~QuickTextNode()
{
    qDeleteAll(textures_);
}

QSGGlyphNode *QuickTextNode::addGlyphs(const QPointF &position, const QGlyphRun &glyphs,
    const QColor &color, QQuickText::TextStyle style, const QColor &styleColor, QSGNode *parentNode)
{
    const bool preferNative = useNativeRenderer_ || needsNativeGlyphs(glyphs);
    // preferNative is only a request to the context's factory; the context decides which kind of
    // glyph node comes back.
    QSGGlyphNode *node = sceneGraphContext(owner_)->createGlyphNode(renderContext(owner_), preferNative);
    node->setOwnerElement(owner_);
    // The position given is the top of the run; the glyph node is set at the baseline, hence the
    // raw font's ascent is added.
    node->setGlyphs(position + QPointF(0, glyphs.rawFont().ascent()), glyphs);
    node->setStyle(style);
    node->setStyleColor(styleColor);
    node->setColor(color);
    node->update();
    // Every paint builds new nodes: their geometry is never changed again.
    if (QSGGeometry *geometry = node->geometry()) {
        geometry->setIndexDataPattern(QSGGeometry::StaticPattern);
        geometry->setVertexDataPattern(QSGGeometry::StaticPattern);
    }
    (parentNode ? parentNode : this)->appendChildNode(node);
    return node;
}

QSGTexture *QuickTextNode::textureFor(const QImage &image, QSGRenderContext *context)
{
    // With a cache the texture belongs to the cache and can outlive this node across passes;
    // without one it goes into textures_ and is deleted with the node.
    if (textureCache_)
        return textureCache_->texture(image, context);
    QSGTexture *texture = context->createTexture(image);
    textures_.append(texture);
    return texture;
}

void QuickTextNode::addImage(const QRectF &rect, const QImage &image)
{
    QSGRenderContext *context = renderContext(owner_);
    QSGInternalImageNode *node = sceneGraphContext(owner_)->createInternalImageNode(context);
    node->setTexture(textureFor(image, context));
    node->setTargetRect(rect);
    node->setInnerTargetRect(rect);
    // Source rects are normalised texture coordinates: the whole image is stretched onto rect.
    node->setInnerSourceRect(QRectF(0, 0, 1, 1));
    node->setSubSourceRect(QRectF(0, 0, 1, 1));
    // Filtering follows the owner item's smooth property.
    node->setFiltering(owner_->smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    node->update();
    appendChildNode(node);
}

void QuickTextNode::addRectangleNode(const QRectF &rect, const QColor &color, qreal radius)
{
    QSGInternalRectangleNode *node = sceneGraphContext(owner_)->createInternalRectangleNode();
    node->setRect(rect);
    node->setColor(color);
    node->setRadius(radius);
    // Only rounded corners are antialiased; square rectangles are drawn without it.
    node->setAntialiasing(radius > 0);
    node->update();
    appendChildNode(node);
}

void QuickTextNode::addTextLayout(const QPointF &position, QTextLayout *layout, const QColor &color,
    QQuickText::TextStyle style, const QColor &styleColor, const QColor &anchorColor,
    const QColor &selectionColor, const QColor &selectedTextColor, int selectionStart,
    int selectionEnd, int firstLine, int lineCount)
{
    // A fresh engine per call collects this layout's runs, then appends what it built under this
    // node.
    QuickTextNodeEngine engine;
    engine.setTextColor(color);
    engine.setSelectedTextColor(selectedTextColor);
    engine.setSelectionColor(selectionColor);
    engine.setAnchorColor(anchorColor);
    engine.addTextLayout(position, layout, selectionStart, selectionEnd, firstLine, lineCount);
    engine.addToSceneGraph(this, style, styleColor);
}
