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

    const std::vector<MRendererNode *> &children() const { return children_; }
    MRendererNode *parentNode() const { return parent_; }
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
    int nodeType_ = 0;
    silk::MRendererTree *tree_ = nullptr;
    qint64 serial_ = 0;
    QTextCharFormat savedCharFormat_;
};
