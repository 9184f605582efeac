#pragma once

// Render nodes of a page's block structure: paragraphs, headers, fenced code
// blocks, quotes, rules, lists and tables become blocks, frames, lists and
// tables of the text document.
//
// In mode main every block node leaves the cursor at the start of a new,
// empty block after its content; the entry point deletes the last one. A
// node that opens a frame first removes that empty block, so no empty line
// stands before the frame, and afterwards continues right after its frame
// (not at the end of the document), so markdown inserted in the middle of a
// page lands where the cursor was.

#include "mrenderernode.h"

#include <QPointer>
#include <QTextList>

class QTextList;

class MRendererParagraphNode : public MRendererNode
{
    Q_OBJECT
public:
    void begin(QTextCursor *cursor) override;
    void end(QTextCursor *cursor) override;
};

class MRendererHeaderNode : public MRendererNode
{
    Q_OBJECT
public:
    // level 1 to 6
    explicit MRendererHeaderNode(int level);
    int level() const { return level_; }

    void begin(QTextCursor *cursor) override;
    void end(QTextCursor *cursor) override;

private:
    int level_;
};

// A fenced or indented code block: a "blockcode" frame with its language.
class MRendererPreNode : public MRendererNode
{
    Q_OBJECT
public:
    void begin(QTextCursor *cursor) override;
    void end(QTextCursor *cursor) override;
};

class MRendererBlockQuoteNode : public MRendererNode
{
    Q_OBJECT
public:
    void begin(QTextCursor *cursor) override;
    void end(QTextCursor *cursor) override;
};

// A rule: a frame one pixel high.
class MRendererHRuleNode : public MRendererNode
{
    Q_OBJECT
public:
    void begin(QTextCursor *cursor) override;
    void end(QTextCursor *cursor) override;
};

// Owns the QTextList its items join: after a nested list has ended, the
// next item of this list attaches to it again.
class MRendererListNode : public MRendererNode
{
    Q_OBJECT
public:
    void begin(QTextCursor *cursor) override;
    void end(QTextCursor *cursor) override;
    // Null once the document has dropped the list (its last block gone).
    QTextList *textList() const { return list_; }

private:
    QPointer<QTextList> list_;
};

class MRendererListItemNode : public MRendererNode
{
    Q_OBJECT
public:
    void end(QTextCursor *cursor) override;
};

// The table is made whole by its first header cell (a header row and a row
// per body row, a column per header cell), and the cells are filled in
// document order, row by row, each found by its row and column: that works
// inside one edit block, where the document's cell navigation does not.
class MRendererTableNode : public MRendererNode
{
    Q_OBJECT
public:
    void begin(QTextCursor *cursor) override;
    void end(QTextCursor *cursor) override;

    // For each header cell in turn: the first makes the table, as tall and
    // wide as the node's rows and header cells, with the cursor in its
    // first cell; each later one moves the cursor to the next header cell.
    void enterHeaderCell(QTextCursor *cursor);
    void moveToFirstBodyCell(QTextCursor *cursor);
    // Moves the cursor to the start of the next body cell, row by row,
    // unless the last one has been reached.
    void moveToNextBodyCell(QTextCursor *cursor);

private:
    int headerCellCount() const;
    int bodyRowCount() const;

    QPointer<QTextTable> table_;
    // The cell the cursor is in, counted row by row from 0 within the header
    // row and within the body.
    int headerCell_ = 0;
    int bodyCell_ = 0;
};

class MRendererTableHeaderNode : public MRendererNode
{
    Q_OBJECT
};

class MRendererTableRowNode : public MRendererNode
{
    Q_OBJECT
};

// The first header cell creates the table, every later one adds a column.
class MRendererTableHeaderCellNode : public MRendererNode
{
    Q_OBJECT
public:
    void begin(QTextCursor *cursor) override;
};

class MRendererTableBodyNode : public MRendererNode
{
    Q_OBJECT
public:
    void begin(QTextCursor *cursor) override;
};

class MRendererTableCellNode : public MRendererNode
{
    Q_OBJECT
public:
    void begin(QTextCursor *cursor) override;
    void end(QTextCursor *cursor) override;
};
