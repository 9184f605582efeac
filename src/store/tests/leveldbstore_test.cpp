// The leveldb wrapper and the settings store on real databases in the test's
// private application data directory.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <climits>

#include "backup.h"
#include "leveldbstore.h"
#include "logcapture.h"
#include "pathhelper.h"
#include "processhooks.h"
#include "settingstore.h"
#include "storetestsession.h"

namespace {

// Maps a name under the application's write directory to the encoded file name that LeveldbStore
// takes.
QByteArray DataPath(const QString &name)
{
    return QFile::encodeName(PathHelper::GetWritePath(name));
}

struct IntCase
{
    const char *stored; // nullptr: key missing
    int expected;
};

} // namespace

TEST(SettingStore, GetIntKeepsAtoiMeaning)
{
    SettingStore *settings = pennaro::test::StoreTestSession::Get().settings();
    settings->open();
    // getInt skips leading spaces, takes an optional sign and the leading digits, and stops at the
    // first other character. Text with no number gives 0, and values outside int are clamped to
    // INT_MAX or INT_MIN.
    const IntCase cases[] = {
        { nullptr, 0 },
        { "12abc", 12 },
        { "-5", -5 },
        { "  7", 7 },
        { "x", 0 },
        { "", 0 },
        { "+3", 3 },
        { "99999999999", INT_MAX },
        { "-99999999999", INT_MIN },
    };
    for (const IntCase &c : cases) {
        // The key is deleted first, so a missing-key case never sees the previous case's value.
        settings->del("k");
        if (c.stored)
            settings->put("k", c.stored);
        EXPECT_EQ(settings->getInt("k"), c.expected) << (c.stored ? c.stored : "(missing)");
    }
}

TEST(SettingStore, GetInt64ReadsOnlyWholeDecimalsInRange)
{
    SettingStore *settings = pennaro::test::StoreTestSession::Get().settings();
    settings->open();
    // 4294967301 is 2^32 + 5, so getInt64 must keep more than 32 bits.
    settings->putInt("user_id", 4294967301);
    EXPECT_EQ(settings->getInt64("user_id"), 4294967301);
    settings->putInt("user_create_time", LLONG_MIN);
    EXPECT_EQ(settings->getInt64("user_create_time"), LLONG_MIN);
    EXPECT_EQ(settings->getInt64("missing"), std::nullopt);

    // getInt64 returns nullopt for any space, a plus sign, trailing text, a lone minus, empty text
    // or one step past either 64-bit limit, instead of a partial or clamped value.
    const char *bad[] = { "", " 7", "7 ", "+7", "12abc", "x", "-", "9223372036854775808",
        "-9223372036854775809" };
    for (const char *text : bad) {
        settings->put("user_id", text);
        EXPECT_EQ(settings->getInt64("user_id"), std::nullopt) << text;
    }
    settings->put("user_id", "9223372036854775807");
    EXPECT_EQ(settings->getInt64("user_id"), LLONG_MAX);
}

TEST(SettingStore, ValuesSurviveReopeningAsUtf8)
{
    const QString key = QStringLiteral("user_nickname");
    const QString name = QStringLiteral("名字 ü \"q\"");
    {
        SettingStore settings;
        // Before open, get returns an empty string and put is ignored, so "lost" is not there
        // after opening.
        EXPECT_EQ(settings.get(key), QString()); // closed: empty, writes ignored
        settings.put(key, "lost");
        settings.open();
        EXPECT_TRUE(settings.isOpen());
        EXPECT_EQ(settings.get(key), QString());
        settings.put(key, name);
        settings.putInt("app_page_course_id", 42);
        settings.put("gone", "1");
        settings.del("gone");
    }
    // A second SettingStore opens the data after the first is destroyed; the CJK, umlaut and quote
    // characters must come back unchanged, and the deleted key stays gone.
    SettingStore settings;
    settings.open();
    EXPECT_EQ(settings.get(key), name);
    EXPECT_EQ(settings.getInt("app_page_course_id"), 42);
    EXPECT_EQ(settings.get("gone"), QString());
}

TEST(LeveldbStore, PutIntWritesPlainDecimals)
{
    LeveldbStore store(DataPath("ints.leveldb"));
    ASSERT_TRUE(store.isOpen());
    // putInt writes plain decimal text, including the 64-bit extremes.
    const std::pair<qint64, const char *> cases[] = { { -5, "-5" }, { 0, "0" },
        { LLONG_MAX, "9223372036854775807" }, { LLONG_MIN, "-9223372036854775808" } };
    for (const auto &[value, text] : cases) {
        EXPECT_TRUE(store.putInt("k", value));
        EXPECT_EQ(store.get("k"), text);
    }
}

TEST(LeveldbStore, KeysWithPrefixReturnsExactlyTheMatchingKeysInOrder)
{
    LeveldbStore store(DataPath("keys.leveldb"));
    // Near misses around "q:a:r:": ';' instead of the last colon, no colon, "rr", "ab", another
    // letter and another start. Only the three "q:a:r:" keys match.
    for (const char *key : { "q:a:r;", "q:a:r:2", "q:a:s:1", "q:a:r", "q:a:l:1", "q:a:r:10",
             "q:ab:r:1", "q:a:r:1", "q:a:rr", "p:a:r:1" })
        ASSERT_TRUE(store.put(key, "v"));
    std::vector<std::string> keys { "kept" };
    store.keysWithPrefix("q:a:r:", keys);
    // Matches are appended after what the vector already holds, in byte order, so "10" comes
    // before "2".
    EXPECT_EQ(keys, (std::vector<std::string> { "kept", "q:a:r:1", "q:a:r:10", "q:a:r:2" }));

    std::vector<std::string> none;
    store.keysWithPrefix("q:b:", none);
    EXPECT_TRUE(none.empty());
}

TEST(LeveldbStore, MissingKeyReadsEmptyWithoutAWarning)
{
    pennaro::test::LogCapture log;
    LeveldbStore store(DataPath("missing.leveldb"));
    // A missing key reads as empty and 0, deleting it succeeds, and none of this logs.
    EXPECT_EQ(store.get("nothing"), "");
    EXPECT_EQ(store.getInt("nothing"), 0);
    EXPECT_TRUE(store.del("nothing"));
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

TEST(LeveldbStore, AFailedReadIsLoggedAndReadsEmpty)
{
    const QByteArray path = DataPath("damaged.leveldb");
    LeveldbStore(path).put("k", "v");
    LeveldbStore(path).isOpen(); // reopening moves the write into a table file
    LeveldbStore store(path);
    ASSERT_TRUE(store.isOpen());
    // The table is opened on the first read; empty it before that.
    const QDir dir(QFile::decodeName(path));
    const QStringList tables = dir.entryList({ "*.ldb" }, QDir::Files);
    ASSERT_FALSE(tables.isEmpty());
    for (const QString &table : tables)
        QFile(dir.filePath(table)).resize(0);

    pennaro::test::LogCapture log;
    EXPECT_EQ(store.get("k"), "");
    EXPECT_TRUE(log.contains("[LeveldbStore] leveldb get error:"))
        << log.lines().join('\n').toStdString();
}

TEST(LeveldbStore, PutBatchWritesEveryPair)
{
    LeveldbStore store(DataPath("batch.leveldb"));
    // A pair with an empty value is still written, so all three keys are listed.
    ASSERT_TRUE(store.putBatch({ { "a", "1" }, { "b", "2" }, { "c", "" } }));
    EXPECT_EQ(store.get("a"), "1");
    EXPECT_EQ(store.get("b"), "2");
    std::vector<std::string> keys;
    store.keysWithPrefix("", keys);
    EXPECT_EQ(keys.size(), 3u);
}

// A store that cannot be opened asks for the abnormal exit with its path,
// then behaves as an empty store until the event loop ends the process.
class UnopenableStore : public testing::TestWithParam<const char *>
{
};

TEST_P(UnopenableStore, AsksForTheAbnormalExitWithItsPathAndDoesNotCrash)
{
    const QByteArray path = DataPath("blocked.leveldb");
    std::unique_ptr<LeveldbStore> holder;
    // "locked" keeps the same database open in another store so the second open fails; "file" puts
    // a plain file where the database directory should be.
    if (QByteArray(GetParam()) == "locked") {
        holder = std::make_unique<LeveldbStore>(path);
        ASSERT_TRUE(holder->isOpen());
    } else {
        QFile file(QFile::decodeName(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QStringList exits;
    // The handler records the reason instead of ending the process; it is cleared right after
    // construction so later checks are not affected.
    pennaro::SetAbnormalExitHandler([&exits](const QString &reason) { exits << reason; });
    LeveldbStore store(path);
    pennaro::SetAbnormalExitHandler({});
    EXPECT_FALSE(store.isOpen());
    // Exactly one exit is requested, with the reason "leveldb open failed:" followed by the path.
    EXPECT_EQ(exits, QStringList { "leveldb open failed:" + QFile::decodeName(path) });

    // On the unopened store every write returns false and every read is empty or 0.
    EXPECT_FALSE(store.put("k", "v"));
    EXPECT_FALSE(store.putInt("k", 1));
    EXPECT_FALSE(store.putBatch({ { "k", "v" } }));
    EXPECT_FALSE(store.del("k"));
    EXPECT_EQ(store.get("k"), "");
    EXPECT_EQ(store.getInt("k"), 0);
    std::vector<std::string> keys;
    store.keysWithPrefix("", keys);
    EXPECT_TRUE(keys.empty());
}

INSTANTIATE_TEST_SUITE_P(Store, UnopenableStore, testing::Values("locked", "file"),
    [](const testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

TEST(Backup, UnopenableUserStoreListsNothing)
{
    // Any existing "data" file is removed, then a plain file of that name is created so the user
    // store has no directory to open in.
    QFile::remove(PathHelper::GetWritePath("data"));
    QFile file(PathHelper::GetWritePath("data")); // "data" is a file: no directory for the store
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QStringList exits;
    pennaro::SetAbnormalExitHandler([&exits](const QString &reason) { exits << reason; });
    Backup backup(0);
    pennaro::SetAbnormalExitHandler({});
    EXPECT_FALSE(backup.store()->isOpen());
    ASSERT_EQ(exits.size(), 1);
    EXPECT_TRUE(exits.first().startsWith("leveldb open failed:")) << exits.first().toStdString();
    // With its store unopened, the backup reports index 0 and no snapshots.
    EXPECT_EQ(backup.currentIndex(1), 0);
    EXPECT_TRUE(backup.getSnapshots(1).isEmpty());
}
