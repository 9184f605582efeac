#pragma once

// The one HTML reader of the markdown module. Both directions of the
// pipeline read HTML through it: the XHTML of the markdown parser on the way
// into the editor, the editor's exported HTML on the way back to markdown.
// It copies the HTML5 parser's tree into plain nodes so that no caller sees
// the parser library, and keeps what those callers need that HTML5 itself
// forgets: whether a start tag was written self-closed, whitespace-only text
// as ordinary text, and comments.
//
// HTML of any shape is read in time and memory linear in its size: tags
// nested past a limit (mhtmlnesting.h) are kept as text, with every
// character, and logged; nothing is ever cut. Outside input (a paste, what an
// extension hands in) is checked against a size limit first by its caller.

#include <QByteArray>

#include <memory>
#include <memory_resource>
#include <utility>
#include <vector>

namespace silk {

// No tree this reader returns is deeper than this.
constexpr int kMaxTreeDepth = 1024;

// The largest outside input read as HTML or markdown: a paste, or what an
// extension hands to the converter. The program's own pages and exports are
// never refused.
constexpr qint64 kMaxOutsideInputBytes = 4 * 1024 * 1024;

// True when outside input of `bytes` may be read. Otherwise logs
// "[MHtmlDom] <what> refused: <bytes> bytes, at most 4194304" and returns
// false: the caller tells the user or the extension, and reads nothing.
bool acceptOutsideInput(qint64 bytes, const char *what);

using MHtmlAttributes = std::vector<std::pair<QByteArray, QByteArray>>;

class MHtmlNode;
class MHtmlArena;

// Ends a node below a root: what the node holds is freed, its own memory
// goes with its tree's arena.
struct MHtmlNodeRelease
{
    void operator()(MHtmlNode *node) const;
};
using MHtmlNodePtr = std::unique_ptr<MHtmlNode, MHtmlNodeRelease>;

// A tree is a root made with `new` (what the parse functions return) and
// nodes below it that live in the root's arena: a page's export holds some
// hundred thousand nodes, and allocating and freeing each node and child
// list alone took an eighth of a save.
class MHtmlNode
{
public:
    enum Kind { Element, Text, Comment };

    // An empty root, with an arena of its own.
    MHtmlNode();
    ~MHtmlNode();
    MHtmlNode(const MHtmlNode &) = delete;
    MHtmlNode &operator=(const MHtmlNode &) = delete;

    Kind kind() const { return kind_; }
    bool isElement() const { return kind_ == Element; }
    // Lower-case element name; "#text" and "#comment" for the other kinds.
    const QByteArray &tag() const { return tag_; }
    // Text and comment contents, character references decoded; empty for
    // elements.
    const QByteArray &text() const { return text_; }
    // True when the element's start tag was written "<name .../>".
    bool selfClosed() const { return selfClosed_; }
    // The attribute's value, or a null array when the element has none of
    // that name (an attribute written without value gives an empty one).
    QByteArray attribute(const char *name) const;
    bool hasAttribute(const char *name) const { return !attribute(name).isNull(); }
    const MHtmlAttributes &attributes() const { return attributes_; }

    const MHtmlNode *parent() const { return parent_; }
    const std::pmr::vector<MHtmlNodePtr> &children() const { return children_; }
    // The nodes just before and after this one among its parent's
    // children, or null: found in constant time, as the writers ask for
    // them at every block of a page.
    const MHtmlNode *previousSibling() const;
    const MHtmlNode *nextSibling() const;
    // The texts of every text node below this one, in document order.
    QByteArray innerText() const;

private:
    friend class MHtmlNodeBuilder;
    friend class MHtmlFastReader;
    friend struct MHtmlNodeRelease;

    explicit MHtmlNode(std::pmr::memory_resource *arena);

    // The root's; declared first, so that it is freed after every node.
    std::unique_ptr<MHtmlArena> arena_;

    Kind kind_ = Element;
    bool selfClosed_ = false;
    QByteArray tag_;
    QByteArray text_;
    MHtmlAttributes attributes_;
    const MHtmlNode *parent_ = nullptr;
    size_t index_ = 0; // among the parent's children
    std::pmr::vector<MHtmlNodePtr> children_;

    // A new empty node in the tree's arena, made the last of this node's
    // children.
    MHtmlNode *appendChild();
};

// Parses UTF-8 HTML as the content of a div element, repairing it by the
// HTML5 rules. The result is a nameless element whose children are the
// fragment's top-level nodes. Safe on any thread; parses share nothing.
std::unique_ptr<MHtmlNode> parseHtmlFragment(const QByteArray &utf8);

// Takes the elements and texts of HTML in the order a walk of its tree meets
// them (comments are not handed on), for readers that need no tree.
class MHtmlSink
{
public:
    virtual ~MHtmlSink() = default;
    // An element begins; its content and its end follow, at once for an
    // element that has no content.
    virtual void startElement(const QByteArray &tag, MHtmlAttributes &&attributes, bool selfClosed)
        = 0;
    virtual void endElement() = 0;
    // A text, character references decoded.
    virtual void text(const QByteArray &utf8) = 0;
    // The read begins again from the start: what was handed on so far counts
    // no more.
    virtual void restart() = 0;
};

// Hands the nodes of `utf8` read as parseHtmlFragment() reads it to `sink`,
// the fragment's top-level nodes first (the nameless root is not handed on).
// HTML the module wrote itself is read without building any tree, so its
// memory does not grow with the number of its elements.
void readHtmlFragment(const QByteArray &utf8, MHtmlSink *sink);

// Whether HTML reads the whole text as one character reference ("&amp;",
// "&#233;"): false for an unknown name and for one of which only a prefix is
// a reference ("&notanentity;" reads as "&not" and "anentity;").
bool isCharacterReference(const QByteArray &utf8);
// The same for raw bytes; fits the markdown renderer's entity check.
bool isCharacterReferenceText(const uint8_t *utf8, size_t size);

// Parses a whole UTF-8 HTML document (the editor's export): a nameless root
// holding the document's top-level nodes, among them the html element with
// its head and body, which HTML5 supplies when the text lacks them.
std::unique_ptr<MHtmlNode> parseHtmlDocument(const QByteArray &utf8);

// parseHtmlFragment() (fragment true) or parseHtmlDocument() always through
// the HTML5 parser, never the fast reader of the module's own HTML.
std::unique_ptr<MHtmlNode> parseHtmlWithHtml5ParserForTesting(
    const QByteArray &utf8, bool fragment);

} // namespace silk
