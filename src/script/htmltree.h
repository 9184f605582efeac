#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct GumboInternalNode;
struct GumboInternalOutput;

namespace silk::script {

class GumboArena;

// One HTML document as gumbo parsed it, with the elements numbered for the
// script class HtmlNode: node 0 is the document (the root), every other node
// an element, each listing its element children in order. Text, comments and
// template elements with their content get no number; their text is reached
// through cleanText().
//
// The source is the text as parsed: invalid UTF-8 is replaced (U+FFFD) before
// parsing and the replaced bytes are kept, so that gumbo's byte offsets and
// every slice refer to the text they were measured in.
//
// Any shape is handled without recursion: building, walking and freeing are
// loops, so a page of 100,000 nested elements needs no deep stack. The parser
// records no errors (gumbo 0.10.1 copies the open-element stack per error,
// which for deep garbage costs gigabytes).
//
// Used by one thread at a time.
class HtmlTree
{
public:
    static constexpr int kRoot = 0;

    static std::shared_ptr<HtmlTree> Parse(const char *utf8, std::size_t length);
    ~HtmlTree();
    HtmlTree(const HtmlTree &) = delete;
    HtmlTree &operator=(const HtmlTree &) = delete;

    // Frees the parser's output and the node table at once; afterwards only
    // isDestroyed() may be called.
    void destroy();
    bool isDestroyed() const { return !output_; }
    // Trees alive in the process, destroyed or not.
    static int LiveCountForTesting();

    const std::string &source() const { return source_; }
    int childCount(int node) const;
    // The child's node number, or -1 when `index` is out of range.
    int child(int node, long long index) const;
    bool isRoot(int node) const { return node == kRoot; }

    // Byte offsets into the source: where the start tag begins and where the
    // end tag begins (for the root 0 and the source's length).
    std::size_t start(int node) const;
    std::size_t end(int node) const;
    // The source from start() up to end(), or to the end of the source when
    // the end lies before the start. Offsets past the source (which the
    // parser should never give) are clamped and logged.
    std::string html(int node) const;
    // The text of the node's descendants, texts of sibling nodes separated
    // by one space; "style" and "script" elements, comments, whitespace-only
    // text and the root give nothing.
    std::string cleanText(int node) const;
    // The lower-case tag name ("" for a tag gumbo does not know); null for
    // the root.
    const char *tag(int node) const;
    // The attribute's value; null when the node has no attribute of that
    // name (the root has none).
    const char *attribute(int node, const char *name) const;

private:
    HtmlTree();
    void wrapElements();
    const GumboInternalNode *gumbo(int node) const { return nodes_[static_cast<std::size_t>(node)].gumbo; }

    struct Node
    {
        const GumboInternalNode *gumbo = nullptr;
        std::vector<int> children;
    };

    std::string source_;
    std::unique_ptr<GumboArena> arena_;
    GumboInternalOutput *output_ = nullptr;
    std::vector<Node> nodes_;
};

} // namespace silk::script
