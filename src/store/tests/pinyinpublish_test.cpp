// The process-wide pinyin table: loaded once on another thread (as the
// extension thread does) while the main thread keeps searching. Run under
// the thread sanitizer build as well.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "logcapture.h"
#include "searchtestmodel.h"
#include "storetestsession.h"

namespace pennaro {
namespace {

TEST(PinyinTablePublish, LoadedOnAnotherThreadWhileSearching)
{
    test::SearchTestModel model;
    Chapter *chapter = model.AddChapter(model.AddCourse(1, "notebook"), 10, "section");
    for (int i = 0; i < 50; ++i)
        model.AddPage(chapter, 100 + i, QString("page %1").arg(i), "会议在北京举行。", i);
    model.AddPage(chapter, 99, "北京", "");
    test::StoreTestSession::Get().model = &model.manager;

    ASSERT_EQ(PublishedPinyinTable(), nullptr);
    EXPECT_TRUE(SearchNotes("BEI jing").isEmpty()) << "no pinyin before the table is loaded";
    EXPECT_EQ(ToPinyin("北京"), "");
    EXPECT_FALSE(MatchPinyin("北京", { "beijing" }));

    std::atomic<bool> go { false };
    std::atomic<int> returned { 0 };
    auto load = [&go, &returned] {
        while (!go.load())
            std::this_thread::yield();
        InitPinyinTable();
        ++returned;
    };
    std::thread extension(load);
    std::thread second(load);
    go = true;
    // Search all the while the table is being loaded and published.
    while (returned.load() < 2) {
        const test::Hits hits(SearchNotes("BEI jing"));
        // Before the table a search finds nothing; after, all 51 pages.
        EXPECT_TRUE(hits.nodes.empty() || hits.nodes.size() == 51u) << hits.nodes.size();
    }
    extension.join();
    second.join();

    const PinyinTable *table = PublishedPinyinTable();
    ASSERT_NE(table, nullptr);
    const test::Hits hits(SearchNotes("BEI jing"));
    ASSERT_EQ(hits.nodes.size(), 51u);
    EXPECT_EQ(hits.Summary().first(), "3:北京");
    EXPECT_EQ(ToPinyin("北京 2008"), "beijing");
    EXPECT_TRUE(MatchPinyin("北京", { "BEI", "jing" }));

    InitPinyinTable();
    EXPECT_EQ(PublishedPinyinTable(), table) << "loaded once per process";
    test::StoreTestSession::Get().model = nullptr;
}

} // namespace
} // namespace pennaro
