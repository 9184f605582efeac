/*
 * Works out how a block being converted sits among the lists before and after it, by walking runs
 * of its siblings. enclosingListLevel is the entry point. When the block's parent is a list, the
 * answer is the level the frame was loaded at, or else the deepest of 1, the list's indent and the
 * block's own indent. An unindented block goes to frameListLevel. An indented one counts only when
 * the indented run before it leads back to a list. acrossRun and indentedRunFollowsList store
 * their answers in known_ and followsList_, which last as long as the object.
 */
#include "h2mlistcontext.h"

#include "h2mnode_p.h"

int H2MListContext::enclosingListLevel(const silk::MHtmlNode *node)
{
    if (!node)
        return 0;
    const silk::MHtmlNode *parent = node->parent();
    const int indent = h2m::blockIndent(node);
    // A frame says which item it was loaded in; a paragraph of an item of a
    // list nested deeper than this one says so by its indent.
    if (h2m::isList(parent)) {
        const int marked = markedListLevel(node);
        // Example: the parent list's indent is 2, the block's indent is 3 and there is no marked
        // level, so max(1, 2, 3) gives 3.
        return marked > 0 ? marked : std::max({ 1, h2m::listIndent(parent), indent });
    }
    if (indent <= 0)
        return frameListLevel(node);
    const silk::MHtmlNode *before = h2m::previousElement(node);
    return before && indentedRunFollowsList(before) ? indent : 0;
}

int H2MListContext::frameListLevel(const silk::MHtmlNode *node)
{
    if (!h2m::isFrameOrEmptyBlock(node))
        return 0;
    const int marked = markedListLevel(node);
    const silk::MHtmlNode *before
        = acrossRun(node, marked > 0 ? Run::FramesOrIndentedBefore : Run::FramesBefore);
    if (!before || !h2m::isList(before))
        return 0;
    if (marked > 0)
        return marked;
    const silk::MHtmlNode *after = acrossRun(node, Run::FramesAfter);
    // Without a marked level, the level comes from a nested list after the frame. A list at indent
    // 3 gives 2, but indent 1 gives 0 because no item level holds it.
    return after && h2m::isList(after) && h2m::listIndent(after) > 1 ? h2m::listIndent(after) - 1
                                                                      : 0;
}

int H2MListContext::markedListLevel(const silk::MHtmlNode *node)
{
    if (h2m::isEmptyBlock(node))
        node = acrossRun(node, Run::EmptyBlocksBefore);
    return node && h2m::isTag(node->tag(), "table") ? node->attribute("list-level").toInt() : 0;
}

const silk::MHtmlNode *H2MListContext::acrossRun(const silk::MHtmlNode *node, Run run)
{
    const bool forward = run == Run::FramesAfter;
    const auto step = [forward](const silk::MHtmlNode *from) {
        return forward ? h2m::nextElement(from) : h2m::previousElement(from);
    };
    const auto holds = [run](const silk::MHtmlNode *block) {
        switch (run) {
        case Run::EmptyBlocksBefore:
            return h2m::isEmptyBlock(block);
        case Run::FramesOrIndentedBefore:
            return h2m::isFrameOrEmptyBlock(block) || h2m::blockIndent(block) > 0;
        default:
            return h2m::isFrameOrEmptyBlock(block);
        }
    };
    // There is one cache per Run kind, indexed by the enum's value, so the four enumerators match
    // the array's size.
    auto &known = known_[static_cast<int>(run)];
    walked_.clear();
    const silk::MHtmlNode *found = step(node);
    while (found && holds(found)) {
        const auto it = known.find(found);
        // A block already walked ends the walk with the end it reached before.
        if (it != known.end()) {
            found = it->second;
            break;
        }
        walked_.push_back(found);
        found = step(found);
    }
    // Every walked block shares one end, so for frames A, B, C after list L, a later query from C
    // steps to B and gets L straight away.
    for (const silk::MHtmlNode *block : walked_)
        known[block] = found;
    return found;
}

bool H2MListContext::emptyBlocksFollowList(const silk::MHtmlNode *element)
{
    if (!h2m::isEmptyBlock(element))
        return false;
    const silk::MHtmlNode *before = acrossRun(element, Run::EmptyBlocksBefore);
    return before && h2m::isList(before);
}

bool H2MListContext::followsEmptyBlocksAfterList(const silk::MHtmlNode *node)
{
    const silk::MHtmlNode *before = node ? h2m::previousElement(node) : nullptr;
    return before && emptyBlocksFollowList(before);
}

bool H2MListContext::indentedRunFollowsList(const silk::MHtmlNode *element)
{
    indentedRun_.clear();
    bool follows = false;
    const silk::MHtmlNode *stop = nullptr;
    for (const silk::MHtmlNode *at = element; at; at = h2m::previousElement(at)) {
        if (h2m::isList(at)) {
            follows = true;
            break;
        }
        // An unindented block ends the run, and the code after the loop judges it.
        if (h2m::blockIndent(at) <= 0) {
            stop = at;
            break;
        }
        const auto it = followsList_.find(at);
        if (it != followsList_.end()) {
            follows = it->second;
            break;
        }
        indentedRun_.push_back(at);
    }
    // A frame of an item (a code block, a quote) stands in the list too: the
    // item's paragraphs after it are still the item's. So do the empty
    // blocks the load puts at the margin after an item's heading.
    if (stop)
        follows = frameListLevel(stop) > 0 || emptyBlocksFollowList(stop);
    // The cache also keeps false results.
    for (const silk::MHtmlNode *walked : indentedRun_)
        followsList_[walked] = follows;
    return follows;
}
