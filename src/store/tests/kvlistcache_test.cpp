// The cached key-value lists on the signed-in user's real store.
#include <gtest/gtest.h>

#include "kvlistcache.h"
#include "kvstorageengine.h"
#include "leveldbstore.h"
#include "logcapture.h"
#include "storetestutil.h"

namespace {

class ListCache : public testing::Test
{
protected:
    // The Backup returned by sign-in gives direct access to the user's leveldb store, so checks
    // can read raw keys.
    void SetUp() override { backup_ = storetest::SignIn(0); }
    void TearDown() override { storetest::SignOut(); }

    // Each new cache works over a fresh storage engine and reads existing list state back from the
    // store.
    static std::unique_ptr<rdb::KVListCache> NewCache()
    {
        return std::make_unique<rdb::KVListCache>(std::make_unique<KVStorageEngine>());
    }
    quint64 Length(rdb::KVListCache &lists, const char *name)
    {
        quint64 count = 0;
        EXPECT_EQ(lists.length(name, &count), 0);
        return count;
    }
    std::string At(rdb::KVListCache &lists, const char *name, unsigned index)
    {
        // Preset to "stale" so a read that leaves the value untouched would show. An index past
        // the end yields "", so at() overwrites it.
        std::string value = "stale";
        EXPECT_EQ(lists.at(name, index, &value), 0);
        return value;
    }

    Backup *backup_ = nullptr;
};

} // namespace

TEST_F(ListCache, PositionsStartOverOnceTheListIsEmpty)
{
    auto lists = NewCache();
    const char *name = "course_free_id_list";
    ASSERT_EQ(lists->pushBack(name, "a"), 0);
    ASSERT_EQ(lists->pushBack(name, "b"), 0);
    // Each push is stored as "q:<name>:r:<position>", with positions starting at
    // 1000000000000000001 and growing by one per push.
    EXPECT_EQ(storetest::StoredKeys("q:"),
        (std::vector<std::string> { "q:course_free_id_list:r:1000000000000000001",
            "q:course_free_id_list:r:1000000000000000002" }));
    EXPECT_EQ(backup_->store()->get("q:course_free_id_list:r:1000000000000000002"), "b");

    ASSERT_EQ(lists->popFront(name), 0);
    ASSERT_EQ(lists->popFront(name), 0);
    EXPECT_TRUE(storetest::StoredKeys("q:").empty());
    ASSERT_EQ(lists->pushBack(name, "c"), 0);
    EXPECT_EQ(storetest::StoredKeys("q:"),
        (std::vector<std::string> { "q:course_free_id_list:r:1000000000000000001" }));
    EXPECT_EQ(At(*lists, name, 0), "c");
}

TEST_F(ListCache, ANewCacheReadsTheListBackInOrder)
{
    NewCache()->pushBackBatch("n", { "5", "6", "7" });
    auto lists = NewCache();
    EXPECT_EQ(Length(*lists, "n"), 3u);
    EXPECT_EQ(At(*lists, "n", 0), "5");
    EXPECT_EQ(At(*lists, "n", 2), "7");
    EXPECT_EQ(At(*lists, "n", 3), "");
    EXPECT_EQ(lists->pushBack("n", "8"), 0);
    // A cache that read three items back continues at position ...004.
    EXPECT_EQ(backup_->store()->get("q:n:r:1000000000000000004"), "8");
    EXPECT_EQ(Length(*lists, "n"), 4u);
    // "n2" begins with the same letters as "n" but is a separate, empty list.
    EXPECT_EQ(Length(*lists, "n2"), 0u); // a neighbouring name is another list
}

TEST_F(ListCache, TheFrontHalfIsReadAndPoppedFromItsHighestPosition)
{
    LeveldbStore *store = backup_->store();
    // Keys with "l" form the front half of the list: the highest "l" position is the front, lower
    // ones follow, and the "r" items come after them.
    store->put("q:n:l:1000000000000000001", "older");
    store->put("q:n:l:1000000000000000002", "front");
    auto lists = NewCache();
    lists->pushBack("n", "back");
    EXPECT_EQ(Length(*lists, "n"), 3u);
    EXPECT_EQ(At(*lists, "n", 0), "front");
    EXPECT_EQ(At(*lists, "n", 1), "older");
    EXPECT_EQ(At(*lists, "n", 2), "back");
    std::vector<std::string> values;
    EXPECT_EQ(lists->values("n", &values), 0);
    EXPECT_EQ(values, (std::vector<std::string> { "front", "older", "back" }));
    ASSERT_EQ(lists->popFront("n"), 0);
    // popFront deletes the key of the highest "l" position, and the next lower one becomes the
    // front.
    EXPECT_EQ(store->get("q:n:l:1000000000000000002"), "");
    EXPECT_EQ(At(*lists, "n", 0), "older");
}

TEST_F(ListCache, WithoutAUserStoreNothingIsCached)
{
    // With no user store signed in, pushBack returns nonzero, the list reads as empty and the
    // engine logs the missing store.
    storetest::SignOut();
    pennaro::test::LogCapture log;
    auto lists = NewCache();
    EXPECT_NE(lists->pushBack("n", "x"), 0);
    EXPECT_EQ(Length(*lists, "n"), 0u);
    EXPECT_TRUE(log.contains("[KVStorageEngine] no user store"));
}
