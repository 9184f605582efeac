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
    // Whether the block before `node` is an empty one of a run right after
    // a list.
    bool followsEmptyBlocksAfterList(const silk::MHtmlNode *node);

private:
    // The level of the item a frame (or the empty block after one) belongs
    // to when it stands after a list's last item (and after later
    // paragraphs of that item): the level it was loaded at, or without one,
    // only when a list nested in that item follows it. 0 otherwise.
    int frameListLevel(const silk::MHtmlNode *node);
    // The level a frame was loaded at inside a list item ("list-level"), for
    // the frame itself or the empty block loading leaves after it; else 0.
    int markedListLevel(const silk::MHtmlNode *node);
    // Whether walking back from `element` over indented paragraphs meets a
    // list, a frame of a list item, or empty blocks right after a list.
    bool indentedRunFollowsList(const silk::MHtmlNode *element);
    // Whether `element` is an empty block of a run right after a list.
    bool emptyBlocksFollowList(const silk::MHtmlNode *element);

    // The runs looked past: their blocks, and the direction.
    enum class Run { FramesBefore, FramesAfter, FramesOrIndentedBefore, EmptyBlocksBefore };
    // The nearest element beyond `node` in the run's direction that the run
    // does not hold, or null. Every block of a run shares the answer, kept
    // for each one walked.
    const silk::MHtmlNode *acrossRun(const silk::MHtmlNode *node, Run run);

    std::unordered_map<const silk::MHtmlNode *, const silk::MHtmlNode *> known_[4];
    std::unordered_map<const silk::MHtmlNode *, bool> followsList_;
    std::vector<const silk::MHtmlNode *> walked_; // reused by every run's walk
    std::vector<const silk::MHtmlNode *> indentedRun_; // by indentedRunFollowsList's
};
