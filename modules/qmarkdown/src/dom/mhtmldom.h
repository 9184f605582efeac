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
#include <QString>

#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <string_view>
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

using MHtmlAttribute = std::pair<QByteArray, QByteArray>;
using MHtmlAttributes = std::vector<MHtmlAttribute>;

// A run of items a tree keeps (a node's children, its attributes), in order.
template <typename T>
class MHtmlSpan
{
public:
    using const_iterator = const T *;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    MHtmlSpan() = default;
    MHtmlSpan(const_iterator first, size_t size)
        : first_(first)
        , size_(size)
    {
    }

    const_iterator begin() const { return first_; }
    const_iterator end() const { return first_ + size_; }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T &operator[](size_t i) const { return first_[i]; }
    const T &front() const { return first_[0]; }
    const T &back() const { return first_[size_ - 1]; }

private:
    const_iterator first_ = nullptr;
    size_t size_ = 0;
};

class MHtmlNode;
using MHtmlNodeList = MHtmlSpan<const MHtmlNode *>;
using MHtmlAttributeList = MHtmlSpan<MHtmlAttribute>;

// A node of a tree that parseHtmlFragment() or parseHtmlDocument() read; it
// lives as long as its tree. A page may hold hundreds of thousands of them,
// so a node is small and its tree allocates nodes, child lists and
// attribute lists in blocks rather than one at a time.
class MHtmlNode
{
public:
    enum Kind : quint8 { Element, Text, Comment };

    Kind kind() const { return kind_; }
    bool isElement() const { return kind_ == Element; }
    // Lower-case element name; "#text" and "#comment" for the other kinds.
    const QByteArray &tag() const;
    // Text and comment contents, character references decoded; empty for
    // elements. The texts of a tree an MHtmlPieceReader read live in the
    // tree's own memory: a copy of one must not outlive the tree.
    const QByteArray &text() const;
    // True when the element's start tag was written "<name .../>".
    bool selfClosed() const { return selfClosed_; }
    // The attribute's value, or a null array when the element has none of
    // that name (an attribute written without value gives an empty one).
    QByteArray attribute(const char *name) const;
    bool hasAttribute(const char *name) const { return !attribute(name).isNull(); }
    MHtmlAttributeList attributes() const
    {
        return MHtmlAttributeList(attributes_, attributeCount_);
    }

    const MHtmlNode *parent() const { return parent_; }
    MHtmlNodeList children() const { return MHtmlNodeList(children_, childCount_); }
    // The nodes just before and after this one among its parent's
    // children, or null: found in constant time, as the writers ask for
    // them at every block of a page.
    const MHtmlNode *previousSibling() const;
    const MHtmlNode *nextSibling() const;
    // The texts of every text node below this one, in document order.
    QByteArray innerText() const;

private:
    friend class MHtmlTreeBuilder;

    Kind kind_ = Element;
    bool selfClosed_ = false;
    quint32 index_ = 0; // among the parent's children
    quint32 childCount_ = 0;
    quint32 attributeCount_ = 0;
    // The element's name, or the text of a text or comment.
    QByteArray value_;
    const MHtmlAttribute *attributes_ = nullptr;
    const MHtmlNode *parent_ = nullptr;
    const MHtmlNode *const *children_ = nullptr;
};

// A tree read from HTML: a nameless root element whose children are the
// top-level nodes. Owns every node; empty when nothing was read.
class MHtmlTree
{
public:
    MHtmlTree();
    ~MHtmlTree();
    MHtmlTree(MHtmlTree &&other) noexcept;
    MHtmlTree &operator=(MHtmlTree &&other) noexcept;

    const MHtmlNode *get() const;
    const MHtmlNode *operator->() const { return get(); }
    const MHtmlNode &operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator!=(std::nullptr_t) const { return get() != nullptr; }

private:
    friend class MHtmlTreeBuilder;
    struct Store;
    std::unique_ptr<Store> store_;
};

// Parses UTF-8 HTML as the content of a div element, repairing it by the
// HTML5 rules. The result is a nameless element whose children are the
// fragment's top-level nodes. Safe on any thread; parses share nothing.
MHtmlTree parseHtmlFragment(const QByteArray &utf8);

// Takes the elements and texts of HTML in the order a walk of its tree meets
// them, for readers that need no tree; comments only where a sink keeps
// them.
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
    // A comment's text; dropped unless the sink keeps comments.
    virtual void comment(const QByteArray &utf8) { Q_UNUSED(utf8) }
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
MHtmlTree parseHtmlDocument(const QByteArray &utf8);

// Reads a document the module writes itself (the editor's export) as it is
// written, piece by piece, so that its whole HTML is never held: each piece
// but the last ends right after a tag, and the tree is the one
// parseHtmlDocument() builds of the pieces joined. Only the fast reader of
// the module's own HTML reads so; where it declines (read() or take() says
// so), the caller parses the whole HTML with parseHtmlDocument(). The
// tree keeps its texts in blocks of its own (see MHtmlNode::text()).
class MHtmlPieceReader
{
public:
    MHtmlPieceReader();
    ~MHtmlPieceReader();
    MHtmlPieceReader(const MHtmlPieceReader &) = delete;
    MHtmlPieceReader &operator=(const MHtmlPieceReader &) = delete;

    // False once the reader declines; later pieces are not read.
    bool read(const char *utf8, int size);
    // The tree of every piece read, or null when the reader declined.
    MHtmlTree take();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Builds the tree of a document the module writes itself (the editor's
// export) from its elements as the writer makes them, with no HTML text
// written or read: the tree parseHtmlDocument() builds of the HTML those
// elements are written as. Values and texts are given as they read, not
// escaped; a start tag also gives the length its attributes take written
// (from the end of its name to its ">"), which the nesting bound weighs.
// Only the fast reader of the module's own HTML reads so; where it declines
// (any call or take() says so), the caller writes the HTML and parses it.
// The tree keeps its texts in blocks of its own (see MHtmlNode::text()).
class MHtmlElementReader
{
public:
    MHtmlElementReader();
    ~MHtmlElementReader();
    MHtmlElementReader(const MHtmlElementReader &) = delete;
    MHtmlElementReader &operator=(const MHtmlElementReader &) = delete;

    // Each false once the reader declines; later calls are not read.
    bool start(std::string_view tag, MHtmlAttributes &&attributes, bool selfClosed,
        int attributeBytes);
    bool end(std::string_view tag);
    bool text(const char *utf8, int size);
    // The tree, or null when the reader declined.
    MHtmlTree take();

    // Hands the document on in parts as it is read, so that the tree of a
    // whole page is never held. Before an element `nextTag` begins directly
    // in the body, once the tree holds `partNodes` nodes, `splits` is
    // asked about the element of the body before it; when it says so, the
    // tree read so far (its html and body ending there) goes to `takePart`,
    // and reading goes on in a tree of its own whose html and body are
    // copies of these, without the head. take() gives the last part. Where
    // the reader declines later, the parts handed on count no more.
    void handOnParts(std::function<bool(const MHtmlNode &before, const QByteArray &nextTag)> splits,
        std::function<void(MHtmlTree part)> takePart, size_t partNodes = kPartNodes);
    // A part's least size: a few thousand nodes, enough that starting a tree
    // costs nothing beside it, few enough that its blocks stay in the cache.
    static constexpr size_t kPartNodes = 4096;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A text or value of a tree as a string. A U+FEFF opening it is the page's
// character, not a byte order mark: QString::fromUtf8 would drop it.
inline QString utf8Text(const char *utf8, int size)
{
    int marks = 0;
    while (size - marks >= 3 && std::string_view(utf8 + marks, 3) == "\xEF\xBB\xBF")
        marks += 3;
    if (marks == 0)
        return QString::fromUtf8(utf8, size);
    return QString(marks / 3, QChar(0xFEFF)) + QString::fromUtf8(utf8 + marks, size - marks);
}

inline QString utf8Text(const QByteArray &utf8)
{
    return utf8Text(utf8.constData(), utf8.size());
}

// parseHtmlFragment() (fragment true) or parseHtmlDocument() always through
// the HTML5 parser, never the fast reader of the module's own HTML.
MHtmlTree parseHtmlWithHtml5ParserForTesting(
    const QByteArray &utf8, bool fragment);

} // namespace silk
