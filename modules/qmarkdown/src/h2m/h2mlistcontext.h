#pragma once

// Where a block stands among the lists around it, for the converter nodes.
// The answers look past runs of siblings (frames and empty blocks, indented
// paragraphs); each run is walked once per conversion and remembered, so a
// page of many frames in a row converts in time linear in its size.

#include <unordered_map>
#include <vector>

namespace silk {
class MHtmlNode;
}

class H2MListContext
{
public:
    // The nesting level of the list a block is written inside, or 0: its
    // HTML parent is a list (it stands between two items of that list, or of
    // a list nested in one of them: then its indent is deeper), or it is a
    // paragraph indented to an item's level after the list's last item (the
    // exporter closes the list before it), directly or after more such, or a
    // frame of such an item (frameListLevel).
    int enclosingListLevel(const silk::MHtmlNode *node);

private:
    // The level of the item a frame (or the empty block after one) belongs
    // to when it stands after a list's last item: only when a list nested in
    // that item follows it, since nothing else in the document shows the
    // frame to be inside the item. 0 otherwise.
    int frameListLevel(const silk::MHtmlNode *node);
    // The nearest element before (after) `node` among its siblings that is
    // neither a frame nor an empty block, or null.
    const silk::MHtmlNode *elementBeforeFrames(const silk::MHtmlNode *node);
    const silk::MHtmlNode *elementAfterFrames(const silk::MHtmlNode *node);
    // Whether walking back from `element` over indented paragraphs meets a
    // list.
    bool indentedRunFollowsList(const silk::MHtmlNode *element);

    using NodeMap = std::unordered_map<const silk::MHtmlNode *, const silk::MHtmlNode *>;
    const silk::MHtmlNode *acrossFrames(const silk::MHtmlNode *node, bool forward, NodeMap *known);

    NodeMap before_;
    NodeMap after_;
    std::unordered_map<const silk::MHtmlNode *, bool> followsList_;
    std::vector<const silk::MHtmlNode *> run_; // reused by every walk
};
