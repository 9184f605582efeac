#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QSGTransformNode>
#include <private/qquicktext_p.h>

class QGlyphRun;
class QImage;
class QQuickItem;
class QSGGlyphNode;
class QSGRenderContext;
class QSGTexture;
class QTextLayout;

// Textures of pictures, kept from one paint of an item to the next so that a
// picture is uploaded once, not on every keystroke. Keyed by the image's
// cache key. Render thread (wherever the scene graph builds nodes); the
// owner deletes it there, as part of the node tree.
class QuickTextTextureCache
{
public:
    QuickTextTextureCache() = default;
    ~QuickTextTextureCache();
    QuickTextTextureCache(const QuickTextTextureCache &) = delete;
    QuickTextTextureCache &operator=(const QuickTextTextureCache &) = delete;

    // The texture of image, made on first use; it stays valid until a pass
    // ends without using it.
    QSGTexture *texture(const QImage &image, QSGRenderContext *context);
    // Ends a paint pass: textures that no node of the pass used are deleted.
    // REQUIRES: the nodes of the previous pass are gone.
    void endPass();
    int size() const { return entries_.size(); }

private:
    struct Entry
    {
        QSGTexture *texture = nullptr;
        bool used = false;
    };
    QHash<qint64, Entry> entries_;
};

// A transform node that owns the glyph, rectangle and image nodes drawn into
// it. It lives in the scene graph; it is built and destroyed where the scene
// graph calls the item's paint-node update (render thread or GUI thread)
// while the GUI thread waits.
class QuickTextNode : public QSGTransformNode
{
public:
    // owner supplies the scene-graph context and the smooth setting.
    explicit QuickTextNode(QQuickItem *owner);
    ~QuickTextNode() override;

    QQuickItem *owner() const { return owner_; }
    // Glyph nodes in native rendering (the item's render type).
    void setUseNativeRenderer(bool on) { useNativeRenderer_ = on; }
    bool useNativeRenderer() const { return useNativeRenderer_; }
    // Pictures take their textures from cache, which must outlive the node;
    // without one the node owns the textures it makes.
    void setTextureCache(QuickTextTextureCache *cache) { textureCache_ = cache; }

    // Appends a glyph node for glyphs, its baseline at position + the run's
    // ascent, to parentNode (this node when null).
    QSGGlyphNode *addGlyphs(const QPointF &position, const QGlyphRun &glyphs, const QColor &color,
        QQuickText::TextStyle style = QQuickText::Normal, const QColor &styleColor = QColor(),
        QSGNode *parentNode = nullptr);
    void addImage(const QRectF &rect, const QImage &image);
    void addRectangleNode(const QRectF &rect, const QColor &color, qreal radius = 0);
    // Draws lines [firstLine, firstLine + lineCount) of a laid-out layout
    // (all from firstLine on when lineCount < 0) at position; the selection
    // bounds are layout positions, the end inclusive.
    void addTextLayout(const QPointF &position, QTextLayout *layout, const QColor &color,
        QQuickText::TextStyle style = QQuickText::Normal, const QColor &styleColor = QColor(),
        const QColor &anchorColor = QColor(), const QColor &selectionColor = QColor(),
        const QColor &selectedTextColor = QColor(), int selectionStart = -1, int selectionEnd = -1,
        int firstLine = 0, int lineCount = -1);

private:
    QSGTexture *textureFor(const QImage &image, QSGRenderContext *context);

    QQuickItem *owner_;
    QuickTextTextureCache *textureCache_ = nullptr;
    QList<QSGTexture *> textures_;
    bool useNativeRenderer_ = false;
};
