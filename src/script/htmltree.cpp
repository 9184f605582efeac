/*
 * Parses one HTML text with gumbo into an HtmlTree whose gumbo blocks all come from a GumboArena,
 * then numbers the element nodes in a flat table of Node entries that the reading methods index by
 * node number. Parse re-encodes the source, runs gumbo with the arena as allocator, and calls
 * wrapElements, which walks the parsed tree with an explicit stack. destroy drops the table and
 * frees the whole output at once by freeing the arena. cleanText builds its string through
 * CleanTextWriter, another stack-driven walk, so none of these walks recurse and tree depth is
 * bounded only by memory.
 */
#include "htmltree.h"

#include <QDebug>
#include <QString>

#include <gumbo.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace silk::script {

// ---------------------------------------------------------------------------
// The arena

// Every block gumbo allocates for one parse, in one list, so that the whole
// output is freed by walking the list: gumbo_destroy_output recurses once
// per level of the tree and overflows the stack on deep pages.
class GumboArena
{
public:
    GumboArena() = default;
    // Destroying the arena frees every block gumbo still holds; gumbo's own output destructor is
    // never called.
    ~GumboArena() { freeAll(); }
    GumboArena(const GumboArena &) = delete;
    GumboArena &operator=(const GumboArena &) = delete;

    // Static trampolines with gumbo's allocator signature; the first argument is the userdata that
    // Parse points at the arena.
    static void *Allocate(void *arena, size_t size)
    {
        return static_cast<GumboArena *>(arena)->allocate(size);
    }
    static void Deallocate(void *arena, void *block)
    {
        static_cast<GumboArena *>(arena)->deallocate(block);
    }

    void freeAll()
    {
        // The list is circular with head_ as sentinel, so it is empty exactly when head_ points at
        // itself.
        while (head_.next != &head_) {
            Header *block = head_.next;
            unlink(block);
            std::free(block);
        }
    }

private:
    // Each block carries its links in front of the memory handed out; aligning the header to
    // max_align_t keeps block + 1 aligned for any type gumbo stores there.
    struct alignas(std::max_align_t) Header
    {
        Header *prev;
        Header *next;
    };

    void *allocate(size_t size)
    {
        auto *block = static_cast<Header *>(std::malloc(sizeof(Header) + size));
        if (!block)
            std::abort(); // gumbo has no way to report a failed allocation
        // Inserted at the front: the new block's neighbours become the sentinel and the former
        // first block.
        block->prev = &head_;
        block->next = head_.next;
        head_.next->prev = block;
        head_.next = block;
        // The caller gets the memory just past the header; deallocate steps back by one Header to
        // find the links.
        return block + 1;
    }

    void deallocate(void *memory)
    {
        // A null pointer is ignored, as free would ignore it.
        if (!memory)
            return;
        Header *block = static_cast<Header *>(memory) - 1;
        unlink(block);
        std::free(block);
    }

    static void unlink(Header *block)
    {
        block->prev->next = block->next;
        block->next->prev = block->prev;
    }

    // Both links start at the sentinel itself, which is the empty list.
    Header head_ { &head_, &head_ };
};

// ---------------------------------------------------------------------------
// Parsing and wrapping

namespace {

bool IsWrapped(const GumboNode *node)
{
    // Only elements get node numbers; templates have their own gumbo node type, so they and their
    // content stay unnumbered.
    return node->type == GUMBO_NODE_ELEMENT;
}

const GumboVector *ChildrenOf(const GumboNode *node)
{
    // Documents keep children in a different union member from elements and templates; any other
    // node type gives null.
    switch (node->type) {
    case GUMBO_NODE_DOCUMENT:
        return &node->v.document.children;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
        return &node->v.element.children;
    default:
        return nullptr;
    }
}

const GumboNode *ChildAt(const GumboVector *children, unsigned index)
{
    return static_cast<const GumboNode *>(children->data[index]);
}

} // namespace

std::shared_ptr<HtmlTree> HtmlTree::Parse(const char *utf8, std::size_t length)
{
    // std::make_shared cannot reach the private constructor, hence new inside the shared_ptr.
    std::shared_ptr<HtmlTree> tree(new HtmlTree);
    // Round-tripping through QString replaces invalid UTF-8, so gumbo's offsets index the same
    // bytes html() slices; the length is clamped to INT32_MAX because it is passed as an int, so
    // longer input is cut there.
    tree->source_ = QString::fromUtf8(utf8, static_cast<int>(std::min<std::size_t>(length, INT32_MAX)))
                        .toUtf8()
                        .toStdString();
    // The arena is created before parsing and owned by the tree, so it outlives output_, whose
    // blocks all live in it.
    tree->arena_ = std::make_unique<GumboArena>();
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &GumboArena::Allocate;
    options.deallocator = &GumboArena::Deallocate;
    options.userdata = tree->arena_.get();
    options.max_errors = 0;
    // gumbo reads source_ in place, so every offset in the output is a byte position in source_.
    tree->output_ = gumbo_parse_with_options(&options, tree->source_.data(), tree->source_.size());
    tree->wrapElements();
    return tree;
}

namespace {
// Changed only by the constructor and destructor; destroy() leaves it as it is.
std::atomic<int> g_live_trees { 0 };
}

HtmlTree::HtmlTree()
{
    ++g_live_trees;
}

HtmlTree::~HtmlTree()
{
    --g_live_trees;
}

int HtmlTree::LiveCountForTesting()
{
    return g_live_trees.load();
}

void HtmlTree::wrapElements()
{
    nodes_.push_back(Node { output_->document, {} });
    // Numbers are given when a parent is popped, all its element children at once, so each child
    // list is in document order though numbers are not: for a root with children A and B, A is 1
    // and B is 2, then B, popped first, numbers its children from 3 before A's get theirs.
    std::vector<int> pending { kRoot };
    while (!pending.empty()) {
        const int parent = pending.back();
        pending.pop_back();
        // Every pending node is the document or an element, so ChildrenOf never returns null here.
        const GumboVector *children = ChildrenOf(gumbo(parent));
        for (unsigned i = 0; i < children->length; ++i) {
            const GumboNode *child = ChildAt(children, i);
            if (!IsWrapped(child))
                continue;
            // Taken before push_back, so it is the index the new Node gets.
            const int number = static_cast<int>(nodes_.size());
            nodes_.push_back(Node { child, {} });
            // Indexed rather than held by reference: the push_back above may reallocate nodes_.
            nodes_[static_cast<std::size_t>(parent)].children.push_back(number);
            pending.push_back(number);
        }
    }
}

void HtmlTree::destroy()
{
    // output_ goes null first so isDestroyed() holds; nodes_ holds pointers into arena memory and
    // is emptied before reset() frees every gumbo block in one loop.
    output_ = nullptr;
    nodes_ = {};
    arena_.reset();
}

// ---------------------------------------------------------------------------
// Reading

int HtmlTree::childCount(int node) const
{
    // No bounds check: node must be a number this tree gave out, and the tree must not be
    // destroyed.
    return static_cast<int>(nodes_[static_cast<std::size_t>(node)].children.size());
}

int HtmlTree::child(int node, long long index) const
{
    const std::vector<int> &children = nodes_[static_cast<std::size_t>(node)].children;
    // Any index below zero or at or past the count gives -1, including indices too large for an
    // int.
    if (index < 0 || index >= static_cast<long long>(children.size()))
        return -1;
    return children[static_cast<std::size_t>(index)];
}

std::size_t HtmlTree::start(int node) const
{
    // The root spans the whole source: from 0 here, to source_.size() in end().
    return isRoot(node) ? 0 : gumbo(node)->v.element.start_pos.offset;
}

std::size_t HtmlTree::end(int node) const
{
    return isRoot(node) ? source_.size() : gumbo(node)->v.element.end_pos.offset;
}

std::string HtmlTree::html(int node) const
{
    std::size_t from = start(node);
    std::size_t to = end(node);
    // Out-of-range offsets are logged and clamped, so substr never throws.
    if (from > source_.size() || to > source_.size()) {
        qWarning() << "[HtmlNode]get html error range:" << from << to;
        from = std::min(from, source_.size());
        to = std::min(to, source_.size());
    }
    // With a 100-byte source, from 40 and to 12 gives to = 100, so the result is the last 60
    // bytes.
    if (to < from)
        to = source_.size();
    return source_.substr(from, to - from);
}

const char *HtmlTree::tag(int node) const
{
    return isRoot(node) ? nullptr : gumbo_normalized_tagname(gumbo(node)->v.element.tag);
}

const char *HtmlTree::attribute(int node, const char *name) const
{
    if (isRoot(node))
        return nullptr;
    // The returned value is gumbo's, held in arena memory, so it is valid only until destroy().
    const GumboAttribute *found = gumbo_get_attribute(&gumbo(node)->v.element.attributes, name);
    return found ? found->value : nullptr;
}

// ---------------------------------------------------------------------------
// Clean text

namespace {

bool GivesText(const GumboNode *node)
{
    if (node->type == GUMBO_NODE_TEXT)
        return true;
    // Elements other than style and script may hold text; comments, whitespace and any other node
    // type are never counted as giving text here.
    return node->type == GUMBO_NODE_ELEMENT && node->v.element.tag != GUMBO_TAG_STYLE
        && node->v.element.tag != GUMBO_TAG_SCRIPT;
}

// Writes the text in one pass over the subtree. A space owed before a
// child that is not the first is kept pending and written just before the
// next character, and forgotten when the child wrote nothing: so the result
// is known without building one string per level and joining them.
class CleanTextWriter
{
public:
    // REQUIRES: `top` is an element.
    std::string take(const GumboNode *top)
    {
        // A style or script top gives an empty string.
        if (GivesText(top))
            walk(top);
        return std::move(out_);
    }

private:
    // One open element: the next child index to visit, and the output length and owed spaces when
    // the element was entered, for forgetIfSilent.
    struct Frame
    {
        const GumboNode *node;
        unsigned next;
        std::size_t outAtStart;
        std::size_t pendingAtStart;
    };

    void walk(const GumboNode *top)
    {
        // For <p>a<b>x</b><i></i>c</p>: 'a' is written; entering b owes one space and 'x' writes '
        // x'; entering i owes one, but i writes nothing and its frame restores the count to 0; 'c'
        // owes one and writes ' c', giving 'a x c'.
        std::vector<Frame> stack { Frame { top, 0, out_.size(), pending_ } };
        while (!stack.empty()) {
            Frame &frame = stack.back();
            const GumboVector &children = frame.node->v.element.children;
            // All children visited: when the element produced nothing, the space owed for it is
            // dropped.
            if (frame.next == children.length) {
                forgetIfSilent(frame.outAtStart, frame.pendingAtStart);
                stack.pop_back();
                continue;
            }
            const GumboNode *child = ChildAt(&children, frame.next);
            // Recorded before this child's space is owed, so forgetting restores the count from
            // before this child.
            const Frame entered { child, 0, out_.size(), pending_ };
            // The first child owes no space; each later one owes one.
            if (frame.next++ > 0)
                ++pending_;
            if (child->type == GUMBO_NODE_ELEMENT && GivesText(child)) {
                stack.push_back(entered); // `frame` is not used past this point
                continue;
            }
            // next was already advanced, so next - 1 is this child; the run may cover several
            // siblings and next jumps past them, so adjacent text nodes join without spaces.
            if (IsText(child))
                frame.next = writeTextRun(children, frame.next - 1);
            // Reached for text runs and for children that give no text (comments, style, script);
            // those write nothing, so their owed space is dropped.
            forgetIfSilent(entered.outAtStart, entered.pendingAtStart);
        }
    }

    static bool IsText(const GumboNode *node)
    {
        return node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE;
    }

    // Gumbo may leave text nodes side by side (text foster-parented out of
    // a table, around a whitespace node) where the document has one: the
    // run is read as that one node, whitespace-only as a whole or not at
    // all. Returns the index after the run.
    unsigned writeTextRun(const GumboVector &children, unsigned first)
    {
        unsigned end = first;
        bool whitespaceOnly = true;
        while (end < children.length && IsText(ChildAt(&children, end))) {
            whitespaceOnly = whitespaceOnly && ChildAt(&children, end)->type == GUMBO_NODE_WHITESPACE;
            ++end;
        }
        // A run with any non-whitespace node is written whole, its whitespace nodes included; a
        // whitespace-only run writes nothing.
        if (!whitespaceOnly) {
            for (unsigned i = first; i < end; ++i)
                write(ChildAt(&children, i)->v.text.text);
        }
        return end;
    }

    void write(const char *text)
    {
        // Empty text leaves the owed spaces owed for the next write.
        if (!*text)
            return;
        // Owed spaces are written just before the first character that follows them.
        out_.append(pending_, ' ');
        pending_ = 0;
        out_.append(text);
    }

    void forgetIfSilent(std::size_t outAtStart, std::size_t pendingAtStart)
    {
        // Nothing was written since the mark, so the spaces owed since then are dropped by
        // restoring the count.
        if (out_.size() == outAtStart)
            pending_ = pendingAtStart;
    }

    std::string out_;
    std::size_t pending_ = 0;
};

} // namespace

std::string HtmlTree::cleanText(int node) const
{
    // The root has no gumbo element, so the writer is never given the document node.
    if (isRoot(node))
        return {};
    return CleanTextWriter().take(gumbo(node));
}

} // namespace silk::script
