#include "mrenderertree.h"

#include "debugobjectregistry.h"
#include "mnode.h"
#include "mrenderernode.h"
#include "mrenderernodefactory.h"
#include "mtextedithost.h"
#include "theme/mtheme.h"

#include "mticker.h"

#include <QDebug>
#include <QTextBlock>
#include <QTextCursor>

namespace {

const QString kInsertTicker = QStringLiteral("insert_document");
constexpr double kSlowInsertMs = 30;

// A node and everything below it; null for a node the render pass freed.
void DestroyNode(MRendererNode *node)
{
    if (!node)
        return;
    for (MRendererNode *child : node->children())
        DestroyNode(child);
    delete node;
}

} // namespace

namespace silk {

MRendererTree::MRendererTree(MNode *root, int mode, const MRendererTreeOptions &options)
    : theme_(std::make_unique<MTheme>())
    , mode_(mode)
    , options_(options)
    , elapsedMs_([] { return MTicker::elapsedMs(kInsertTicker); })
{
    DebugObjectRegistry::registerDebugObject(this, QStringLiteral("silk::MRendererTree"));
    root_ = new MRendererNode();
    root_->tree_ = this;
    DebugObjectRegistry::registerDebugObject(root_, QStringLiteral("MRendererNode"));
    if (root)
        buildChildren(root, root_);
}

MRendererTree::~MRendererTree()
{
    qDebug() << "destroy tree text_id:" << textId_;
    DebugObjectRegistry::unregisterDebugObject(this);
}

void MRendererTree::buildChildren(MNode *from, MRendererNode *into)
{
    for (MNode *child : from->children()) {
        MRendererNode *node = MRendererNodeFactory::instance().createRendererNode(this, *child);
        into->appendChild(node);
        buildChildren(child, node);
    }
}

void MRendererTree::buildFromPage(size_t i, MRendererNode *top)
{
    // The newest render node of each depth so far: the parent of the next
    // node one level deeper.
    std::vector<MRendererNode *> open { top };
    unbuilt_->forEachBelow(i, [this, &open](const MNode &node, int depth) {
        open.resize(static_cast<size_t>(depth));
        MRendererNode *made = MRendererNodeFactory::instance().createRendererNode(this, node);
        open.back()->appendChild(made);
        open.push_back(made);
    });
}

MRendererTree *MRendererTree::adoptNodePage(
    std::unique_ptr<MNodePage> page, int mode, const MRendererTreeOptions &options)
{
    auto *tree = new MRendererTree(nullptr, mode, options);
    for (size_t i = 0; i < page->size(); ++i) {
        tree->root_->appendChild(
            MRendererNodeFactory::instance().createRendererNode(tree, page->node(i)));
    }
    tree->unbuilt_ = std::move(page);
    return tree;
}

void MRendererTree::insertDocument(MTextEditHost *editor, QTextCursor *cursor)
{
    cursor->setCharFormat(MTheme::markdownCharFormat());
    cursor->setBlockCharFormat(MTheme::markdownCharFormat());
    editor_ = editor;
    MTicker::start(kInsertTicker);
    beforeRender(cursor);
    renderTopLevelNodes(cursor);
    afterRender(cursor);
    const double elapsed = elapsedMs_();
    if (elapsed > kSlowInsertMs)
        qWarning() << "render tree insert document:" << elapsed << "ms";
}

// A long page's node trees outweigh its document several times. So each
// top-level node's subtree is made only when its turn comes (its MNodes one
// at a time, each freed once its render node is made) and freed once
// the node after it has rendered (that one may still ask for the node before
// it); the nodes' questions about their siblings go to the root's summary,
// made while all of them are there.
void MRendererTree::renderTopLevelNodes(QTextCursor *cursor)
{
    std::vector<MRendererNode *> &top = root_->children_;
    root_->childSummary();
    for (size_t i = 0; i < top.size(); ++i) {
        if (unbuilt_)
            buildFromPage(i, top[i]);
        top[i]->render(cursor);
        if (options_.topLevelRendered)
            options_.topLevelRendered(*cursor);
        if (i > 0) {
            DestroyNode(top[i - 1]);
            top[i - 1] = nullptr;
        }
    }
    if (!top.empty())
        DestroyNode(top.back());
    top.clear();
    unbuilt_.reset();
}

void MRendererTree::destroy()
{
    DestroyNode(root_);
    root_ = nullptr;
    unbuilt_.reset();
    delete this;
}

void MRendererTree::queueTask(qint64 textId, std::function<void()> task)
{
    if (options_.delegate)
        options_.delegate->queueTask(textId, task);
    tasks_.push_back(std::move(task));
    ++taskCount_;
}

void MRendererTree::beginQueueTask()
{
    const int index = ++beginCount_;
    if (options_.delegate)
        options_.delegate->beginQueueTask(textId_, index, taskCount_.load());
}

void MRendererTree::endQueueTask()
{
    const int index = ++endCount_;
    if (options_.delegate)
        options_.delegate->endQueueTask(textId_, index, taskCount_.load());
}

void MRendererTree::setElapsedClock(std::function<double()> elapsedMs)
{
    elapsedMs_ = std::move(elapsedMs);
}

void MRendererTree::beforeRender(QTextCursor *)
{
}

void MRendererTree::afterRender(QTextCursor *)
{
}

} // namespace silk

silk::MRendererTree *insertNodeTree(qint64 textId, silk::MTextEditHost *editor, QTextCursor *cursor,
    MNode *root, const MRendererTreeOptions &options)
{
    return insertNodePage(textId, editor, cursor, std::make_unique<MNodePage>(root), options);
}

silk::MRendererTree *insertNodePage(qint64 textId, silk::MTextEditHost *editor, QTextCursor *cursor,
    std::unique_ptr<MNodePage> page, const MRendererTreeOptions &options)
{
    qDebug() << "main insert begin";
    editor->beginInsert();
    auto *tree
        = silk::MRendererTree::adoptNodePage(std::move(page), silk::MRendererTree::Main, options);
    tree->setTextId(textId);
    // One edit: the document rescans all its frames after every edit that
    // adds one, which made a page of many frames quadratic to open.
    cursor->beginEditBlock();
    tree->insertDocument(editor, cursor);
    if (options.deletePrevious)
        DeleteEmptyBlockBefore(cursor);
    cursor->endEditBlock();
    editor->endInsert();
    qDebug() << "main insert end";
    return tree;
}

namespace {

void InsertSnippet(qint64 textId, silk::MTextEditHost *editor, QTextCursor *cursor,
    std::unique_ptr<MNodePage> page)
{
    editor->beginInsert();
    MRendererTreeOptions options;
    options.deletePrevious = true;
    auto *tree
        = silk::MRendererTree::adoptNodePage(std::move(page), silk::MRendererTree::Snippet, options);
    tree->setTextId(textId);
    tree->insertDocument(editor, cursor);
    tree->destroy();
    cursor->deletePreviousChar();
    editor->endInsert();
}

std::unique_ptr<MNodePage> ParseMarkdown(const QString &markdown)
{
    const QByteArray utf8 = markdown.toUtf8();
    return markdownToNodePage(utf8.constData(), static_cast<size_t>(utf8.size()));
}

} // namespace

void insertNodeTreeSnippet(
    qint64 textId, silk::MTextEditHost *editor, QTextCursor *cursor, MNode *root)
{
    InsertSnippet(textId, editor, cursor, std::make_unique<MNodePage>(root));
}

silk::MRendererTree *insertMarkdown(qint64 textId, silk::MTextEditHost *editor, QTextCursor *cursor,
    const QString &markdown, const MRendererTreeOptions &options)
{
    return insertNodePage(textId, editor, cursor, ParseMarkdown(markdown), options);
}

void insertMarkdownSnippet(
    qint64 textId, silk::MTextEditHost *editor, QTextCursor *cursor, const QString &markdown)
{
    InsertSnippet(textId, editor, cursor, ParseMarkdown(markdown.trimmed()));
}
