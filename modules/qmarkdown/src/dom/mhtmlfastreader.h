#pragma once

// A reader for the HTML that this module writes itself: the markdown
// parser's XHTML and the editor document's export, and for other HTML once
// the nesting bound (mhtmlnesting.h) has written out the end tags it leaves
// implicit. Such HTML closes every element in the order it was opened,
// escapes its text and uses few elements, so its tree is the one the HTML5
// rules would build with a handful of exceptions that the reader applies (a
// table row gets its implied body, a line feed right after <pre> is dropped,
// a document that begins with its content gets its html, head and body, the
// end of the text ends what is still open). For such input it builds
// exactly the tree the HTML5 parser builds, only much faster and smaller.
// The raw HTML of real-world pages passes too where it is as tidy: custom
// elements ("<docs-note>") and the common elements HTML has no rule for
// ("<cite>", "<picture>"), plain comments and numeric references.
//
// It declines everything else rather than guess: an element it does not
// know, a doctype or a comment HTML reads in a way of its own, an end tag
// that does not close the element opened last, a block inside a paragraph,
// heading or inline element, text where a table expects rows, a named
// character reference other than the few the writers use, a numeric one to
// a character HTML maps or treats apart, control characters and invalid
// UTF-8, and nesting past the bound the HTML5 parser is given
// (mhtmlnesting.h), where it would read tags as text. The caller then parses
// with the HTML5 parser.
//
// Included only by the DOM adapter and its tests.

#include "mhtmldom.h"

#include <QByteArray>

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace silk {

class MHtmlFastReader
{
    class Reader;

public:
    // The tree of `utf8` as parseHtmlFragment() or parseHtmlDocument()
    // builds it (see there), or null when the reader declines.
    static MHtmlTree read(const QByteArray &utf8, bool fragment);
    // Hands the same nodes to `sink` as they are read, building no tree.
    // False when the reader declines; `sink` then holds a part of the nodes.
    static bool read(const QByteArray &utf8, bool fragment, MHtmlSink *sink);

    // A document read as MHtmlPieceReader takes it (see there): the same
    // nodes as read() hands on for the pieces joined.
    class Pieces
    {
    public:
        explicit Pieces(MHtmlSink *sink);
        ~Pieces();
        Pieces(const Pieces &) = delete;
        Pieces &operator=(const Pieces &) = delete;

        // False when the reader declines, from then on.
        bool read(const char *utf8, int size);
        // False when the reader declines the end of the document there.
        bool finish();

    private:
        std::unique_ptr<Reader> reader_;
        bool declined_ = false;
    };

    // A document read from its elements as a writer of the module makes
    // them, without HTML text (see MHtmlElementReader): the same nodes as
    // read() hands on for the HTML those elements are written as. A value
    // or text is given as it reads, not escaped; `attributeBytes` is the
    // length of the start tag's attributes as written (from the end of its
    // name to its ">"). The sink copies every text it keeps (a tree that
    // keeps texts of its own): a text is handed on as the writer's bytes.
    class Elements
    {
    public:
        explicit Elements(MHtmlSink *sink);
        ~Elements();
        Elements(const Elements &) = delete;
        Elements &operator=(const Elements &) = delete;

        // Each false when the reader declines, from then on.
        bool start(std::string_view name, MHtmlAttributes &&attributes, bool selfClosed,
            int attributeBytes);
        bool end(std::string_view name);
        bool text(const char *utf8, int size);
        bool finish();

    private:
        std::unique_ptr<Reader> reader_;
        bool declined_ = false;
    };

private:
    using Attributes = MHtmlAttributes;
};

} // namespace silk
