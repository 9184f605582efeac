#pragma once

#include "quicktexteditpainter.h"

#include <QPointF>

#include <vector>

namespace silk {

// The line numbers of code blocks: every paragraph of a code block that is
// a direct child of the document's root frame gets its number, from 1 in
// each block, drawn in "#909a9d" in the block's gutter (its left margin)
// and level with the paragraph's top. A wrapped line keeps one number; code blocks inside
// quotes or tables get none. Only the numbers in view are drawn.
class CodeLinePainter : public QuickTextEditPainter
{
public:
    struct Line
    {
        int number;
        QPointF topLeft; // of the paragraph, in document coordinates
        int position;
        qreal gutterLeft; // the code block's left edge, in document coordinates
    };

    void clear() override;
    // Collects the lines from the document of the item, a QuickTextEdit.
    void prepare(QQuickItem *item) override;
    void paintBelowText(QSGContext *context, QSGNode *root) override;
    void paintAboveText(QSGContext *context, QSGNode *root) override;
    void paintOnTop(QSGContext *context, QSGNode *root) override;

    // In document order, so also in order of their tops.
    const std::vector<Line> &lines() const { return lines_; }

private:
    std::vector<Line> lines_;
};

} // namespace silk
