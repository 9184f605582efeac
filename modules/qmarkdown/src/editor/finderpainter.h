#pragma once

#include "quicktexteditpainter.h"

#include <QColor>
#include <QRectF>

#include <vector>

namespace silk {

// The rectangles of a find in page, drawn below the text: one per character
// of each hit, in document coordinates. It collects nothing itself; its
// finder fills it on the GUI thread (see QuickTextEditPainter for why no lock
// is needed).
class FinderPainter : public QuickTextEditPainter
{
public:
    struct Entry
    {
        QRectF rect;
        QColor color;
        int radius;
    };

    // Appends an entry unless the rectangle has no area.
    void addRect(const QRectF &rect, const QColor &color, int radius);
    void clear() override;
    void prepare(QQuickItem *item) override;
    // One transform node appended to root, holding a rectangle node per entry.
    void paintBelowText(QSGContext *context, QSGNode *root) override;
    void paintAboveText(QSGContext *context, QSGNode *root) override;
    void paintOnTop(QSGContext *context, QSGNode *root) override;

    const std::vector<Entry> &entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

} // namespace silk
