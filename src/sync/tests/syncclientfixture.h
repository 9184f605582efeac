#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "course/coursemanager.h"
#include "course/databaseusedids.h"
#include "fakesyncserver.h"
#include "logcapture.h"
#include "modeltestdb.h"
#include "note/mainnet.h"
#include "store/diffwatcher.h"
#include "store/freeidmanager.h"

// Two lists of records compared line by line, readable when they differ.
#define EXPECT_SAME_RECORDS(a, b) EXPECT_EQ((a).join("\n").toStdString(), (b).join("\n").toStdString())

namespace pennaro::test {

// The sync client as the application wires it, against the fake sync server
// over the real TCP thread on 127.0.0.1: a user database and key-value store
// in the test's home, id pools asking the server, and the screens' hooks
// recorded. The connection's clock stands still, so no heartbeat mixes into
// the terms the server receives.
class SyncClientTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh fake server, the TCP thread pointed at it and connected.
    void StartServer();
    // Waits until the client's state is connected (the connect event reached
    // the main thread).
    bool WaitConnected();
    // The signed-in user's database, model, store and id pools, empty.
    void OpenUser();
    // Forgets them, files included, so that the next OpenUser starts afresh.
    void CloseUser();

    // Sends login with the test's token and waits until the connection is
    // signed in.
    bool SignIn();
    // SignIn, then waits for the end of the run it starts, which may come
    // while the sign-in is awaited.
    bool SignInAndFinishRun();
    // The user opened, the server seeded ("seed {Courses, Chapters, Pages,
    // Bytes}" of the fake server), signed in and the first run over, the
    // terms it sent taken.
    void SignInSeeded(const QString &seed);

    // Sends a server_info_reply marker and waits until the client handled
    // it: every frame sent before it has been handled too.
    bool Flush();

    // Waits for the next finish step (the sync-over hook).
    bool WaitSyncOver(int timeoutMs = 30000);
    // Waits until more than `before` finish steps have run in all.
    bool WaitSyncOverSince(int before, int timeoutMs = 30000);

    // Makes a notebook with `chapters` sections of `pages` pages each, as
    // the user would while offline.
    void MakeLocalTree(const QString &name, int chapters, int pages);

    // The server's records and the database's rows, one line per record:
    // "kind,id,parent,name,sort_id,content,status,res_id,sync_time,create_time",
    // sorted. The database is read after the IO worker finished its writes.
    QStringList ServerRecords();
    QStringList DatabaseRows();

    std::unique_ptr<FakeSyncServer> server_;
    std::unique_ptr<ModelTestDb> db_;
    std::unique_ptr<CourseManager> model_;
    std::unique_ptr<DatabaseUsedIds> used_ids_;
    std::unique_ptr<FreeIdManager> pools_;
    silk::MainNet net_;
    LogCapture log_;
    QTemporaryDir dir_;

    // What the hooks saw.
    std::vector<qint64> sign_ins_;
    std::vector<uint> progress_;
    int sync_overs_ = 0;
    int markers_ = 0;
    std::vector<int> user_counts_;
    std::vector<net::UserExtData> user_exts_;
    QStringList device_logins_;
    // Made by the tests that need one; the replies reach it while it exists.
    std::unique_ptr<DiffWatcher> diffs_;
    // What the global settings hold as the phone.
    static constexpr const char *kSettingsPhone = "13900000000";
};

} // namespace pennaro::test
