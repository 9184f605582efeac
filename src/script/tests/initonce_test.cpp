// qt.initOnce on the extension thread, twice: the pinyin table and the
// segmenter load once, the network is started once (the second start is
// refused by the connection), and the main editor is highlighted again after
// each call. Needs the segmenter's dictionaries below the test program
// ("assets/dict/"), as the program has them.
#include "course/course.h"
#include "course/coursemanager.h"
#include "mainnet.h"
#include "markdowneditorhelpers.h"
#include "modeltestdb.h"
#include "notesearch.h"
#include "pinyintable.h"
#include "qmlmarkdown.h"
#include "scriptfixture.h"
#include "scripthost.h"
#include "searchnode.h"
#include "storetestsession.h"

#include <gtest/gtest.h>

namespace silk::test {
namespace {

class InitOnce : public ScriptFixture
{
protected:
    void TearDown() override
    {
        ScriptFixture::TearDown();
        SetScriptHost({});
        pennaro::test::StoreTestSession::Get().model = nullptr;
    }

    pennaro::test::ModelTestDb db_;
    pennaro::CourseManager model_;
};

constexpr int kLoadBoundMs = 300000;

int PinyinMatches(const QString &query)
{
    const QList<SearchNode *> nodes = SearchNotes(query);
    const int count = nodes.size();
    qDeleteAll(nodes);
    return count;
}

TEST_F(InitOnce, LoadsOnceStartsTheNetworkOnceAndHighlightsEachTime)
{
    pennaro::test::StoreTestSession::Get().model = &model_;
    ASSERT_NE(model_.AddCourse("北京笔记"), nullptr);
    EXPECT_EQ(PinyinMatches("beijing"), 0); // no table yet

    editortest::EditorWindow window; // the database started the workers
    ASSERT_TRUE(window.ok()) << window.errors().toStdString();
    auto wrapper = std::make_unique<QmlMarkdown>(window.edit(), true);
    MainNet net;
    int highlights = 0;
    ScriptHost host;
    host.startNet = [&net] { net.StartNet(); };
    host.editor = [&highlights, &wrapper] {
        ++highlights;
        return wrapper.get();
    };
    SetScriptHost(std::move(host));

    WriteExtension(Base("a"), "init", "function activate()\n"
                                      "  qt.initOnce()\n"
                                      "  qt.initOnce()\n"
                                      "  t.done()\n"
                                      "end");
    Start({ Base("a") });
    // Loading the dictionaries takes a second on an idle machine; the bound
    // only ends a case that would never finish.
    ASSERT_TRUE(WaitUntil([] { return !ScriptRecorder::Get().values("done").isEmpty(); }, kLoadBoundMs));
    ASSERT_TRUE(WaitUntil([&highlights] { return highlights >= 2; }, kLoadBoundMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(highlights, 2);
    EXPECT_EQ(log_->count("begin load jieba:"), 2);
    EXPECT_EQ(log_->count("jieba time:"), 1);
    EXPECT_EQ(log_->count("load jieba failed"), 0);
    EXPECT_EQ(log_->count("[MainNet] StartNet already connecting"), 1);
    EXPECT_EQ(log_->count("error init pinyin.txt"), 0);
    EXPECT_NE(PublishedPinyinTable(), nullptr);
    EXPECT_EQ(PinyinMatches("beijing"), 1);
}

} // namespace
} // namespace silk::test
