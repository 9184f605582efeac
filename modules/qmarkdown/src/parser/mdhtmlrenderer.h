#pragma once

// The XHTML renderer: the only MdRenderer of the program. Its output is the
// intermediate XHTML that the node tree is built from, so the exact elements
// and attributes it writes are a contract with that reader.

#include <vector>

#include "mdrenderer.h"

namespace MdHtmlFlags {
enum : unsigned {
    SkipHtml = 1, // drop raw HTML
    EscapeHtml = 2, // escape raw HTML
    HardWrap = 4,
    Xhtml = 8, // <br/>, <hr/>, <img .../>
    // Raw HTML blocks, inline HTML and comments as their literal text: a
    // block as <pre class="html"><code>, inline HTML inside <kbd>; only the
    // break "<br/>" stays an element.
    HtmlAsText = 16,
    // Link and picture addresses as written (HTML-escaped only), not
    // percent-encoded.
    AddressesAsWritten = 32,
    // Escaped characters as plain text, without the <samp> that marks them
    // for the editor: for a reader of the characters and formats alone, to
    // which the mark adds up to four times a text's size.
    EscapesUnmarked = 64,
};
}

// Whether an HTML reader takes the whole text ("&name;" or "&#n;") as one
// character reference.
using MdEntityCheck = bool (*)(const uint8_t *text, size_t size);

// A block the renderer has opened: where its content starts in which output.
struct MdHtmlOpenBlock
{
    const MdBuffer *out = nullptr;
    size_t contentStart = 0;
};

struct MdHtmlState
{
    unsigned flags = 0;
    int headingCount = 0;
    int headingIdLevel = 0; // headings up to this level get an id
    // Null: entities are written unchanged. Otherwise an entity it refuses
    // is written as text, so that no reader decodes a part of it.
    MdEntityCheck knownEntity = nullptr;
    std::vector<MdHtmlOpenBlock> openBlocks; // innermost last
};

// A renderer with a fresh MdHtmlState; free it with freeHtmlRenderer().
// The program uses createHtmlRenderer(MdHtmlFlags::Xhtml, 0).
MdRenderer *createHtmlRenderer(unsigned flags, int headingIdLevel);
void freeHtmlRenderer(MdRenderer *renderer);

// Appends bytes with ", &, ', <, > written as entities.
void escapeHtml(MdBuffer *out, const uint8_t *bytes, size_t n);
// Appends bytes for an attribute holding a URL: letters, digits and
// !#$%()*+,-./:;=?@_ are copied, & and ' become entities, every other byte
// (UTF-8 included) is percent-encoded in upper-case hexadecimal.
void escapeHref(MdBuffer *out, const uint8_t *bytes, size_t n);
