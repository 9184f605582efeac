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
#include <QTextFrame>
#include <QTextList>

class QTextFrameFormat;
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

// A block node that puts its content in a frame of its own.
class MRendererFrameNode : public MRendererNode
{
    Q_OBJECT
protected:
    // Inserts the empty frame at the cursor, which moves into it, as
    // QTextCursor::insertFrame() does, except that inside an edit block the
    // frame joins the document's frame tree only when the block ends: the
    // document rebuilds the tree then anyway, and placing a frame in it at
    // once walks every frame before it (quadratic on a page of frames).
    // Until then the cursor does not see the frame (currentFrame()).
    QTextFrame *insertFrame(QTextCursor *cursor, const QTextFrameFormat &format);
    // The cursor to the first position after the frame.
    void moveAfterFrame(QTextCursor *cursor) const;
    QTextFrame *frame() const { return frame_; }

private:
    QPointer<QTextFrame> frame_;
};

// A fenced or indented code block: a "blockcode" frame with its language
// and the info string it was written with. Front matter (as YAML) and an HTML
// block (as HTML) are such frames too, marked as what they are.
class MRendererPreNode : public MRendererFrameNode
{
    Q_OBJECT
public:
    void begin(QTextCursor *cursor) override;
    void end(QTextCursor *cursor) override;
};

class MRendererBlockQuoteNode : public MRendererFrameNode
{
    Q_OBJECT
public:
    void begin(QTextCursor *cursor) override;
    void end(QTextCursor *cursor) override;
};

// A rule: a frame one pixel high.
class MRendererHRuleNode : public MRendererFrameNode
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
