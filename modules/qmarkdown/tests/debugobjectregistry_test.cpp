// The table of live document objects: what it holds after many objects come
// and go, in an order that reuses and moves its slots, and from when.
#include "render/debugobjectregistry.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Entries of the table that are this test's: the process registers other
// objects too.
std::map<const void *, QString> Ours(const std::vector<char> &block)
{
    std::map<const void *, QString> ours;
    for (const auto &entry : DebugObjectRegistry::snapshot()) {
        const auto *address = static_cast<const char *>(entry.first);
        if (address >= block.data() && address < block.data() + block.size())
            ours.insert(entry);
    }
    return ours;
}

TEST(DebugObjectRegistry, HoldsWhatIsLiveThroughGrowthRenamesAndRemovals)
{
    DebugObjectRegistry::track();
    constexpr int kObjects = 20000;
    std::vector<char> block(kObjects * 16);
    std::map<const void *, QString> expected;
    const QString a = QStringLiteral("RegistryTestA");
    const QString b = QStringLiteral("RegistryTestB");
    for (int i = 0; i < kObjects; ++i) {
        DebugObjectRegistry::registerDebugObject(&block[i * 16], a);
        expected[&block[i * 16]] = a;
    }
    // Every third renamed, every other one gone, then half of those back.
    for (int i = 0; i < kObjects; i += 3) {
        DebugObjectRegistry::registerDebugObject(&block[i * 16], b);
        expected[&block[i * 16]] = b;
    }
    for (int i = 0; i < kObjects; i += 2) {
        DebugObjectRegistry::unregisterDebugObject(&block[i * 16]);
        expected.erase(&block[i * 16]);
    }
    for (int i = 0; i < kObjects; i += 4) {
        DebugObjectRegistry::registerDebugObject(&block[i * 16], a);
        expected[&block[i * 16]] = a;
    }
    // An address never registered changes nothing.
    DebugObjectRegistry::unregisterDebugObject(&block[1]);
    EXPECT_EQ(Ours(block), expected);
    int named = 0;
    for (const auto &entry : expected)
        named += entry.second == b ? 1 : 0;
    EXPECT_EQ(DebugObjectRegistry::count(b), named);

    // All gone: the table shrinks and still finds what comes next.
    for (int i = 0; i < kObjects; ++i)
        DebugObjectRegistry::unregisterDebugObject(&block[i * 16]);
    EXPECT_TRUE(Ours(block).empty());
    EXPECT_EQ(DebugObjectRegistry::count(a), 0);
    DebugObjectRegistry::registerDebugObject(&block[16], b);
    EXPECT_EQ(Ours(block), (std::map<const void *, QString> { { &block[16], b } }));
    DebugObjectRegistry::unregisterDebugObject(&block[16]);
    EXPECT_EQ(DebugObjectRegistry::count(QStringLiteral("NeverRegistered")), 0);
}

// The table is kept only once asked for: an object registered before is not
// in it, its removal changes nothing, and a count asked for before would
// pass any leak check, so it aborts.
TEST(DebugObjectRegistry, RecordsOnlyWhatIsMadeOnceTracked)
{
    if (DebugObjectRegistry::tracking())
        GTEST_SKIP() << "this process tracks objects from its start";
    std::vector<char> block(64);
    const QString name = QStringLiteral("RegistryTestLate");
    DebugObjectRegistry::registerDebugObject(&block[0], name);
    EXPECT_DEATH(DebugObjectRegistry::count(name), "not tracked");
    DebugObjectRegistry::track();
    EXPECT_TRUE(DebugObjectRegistry::tracking());
    EXPECT_EQ(DebugObjectRegistry::count(name), 0);
    DebugObjectRegistry::registerDebugObject(&block[16], name);
    DebugObjectRegistry::unregisterDebugObject(&block[0]);
    EXPECT_EQ(Ours(block), (std::map<const void *, QString> { { &block[16], name } }));
    DebugObjectRegistry::unregisterDebugObject(&block[16]);
    EXPECT_EQ(DebugObjectRegistry::count(name), 0);
}

} // namespace
