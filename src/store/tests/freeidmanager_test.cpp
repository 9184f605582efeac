// The free-id pools on the signed-in user's real store, with a recording sync
// client and a set of ids that stored records use.
#include <gtest/gtest.h>

#include "freeidclient.h"
#include "freeidmanager.h"
#include "leveldbstore.h"
#include "logcapture.h"
#include "storetestutil.h"
#include "usedidchecker.h"

namespace {

// List names of the three stored pools, passed to GenerateId and PoolLength; requests and replies
// use the kinds course, chapter and section instead.
constexpr char kCourses[] = "course_free_id_list";
constexpr char kChapters[] = "chapter_free_id_list";
constexpr char kSections[] = "section_free_id_list";

// Sends nothing; it records each request as text in call order, so a check can compare the whole
// sequence the manager produced.
class RecordingClient : public FreeIdClient
{
public:
    void AllocFreeId(const QString &kind, int count) override
    {
        calls << QStringLiteral("AllocFreeId(%1, %2)").arg(kind).arg(count);
    }
    void TickSync() override { calls << "TickSync"; }
    QStringList calls;
};

class StoredIds : public UsedIdChecker
{
public:
    // Adds every id of the kind that lies in first..last, both ends included, and returns answers;
    // setting answers to false makes the check report that it could not be made.
    bool UsedIds(const QString &kind, qint64 first, qint64 last, QSet<qint64> *found) override
    {
        for (qint64 id : ids.value(kind))
            if (id >= first && id <= last)
                found->insert(id);
        return answers;
    }
    QHash<QString, QSet<qint64>> ids;
    bool answers = true;
};

class FreeIds : public testing::Test
{
protected:
    // Each check runs on user 0's store, which the pools are read from and written to.
    void SetUp() override { storetest::SignIn(0); }
    void TearDown() override { storetest::SignOut(); }

    // Built on first use, so a check can fill the stored pools before the manager first reads
    // them; resetting manager_ makes the next call build a fresh one.
    FreeIdManager &Manager()
    {
        if (!manager_)
            manager_ = std::make_unique<FreeIdManager>(&client_, &stored_);
        return *manager_;
    }
    // Fills each pool with the given count of ids starting at 1; FillList takes the list, the
    // first id and the count (5 and 3 give 5, 6, 7 below).
    void Pools(qint64 courses, qint64 chapters, qint64 sections)
    {
        storetest::FillList(kCourses, 1, courses);
        storetest::FillList(kChapters, 1, chapters);
        storetest::FillList(kSections, 1, sections);
    }
    // Calls GenerateId n times; once the pool is empty each further call yields 0.
    std::vector<qint64> Take(const char *list, int n)
    {
        std::vector<qint64> ids;
        for (int i = 0; i < n; ++i)
            ids.push_back(Manager().GenerateId(list));
        return ids;
    }

    RecordingClient client_;
    StoredIds stored_;
    std::unique_ptr<FreeIdManager> manager_;
};

struct ChainCase
{
    qint64 courses, chapters, sections;
    const char *take; // nullptr: run the check
    QStringList calls;
};

} // namespace

TEST_F(FreeIds, RefillChainAsksForAtMostOneBatch)
{
    // Traced from these cases: courses, chapters and sections are checked in that order, the first
    // pool under 900 is asked for 1000 minus its length, and nothing more is asked. With no pool
    // that low, the chain ends in TickSync. First case: taking a course leaves 949 and chapters
    // hold 1000, but sections hold 899, so 1000 - 899 = 101 sections are asked for. Fifth case: 99
    // chapters lead to a request for 901, and the empty section pool is not asked.
    const ChainCase cases[] = {
        { 950, 1000, 899, kCourses, { "AllocFreeId(section, 101)" } },
        { 900, 900, 900, nullptr, { "TickSync" } },
        { 901, 900, 2000, kCourses, { "TickSync" } },
        { 900, 900, 900, kCourses, { "AllocFreeId(course, 101)" } },
        { 950, 100, 0, kChapters, { "AllocFreeId(chapter, 901)" } },
        { 0, 0, 0, nullptr, { "AllocFreeId(course, 1000)" } },
    };
    for (const ChainCase &c : cases) {
        // Each case starts from an empty store: sign out, delete the user's leveldb directory,
        // sign in again, then a new manager and a cleared call record.
        storetest::SignOut();
        QDir(PathHelper::GetWritePath("data/0.leveldb")).removeRecursively();
        storetest::SignIn(0);
        manager_.reset();
        client_.calls.clear();
        Pools(c.courses, c.chapters, c.sections);
        if (c.take)
            Manager().GenerateId(c.take);
        else
            Manager().CheckFreeIds();
        // The pool sizes are printed so a failure names its case.
        EXPECT_EQ(client_.calls, c.calls) << c.courses << " " << c.chapters << " " << c.sections;
    }
}

TEST_F(FreeIds, IdsLeaveInTheOrderTheyArrived)
{
    storetest::FillList(kCourses, 5, 3);
    pennaro::test::LogCapture log;
    // The pool holds 5, 6 and 7, so the fourth take finds it empty and gets 0.
    EXPECT_EQ(Take(kCourses, 4), (std::vector<qint64> { 5, 6, 7, 0 }));
    EXPECT_TRUE(log.contains("[FreeIdManager] generate max id : course_free_id_list 5"));
    // Once the pool is used up, no key under the list prefix "q:" remains in the store.
    EXPECT_TRUE(storetest::StoredKeys("q:").empty());
}

TEST_F(FreeIds, AnEmptyPoolGivesZeroAndSendsNothing)
{
    // An empty pool yields 0, and this call starts no refill request.
    EXPECT_EQ(Manager().GenerateId(kSections), 0);
    EXPECT_TRUE(client_.calls.isEmpty());
}

TEST_F(FreeIds, AReplyAppendsAfterTheExistingIdsAndMovesToTheNextPool)
{
    storetest::FillList(kCourses, 1, 1000);
    storetest::FillList(kChapters, 1, 100);
    Manager().CheckFreeIds();
    // Courses are full at 1000 and chapters hold 100, so 1000 - 100 = 900 chapters are asked for.
    ASSERT_EQ(client_.calls, QStringList { "AllocFreeId(chapter, 900)" });

    pennaro::test::LogCapture log;
    // The reply covers ids 2001..2900. They go after the existing 1..100, giving 1000 chapters,
    // and the chain moves on to the empty section pool.
    Manager().OnAllocFreeIdReply("chapter", 2001, 900);
    EXPECT_TRUE(log.contains("[FreeIdManager] alloc chapter free id reply: 2001 900"));
    EXPECT_EQ(client_.calls.last(), "AllocFreeId(section, 1000)");
    EXPECT_EQ(Manager().PoolLength(kChapters), 1000u);
    const std::vector<qint64> taken = Take(kChapters, 1000);
    // Ids leave in pool order: index 99 is the last old id (100), index 100 the first new one
    // (2001), index 999 the last new one (2900).
    EXPECT_EQ(taken[99], 100);
    EXPECT_EQ(taken[100], 2001);
    EXPECT_EQ(taken[999], 2900);

    client_.calls.clear();
    // With sections filled to 1000 every pool is full, so the chain ends in TickSync.
    Manager().OnAllocFreeIdReply("section", 1, 1000);
    EXPECT_EQ(client_.calls, QStringList { "TickSync" });
}

TEST_F(FreeIds, AFewerIdsReplyIsAcceptedAndNotReAsked)
{
    storetest::FillList(kCourses, 1, 1000);
    storetest::FillList(kSections, 1, 1000);
    Manager().CheckFreeIds();
    // A reply of only 10 chapters is kept. The chain then finds sections full and ends, without
    // asking for chapters again even though 10 is under 900.
    Manager().OnAllocFreeIdReply("chapter", 1, 10);
    EXPECT_EQ(Manager().PoolLength(kChapters), 10u);
    EXPECT_EQ(client_.calls, (QStringList { "AllocFreeId(chapter, 1000)", "TickSync" }));
}

struct HostileCase
{
    const char *what;
    const char *kind;
    qint64 start, count;
};

TEST_F(FreeIds, HostileRepliesAreRefusedAndLogged)
{
    // Each reply is refused: a start of 0 or below, a count of 0 or below, a count above the 1000
    // asked for, a range that runs past LLONG_MAX, or an unknown kind.
    const HostileCase cases[] = {
        { "negative start", "section", -5, 10 },
        { "zero start", "section", 0, 10 },
        { "huge count", "section", 1, 1000000000 },
        { "more than asked", "section", 1, 1001 },
        { "zero count", "section", 1, 0 },
        { "negative count", "section", 1, -3 },
        { "past the int range", "section", LLONG_MAX - 5, 10 },
        { "unknown kind", "page", 1, 10 },
    };
    for (const HostileCase &c : cases) {
        // The section pool is empty, so this issues a request for 1000 sections, which each
        // hostile reply then answers; the manager is reset after each case.
        Manager().CheckSectionFreeIds();
        ASSERT_EQ(client_.calls.last(), "AllocFreeId(section, 1000)");
        client_.calls.clear();
        pennaro::test::LogCapture log;
        Manager().OnAllocFreeIdReply(c.kind, c.start, c.count);
        EXPECT_EQ(Manager().PoolLength(kSections), 0u) << c.what;
        EXPECT_TRUE(client_.calls.isEmpty()) << c.what;
        // A refusal writes exactly one manager log line and sends no further request.
        EXPECT_EQ(log.count("[FreeIdManager]"), 1) << c.what;
        EXPECT_TRUE(log.contains("refused") || log.contains("unknown kind")) << c.what;
        manager_.reset();
    }

    // The last page id of the 64-bit range is still an id.
    Manager().CheckSectionFreeIds();
    // Start LLONG_MAX - 1 with count 2 ends exactly at LLONG_MAX, so both ids are accepted.
    Manager().OnAllocFreeIdReply("section", LLONG_MAX - 1, 2);
    EXPECT_EQ(Manager().PoolLength(kSections), 2u);
    EXPECT_EQ(Manager().GenerateId(kSections), LLONG_MAX - 1);
    EXPECT_EQ(Manager().GenerateId(kSections), LLONG_MAX);

    // A notebook id must fit the model's int.
    Manager().CheckFreeIds();
    // 2147483600 + 100 - 1 = 2147483699 is above INT_MAX (2147483647), so the course batch is
    // refused whole.
    Manager().OnAllocFreeIdReply("course", 2147483600, 100);
    EXPECT_EQ(Manager().PoolLength(kCourses), 0u);

    // No request outstanding: an unasked batch is refused too.
    Manager().OnAllocFreeIdReply("chapter", 1, 10);
    EXPECT_EQ(Manager().PoolLength(kChapters), 0u);
}

TEST_F(FreeIds, IdsAlreadyPooledOrUsedAreSkipped)
{
    storetest::FillList(kSections, 1, 500);
    stored_.ids["section"] = { 600, 601 };
    Manager().CheckSectionFreeIds();
    ASSERT_EQ(client_.calls.last(), "AllocFreeId(section, 500)");

    pennaro::test::LogCapture log;
    // The range 401..700 holds 300 ids. 401..500 are already pooled (100) and 600 and 601 are in
    // use (2), giving 102 skipped and 198 added: 500 + 198 = 698.
    Manager().OnAllocFreeIdReply("section", 401, 300); // 401..500 pooled, 600 and 601 used
    EXPECT_TRUE(log.contains("[FreeIdManager] skipped 102 section ids already in use"));
    EXPECT_EQ(Manager().PoolLength(kSections), 698u);
    const std::vector<qint64> taken = Take(kSections, 698);
    // Indexes 0..499 are the old ids 1..500, so index 500 is 501, index 598 is 599, and index 599
    // jumps to 602 past the two used ids.
    EXPECT_EQ(taken[500], 501);
    EXPECT_EQ(taken[598], 599);
    EXPECT_EQ(taken[599], 602);
    // No id is handed out twice.
    EXPECT_EQ(std::set<qint64>(taken.begin(), taken.end()).size(), 698u);

    // A range wholly inside the pool adds nothing.
    manager_.reset();
    // The earlier pool was used up by the takes above, so this pool holds only 1..10; a reply for
    // exactly those ids adds nothing.
    storetest::FillList(kSections, 1, 10);
    Manager().CheckSectionFreeIds();
    Manager().OnAllocFreeIdReply("section", 1, 10);
    EXPECT_EQ(Manager().PoolLength(kSections), 10u);
}

TEST_F(FreeIds, ABatchThatCannotBeCheckedIsDropped)
{
    // UsedIds now returns false, so the manager cannot tell which ids are free and drops the whole
    // reply.
    stored_.answers = false;
    Manager().CheckSectionFreeIds();
    pennaro::test::LogCapture log;
    Manager().OnAllocFreeIdReply("section", 1, 1000);
    EXPECT_EQ(Manager().PoolLength(kSections), 0u);
    EXPECT_TRUE(log.contains("[FreeIdManager] cannot tell which section ids are in use"));
}

TEST_F(FreeIds, ADamagedStoredIdIsDroppedNotHandedOut)
{
    storetest::FillList(kCourses, 1, 1);
    {
        // Writes "12abc" straight into the course pool through a separate list cache on the same
        // store, between ids 1 and 3.
        rdb::KVListCache lists(std::make_unique<KVStorageEngine>());
        lists.pushBack(kCourses, "12abc");
    }
    storetest::FillList(kCourses, 3, 1);
    pennaro::test::LogCapture log;
    // The damaged entry is taken out and that call yields 0 rather than 12 or any other value; the
    // next call goes on to 3.
    EXPECT_EQ(Take(kCourses, 3), (std::vector<qint64> { 1, 0, 3 }));
    EXPECT_TRUE(log.contains("[FreeIdManager] dropped a damaged id"));
}

TEST_F(FreeIds, GuestSeedingFillsThePoolsOnce)
{
    // The first seeding fills courses, chapters and sections to 1000, 2000 and 5000, and still
    // sends the chapter and section requests and TickSync.
    Manager().InitGuestFreeIds();
    EXPECT_EQ(Manager().PoolLength(kCourses), 1000u);
    EXPECT_EQ(Manager().PoolLength(kChapters), 2000u);
    EXPECT_EQ(Manager().PoolLength(kSections), 5000u);
    EXPECT_EQ(client_.calls,
        (QStringList { "AllocFreeId(chapter, 1000)", "AllocFreeId(section, 1000)", "TickSync" }));
    EXPECT_EQ(Manager().GenerateId(kSections), 1);

    client_.calls.clear();
    // A second seeding adds nothing and sends nothing; the section pool keeps its 4999 after one
    // take.
    Manager().InitGuestFreeIds();
    EXPECT_TRUE(client_.calls.isEmpty());
    EXPECT_EQ(Manager().PoolLength(kCourses), 1000u);
    EXPECT_EQ(Manager().PoolLength(kSections), 4999u);
}

TEST_F(FreeIds, ANewGuestSignInAfterAllNotebookIdsNeverReusesOne)
{
    Manager().InitGuestFreeIds();
    // Every seeded course id is taken and recorded as used by a stored record.
    for (qint64 id : Take(kCourses, 1000))
        stored_.ids["course"].insert(id);
    EXPECT_EQ(Manager().PoolLength(kCourses), 0u);

    // A repeated sign-in stands for signing out and in again; the reset below gives a new manager.
    storetest::SignIn(0); // sign out and in again: a new manager
    manager_.reset();
    Manager().InitGuestFreeIds();
    // Seeding again hands out no stored id: the course pool stays empty and yields 0.
    const qint64 id = Manager().GenerateId(kCourses);
    EXPECT_FALSE(stored_.ids["course"].contains(id));
    EXPECT_EQ(id, 0);
}

TEST_F(FreeIds, SeedingAStoreWithoutItsMarkSkipsStoredIds)
{
    // A guest store whose notebook pool ran empty before the seeding mark
    // existed: the stored records still keep their ids out of the pools.
    for (qint64 id = 1; id <= 1000; ++id)
        stored_.ids["course"].insert(id);
    // The stored records already hold courses 1..1000 and sections 1..3. Seeding leaves the course
    // pool empty and starts sections at 4.
    stored_.ids["section"] = { 1, 2, 3 };
    Manager().InitGuestFreeIds();
    EXPECT_EQ(Manager().PoolLength(kCourses), 0u);
    EXPECT_EQ(Manager().GenerateId(kSections), 4);
}
