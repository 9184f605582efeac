/*
 * Each node takes a process-wide serial when it is made, renders its children depth-first between
 * the begin() and end() hooks, and answers questions about its place in the tree from the parent
 * pointer and index that appendChild() sets. Deferred work goes to the owning tree, either queued
 * under the tree's text id or run at once, depending on the tree's options. The destructor removes
 * the node from the debug-object registry.
 */
#include "mrenderernode.h"

#include "debugobjectregistry.h"
#include "mnode.h"
#include "mrenderertree.h"
#include "theme/mtheme.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <atomic>

namespace {

// Nodes are made on the page-load worker and on the main thread.
std::atomic<qint64> g_nextSerial { 1 };

} // namespace

// fetch_add returns the value before the increment, so the first node gets 1, and no two nodes
// share a serial even when both threads make nodes at once.
MRendererNode::MRendererNode()
    : serial_(g_nextSerial.fetch_add(1))
{
}

MRendererNode::~MRendererNode()
{
    DebugObjectRegistry::unregisterDebugObject(this);
}

void MRendererNode::insertBlock(QTextCursor *cursor)
{
    cursor->insertBlock();
}

void MRendererNode::render(QTextCursor *cursor)
{
    // Restored after end(), so the format that a begin() sets (italic, a link) does not carry over
    // to the siblings that follow; the block format is not restored.
    savedCharFormat_ = cursor->charFormat();
    begin(cursor);
    for (MRendererNode *child : children_)
        child->render(cursor);
    end(cursor);
    cursor->setCharFormat(savedCharFormat_);
}

void MRendererNode::begin(QTextCursor *)
{
}

void MRendererNode::end(QTextCursor *)
{
}

void MRendererNode::resetFormats(QTextCursor *cursor)
{
    cursor->setCharFormat(MTheme::markdownCharFormat());
    cursor->setBlockCharFormat(MTheme::markdownCharFormat());
    cursor->setBlockFormat(MTheme::markdownBlockFormat());
}

MRendererNode *MRendererNode::findAncestor(int type) const
{
    for (MRendererNode *node = parent_; node; node = node->parent_) {
        if (node->nodeType_ == type)
            return node;
    }
    return nullptr;
}

std::vector<MRendererNode *> MRendererNode::childrenOfType(int type) const
{
    std::vector<MRendererNode *> found;
    for (MRendererNode *child : children_) {
        if (child->nodeType_ == type)
            found.push_back(child);
    }
    return found;
}

const MRendererNode::ChildSummary &MRendererNode::childSummary() const
{
    // The first call walks the children once; later calls return the cached result until
    // appendChild() clears the flag.
    if (summarized_)
        return summary_;
    // For children [inline text, a block, blank text], firstBlock and lastBlock are 1, lastInline
    // is 0 and lastListItem stays -1.
    for (int i = 0; i < static_cast<int>(children_.size()); ++i) {
        const MRendererNode *child = children_[i];
        if (isBlockType(child->nodeType_)) {
            if (summary_.firstBlock < 0)
                summary_.firstBlock = i;
            summary_.lastBlock = i;
        } else if (!child->isBlankText()) {
            summary_.lastInline = i;
        }
        if (child->nodeType_ == MNodeListItem)
            summary_.lastListItem = i;
    }
    summarized_ = true;
    return summary_;
}

MRendererNode *MRendererNode::previousSibling() const
{
    // An index of 0 means the first child or the root, and both have no previous sibling.
    return parent_ && index_ > 0 ? parent_->children_[index_ - 1] : nullptr;
}

void MRendererNode::queueTask(qint64 textId, std::function<void()> task)
{
    tree_->queueTask(textId, std::move(task));
}

void MRendererNode::runOrQueueTask(std::function<void()> task)
{
    // Deferred tasks are tagged with the tree's current text id.
    if (tree_->options().deferTasks)
        queueTask(tree_->textId(), std::move(task));
    else
        task();
}

void MRendererNode::appendChild(MRendererNode *child)
{
    child->parent_ = this;
    // Taken before push_back, so the index equals the child's position in children_.
    child->index_ = static_cast<int>(children_.size());
    children_.push_back(child);
    summarized_ = false;
}

void DeleteEmptyBlockBefore(QTextCursor *cursor)
{
    // A frame's marker between them would say the earlier block is another
    // frame's (the frame tree itself is not built until the edit block ends).
    const QTextBlock previous = cursor->block().previous();
    // Both blocks must be empty, with the separator directly before the cursor and no frame marker
    // between them.
    const bool keepPrevious = previous.isValid() && previous.length() == 1
        && cursor->block().length() == 1
        && cursor->document()->characterAt(cursor->position() - 1) == QChar::ParagraphSeparator;
    // Read before the deletion, because the earlier block no longer exists afterwards.
    const QTextBlockFormat blockFormat = previous.blockFormat();
    const QTextCharFormat charFormat = previous.charFormat();
    cursor->deletePreviousChar();
    if (keepPrevious) {
        cursor->setBlockFormat(blockFormat);
        cursor->setBlockCharFormat(charFormat);
    }
}
