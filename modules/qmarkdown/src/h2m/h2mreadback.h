#pragma once

// Whether markdown written for a block means what the block holds: the
// markdown is read back as the editor loads pages and compared run by run.

#include "h2minline.h"

#include <QString>

#include <memory>
#include <vector>

class EditorPageXhtmlRenderer;

// Reads blocks back, one after another, with one page parser: a conversion
// checks every block it writes.
class H2MReadBack
{
public:
    H2MReadBack();
    ~H2MReadBack();

    // True when the page parser reads `markdown` as exactly the text and
    // the formats (bold, italic, strike, code, link, pictures and formulas)
    // of `items`. Escapes do not count, nor the format of spaces; a
    // heading's text is read as a heading, a block in `quoteDepth` quotes
    // also in them where that may read differently.
    bool readsBackAs(const QString &markdown, const std::vector<H2MInline::Item> &items,
        H2MInlineMode mode, int quoteDepth);

private:
    bool readsAs(
        const QString &markdown, const std::vector<H2MInline::Item> &items, H2MInlineMode mode);

    std::unique_ptr<EditorPageXhtmlRenderer> renderer_; // made at the first check
};

// True when the page parser reads `markdown`, a paragraph on its own (in
// `quoteDepth` quotes), as one formula of `source` (blanks around it, and
// those opening its later lines, aside), shown apart for `display`, and
// nothing more.
bool readsAsOneFormula(
    const QString &markdown, const QString &source, bool display, int quoteDepth = 0);
