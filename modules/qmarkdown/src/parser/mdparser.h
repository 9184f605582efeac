#pragma once

// The markdown parser of pages: turns a page's markdown (UTF-8 bytes) into
// calls of an MdRenderer, which append the output (with the XHTML renderer:
// the intermediate XHTML the node tree is built from).
//
// The dialect is fixed: extensions 0x33B7 (MdExtensions::PageDialect) and a
// nesting limit of 16. It is not CommonMark: "_" never makes emphasis, "~~"
// strikes through, "^" raises, "$...$", "$$...$$" and "\\(...\\)" are
// formulas, and blocks and spans follow their own recognition order.
//
// Every input is handled in time close to linear in its length, and no
// character of the page is dropped: definitions that nothing refers to and
// text nested deeper than the limit come out as literal text, and tabs inside
// fenced code are kept.
//
// A parser is used on one thread at a time; it may render any number of
// texts, each starting with empty reference and footnote tables.
//
//     MdRenderer *renderer = createHtmlRenderer(MdHtmlFlags::Xhtml, 0);
//     MdParser *parser = createMdParser(renderer, MdExtensions::PageDialect, 16);
//     MdBuffer *out = newBuffer(64);
//     parser->render(out, bytes, length);
//     ... out->data, out->size ...
//     freeBuffer(out); freeMdParser(parser); freeHtmlRenderer(renderer);

#include <memory>

#include "mdbuffer.h"
#include "mdrenderer.h"

namespace MdExtensions {
enum : unsigned {
    Tables = 0x1,
    FencedCode = 0x2,
    Footnotes = 0x4,
    Autolink = 0x8, // bare addresses; off in the dialect
    Strikethrough = 0x10,
    Underline = 0x20, // on, with no effect: "_" is never a trigger
    Highlight = 0x40, // off in the dialect
    Quote = 0x80,
    Superscript = 0x100,
    Math = 0x200,
    NoIntraEmphasis = 0x800, // off in the dialect
    SpaceHeadings = 0x1000,
    MathExplicit = 0x2000,
    NoIndentedCode = 0x4000, // off in the dialect
    PageDialect = 0x33B7,
};
}

class MdParserCore;

class MdParser
{
public:
    // Copies the renderer table; the renderer's state must outlive the parser.
    MdParser(const MdRenderer &renderer, unsigned extensions, size_t nestingLimit);
    ~MdParser();
    MdParser(const MdParser &) = delete;
    MdParser &operator=(const MdParser &) = delete;

    // Appends the rendering of the markdown text to output.
    void render(MdBuffer *output, const uint8_t *data, size_t size);

private:
    std::unique_ptr<MdParserCore> d_;
};

// The kind of HTML block (1 to 7) a block's first line opens when its text,
// past the indent, starts as `line` does (up to its first line feed); 0 for
// none. Kinds 1 to 6 also end a paragraph on the line before.
int mdHtmlBlockKind(const uint8_t *line, size_t size);

// The program calls createMdParser(renderer, MdExtensions::PageDialect, 16).
MdParser *createMdParser(const MdRenderer *renderer, unsigned extensions, size_t nestingLimit);
void freeMdParser(MdParser *parser);
