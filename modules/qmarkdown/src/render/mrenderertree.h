#pragma once

// The render tree writes a parsed page into a QTextDocument through a cursor:
// it builds one render node per MNode and lets each write its blocks, frames,
// formats and text. Pictures and formulas cannot be finished in that pass;
// their nodes leave a placeholder and a task that completes it later. The
// tree runs those tasks at once or hands them to its delegate, which runs
// them and learns from the begin/end counts when the last one has ended.

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class MNode;
class MNodePage;
class MRendererNode;
class MTheme;
class QTextCursor;

namespace silk {

class MTextEditHost;

// Receives the queued tasks of a render and their progress. A page load
// queues on the worker that renders; the tasks run on the UI thread.
class MRendererTreeDelegate
{
public:
    virtual void queueTask(qint64 textId, std::function<void()> task) = 0;
    // `index` tasks have started / ended so far, of `count` queued. The
    // end call whose index equals count is the last completion.
    virtual void beginQueueTask(qint64 textId, int index, int count) = 0;
    virtual void endQueueTask(qint64 textId, int index, int count) = 0;

protected:
    ~MRendererTreeDelegate() = default;
};

} // namespace silk

struct MRendererTreeOptions
{
    // false: picture and formula tasks run inside the render pass.
    bool deferTasks = false;
    // After the pass, delete the character before the cursor (the empty
    // block the last block node leaves).
    bool deletePrevious = false;
    // false: formulas stay placeholders (with their source) for the caller
    // to typeset, and no formula task goes to the formula worker. For hosts
    // that typeset them in a way of their own and run no worker.
    bool typesetFormulas = true;
    silk::MRendererTreeDelegate *delegate = nullptr;
    // Called after each top-level node has rendered, with the cursor where
    // the next one begins; inside the pass's edit block.
    std::function<void(const QTextCursor &)> topLevelRendered;
};

namespace silk {

class MRendererTree
{
public:
    enum Mode { Main = 0, Snippet = 1 };

    // Builds the render nodes from the MNode tree, which is not kept.
    MRendererTree(MNode *root, int mode, const MRendererTreeOptions &options);
    // The same, taking the page's nodes: only the top-level render nodes are
    // made here; the render pass makes each top-level node's subtree when its
    // turn comes, one MNode at a time, so the two trees of a long page never
    // stand whole side by side.
    static MRendererTree *adoptNodePage(
        std::unique_ptr<MNodePage> page, int mode, const MRendererTreeOptions &options);
    // Frees the task copies; does not delete nodes (destroy() does).
    virtual ~MRendererTree();
    MRendererTree(const MRendererTree &) = delete;
    MRendererTree &operator=(const MRendererTree &) = delete;

    // The render pass. A pass over 30 ms is logged as a warning. A tree
    // renders once: the pass frees each top-level node (with what is below
    // it) soon after it has rendered, and leaves the root without children.
    virtual void insertDocument(MTextEditHost *editor, QTextCursor *cursor);
    // Deletes every node, children first, then the tree.
    void destroy();

    void queueTask(qint64 textId, std::function<void()> task);
    // Called by every task: first thing when it runs, and once its result is
    // in the document.
    void beginQueueTask();
    void endQueueTask();

    qint64 textId() const { return textId_; }
    void setTextId(qint64 textId) { textId_ = textId; }
    int mode() const { return mode_; }
    const MRendererTreeOptions &options() const { return options_; }
    MTheme *theme() const { return theme_.get(); }
    MTextEditHost *editor() const { return editor_; }
    MRendererNode *root() const { return root_; }
    int taskCount() const { return taskCount_.load(); }

    // The link the pass wrote text for last, and where that text ended: a
    // link that begins there, to the same address and title, takes the
    // other parity (LinkParityProperty).
    struct LinkEnd
    {
        int position = -1;
        QString href;
        QString title;
        bool odd = false;
    };
    const LinkEnd &lastLink() const { return lastLink_; }
    void setLastLink(LinkEnd end) { lastLink_ = std::move(end); }

    // The milliseconds the render pass took; MTicker's "insert_document" by
    // default. Tests inject a clock.
    void setElapsedClock(std::function<double()> elapsedMs);

protected:
    virtual void beforeRender(QTextCursor *cursor);
    virtual void afterRender(QTextCursor *cursor);

private:
    void buildChildren(MNode *from, MRendererNode *into);
    // The render nodes below top-level node `i` of the unbuilt page.
    void buildFromPage(size_t i, MRendererNode *top);
    void renderTopLevelNodes(QTextCursor *cursor);

    qint64 textId_ = 0;
    std::atomic<int> beginCount_ { 0 };
    std::atomic<int> endCount_ { 0 };
    std::atomic<int> taskCount_ { 0 };
    std::vector<std::function<void()>> tasks_;
    MRendererNode *root_ = nullptr;
    // Of an adopted page: the MNodes of the top-level render nodes (by
    // index) whose subtrees are not made yet.
    std::unique_ptr<MNodePage> unbuilt_;
    std::unique_ptr<MTheme> theme_;
    MTextEditHost *editor_ = nullptr;
    int mode_ = Main;
    MRendererTreeOptions options_;
    LinkEnd lastLink_;
    std::function<double()> elapsedMs_;
};

} // namespace silk

// Renders a markdown text at the cursor in mode main. The caller owns the
// tree: with deferTasks it must live until its last task has ended; without,
// it may be destroyed at once.
silk::MRendererTree *insertMarkdown(qint64 textId, silk::MTextEditHost *editor, QTextCursor *cursor,
    const QString &markdown, const MRendererTreeOptions &options);
// Renders a short markdown text (a code-block skeleton, one block's markdown)
// at the cursor in mode snippet, without deferred tasks, deletes the
// character before the cursor and destroys the tree.
void insertMarkdownSnippet(
    qint64 textId, silk::MTextEditHost *editor, QTextCursor *cursor, const QString &markdown);

// The two above with the markdown already parsed; the node tree is freed.
silk::MRendererTree *insertNodeTree(qint64 textId, silk::MTextEditHost *editor, QTextCursor *cursor,
    MNode *root, const MRendererTreeOptions &options);
silk::MRendererTree *insertNodePage(qint64 textId, silk::MTextEditHost *editor, QTextCursor *cursor,
    std::unique_ptr<MNodePage> page, const MRendererTreeOptions &options);
void insertNodeTreeSnippet(
    qint64 textId, silk::MTextEditHost *editor, QTextCursor *cursor, MNode *root);
