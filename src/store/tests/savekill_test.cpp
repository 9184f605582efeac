// Saves survive a kill: a child saves pages (SQLite, through the model's
// save path) or settings (leveldb) in a loop and is killed with SIGKILL at a
// random moment, 50 times over the same files. After every kill the files
// open, SQLite finds its database whole, and every page and setting holds one
// whole version of its text, never a mix or nothing.
#include <gtest/gtest.h>

#include "savekillpages.h"
#include "testhome.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <leveldb/db.h>
#include <sqlite3.h>

#include <csignal>
#include <memory>
#include <random>
#include <thread>

namespace {

using pennaro::test::IsWholeVersion;
using pennaro::test::kKillPages;

constexpr int kKills = 50;

// The child's data directory is below the test's home, as the program's is.
QProcessEnvironment ChildEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

class KilledSaves : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const unsigned seed = std::random_device()();
        // Logged so that a failing order of kills can be run again.
        RecordProperty("seed", std::to_string(seed));
        std::printf("kill seed %u\n", seed);
        random_.seed(seed);
    }

    // Starts the child, waits until it saves, lets it run a random time and
    // kills it. Each start writes versions of its own.
    void SaveAndKill(QStringList args)
    {
        QProcess child;
        child.setProcessEnvironment(ChildEnvironment());
        child.setProcessChannelMode(QProcess::SeparateChannels);
        args << QString::number(qint64(++run_) * 1000000);
        child.start(PENNARO_SAVEKILL_CHILD, args);
        ASSERT_TRUE(child.waitForStarted(10000));
        while (!child.readAllStandardOutput().contains("saving"))
            ASSERT_TRUE(child.waitForReadyRead(20000)) << child.readAllStandardError().constData();
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_(random_)));
        ASSERT_EQ(kill(static_cast<pid_t>(child.processId()), SIGKILL), 0);
        ASSERT_TRUE(child.waitForFinished(10000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    }

    std::mt19937 random_;
    std::uniform_int_distribution<int> delay_ { 0, 200 };
    int run_ = 0;
};

// "ok" from SQLite's own check, then every page whole.
void ExpectWholeDatabase(const QString &path, int kill)
{
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr),
        SQLITE_OK);
    std::unique_ptr<sqlite3, int (*)(sqlite3 *)> db(raw, sqlite3_close);
    sqlite3_stmt *raw_stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.get(), "PRAGMA integrity_check", -1, &raw_stmt, nullptr),
        SQLITE_OK);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> check(raw_stmt, sqlite3_finalize);
    ASSERT_EQ(sqlite3_step(check.get()), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(check.get(), 0)), "ok")
        << "after kill " << kill;

    ASSERT_EQ(sqlite3_prepare_v2(db.get(), "select id, content from section order by id", -1,
                  &raw_stmt, nullptr),
        SQLITE_OK);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> rows(raw_stmt, sqlite3_finalize);
    int count = 0;
    while (sqlite3_step(rows.get()) == SQLITE_ROW) {
        const int id = sqlite3_column_int(rows.get(), 0);
        const QByteArray stored(reinterpret_cast<const char *>(sqlite3_column_text(rows.get(), 1)),
            sqlite3_column_bytes(rows.get(), 1));
        const QString text = QString::fromUtf8(QByteArray::fromBase64(stored));
        EXPECT_TRUE(IsWholeVersion(id, text))
            << "page " << id << " after kill " << kill << ": " << text.left(200).toStdString();
        ++count;
    }
    EXPECT_EQ(count, kKillPages) << "after kill " << kill;
}

void ExpectWholeSettings(const QString &path, int kill)
{
    leveldb::Options options;
    options.paranoid_checks = true;
    leveldb::DB *raw = nullptr;
    const leveldb::Status opened = leveldb::DB::Open(options, path.toStdString(), &raw);
    ASSERT_TRUE(opened.ok()) << "after kill " << kill << ": " << opened.ToString();
    std::unique_ptr<leveldb::DB> db(raw);
    for (int id = 1; id <= kKillPages; ++id) {
        std::string value;
        const leveldb::Status read
            = db->Get(leveldb::ReadOptions(), "kill_" + std::to_string(id), &value);
        ASSERT_TRUE(read.ok()) << "setting " << id << " after kill " << kill << ": "
                               << read.ToString();
        EXPECT_TRUE(IsWholeVersion(id, QString::fromStdString(value)))
            << "setting " << id << " after kill " << kill << ": " << value.substr(0, 200);
    }
}

} // namespace

TEST_F(KilledSaves, PagesKeepOneWholeVersionAndTheDatabaseStaysSound)
{
    const QString path = pennaro::test::TestHomePath() + "/killed.sqlite";
    for (int kill = 1; kill <= kKills && !HasFatalFailure(); ++kill) {
        SaveAndKill({ "sqlite", path });
        ExpectWholeDatabase(path, kill);
    }
}

TEST_F(KilledSaves, SettingsKeepOneWholeVersionAndTheStoreOpens)
{
    const QString path = pennaro::test::TestHomePath() + "/data/"
        + QFileInfo(PENNARO_SAVEKILL_CHILD).fileName() + "/note.setting";
    for (int kill = 1; kill <= kKills && !HasFatalFailure(); ++kill) {
        SaveAndKill({ "settings" });
        ExpectWholeSettings(path, kill);
    }
}
