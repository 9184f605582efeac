#pragma once

// Render nodes of a page's inline content: text, emphasis, strong emphasis,
// underline, strike-through, inline code and the text of code blocks,
// quotations, escapes, hard line breaks and links. A span node changes the
// cursor's character format in begin(); the base render() restores the
// format it found once the node has ended.
//
// The inline-code colour and the escape background are what the save path
// recognises those spans by; the link colour must stay different from the
// inline-code colour.

#include "mrenderernode.h"

#include <QString>

class MRendererTextNode : public MRendererNode
{
    Q_OBJECT
public:
    explicit MRendererTextNode(const QString &text);
    const QString &text() const { return text_; }
    bool isBlankText() const override;

    // Text outside a paragraph (in a header, list item or cell) loses the
    // white space at the edges of its block; code is written as it stands.
    // Other line feeds are soft breaks: line separators inside the block,
    // marked with SoftBreakProperty.
    void render(QTextCursor *cursor) override;

private:
    QString text_;
};

class MRendererEmphasisNode : public MRendererNode
{
    Q_OBJECT
public:
    void begin(QTextCursor *cursor) override;
    void end(QTextCursor *cursor) override;
};

class MRendererDoubleEmphasisNode : public MRendererNode
{
    Q_OBJECT
public:
    void begin(QTextCursor *cursor) override;
    void end(QTextCursor *cursor) override;
};

class MRendererUnderlineNode : public MRendererNode
{
    Q_OBJECT
public:
    void begin(QTextCursor *cursor) override;
};

class MRendererStrikeThroughNode : public MRendererNode
{
    Q_OBJECT
public:
    void begin(QTextCursor *cursor) override;
};

// Inline code, or the text of a code block (child of a Pre node).
class MRendererCodeNode : public MRendererNode
{
    Q_OBJECT
public:
    void begin(QTextCursor *cursor) override;
};

// An inline quotation: straight double quotes around its text.
class MRendererQuoteNode : public MRendererNode
{
    Q_OBJECT
public:
    void begin(QTextCursor *cursor) override;
    void end(QTextCursor *cursor) override;
};

class MRendererEscapeNode : public MRendererNode
{
    Q_OBJECT
public:
    void begin(QTextCursor *cursor) override;
    void end(QTextCursor *cursor) override;
};

// The markdown's hard break is a line separator inside the block; a "<br/>"
// written in the page (the save path's mark of an empty block) starts a new
// block.
class MRendererLineBreakNode : public MRendererNode
{
    Q_OBJECT
public:
    void render(QTextCursor *cursor) override;

private:
    // Whether the mark stands in a list item after a block of it.
    bool followsBlockOfItem() const;
    static void setLaterBlockOfItem(QTextCursor *cursor, int level);
};

// Raw HTML inside a block: its literal text, marked so that the save writes
// it back as it stands.
class MRendererRawHtmlNode : public MRendererNode
{
    Q_OBJECT
public:
    void begin(QTextCursor *cursor) override;
};

class MRendererLinkNode : public MRendererNode
{
    Q_OBJECT
public:
    void begin(QTextCursor *cursor) override;
    void end(QTextCursor *cursor) override;

private:
    int begunAt_ = 0;
    bool odd_ = false;
};
