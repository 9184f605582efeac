// The render tree over a plain editor: node building, the render pass, task
// bookkeeping with a delegate, the timing warning and the snippet entry.
#include "fakecachedelegate.h"
#include "fakeeditorhost.h"
#include "fakerendererdelegate.h"
#include "logcapture.h"
#include "mtextformatproperty.h"
#include "render/debugobjectregistry.h"
#include "render/mnode.h"
#include "render/mrenderernode.h"
#include "render/mrenderernodefactory.h"
#include "render/mrenderertree.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <thread>

using pennaro::test::FakeEditorHost;
using pennaro::test::FakeRendererDelegate;

namespace {

class TextNode : public MRendererNode
{
public:
    explicit TextNode(const QString &text)
        : text_(text)
    {
    }
    void render(QTextCursor *cursor) override { cursor->insertText(text_); }

private:
    QString text_;
};

// Only end is overridden, so a paragraph adds its block break after its children have rendered.
// For example, the snippet test's "<p>a</p><sup>b</sup>" renders "a", a break and then "b", and
// the snippet then deletes the last character, leaving "a\n".
class ParagraphNode : public MRendererNode
{
public:
    void end(QTextCursor *cursor) override { insertBlock(cursor); }
};

// Stands for a picture: a placeholder now, and a task that completes it once
// its (simulated) download arrives.
struct Downloads
{
    std::vector<std::pair<QString, std::function<void()>>> pending;

    // Completes the first pending entry whose source matches. A duplicate source needs one call
    // per entry. An unknown source records a fatal gtest failure, which returns only from this
    // helper and not from the test.
    void complete(const QString &src)
    {
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (it->first == src) {
                // The callback is moved out before the erase, which would destroy it. The entry
                // also leaves the list before the callback runs, so the callback sees the list
                // without it.
                auto done = std::move(it->second);
                pending.erase(it);
                done();
                return;
            }
        }
        FAIL() << "no pending download " << src.toStdString();
    }
};

class PictureNode : public MRendererNode
{
public:
    explicit PictureNode(Downloads *downloads)
        : downloads_(downloads)
    {
    }

    // With deferTasks the closure goes to the delegate, which the tests log as "queue <id>".
    // Without it, runOrQueueTask runs the closure inside the render pass, as
    // UndeferredTasksRunInsideTheRenderPass expects: one pending download and a task count of 0.
    void render(QTextCursor *cursor) override
    {
        cursor->insertText(QString(QChar::ObjectReplacementCharacter));
        silk::MTextEditHost *host = tree()->editor();
        // The loading counter is raised during the render itself, so a deferred picture counts
        // before its task runs. finish lowers the counter only while the guard still yields an
        // editor.
        host->increaseLoadingObject();
        silk::MTextEditHostGuard guard(host);
        const QString src = property("src").toString();
        // The closure copies the tree and the downloads list rather than capturing this, because
        // the render pass can free the nodes that have rendered before the task or the download
        // finishes.
        silk::MRendererTree *owner = tree();
        Downloads *downloads = downloads_;
        runOrQueueTask([owner, guard, src, downloads] {
            // Each beginQueueTask here is paired with exactly one endQueueTask in finish. The end
            // call happens even when the editor is gone, so the tree's task bookkeeping always
            // closes.
            owner->beginQueueTask();
            // store is true only for downloaded bytes, so bytes found in the cache are not written
            // back to it. Each of the two uses of the editor is skipped when the guard yields
            // none.
            auto finish = [owner, guard, src](const QByteArray &bytes, bool store) {
                silk::MTextEditHost *editor = guard.get();
                if (editor && store && editor->cacheDelegate())
                    editor->cacheDelegate()->setImage(src, bytes);
                if (editor)
                    editor->decreaseLoadingObject();
                owner->endQueueTask();
            };
            // The cache is consulted when the task runs, not when the node renders. An empty
            // result counts as a miss.
            MTextEditCacheDelegate *cache = guard.get() ? guard.get()->cacheDelegate() : nullptr;
            const QByteArray cached = cache ? cache->getImage(src) : QByteArray();
            // A hit finishes synchronously. A miss leaves an entry that finishes with the bytes
            // "downloaded" and store true. For example, source "b" ends up in storedImages with
            // those bytes.
            if (!cached.isEmpty())
                finish(cached, false);
            else
                downloads->pending.emplace_back(src, [finish] { finish("downloaded", true); });
        });
    }

private:
    // Not owned: it points at the fixture's downloads_, which outlives every tree a test builds.
    Downloads *downloads_;
};

class RenderTreeTest : public testing::Test
{
protected:
    // Each registerNode returns the creator it replaced. That creator is kept in saved_ so
    // TearDown can put it back.
    void SetUp() override
    {
        DebugObjectRegistry::track();
        auto &factory = MRendererNodeFactory::instance();
        saved_[MNodeText] = factory.registerNode(
            MNodeText, [](const MNode &n) { return new TextNode(QString::fromUtf8(n.text())); });
        saved_[MNodeParagraph]
            = factory.registerNode(MNodeParagraph, [](const MNode &) { return new ParagraphNode; });
        // Capturing this gives every PictureNode the same fixture-owned downloads_ list, which the
        // tests complete by source.
        saved_[MNodeImage] = factory.registerNode(
            MNodeImage, [this](const MNode &) { return new PictureNode(&downloads_); });
    }

    void TearDown() override
    {
        for (auto &entry : saved_)
            MRendererNodeFactory::instance().registerNode(entry.first, entry.second);
    }

    // The cursor starts at the start of the host document, and the text id is the host's current
    // one (7 for host_). The caller owns the returned tree and must call destroy.
    silk::MRendererTree *insert(const char *xhtml, const MRendererTreeOptions &options)
    {
        QTextCursor cursor(host_.document());
        return insertNodeTree(
            host_.currentTextId(), &host_, &cursor, xhtmlToNodeTree(xhtml), options);
    }

    // The id 7 is the number that appears in every delegate log line, such as "queue 7".
    FakeEditorHost host_ { 7 };
    FakeRendererDelegate delegate_;
    Downloads downloads_;
    std::map<int, MRendererNodeFactory::Creator> saved_;
};

TEST_F(RenderTreeTest, ThreePicturesEndInCompletionOrder)
{
    MRendererTreeOptions options;
    options.deferTasks = true;
    options.delegate = &delegate_;
    silk::MRendererTree *tree
        = insert("<p><img src=\"a\"/><img src=\"b\"/><img src=\"c\"/></p>", options);
    // One queue call per picture, all carrying the host's text id.
    EXPECT_EQ(delegate_.calls, QStringList({ "queue 7", "queue 7", "queue 7" }));
    EXPECT_EQ(tree->taskCount(), 3);
    EXPECT_EQ(host_.loadingObjects(), 3);
    // The whole page goes in as one insert, and the inserting flag is already cleared when
    // insertNodeTree returns.
    EXPECT_EQ(host_.insertCount(), 1);
    EXPECT_FALSE(host_.inserting());

    delegate_.calls.clear();
    delegate_.runTasks();
    EXPECT_EQ(delegate_.calls, QStringList({ "begin 7 1/3", "begin 7 2/3", "begin 7 3/3" }));

    delegate_.calls.clear();
    // Completing c, a, b out of document order still yields "end 7 1/3", "2/3", "3/3". The counter
    // therefore counts completions, not node positions.
    downloads_.complete("c");
    downloads_.complete("a");
    downloads_.complete("b");
    EXPECT_EQ(delegate_.calls, QStringList({ "end 7 1/3", "end 7 2/3", "end 7 3/3" }));
    EXPECT_EQ(host_.loadingObjects(), 0);
    tree->destroy();
}

TEST_F(RenderTreeTest, MarkdownEntryPointsParseAndRender)
{
    MRendererTreeOptions options;
    options.deferTasks = true;
    options.delegate = &delegate_;
    QTextCursor cursor(host_.document());
    silk::MRendererTree *tree
        = insertMarkdown(7, &host_, &cursor, "![a](a)\n\n![b](b) ![c](c) $x$", options);
    // Three pictures and one formula.
    EXPECT_EQ(delegate_.calls, QStringList({ "queue 7", "queue 7", "queue 7", "queue 7" }));
    EXPECT_EQ(tree->mode(), silk::MRendererTree::Main);
    tree->destroy();

    QTextDocument snippet;
    QTextCursor at(&snippet);
    // Blank lines, leading spaces and the trailing break of the snippet's last paragraph do not
    // reach the snippet document: "  \n a  \n\n" gives just "a".
    insertMarkdownSnippet(7, &host_, &at, "  \n a  \n\n");
    EXPECT_EQ(snippet.toPlainText(), "a");
}

TEST_F(RenderTreeTest, FormulasLeftToTheCallerMakeNoTask)
{
    MRendererTreeOptions options;
    options.deferTasks = true;
    options.delegate = &delegate_;
    // With typesetFormulas off, the formula still gets its placeholder but no task, so only the
    // picture queues.
    options.typesetFormulas = false;
    silk::MRendererTree *tree = insert("<p><img src=\"a\"/><time type=\"span\">x^2</time></p>", options);
    EXPECT_EQ(delegate_.calls, QStringList({ "queue 7" }));
    EXPECT_EQ(tree->taskCount(), 1);
    // The formula's placeholder keeps its source for whoever typesets it.
    QTextCursor cursor(host_.document());
    // charFormat reports the format of the character before the cursor. Position 2 therefore reads
    // character 1, the formula, since character 0 is the picture.
    cursor.setPosition(2);
    EXPECT_EQ(host_.document()->characterAt(1), QChar::ObjectReplacementCharacter);
    EXPECT_TRUE(cursor.charFormat().property(silk::MathImageProperty).toBool());
    EXPECT_EQ(cursor.charFormat().toolTip(), "x^2");
    tree->destroy();
}

TEST_F(RenderTreeTest, PageWithoutTasksCallsNoDelegate)
{
    MRendererTreeOptions options;
    options.deferTasks = true;
    options.deletePrevious = true;
    options.delegate = &delegate_;
    silk::MRendererTree *tree = insert("<p>a</p>\n<p>b</p>", options);
    // Text alone creates no task, so the delegate is never called.
    EXPECT_TRUE(delegate_.calls.isEmpty());
    EXPECT_EQ(tree->taskCount(), 0);
    EXPECT_EQ(host_.document()->toPlainText(), "a\n\nb");
    tree->destroy();
}

TEST_F(RenderTreeTest, UndeferredTasksRunInsideTheRenderPass)
{
    MRendererTreeOptions options;
    silk::MRendererTree *tree = insert("<p><img src=\"a\"/></p>", options);
    ASSERT_EQ(downloads_.pending.size(), 1u);
    EXPECT_EQ(tree->taskCount(), 0);
    tree->destroy();
}

TEST_F(RenderTreeTest, CachedPictureCompletesInsideTheRenderDownloadedOneLater)
{
    pennaro::test::FakeCacheDelegate cache;
    cache.images.insert("a", "cached bytes");
    // Source "a" is cached and source "b" is not. Both are looked up, in document order.
    FakeEditorHost host(5, &cache);
    QTextCursor cursor(host.document());
    silk::MRendererTree *tree = insertNodeTree(5, &host, &cursor,
        xhtmlToNodeTree("<p><img src=\"a\"/><img src=\"b\"/></p>"), MRendererTreeOptions());
    EXPECT_EQ(cache.imageLookups, QStringList({ "a", "b" }));
    // "a" finished inside the render. Only "b" still holds the loading counter.
    EXPECT_EQ(host.loadingObjects(), 1);
    ASSERT_EQ(downloads_.pending.size(), 1u);
    downloads_.complete("b");
    EXPECT_EQ(cache.storedImages, QStringList({ "b" }));
    EXPECT_EQ(cache.images.value("b"), QByteArray("downloaded"));
    EXPECT_EQ(host.loadingObjects(), 0);
    tree->destroy();
}

TEST_F(RenderTreeTest, CompletionAfterTheEditorClosedTouchesNoEditor)
{
    MRendererTreeOptions options;
    options.deferTasks = true;
    options.delegate = &delegate_;
    auto window = std::make_unique<FakeEditorHost>(3);
    QTextCursor cursor(window->document());
    silk::MRendererTree *tree = insertNodeTree(
        3, window.get(), &cursor, xhtmlToNodeTree("<p><img src=\"a\"/></p>"), options);
    delegate_.runTasks();
    // The host is destroyed between the task starting and the download arriving.
    window.reset();
    downloads_.complete("a");
    // endQueueTask still runs through the tree pointer, so the bookkeeping closes as "end 3 1/1".
    EXPECT_EQ(delegate_.calls.last(), "end 3 1/1");
    tree->destroy();
}

TEST_F(RenderTreeTest, UntypedNodeRendersOnlyItsChildren)
{
    MRendererTreeOptions options;
    options.deletePrevious = true;
    // div, sup and span have no creator registered here, so they render only their children. The
    // paragraph's closing break is then removed by deletePrevious, giving "xyz".
    silk::MRendererTree *tree = insert("<div><sup>x</sup><span>y</span><p>z</p></div>", options);
    EXPECT_EQ(host_.document()->toPlainText(), "xyz");
    tree->destroy();
}

TEST_F(RenderTreeTest, EmptyTextOnlyResetsFormatsAndStillDeletesPrevious)
{
    QTextCursor cursor(host_.document());
    cursor.insertText("ab");
    MRendererTreeOptions options;
    options.deletePrevious = true;
    // An empty page builds a root with no children. deletePrevious still removes the character
    // before the cursor, so "ab" becomes "a".
    silk::MRendererTree *tree = insertNodeTree(7, &host_, &cursor, xhtmlToNodeTree(""), options);
    EXPECT_EQ(host_.document()->toPlainText(), "a");
    EXPECT_TRUE(tree->root()->children().empty());
    tree->destroy();
}

// A long page's node trees outweigh its document: the pass frees what has
// rendered, so what stands at the end of a page is not the whole page.
TEST_F(RenderTreeTest, RenderPassFreesTheNodesOfWhatHasRendered)
{
    const int before = DebugObjectRegistry::count("MRendererNode");
    int liveAtTheEnd = -1;
    // Recorded in saved_ so that TearDown restores the previous rule creator.
    saved_[MNodeHRule] = MRendererNodeFactory::instance().registerNode(MNodeHRule,
        [&liveAtTheEnd](const MNode &) {
            struct Probe : MRendererNode
            {
                explicit Probe(int *live)
                    : live_(live)
                {
                }
                // The rule is the last node of the page, so its render samples how many nodes are
                // still alive at the end of the pass.
                void render(QTextCursor *cursor) override
                {
                    *live_ = DebugObjectRegistry::count("MRendererNode");
                    cursor->insertText("end");
                }
                int *live_;
            };
            return new Probe(&liveAtTheEnd);
        });
    QString xhtml;
    for (int i = 0; i < 300; ++i)
        xhtml += QStringLiteral("<p>a%1</p>").arg(i);
    silk::MRendererTree *tree = insert((xhtml + "<hr/>").toUtf8().constData(), {});
    // The root, the paragraph before the rule with its text, the rule.
    EXPECT_LE(liveAtTheEnd - before, 4);
    EXPECT_TRUE(host_.document()->toPlainText().startsWith("a0\na1\n"));
    EXPECT_TRUE(host_.document()->toPlainText().endsWith("a299\nend"));
    EXPECT_TRUE(tree->root()->children().empty());
    // After the pass only the root is left, one node above the baseline. destroy then frees the
    // root.
    EXPECT_EQ(DebugObjectRegistry::count("MRendererNode"), before + 1);
    tree->destroy();
    EXPECT_EQ(DebugObjectRegistry::count("MRendererNode"), before);
}

TEST_F(RenderTreeTest, SlowInsertWarnsAboveThirtyMilliseconds)
{
    for (const double elapsed : { 30.0, 31.0 }) {
        pennaro::test::LogCapture log;
        MNode *root = xhtmlToNodeTree("<p>a</p>");
        // The parsed tree is freed before any render, so the render tree must not depend on it
        // after construction.
        auto *tree = new silk::MRendererTree(root, silk::MRendererTree::Main, {});
        freeNodeTree(root);
        // A fixed clock makes the timing deterministic. The warning needs strictly more than 30:
        // 30.0 logs nothing, and 31.0 logs exactly one "31 ms" line.
        tree->setElapsedClock([elapsed] { return elapsed; });
        QTextCursor cursor(host_.document());
        tree->insertDocument(&host_, &cursor);
        EXPECT_EQ(log.count("render tree insert document: 31 ms"), elapsed > 30 ? 1 : 0);
        EXPECT_EQ(log.count("render tree insert document:"), elapsed > 30 ? 1 : 0);
        tree->destroy();
    }
}

TEST_F(RenderTreeTest, SnippetDestroysItsTreeAndDeletesThePreviousCharacter)
{
    const int trees = DebugObjectRegistry::count("silk::MRendererTree");
    const int nodes = DebugObjectRegistry::count("MRendererNode");
    QTextCursor cursor(host_.document());
    // The snippet entry destroys its own tree, so the tree and node counts return to their
    // starting values.
    insertNodeTreeSnippet(7, &host_, &cursor, xhtmlToNodeTree("<p>a</p><sup>b</sup>"));
    EXPECT_EQ(host_.document()->toPlainText(), "a\n");
    EXPECT_EQ(DebugObjectRegistry::count("silk::MRendererTree"), trees);
    EXPECT_EQ(DebugObjectRegistry::count("MRendererNode"), nodes);
    EXPECT_EQ(host_.insertCount(), 1);
}

TEST_F(RenderTreeTest, FactoryCopiesAttributesTypesAndSerials)
{
    MNode *root = xhtmlToNodeTree(
        "<ol><li><a href=\"h\">x</a><a>y</a><time type=\"span\">z</time></li></ol>");
    auto *tree = new silk::MRendererTree(root, silk::MRendererTree::Main, {});
    freeNodeTree(root);
    // The tree root's first child is the ordered list, which carries sort set to true.
    MRendererNode *list = tree->root()->children()[0];
    EXPECT_EQ(list->nodeType(), MNodeList);
    EXPECT_EQ(list->property("sort").toBool(), true);
    MRendererNode *item = list->children()[0];
    const auto links = item->childrenOfType(MNodeLink);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0]->property("href").toString(), "h");
    // A link without href has no such property at all, rather than an empty one.
    EXPECT_FALSE(links[1]->property("href").isValid());
    // A time element of type span becomes an MNodeMathLocal whose latex property is the element's
    // text.
    const auto formulas = item->childrenOfType(MNodeMathLocal);
    ASSERT_EQ(formulas.size(), 1u);
    EXPECT_EQ(formulas[0]->property("type").toString(), "span");
    EXPECT_EQ(formulas[0]->property("latex").toString(), "z");
    EXPECT_EQ(formulas[0]->findAncestor(MNodeList), list);
    // The list item holds its children directly, with no paragraph in between.
    EXPECT_EQ(formulas[0]->findAncestor(MNodeParagraph), nullptr);
    // Serials increase in document order.
    EXPECT_GT(links[1]->serial(), links[0]->serial());
    // A link's text child is a plain MRendererNode, because the fixture's MNodeText creator makes
    // a TextNode, which is a subclass.
    EXPECT_EQ(links[0]->children()[0]->metaObject()->className(), QByteArray("MRendererNode"));
    EXPECT_EQ(links[0]->tree(), tree);
    tree->destroy();
}

// Pages are parsed and their trees built on the page-load worker while the
// main thread builds and frees trees of its own.
TEST(RenderTreeThreads, TreesBuiltOnTwoThreadsAtOnceLeaveNoLiveObject)
{
    DebugObjectRegistry::track();
    const int trees = DebugObjectRegistry::count("silk::MRendererTree");
    const int nodes = DebugObjectRegistry::count("MRendererNode");
    const int mnodes = DebugObjectRegistry::count("MNode");
    // Each round parses, builds a render tree, frees the parse and destroys the tree, so each
    // round should leave no object behind.
    auto build = [] {
        for (int i = 0; i < 200; ++i) {
            MNode *root
                = xhtmlToNodeTree("<p>a <em>b</em> <time type=\"span\">c</time></p>\n<hr/>");
            auto *tree = new silk::MRendererTree(root, silk::MRendererTree::Main, {});
            freeNodeTree(root);
            tree->destroy();
        }
    };
    // The worker and the main thread run the same loop at the same time. The registry counts of
    // all three classes must return to their baselines.
    std::thread worker(build);
    build();
    worker.join();
    EXPECT_EQ(DebugObjectRegistry::count("silk::MRendererTree"), trees);
    EXPECT_EQ(DebugObjectRegistry::count("MRendererNode"), nodes);
    EXPECT_EQ(DebugObjectRegistry::count("MNode"), mnodes);
}

} // namespace
