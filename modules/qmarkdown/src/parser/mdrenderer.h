#pragma once

// The table of operations the markdown parser calls for every block and span
// it recognises. The parser writes nothing itself: each operation appends to
// the output buffer it is given. Block operations return nothing; span
// operations return 0 when they did not render (the parser then writes the
// span's first byte as text). Every text argument may be null.

#include "mdbuffer.h"

namespace MdListFlags {
enum : int {
    Ordered = 1, // <ol>
    ItemBlock = 2, // the item holds blocks
};
}

namespace MdTableFlags {
enum : int {
    AlignLeft = 1,
    AlignRight = 2,
    AlignCenter = 3, // both
    AlignMask = 3,
    HeaderCell = 4, // <th>
};
}

namespace MdAutolinkKind {
enum : int {
    Url = 1,
    Email = 2,
};
}

// The blocks whose content the parser writes into the output itself, between
// openBlock() and closeBlock(): no block's content is copied on its way out.
enum class MdBlock : int {
    Paragraph,
    Heading, // `number`: the level
    Quote,
    List, // `flags`: MdListFlags; `number`: an ordered list's first number
    ListItem, // `flags`: MdListFlags
    Table,
    TableHead,
    TableBody,
    TableRow,
    TableCell, // `flags`: MdTableFlags
};

// Spans whose content the parser may write into the output itself, between
// openSpan() and closeSpan().
enum class MdSpan : int {
    Superscript,
};

struct MdRenderer
{
    using Buf = MdBuffer;
    using CBuf = const MdBuffer;

    void *state = nullptr; // handed to every operation as its last argument

    // Blocks. `info` is the whole info string of a fence (its first word is
    // the language); null for indented code and for a fence without one.
    void (*onCodeBlock)(Buf *out, CBuf *text, CBuf *info, void *data) = nullptr;
    // The front-matter block at the top of a page, without its "---" lines.
    void (*onFrontMatter)(Buf *out, CBuf *text, void *data) = nullptr;
    void (*onRule)(Buf *out, void *data) = nullptr;
    // A block of the kinds above: `openBlock` writes what stands before the
    // content, the parser appends the content, `closeBlock` (with the same
    // arguments) what stands after it; it may rewrite the content (trim it,
    // or drop the whole block when it holds nothing to show). Blocks open
    // and close nested. Both are required.
    void (*openBlock)(Buf *out, MdBlock kind, int flags, long number, void *data) = nullptr;
    void (*closeBlock)(Buf *out, MdBlock kind, int flags, long number, void *data) = nullptr;
    void (*onFootnotes)(Buf *out, CBuf *content, void *data) = nullptr;
    void (*onFootnoteDef)(Buf *out, CBuf *content, unsigned number, void *data) = nullptr;
    void (*onHtmlBlock)(Buf *out, CBuf *text, void *data) = nullptr;
    // A definition nothing refers to, shown as the text it was written as
    // (its lines as in the page); null to show it as a paragraph.
    void (*onSourceBlock)(Buf *out, CBuf *text, void *data) = nullptr;

    // Spans.
    int (*onAutolink)(Buf *out, CBuf *link, int kind, void *data) = nullptr;
    int (*onCodeSpan)(Buf *out, CBuf *text, void *data) = nullptr;
    int (*onStrong)(Buf *out, CBuf *content, void *data) = nullptr;
    int (*onEmphasis)(Buf *out, CBuf *content, void *data) = nullptr;
    int (*onUnderline)(Buf *out, CBuf *content, void *data) = nullptr;
    int (*onHighlight)(Buf *out, CBuf *content, void *data) = nullptr;
    int (*onQuote)(Buf *out, CBuf *content, void *data) = nullptr;
    int (*onImage)(Buf *out, CBuf *link, CBuf *title, CBuf *alt, void *data) = nullptr;
    int (*onLineBreak)(Buf *out, void *data) = nullptr;
    // `spaced`: blanks stood between the text's "]" and the "(" of the
    // address, which the save writes back so the page's text stays as typed.
    int (*onLink)(Buf *out, CBuf *content, CBuf *link, CBuf *title, int spaced, void *data)
        = nullptr;
    int (*onStrongEmphasis)(Buf *out, CBuf *content, void *data) = nullptr;
    int (*onStrikethrough)(Buf *out, CBuf *content, void *data) = nullptr;
    int (*onSuperscript)(Buf *out, CBuf *content, void *data) = nullptr;
    // A span of the kinds above written as the blocks are: `openSpan` writes
    // what stands before its content, the parser appends the content,
    // `closeSpan` what stands after it. Content that comes out empty makes
    // no span (the span's operation writes nothing for it either), and the
    // parser takes back what `openSpan` wrote. Optional:
    // without them the content comes in a buffer of its own (onSuperscript),
    // copied once more at each level of nesting.
    void (*openSpan)(Buf *out, MdSpan kind, void *data) = nullptr;
    void (*closeSpan)(Buf *out, MdSpan kind, void *data) = nullptr;
    int (*onFootnoteRef)(Buf *out, unsigned number, void *data) = nullptr;
    int (*onMath)(Buf *out, CBuf *text, int display, void *data) = nullptr;
    int (*onInlineHtml)(Buf *out, CBuf *text, void *data) = nullptr;
    int (*onEscape)(Buf *out, CBuf *text, void *data) = nullptr;

    // Low level: null means the parser copies the bytes itself.
    void (*onEntity)(Buf *out, CBuf *text, void *data) = nullptr;
    void (*onText)(Buf *out, CBuf *text, void *data) = nullptr;

    // Document: null in the XHTML renderer.
    void (*onDocumentStart)(Buf *out, int inlineRender, void *data) = nullptr;
    void (*onDocumentEnd)(Buf *out, int inlineRender, void *data) = nullptr;
};
