#pragma once

// The nesting bound in front of the HTML5 parser. The parser's tree
// construction costs time in proportion to the depth of the open elements for
// every tag, and opens every unclosed formatting element (b, i, a, ...) again
// in every new block, so deep or hostile HTML costs quadratic time and
// memory. This pass reads the tags the way the parser will and keeps a count
// of open elements that never falls below the parser's depth. A start tag
// that would pass the bound becomes text ("<" written "&lt;"), and so does its
// end tag, so every character of the input is still there past the bound.
// Where HTML closes elements implicitly (a new list item the one before, a
// block an open paragraph) the pass writes the end tags out, which is how its
// count stays exact for ordinary HTML; formatting left open at the end of a
// block is closed there too, instead of being opened again in every later one.
//
// Used only by the HTML reader (mhtmldom.cpp); linear in the input; safe on
// any thread.

#include <QByteArray>

namespace silk {

struct MHtmlNestingLimits
{
    // Open elements, and unclosed formatting elements, together.
    int maxDepth = 256;
    // Unclosed formatting elements, which the parser copies into every new
    // block they still apply to.
    int maxFormatting = 16;
    // A formatting element weighs one, and one more per this many bytes of
    // its attributes (from its name to its ">"): the parser copies them
    // whenever it opens the element again.
    int attributeBytesPerUnit = 128;

    // The weight of a formatting element with that many attribute bytes.
    int formattingWeight(int attributeBytes) const
    {
        return 1 + attributeBytes / attributeBytesPerUnit;
    }
};

struct MHtmlNestingResult
{
    // The input itself when no end tag was written and no tag made text.
    QByteArray html;
    // How many start and end tags became text.
    int escapedTags = 0;
};

MHtmlNestingResult limitHtmlNesting(const QByteArray &utf8, const MHtmlNestingLimits &limits);

} // namespace silk
