#pragma once

// The parsed form of a page: one MNode per HTML node of the markdown
// parser's XHTML, typed by element so that the render tree can pick a render
// node for each. Attributes the renderer needs are dynamic properties:
//   List "sort" (bool) and "start" (an ordered list's first number, when not
//   1), LineBreak "hard" (bool: the markdown's hard break,
//   not a "<br/>" written in the page), Pre "frontMatter" and "htmlBlock"
//   (bool: the page's front-matter block, an HTML block kept as its text), Code "language" and
//   "info" (the fence's info string as written, empty for none), Image "src", "alt" and "title",
//   Link "href" and "title" (titles only when the markdown gave one),
//   TableHeaderCell and TableCell "align" ("left", "center" or "right", only
//   for an aligned column),
//   MathLocal "type" ("span"/"block") and "latex" (the formula source).

#include <QByteArray>
#include <QObject>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace silk {
class MHtmlTree;
}

enum MNodeType {
    MNodeNone = 0,
    MNodePre = 3,
    MNodeBlockQuote = 4,
    MNodeHeader1 = 5,
    MNodeHeader6 = 10,
    MNodeHRule = 11,
    MNodeList = 12,
    MNodeListItem = 13,
    MNodeParagraph = 14,
    MNodeTable = 15,
    MNodeTableHeader = 16,
    MNodeTableHeaderCell = 17,
    MNodeTableBody = 18,
    MNodeTableRow = 19,
    MNodeTableCell = 20,
    MNodeCode = 27,
    MNodeDoubleEmphasis = 28,
    MNodeEmphasis = 29,
    MNodeUnderline = 30,
    MNodeQuote = 32,
    MNodeImage = 33,
    MNodeLineBreak = 34,
    MNodeEscape = 35,
    MNodeLink = 36,
    MNodeStrikeThrough = 38,
    MNodeMathLocal = 41,
    MNodeText = 43,
    // Raw HTML inside a block, kept as its literal text (<kbd> in the XHTML).
    MNodeRawHtml = 44,
};

class MNode : public QObject
{
    Q_OBJECT
public:
    // Registers itself in the live-object registry.
    MNode();
    ~MNode() override;

    std::vector<MNode *> children() const { return children_; }
    MNode *parentNode() const { return parent_; }
    int type() const { return type_; }
    // Own text of text and comment nodes (UTF-8, references decoded).
    QByteArray text() const { return text_; }
    // Element name; "#text" and "#comment" for text and comments.
    QByteArray tag() const { return tag_; }

    void appendChild(MNode *child);
    // Hands the children over to the caller, who gives them a new parent or
    // frees them.
    std::vector<MNode *> takeChildren();
    void setType(int type) { type_ = type; }
    void setText(const QByteArray &text) { text_ = text; }
    void setTag(const QByteArray &tag) { tag_ = tag; }

private:
    std::vector<MNode *> children_;
    MNode *parent_ = nullptr;
    int type_ = MNodeNone;
    QByteArray text_;
    QByteArray tag_;
};

// The node tree of a page's markdown (UTF-8): the XHTML the editor loads
// pages from (renderEditorPageXhtml) read by xhtmlToNodeTree(). The caller frees it with
// freeNodeTree(). Any thread; conversions share nothing.
MNode *markdownToNodeTree(const char *utf8, size_t length);

// A page's node tree handed out one top-level node at a time. Made from the
// parser's HTML tree, the nodes below a top-level node are made only when it
// is taken: a long page's MNodes weigh several times its HTML tree, and a
// render that takes them in turn, freeing each, never holds them all.
class MNodePage
{
public:
    // The children of a tree already made (whole); `root` itself is freed.
    // A null root is an empty page.
    explicit MNodePage(MNode *root);
    // The top-level nodes of `html`, each made when it is asked for.
    explicit MNodePage(silk::MHtmlTree html);
    // Frees the nodes not taken.
    ~MNodePage();
    MNodePage(const MNodePage &) = delete;
    MNodePage &operator=(const MNodePage &) = delete;

    size_t size() const;
    // Top-level node `i` (type, text, attributes; no children where the
    // page is made from HTML), valid until the next call of node() or
    // take(). REQUIRES: not taken yet.
    const MNode &node(size_t i);
    // Top-level node `i` with all below it, now the caller's to free
    // (freeNodeTree). REQUIRES: not taken yet.
    MNode *take(size_t i);
    // Hands the nodes below top-level node `i` to `use` in document order
    // (a node, then what is below it), each with its depth (1 for the
    // children of node `i`), and frees them. Of a page made from HTML,
    // each node is made alone (no children, no parent) and freed once
    // `use` returns: the nodes of a long paragraph never stand whole.
    // REQUIRES: not taken yet.
    void forEachBelow(size_t i, const std::function<void(const MNode &node, int depth)> &use);

private:
    // Of a tree already made: its top-level nodes not taken yet.
    std::vector<MNode *> top_;
    // Of a page made from HTML: the tree, and the last node asked for.
    std::unique_ptr<silk::MHtmlTree> html_;
    std::unique_ptr<MNode> shown_;
};

// The page of a markdown text (UTF-8), as markdownToNodeTree() reads it.
std::unique_ptr<MNodePage> markdownToNodePage(const char *utf8, size_t length);

// The node tree of the parser's XHTML (formulas written as
// <time type="span|block">source</time>): a root of type 0 whose children
// are the fragment's top-level nodes. The caller frees it with
// freeNodeTree(). Any thread.
MNode *xhtmlToNodeTree(const QByteArray &xhtml);

// Deletes the tree bottom-up, children first, in order.
void freeNodeTree(MNode *root);
