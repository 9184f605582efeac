#include "h2mlistcontext.h"

#include "h2mnode_p.h"

int H2MListContext::enclosingListLevel(const silk::MHtmlNode *node)
{
    if (!node)
        return 0;
    const silk::MHtmlNode *parent = node->parent();
    const int indent = h2m::blockIndent(node);
    // A paragraph of an item of a list nested deeper than this one says so
    // by its indent.
    if (h2m::isList(parent))
        return std::max({ 1, h2m::listIndent(parent), indent });
    if (indent <= 0)
        return frameListLevel(node);
    const silk::MHtmlNode *before = h2m::previousElement(node);
    return before && indentedRunFollowsList(before) ? indent : 0;
}

int H2MListContext::frameListLevel(const silk::MHtmlNode *node)
{
    if (!h2m::isFrameOrEmptyBlock(node))
        return 0;
    const silk::MHtmlNode *before = elementBeforeFrames(node);
    if (!before || !h2m::isList(before))
        return 0;
    const silk::MHtmlNode *after = elementAfterFrames(node);
    return after && h2m::isList(after) && h2m::listIndent(after) > 1 ? h2m::listIndent(after) - 1
                                                                      : 0;
}

const silk::MHtmlNode *H2MListContext::elementBeforeFrames(const silk::MHtmlNode *node)
{
    return acrossFrames(node, false, &before_);
}

const silk::MHtmlNode *H2MListContext::elementAfterFrames(const silk::MHtmlNode *node)
{
    return acrossFrames(node, true, &after_);
}

// Every frame or empty block of a run shares the answer; `known` keeps it
// for each one walked.
const silk::MHtmlNode *H2MListContext::acrossFrames(
    const silk::MHtmlNode *node, bool forward, NodeMap *known)
{
    const auto step = [forward](const silk::MHtmlNode *from) {
        return forward ? h2m::nextElement(from) : h2m::previousElement(from);
    };
    run_.clear();
    const silk::MHtmlNode *found = step(node);
    while (found && h2m::isFrameOrEmptyBlock(found)) {
        const auto it = known->find(found);
        if (it != known->end()) {
            found = it->second;
            break;
        }
        run_.push_back(found);
        found = step(found);
    }
    for (const silk::MHtmlNode *walked : run_)
        (*known)[walked] = found;
    return found;
}

bool H2MListContext::indentedRunFollowsList(const silk::MHtmlNode *element)
{
    run_.clear();
    bool follows = false;
    for (const silk::MHtmlNode *at = element; at; at = h2m::previousElement(at)) {
        if (h2m::isList(at)) {
            follows = true;
            break;
        }
        if (h2m::blockIndent(at) <= 0)
            break;
        const auto it = followsList_.find(at);
        if (it != followsList_.end()) {
            follows = it->second;
            break;
        }
        run_.push_back(at);
    }
    for (const silk::MHtmlNode *walked : run_)
        followsList_[walked] = follows;
    return follows;
}
