// The sync client against the fake sync server on 127.0.0.1, over the real
// TCP thread, with a real user database and key-value store: sign-in, whole
// sync runs, the download window, faults of the peer, drops at every point of
// a run, and the reconnect watcher.
#include <algorithm>
#include <random>
#include <set>

#include <QDateTime>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include "core/notifier.h"
#include "core/processhooks.h"
#include "course/chapter.h"
#include "course/course.h"
#include "course/section.h"
#include "note/notetcpthread.h"
#include "recordingsink.h"
#include "sync/netwatcher.h"
#include "sync/syncrun.h"
#include "syncclientfixture.h"
#include "synctesthelpers.h"

namespace pennaro::test {
namespace {

const QString kLogin = "{login,\"secret-token\",0,\"13800000000\",\"nick\"}";

// The res_id a "{sync_get_res,Type,ResId}" term asks for.
qint64 AskedResId(const QString &term)
{
    static const QRegularExpression ids("^\\{sync_get_res,\\d+,(\\d+)\\}$");
    const QRegularExpressionMatch match = ids.match(term);
    EXPECT_TRUE(match.hasMatch()) << term.toStdString();
    return match.captured(1).toLongLong();
}

bool IsPending(const silk::SyncRun &run, qint64 res_id)
{
    return std::any_of(run.Pending().begin(), run.Pending().end(),
        [res_id](const silk::SyncGetItem &item) { return item.res_id == res_id; });
}

// Signs in while the server holds its answers: the login is answered, and
// the answers to what the client sends next stay held until the test
// releases them. The client answers only while the event loop runs, so
// nothing slips between a release and the next hold.
void SignInHolding(FakeSyncServer &server, silk::MainNet &net)
{
    ASSERT_EQ(server.Command("hold"), "ok");
    net.Login("secret-token", 0, "13800000000", "nick");
    ASSERT_EQ(server.Expect(kLogin), "ok");
    ASSERT_EQ(server.Command("release"), "ok");
    ASSERT_EQ(server.Command("hold"), "ok");
    ASSERT_TRUE(WaitUntil([&] { return net.IsSignedIn(); }));
}

// ---------------------------------------------------------------- whole runs

TEST_F(SyncClientTest, FirstSyncUploadsLocalRecordsAndFetchesTheServersInWindows)
{
    OpenUser();
    MakeLocalTree("Alpha", 2, 4); // 11 records
    MakeLocalTree("Beta", 1, 7); // 9 records
    ASSERT_EQ(server_->Command("seed {1, 2, 22, 300}"), "ok");

    ASSERT_TRUE(SignInAndFinishRun());
    const QStringList terms = TakeTerms(*server_);
    EXPECT_EQ(Shape(terms),
        (QStringList { "login", "alloc_free_id", "sync_post", "sync_get", "sync_get_res",
            "get_user_ext" }));
    EXPECT_EQ(terms.filter(QRegularExpression("^\\{alloc_free_id,")).size(), 3);
    EXPECT_EQ(terms.filter(QRegularExpression("^\\{sync_post,")).size(), 20);
    EXPECT_EQ(terms.filter(QRegularExpression("^\\{sync_get_res,")).size(), 25)
        << "the uploaded records are not fetched back";
    EXPECT_EQ(progress_.back(), 100u);

    const QStringList rows = DatabaseRows();
    EXPECT_EQ(rows.size(), 45);
    EXPECT_SAME_RECORDS(rows, ServerRecords());
    EXPECT_FALSE(log_.contains("secret-token")) << "the token is never logged";

    // Nothing changed since: the next run fetches nothing.
    net_.TickSync();
    ASSERT_TRUE(WaitSyncOver());
    EXPECT_EQ(Shape(TakeTerms(*server_)), (QStringList { "sync_get", "get_user_ext" }));
    EXPECT_SAME_RECORDS(DatabaseRows(), rows);
}

TEST_F(SyncClientTest, ProgressGrowsWithTheAnswersFromTenTo95Then100)
{
    OpenUser();
    ASSERT_EQ(server_->Command("seed {1, 1, 38, 10}"), "ok"); // 40 items
    ASSERT_TRUE(SignInAndFinishRun());
    // One report when the list arrives, one per answer but the last, 95 when
    // the list is empty, 100 at the finish.
    ASSERT_EQ(progress_.size(), 42u);
    EXPECT_EQ(progress_[0], 10u);
    EXPECT_EQ(progress_[10], 31u);
    EXPECT_EQ(progress_[39], 92u);
    EXPECT_EQ(progress_[40], 95u);
    EXPECT_EQ(progress_[41], 100u);
    EXPECT_TRUE(std::is_sorted(progress_.begin(), progress_.end()));
}

TEST_F(SyncClientTest, TenRequestsInFlightEachAnswerReleasesItsOwnEntryAndLetsOneMoreGo)
{
    OpenUser();
    pools_.reset(); // straight to the run
    ASSERT_EQ(server_->Command("seed {1, 1, 23, 10}"), "ok"); // 25 items
    ASSERT_NO_FATAL_FAILURE(SignInHolding(*server_, net_));
    ASSERT_EQ(server_->Expect("{sync_get,0}"), "ok");
    ASSERT_EQ(server_->Command("release"), "ok");
    ASSERT_EQ(server_->Command("hold"), "ok");

    std::vector<qint64> asked;
    ASSERT_TRUE(WaitUntil([&] { return server_->Count() >= 10; }));
    Settle();
    ASSERT_EQ(server_->Count(), 10) << "ten in flight, no more";
    for (int i = 0; i < 10; ++i)
        asked.push_back(AskedResId(server_->Next()));
    ASSERT_EQ(server_->Command("discard"), "ok");
    EXPECT_EQ(net_.run().RequestsInFlight(), 10);
    EXPECT_EQ(net_.run().Pending().size(), 25u);

    // Answered out of order, and with records the client cannot read: each
    // answer releases the entry it names and lets exactly one more go.
    for (const int k : { 6, 2 }) {
        ASSERT_TRUE(server_->Send(QString("{sync_get_res_reply,3,%1,{}}").arg(asked[k])));
        ASSERT_TRUE(WaitUntil([&] { return server_->Count() >= 1; }));
        Settle();
        EXPECT_EQ(server_->Count(), 1);
        asked.push_back(AskedResId(server_->Next()));
        EXPECT_FALSE(IsPending(net_.run(), asked[k]));
        EXPECT_TRUE(IsPending(net_.run(), asked[0]));
        EXPECT_EQ(net_.run().RequestsInFlight(), 10);
    }
    EXPECT_EQ(net_.run().Pending().size(), 23u);
    EXPECT_EQ(std::set<qint64>(asked.begin(), asked.end()).size(), asked.size())
        << "no item asked twice";

    // A drop ends the run: nothing pending, nothing in flight.
    ASSERT_EQ(server_->Command("drop"), "ok");
    ASSERT_TRUE(WaitUntil([&] { return net_.IsDisconnected(); }));
    EXPECT_TRUE(net_.run().Pending().empty());
    EXPECT_EQ(net_.run().RequestsInFlight(), 0);
    EXPECT_FALSE(net_.run().IsActive());
}

TEST_F(SyncClientTest, AnOfflineNotebookDoesNotHideAnOlderChangeFromAnotherDevice)
{
    OpenUser();
    ASSERT_EQ(server_->Command("seed {1, 1, 2, 50}"), "ok");
    ASSERT_TRUE(SignInAndFinishRun());

    // Another device changes a page; afterwards this one makes a notebook
    // offline, whose upload is answered with a later time.
    const QString text = QString(QByteArray("# Changed elsewhere\n").toBase64());
    ASSERT_EQ(server_->Command(
                  QString("put {section, {10000, 1000, \"Changed\", \"%1\", 1, 5, 6, 0}}").arg(text)),
        "ok");
    MakeLocalTree("Offline", 1, 1);
    net_.TickSync();
    ASSERT_TRUE(WaitSyncOver());

    EXPECT_SAME_RECORDS(DatabaseRows(), ServerRecords());
    Section *page = model_->FindSection(10000);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetName(), "Changed");
    EXPECT_EQ(page->GetContent(), "# Changed elsewhere\n");
}

TEST_F(SyncClientTest, AnEmptiedDatabaseFetchesEverythingAgain)
{
    OpenUser();
    ASSERT_EQ(server_->Command("seed {1, 2, 4, 10}"), "ok");
    ASSERT_TRUE(SignInAndFinishRun());
    const QStringList synced = DatabaseRows();
    ASSERT_EQ(synced.size(), 7);

    // The rows go; the watermark in the user's store stays.
    for (const char *table : { "course", "chapter", "section" })
        db_->Exec(QString("delete from %1").arg(table));
    TakeTerms(*server_);
    net_.TickSync();
    ASSERT_TRUE(WaitSyncOver());
    EXPECT_TRUE(TakeTerms(*server_).contains("{sync_get,0}"));
    EXPECT_SAME_RECORDS(DatabaseRows(), synced);
}

// ---------------------------------------------------------------- faults

struct FaultCase
{
    const char *name;
    // Before sign-in: the user's records and the server's.
    std::function<void(FakeSyncServer &, CourseManager &)> before;
    // Between a first run and a second one (server changes), if any.
    std::function<void(FakeSyncServer &)> between;
    // After the last run, with the database's and the server's records;
    // without it the two must be equal.
    std::function<void(CourseManager &, const QStringList &db, const QStringList &server)> check;
};

TEST_F(SyncClientTest, FaultsOfPeerAndModelEndInAFinishedRunWithTheRowsRight)
{
    // Page 10000 of the seed, in section %1 with status %2.
    const QString page = "put {section, {10000, %1, \"Moved\", \"bW92ZWQ=\", 1, 5, 6, %2}}";
    const FaultCase cases[] = {
        { "a page deleted before its upload stays behind",
            [](FakeSyncServer &, CourseManager &model) {
                Course *course = model.AddCourse("Local");
                Chapter *chapter = course->AddChapter("S");
                Section *kept = chapter->AddSection("kept");
                Section *gone = chapter->AddSection("gone");
                kept->Save(true);
                chapter->DeleteSection(gone->GetId());
            },
            nullptr,
            [](CourseManager &, const QStringList &db, const QStringList &server) {
                const QStringList deleted = db.filter(QRegularExpression("^section,70001,"));
                ASSERT_EQ(deleted.size(), 1);
                EXPECT_TRUE(deleted[0].contains(",1,0,0,")) << "status 1, never given a res_id";
                EXPECT_TRUE(server.filter(QRegularExpression("^section,70001,")).isEmpty());
                EXPECT_EQ(server.size(), 3);
            } },
        { "a page whose text is not strict Base64 is rejected",
            [](FakeSyncServer &server, CourseManager &) {
                ASSERT_EQ(server.Command("put {course, {1, \"N\", 1, 2, 0}}"), "ok");
                ASSERT_EQ(server.Command("put {chapter, {2, 1, \"S\", 1, 1, 2, 0}}"), "ok");
                ASSERT_EQ(server.Command("put {section, {3, 2, \"Bad\", \"a@b=\", 1, 1, 2, 0}}"),
                    "ok");
            },
            nullptr,
            [](CourseManager &model, const QStringList &db, const QStringList &) {
                EXPECT_EQ(db.size(), 2);
                EXPECT_EQ(model.FindSection(3), nullptr);
            } },
        { "a page's text in a Base64 the decoder accepts but does not write is stored as written",
            [](FakeSyncServer &server, CourseManager &) {
                ASSERT_EQ(server.Command("put {course, {1, \"N\", 1, 2, 0}}"), "ok");
                ASSERT_EQ(server.Command("put {chapter, {2, 1, \"S\", 1, 1, 2, 0}}"), "ok");
                // Written, unpadded, with a stray bit, after a byte order mark.
                const char *forms[] = { "IyBoaQ==", "IyBoaQ", "IyBoaR==", "77u/IyBoaQ==" };
                for (int i = 0; i < 4; ++i) {
                    ASSERT_EQ(server.Command(QString("put {section, {%1, 2, \"P\", \"%2\", 1, 1, "
                                                     "2, 0}}")
                                                 .arg(3 + i)
                                                 .arg(forms[i])),
                        "ok");
                }
            },
            nullptr,
            [](CourseManager &model, const QStringList &db, const QStringList &) {
                const QString written = QByteArray("IyBoaQ==").toHex().toUpper();
                for (int id = 3; id < 7; ++id) {
                    ASSERT_NE(model.FindSection(id), nullptr) << id;
                    EXPECT_EQ(model.FindSection(id)->GetContent(), "# hi") << id;
                    const QStringList row
                        = db.filter(QRegularExpression(QString("^section,%1,").arg(id)));
                    ASSERT_EQ(row.size(), 1) << id;
                    EXPECT_EQ(row[0].split(',').value(5), written) << id;
                }
            } },
        { "duplicates merged, unknown types dropped, an unknown id still answered",
            [](FakeSyncServer &server, CourseManager &) {
                ASSERT_EQ(server.Command("seed {1, 1, 2, 10}"), "ok"); // res_ids 1 to 4
                ASSERT_EQ(
                    server.Command("set {sync_get_extra, [{3, 3, 1}, {7, 1, 1}, {3, 999, 1}]}"),
                    "ok");
            },
            nullptr, nullptr },
        { "an upload reply nobody waits for changes nothing",
            [](FakeSyncServer &, CourseManager &model) {
                ASSERT_NE(model.AddCourse("Local"), nullptr);
            },
            [](FakeSyncServer &server) {
                ASSERT_TRUE(server.Send("{sync_post_reply,course,50000,0,999}"));
                ASSERT_TRUE(server.Send("{sync_post_reply,course,777,5,999}"));
            },
            [](CourseManager &model, const QStringList &db, const QStringList &server) {
                // The server's res_id and time, not 0 and 999.
                EXPECT_SAME_RECORDS(db, server);
                EXPECT_EQ(db.size(), 1);
                EXPECT_EQ(model.FindCourse(777), nullptr);
            } },
        { "a page moved to another section is moved, not doubled",
            [](FakeSyncServer &server, CourseManager &) {
                ASSERT_EQ(server.Command("seed {1, 2, 2, 10}"), "ok");
            },
            [&](FakeSyncServer &server) {
                // Page 10000 lives in section 1000; it goes to 1001.
                ASSERT_EQ(server.Command(page.arg(1001).arg(0)), "ok");
            },
            [](CourseManager &model, const QStringList &, const QStringList &) {
                ASSERT_NE(model.FindChapter(1000), nullptr);
                ASSERT_NE(model.FindChapter(1001), nullptr);
                EXPECT_EQ(model.FindChapter(1000)->FindSection(10000), nullptr);
                ASSERT_NE(model.FindChapter(1001)->FindSection(10000), nullptr);
                int listed = 0;
                for (Section *s : model.FindChapter(1001)->ListedSections())
                    listed += s->GetId() == 10000;
                EXPECT_EQ(listed, 1);
            } },
        { "a record arriving deleted is unlisted",
            [](FakeSyncServer &server, CourseManager &) {
                ASSERT_EQ(server.Command("seed {1, 1, 2, 10}"), "ok");
            },
            [&](FakeSyncServer &server) {
                ASSERT_EQ(server.Command(page.arg(1000).arg(1)), "ok");
            },
            [](CourseManager &model, const QStringList &db, const QStringList &) {
                EXPECT_EQ(model.FindSection(10000), nullptr);
                EXPECT_EQ(db.filter(QRegularExpression("^section,10000,1000,.*,1,\\d+,\\d+,\\d+$")).size(),
                    1) << db.join("\n").toStdString();
            } },
    };
    bool first = true;
    for (const FaultCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) {
            CloseUser();
            net_.SignOut();
            StartServer();
        }
        first = false;
        OpenUser();
        c.before(*server_, *model_);
        ASSERT_TRUE(SignInAndFinishRun());
        if (c.between) {
            c.between(*server_);
            net_.TickSync();
            ASSERT_TRUE(WaitSyncOver());
        }
        const QStringList db = DatabaseRows();
        const QStringList server = ServerRecords();
        if (c.check)
            c.check(*model_, db, server);
        else
            EXPECT_SAME_RECORDS(db, server);
        EXPECT_FALSE(net_.run().IsActive());
    }
}

// The terms in `terms` that match the pattern.
int CountMatching(const QStringList &terms, const QString &pattern)
{
    return terms.filter(QRegularExpression(pattern)).size();
}

TEST_F(SyncClientTest, UploadRepliesCountOnlyForTheOutstandingPostAndNeverLoop)
{
    OpenUser();
    pools_.reset(); // straight to the run
    MakeLocalTree("Local", 1, 2); // notebook 50000, section 60000, pages 70000 and 70001
    QStringList terms;
    // Takes the next term the client sends (its reply stays held).
    auto next_term = [&] {
        EXPECT_TRUE(WaitUntil([&] { return server_->Count() >= 1; }));
        terms << server_->Next();
        return terms.last();
    };

    // Before sign-in a sync_put_reply is nobody's.
    ASSERT_TRUE(server_->Send("{sync_put_reply,1,50000,0,800}"));
    ASSERT_TRUE(log_.waitFor("sync_put_reply without a signed-in connection ignored"));
    EXPECT_EQ(sync_overs_, 0);

    ASSERT_NO_FATAL_FAILURE(SignInHolding(*server_, net_));
    EXPECT_TRUE(next_term().startsWith("{sync_post,course,{50000,"));

    // The notebook's post is answered with no server id, after a list that
    // answers no sync_get: the list is ignored, the id refused, and the run
    // goes on to the section without posting the notebook again.
    ASSERT_EQ(server_->Command("discard"), "ok");
    ASSERT_TRUE(server_->Send("{sync_get_reply,[{1,5,5}]}"));
    ASSERT_TRUE(log_.waitFor("reply to no outstanding sync_get ignored"));
    ASSERT_TRUE(server_->Send("{sync_post_reply,course,50000,0,999}"));
    EXPECT_TRUE(next_term().startsWith("{sync_post,chapter,{60000,"));
    EXPECT_TRUE(log_.contains("server id refused"));
    EXPECT_TRUE(net_.run().Pending().empty());
    EXPECT_EQ(model_->FindCourse(50000)->GetResId(), 0);

    // Mid-run: a sync_put_reply does not finish the run, and a new id taken
    // (the pools' tick) asks for another run after this one.
    ASSERT_TRUE(server_->Send("{sync_put_reply,1,50000,0,800}"));
    net_.TickSync();
    Settle();
    EXPECT_EQ(sync_overs_, 0);
    EXPECT_TRUE(net_.run().IsActive());
    EXPECT_TRUE(log_.contains("another follows it"));

    ASSERT_EQ(server_->Command("release"), "ok");
    ASSERT_EQ(server_->Command("hold"), "ok");
    EXPECT_TRUE(next_term().startsWith("{sync_post,section,{70000,"));
    ASSERT_EQ(server_->Command("release"), "ok");
    ASSERT_EQ(server_->Command("hold"), "ok");
    EXPECT_TRUE(next_term().startsWith("{sync_post,section,{70001,"));
    // Deleted while its post is out: the answer still reaches its row.
    model_->FindChapter(60000)->DeleteSection(70001);
    ASSERT_EQ(server_->Command("release"), "ok");

    // This run, then the one asked for mid-run.
    ASSERT_TRUE(WaitUntil([&] { return sync_overs_ == 2; }));
    terms << TakeTerms(*server_);
    EXPECT_EQ(CountMatching(terms, "^\\{sync_get,"), 2);
    EXPECT_EQ(CountMatching(terms, "^\\{sync_post,section,\\{70001,"), 1) << "posted once";
    // The server kept the notebook whose id it did not give: the download
    // brings its id, and nothing posts it again.
    EXPECT_EQ(CountMatching(terms, "^\\{sync_post,course,\\{50000,"), 1);
    EXPECT_NE(model_->FindCourse(50000)->GetResId(), 0);
    const QStringList rows = DatabaseRows();
    const QStringList deleted = rows.filter(QRegularExpression("^section,70001,60000,"));
    ASSERT_EQ(deleted.size(), 1);
    EXPECT_TRUE(deleted[0].contains(QRegularExpression(",1,[1-9]\\d*,[1-9]\\d*,\\d+$")))
        << "status 1 with the server's id and time: " << deleted[0].toStdString();
    EXPECT_FALSE(net_.run().IsActive());
}

TEST_F(SyncClientTest, NoReplyWithinTheTimeoutDropsTheConnectionAndALaterRunCompletes)
{
    OpenUser();
    pools_.reset();
    ASSERT_EQ(server_->Command("seed {1, 1, 2, 10}"), "ok");
    net_.SetReplyTimeout(300);
    ASSERT_NO_FATAL_FAILURE(SignInHolding(*server_, net_));
    ASSERT_EQ(server_->Expect("{sync_get,0}"), "ok");
    // The answer to sync_get never comes.
    ASSERT_EQ(server_->Command("discard"), "ok");
    ASSERT_EQ(server_->Command("release"), "ok");

    ASSERT_TRUE(WaitUntil([&] { return net_.IsDisconnected(); }, 5000));
    EXPECT_TRUE(log_.contains("the sync server stopped answering"));
    EXPECT_FALSE(net_.run().IsActive());
    EXPECT_FALSE(net_.IsSignedIn());
    EXPECT_EQ(sync_overs_, 0);

    net_.Reconnect();
    ASSERT_TRUE(server_->WaitClient());
    ASSERT_TRUE(WaitSyncOver());
    EXPECT_SAME_RECORDS(DatabaseRows(), ServerRecords());
}

// ---------------------------------------------------------------- sign-in

TEST_F(SyncClientTest, RefusedUnsolicitedAndForeignLoginRepliesChangeNothing)
{
    OpenUser();
    RecordedNotices notices;

    // User id 0: the server takes no new logins.
    ASSERT_EQ(server_->Command("set {login_user_id, 0}"), "ok");
    net_.Login("secret-token", 0, "13800000000", "nick");
    ASSERT_EQ(server_->Expect(kLogin), "ok");
    ASSERT_TRUE(WaitUntil([&] { return !notices.shown.empty(); }));
    Settle();
    EXPECT_EQ(notices.shown.size(), 1u);
    EXPECT_TRUE(sign_ins_.empty());
    EXPECT_FALSE(net_.IsSignedIn());
    EXPECT_EQ(server_->Count(), 0) << "no run";

    // A reply nobody asked for.
    ASSERT_TRUE(server_->Send("{login_reply,1001,\"x\",0,0}"));
    Settle();
    EXPECT_TRUE(sign_ins_.empty());
    EXPECT_FALSE(net_.IsSignedIn());

    // Signed in as 1001, a reply naming another account is refused.
    ASSERT_EQ(server_->Command("set {login_user_id, 1001}"), "ok");
    ASSERT_TRUE(SignInAndFinishRun());
    ASSERT_EQ(server_->Command("set {login_user_id, 2002}"), "ok");
    net_.Login("other-token", 0, "", "other");
    ASSERT_TRUE(log_.waitFor("login reply for another user refused"));
    EXPECT_EQ(sign_ins_, (std::vector<qint64> { 1001 }));
    EXPECT_EQ(net_.SignedInUserId(), 1001);
    EXPECT_FALSE(log_.contains("secret-token"));
    EXPECT_FALSE(log_.contains("other-token"));
}

TEST_F(SyncClientTest, AReconnectSignsInAgainOnlyWithAKeptToken)
{
    OpenUser();
    auto drop_and_reconnect = [this] {
        EXPECT_EQ(server_->Command("drop"), "ok");
        EXPECT_TRUE(WaitUntil([&] { return net_.IsDisconnected(); }));
        TakeTerms(*server_);
        net_.Reconnect();
        EXPECT_TRUE(server_->WaitClient());
        EXPECT_TRUE(WaitConnected());
    };

    // No token yet.
    drop_and_reconnect();
    EXPECT_TRUE(log_.contains("net reconnect failed: login_token is empty"));
    Settle();
    EXPECT_EQ(server_->Count(), 0);

    // A kept token: login with is_register 0 once the connection is up, and
    // a completed run.
    ASSERT_TRUE(SignInAndFinishRun());
    const int overs = sync_overs_;
    drop_and_reconnect();
    EXPECT_EQ(server_->Expect(kLogin), "ok");
    ASSERT_TRUE(WaitUntil([&] { return net_.IsSignedIn(); }));
    ASSERT_TRUE(WaitSyncOverSince(overs));
    EXPECT_EQ(sign_ins_, (std::vector<qint64> { 1001, 1001 }));

    // After logout nothing signs the old user back in.
    net_.SignOut();
    drop_and_reconnect();
    Settle();
    EXPECT_EQ(server_->Count(), 0);
    EXPECT_FALSE(net_.IsSignedIn());
}

TEST_F(SyncClientTest, AGuestSendsNothingHeartbeatsIncluded)
{
    SetGuestSession(true);
    const qint64 start = QDateTime::currentMSecsSinceEpoch() + 10000000;
    silk::NoteTcpThread::GetInstance()->PostTask(FROM_HERE, [start] {
        silk::NoteTcpThread::GetInstance()->GetThreadNet()->SetClock([start] {
            static qint64 now = start;
            return now += 700;
        });
    });
    net_.Login("secret-token", 0, "", "guest");
    net_.TickSync();
    net_.OnSyncOver();
    Settle(1500);
    EXPECT_EQ(TakeTerms(*server_).join(" ").toStdString(), "");
    SetGuestSession(false);
}

// ---------------------------------------------------------------- drops

TEST_F(SyncClientTest, ARunCutOffAnywhereCompletesLaterWithNothingLostOrDoubled)
{
    auto prepare = [this] {
        OpenUser();
        MakeLocalTree("Local", 2, 3); // 9 records
        ASSERT_EQ(server_->Command("seed {1, 2, 10, 100}"), "ok"); // 13 records
    };
    prepare();
    ASSERT_TRUE(SignInAndFinishRun());
    const QString tally = server_->Command("tally");
    const int total = tally.mid(6).toInt();
    ASSERT_GT(total, 20) << tally.toStdString();
    const QStringList undisturbed = DatabaseRows();
    EXPECT_SAME_RECORDS(undisturbed, ServerRecords());
    ASSERT_EQ(undisturbed.size(), 22);

    const unsigned seed = std::random_device {}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> point(1, total - 1);
    std::vector<int> points { 1, 2, total - 1 };
    for (int i = 0; i < 4; ++i)
        points.push_back(point(random));
    SCOPED_TRACE("drop points from seed " + std::to_string(seed));
    for (const int n : points) {
        for (const char *when : { "before", "after" }) {
            SCOPED_TRACE(QString("drop %1 term %2").arg(when).arg(n).toStdString());
            CloseUser();
            net_.SignOut();
            StartServer();
            prepare();
            ASSERT_EQ(server_->Command(QString("set {drop_after, {%1, '%2'}}").arg(n).arg(when)), "ok");
            const int overs = sync_overs_;
            net_.Login("secret-token", 0, "13800000000", "nick");
            // Reconnect after the drop until a run completes on a live
            // connection.
            bool over = false;
            for (int attempt = 0; attempt < 3 && !over; ++attempt) {
                ASSERT_TRUE(WaitUntil(
                    [&] { return sync_overs_ > overs || net_.IsDisconnected(); }, 30000));
                if (net_.IsDisconnected()) {
                    net_.Reconnect();
                    ASSERT_TRUE(server_->WaitClient());
                    continue;
                }
                // The finish may have come before a drop after it.
                over = true;
            }
            ASSERT_TRUE(over);
            if (net_.IsDisconnected() || net_.run().IsActive()) {
                net_.Reconnect();
                ASSERT_TRUE(server_->WaitClient());
                ASSERT_TRUE(WaitSyncOver());
            }
            const QStringList rows = DatabaseRows();
            EXPECT_EQ(rows.size(), 22) << "nothing doubled or lost";
            EXPECT_SAME_RECORDS(rows, ServerRecords());
        }
    }
}

// ---------------------------------------------------------------- watcher

TEST(NetWatcher, TenPressesArmOneTimerAndADisconnectLetsASecondArm)
{
    LogCapture log;
    int reconnects = 0;
    int disconnects = 0;
    NetWatcher watcher([&] { ++reconnects; }, [&] { ++disconnects; });
    watcher.SetReconnectDelay(50);

    watcher.OnNetConnect();
    watcher.onMouseMove();
    watcher.onKeyboard();
    EXPECT_FALSE(log.contains("[NetWatcher]reconnect")) << "connected: activity does nothing";

    watcher.OnNetDisconnect();
    EXPECT_EQ(disconnects, 1);
    for (int i = 0; i < 10; ++i)
        (i % 2 ? watcher.onKeyboard() : watcher.onMouseMove());
    EXPECT_EQ(log.count("[NetWatcher]reconnect is connecting"), 9);
    EXPECT_TRUE(WaitUntil([&] { return reconnects == 1; }));
    Settle(150);
    EXPECT_EQ(reconnects, 1);

    // Armed again, then a disconnect: the next activity arms a second timer
    // and both fire.
    watcher.OnNetConnect();
    watcher.OnNetDisconnect();
    watcher.SetReconnectDelay(100);
    watcher.onMouseMove();
    watcher.OnNetDisconnect();
    watcher.onMouseMove();
    EXPECT_EQ(log.count("[NetWatcher]reconnect is connecting"), 9);
    EXPECT_TRUE(WaitUntil([&] { return reconnects == 3; }));
    EXPECT_EQ(log.count("[NetWatcher] call net reconnect"), 3);
    EXPECT_EQ(disconnects, 3);
}

} // namespace
} // namespace pennaro::test
