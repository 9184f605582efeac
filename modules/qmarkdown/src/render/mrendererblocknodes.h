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

// A fenced or indented code block: a "blockcode" frame with its language
// and the info string it was written with. Front matter (as YAML) and an HTML
// block (as HTML) are such frames too, marked as what they are.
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

class MRendererTableNode : public MRendererNode
{
    Q_OBJECT
public:
    void begin(QTextCursor *cursor) override;
    void end(QTextCursor *cursor) override;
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
