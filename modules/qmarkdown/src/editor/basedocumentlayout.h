#pragma once

#include <private/qtextdocumentlayout_p.h>

#include <QHash>

class QTextBlock;

// The layout of the markdown editor's document: Qt's own document layout,
// except for the edit a keystroke makes. Qt answers every change by placing
// again each block and frame below it, so a keystroke on a long page costs in
// proportion to the page. An edit inside one paragraph whose lines keep their
// number and heights moves nothing: this layout breaks that paragraph's lines
// again where it stands and leaves the rest alone. Every other change goes to
// Qt's layout.
//
// Qt keeps, besides the positions, marks of where the page's text sits every
// so often down the page, and an edit skipped here shifts the text below it:
// those marks go stale. They serve hit testing, drawing and the next change
// Qt lays out, so those first let Qt place the page again from the first
// skipped edit down (once, however many keys were skipped).
class BaseDocumentLayout : public QTextDocumentLayout
{
    Q_OBJECT
public:
    explicit BaseDocumentLayout(QTextDocument *document);

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;

    // Sizes an inline object (a picture, a formula) once per layout of its
    // block. Qt sizes it again each time it shapes a line holding it, and
    // drawing a line shapes it once per run of text: a line of many formulas
    // cost the square of its formulas on every paint. Laying a block out
    // again itemizes it anew, which unsizes its objects.
    void resizeInlineObject(QTextInlineObject item, int posInDocument, const QTextFormat &format) override;

    // Whether Qt's marks are behind edits laid out here (for tests).
    bool hasSkippedEdits() const { return skippedFrom_ >= 0; }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    bool relayoutInPlace(const QTextBlock &block, int from, int charsRemoved, int charsAdded);
    bool formatUnchanged(const QTextBlock &block) const;
    void rememberFormats(int from, int length);
    void catchUp() const;

    // The first block start Qt has not seen an edit at, or -1.
    mutable int skippedFrom_ = -1;
    int blockCount_ = 0;
    // The block format each block had when it was last laid out, by block:
    // a format change (a list, a margin) moves lines without changing them.
    QHash<int, int> blockFormats_;
};
