#pragma once

// Walks a text document as the tree it is: blocks, frames and tables in
// document order, a table's cells row by row. For whoever reads a whole
// document as structure (test dumps, the round-trip checks).

#include <QStringList>

class QTextBlock;
class QTextFrame;
class QTextTable;
class QTextTableCell;

namespace silk {

class MTextDocumentVisitor
{
public:
    virtual void visitBlock(const QTextBlock &block, int depth) = 0;
    // A frame that is not a table; returns whether to walk its content.
    virtual bool visitFrame(QTextFrame *frame, int depth) = 0;
    // Each cell follows, at depth + 1, its content at depth + 2.
    virtual void visitTable(QTextTable *table, int depth) = 0;
    virtual void visitCell(const QTextTableCell &cell, int row, int column, int depth) = 0;

protected:
    ~MTextDocumentVisitor() = default;
};

// A visitor that writes an outline, one line per item indented two spaces
// per depth; tables and cells are "table <rows>x<columns>" and
// "cell <row>,<column>".
class MTextDocumentOutline : public MTextDocumentVisitor
{
public:
    void visitTable(QTextTable *table, int depth) override;
    void visitCell(const QTextTableCell &cell, int row, int column, int depth) override;

    void line(int depth, const QString &text);
    const QStringList &lines() const { return lines_; }

private:
    QStringList lines_;
};

// Visits the content of `frame` (a document's root frame for the whole
// document) at `depth`, and what lies inside it deeper.
void walkTextFrame(QTextFrame *frame, MTextDocumentVisitor *visitor, int depth = 0);

} // namespace silk
