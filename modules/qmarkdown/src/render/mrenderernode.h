#pragma once

// A render node writes one node of a parsed page into a text document at a
// cursor. The base class renders its children between begin() and end() and
// adds nothing itself: every node type without a class of its own renders as
// plain flow. Node attributes ("sort", "language", "src", "alt", "title", "href",
// "type", "latex") are dynamic properties copied from the MNode.
//
// Nodes have no Qt parent; their tree owns them and deletes them in
// MRendererTree::destroy().

#include <QObject>
#include <QTextCharFormat>

#include <functional>
#include <vector>

class QTextCursor;

namespace silk {
class MRendererTree;
}

class MRendererNode : public QObject
{
    Q_OBJECT
public:
    MRendererNode();
    ~MRendererNode() override;

    virtual void insertBlock(QTextCursor *cursor);
    // Saves the character format, runs begin(), renders the children and
    // end(), and restores the character format (not the block format).
    virtual void render(QTextCursor *cursor);
    virtual void begin(QTextCursor *cursor);
    virtual void end(QTextCursor *cursor);

    // The markdown character format as the cursor's character and block
    // character format, the markdown block format as its block format.
    void resetFormats(QTextCursor *cursor);
    // Nearest ancestor (parent first) of that node type, or null.
    MRendererNode *findAncestor(int type) const;
    std::vector<MRendererNode *> childrenOfType(int type) const;

    // Block nodes are those of MNode types 3 (code block) to 23.
    static bool isBlockType(int type) { return type >= 3 && type <= 23; }
    // Text holding nothing but white space.
    virtual bool isBlankText() const { return false; }
    // Where the children of a node stand among themselves, worked out once
    // the tree is complete (on first use) so that a child asks in constant
    // time: the index of the first and the last block child, of the last
    // child that is inline content (neither a block nor blank text) and of
    // the last list item; -1 for none.
    struct ChildSummary
    {
        int firstBlock = -1;
        int lastBlock = -1;
        int lastInline = -1;
        int lastListItem = -1;
    };
    const ChildSummary &childSummary() const;

    const std::vector<MRendererNode *> &children() const { return children_; }
    MRendererNode *parentNode() const { return parent_; }
    // The node's index among its parent's children (0 for the root).
    int indexInParent() const { return index_; }
    // The sibling right before this node, or null.
    MRendererNode *previousSibling() const;
    int nodeType() const { return nodeType_; }
    silk::MRendererTree *tree() const { return tree_; }
    // Unique in the process, from 1; formula pictures are named by it.
    qint64 serial() const { return serial_; }

    // Hands deferred work to the tree.
    void queueTask(qint64 textId, std::function<void()> task);
    // What a node with deferred work (a picture, a formula) does with it:
    // queued through the tree when its options defer tasks, else run now.
    void runOrQueueTask(std::function<void()> task);

protected:
    // The cursor's character format when render() began.
    const QTextCharFormat &savedCharFormat() const { return savedCharFormat_; }

private:
    friend class MRendererNodeFactory;
    friend class silk::MRendererTree;

    void appendChild(MRendererNode *child);

    std::vector<MRendererNode *> children_;
    MRendererNode *parent_ = nullptr;
    int index_ = 0;
    mutable ChildSummary summary_;
    mutable bool summarized_ = false;
    int nodeType_ = 0;
    silk::MRendererTree *tree_ = nullptr;
    qint64 serial_ = 0;
    QTextCharFormat savedCharFormat_;
};

// Removes the block separator before the cursor, which stands at the start
// of a block. When both blocks are empty and nothing but that separator
// stands between them, the document removes the earlier one: its formats
// (an empty list item's list, an empty heading's level) go to the block
// that stays, as if the later one had gone.
void DeleteEmptyBlockBefore(QTextCursor *cursor);
