// The storage engines the store builds on, used as the store will use them:
// files in the application data directory of the test's private home.
#include <memory>

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <leveldb/db.h>
#include <sqlite3.h>

namespace {

// Creates the data directory and any missing parents before returning a file path inside it.
QString DataPath(const QString &name)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    return dir + "/" + name;
}

} // namespace

TEST(Storage, SqliteFileKeepsBoundTextAcrossReopen)
{
    // The inner block closes the first handle, so the second open reads what was written to the
    // file.
    const QByteArray path = DataPath("db_test.sqlite").toUtf8();
    const std::string tricky = "'); drop table t; -- 中文";
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path.constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "create table t(v text)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_stmt *st = nullptr;
        ASSERT_EQ(
            sqlite3_prepare_v2(db, "insert into t(v) values(?)", -1, &st, nullptr), SQLITE_OK);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, and the explicit length covers the
        // multi-byte UTF-8 characters.
        sqlite3_bind_text(st, 1, tricky.c_str(), static_cast<int>(tricky.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.constData(), &db), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "select v from t", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), tricky);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST(Storage, LeveldbStoreIsExclusiveToOneHandle)
{
    const std::string path = DataPath("test.leveldb").toStdString();
    leveldb::Options options;
    options.create_if_missing = true;
    leveldb::DB *raw = nullptr;
    ASSERT_TRUE(leveldb::DB::Open(options, path, &raw).ok());
    std::unique_ptr<leveldb::DB> db(raw);
    ASSERT_TRUE(db->Put(leveldb::WriteOptions(), "user_id", "42").ok());
    std::string value;
    ASSERT_TRUE(db->Get(leveldb::ReadOptions(), "user_id", &value).ok());
    EXPECT_EQ(value, "42");

    // The first handle is still open and holds the store's lock, so a second Open must fail and
    // leave its pointer null.
    leveldb::DB *second = nullptr;
    const leveldb::Status locked = leveldb::DB::Open(options, path, &second);
    EXPECT_FALSE(locked.ok());
    EXPECT_EQ(second, nullptr);
}
