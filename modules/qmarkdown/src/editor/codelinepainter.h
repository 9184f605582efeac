#pragma once

#include "quicktexteditpainter.h"

#include <QPointF>
#include <QPointer>

#include <vector>

class QTextDocument;
class QTextFrame;
class QuickTextEdit;

namespace silk {

// The line numbers of code blocks: every paragraph of a code block that is
// a direct child of the document's root frame gets its number, from 1 in
// each block, drawn in "#909a9d" in the block's gutter (its left margin)
// and level with the paragraph's top. A wrapped line keeps one number; code blocks inside
// quotes or tables get none. Only the numbers in view are drawn, and only the
// code blocks in view are looked at: a keystroke repaints, and a long page
// holds thousands of code lines.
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
    // Takes the item, a QuickTextEdit, whose document's lines to number.
    void prepare(QQuickItem *item) override;
    void paintBelowText(QSGContext *context, QSGNode *root) override;
    void paintAboveText(QSGContext *context, QSGNode *root) override;
    void paintOnTop(QSGContext *context, QSGNode *root) override;

    // All the lines of the page, in document order, so also in order of
    // their tops.
    std::vector<Line> lines() const;

private:
    // The lines of the code blocks reaching from top to bottom, in document
    // coordinates.
    std::vector<Line> linesBetween(qreal top, qreal bottom) const;
    void appendLines(QTextFrame *frame, QPointF origin, std::vector<Line> *lines) const;

    QPointer<QuickTextEdit> edit_;
};

} // namespace silk
