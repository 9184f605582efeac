#pragma once

class QQuickItem;
class QSGContext;
class QSGNode;

namespace silk {

// A plug-in of the text edit item's paint pass: it adds its own scene-graph
// nodes below the text, above it, or on top of everything (code-line numbers,
// find highlights). The item calls every painter on every pass, in the order
// they were added, whether or not their data changed.
//
// Threads: prepare() and clear() run on the GUI thread; the three paint
// operations run where the scene graph builds the item's nodes (often its
// render thread) while the GUI thread waits. That wait is what hands the data
// from prepare() to the paint operations, so no lock is needed, provided the
// painter's data is changed only from prepare(), clear() or other GUI-thread
// code.
class QuickTextEditPainter
{
public:
    virtual ~QuickTextEditPainter() = default;

    // Forgets what prepare() collected.
    virtual void clear() = 0;
    // Collects from the item's document what the next passes will draw.
    virtual void prepare(QQuickItem *item) = 0;
    // Each appends its own nodes to root, the pass's root transform (whose
    // origin is the document's origin).
    virtual void paintBelowText(QSGContext *context, QSGNode *root) = 0;
    virtual void paintAboveText(QSGContext *context, QSGNode *root) = 0;
    virtual void paintOnTop(QSGContext *context, QSGNode *root) = 0;

    // The item that paints with this painter, set when the item adds it; not
    // owned.
    void setOwner(QQuickItem *owner) { owner_ = owner; }
    QQuickItem *owner() const { return owner_; }

private:
    QQuickItem *owner_ = nullptr;
};

} // namespace silk
