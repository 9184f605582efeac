// Edits that miss the server: changes made while disconnected, or whose
// answer never came, reach the server at the next sync run; a server version
// of such a record does not overwrite it. Against the fake sync server with
// a real user database and store, the model's changes sent through the sync
// client as the application wires it.
#include <map>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include "course/chapter.h"
#include "course/course.h"
#include "course/resupdate.h"
#include "course/section.h"
#include "store/backup.h"
#include "store/snapinfo.h"
#include "storetestsession.h"
#include "sync/syncrun.h"
#include "syncclientfixture.h"
#include "synctesthelpers.h"

namespace pennaro::test {
namespace {

// A synced notebook with sections 1000 (pages 10000, 10002) and 1001 (pages
// 10001, 10003).
class SyncEditTest : public SyncClientTest
{
protected:
    void SetUp() override
    {
        SyncClientTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(SignInSeeded("{1, 2, 4, 20}"));
        // After the user's database, which installs a recorder of its own.
        previous_ = SetResUpdateSender([this](ResUpdate record) { net_.SendResUpdate(record); });
    }

    void TearDown() override
    {
        SetResUpdateSender(std::move(previous_));
        SyncClientTest::TearDown();
    }

    void GoOffline()
    {
        ASSERT_EQ(server_->Command("drop"), "ok");
        ASSERT_TRUE(WaitUntil([&] { return net_.IsDisconnected(); }));
    }

    void Edit(qint64 page_id, const QString &text)
    {
        Section *page = model_->FindSection(page_id);
        ASSERT_NE(page, nullptr) << page_id;
        page->SetContent(text);
        page->Save(true);
        page->Sync();
    }

    void Rename(qint64 chapter_id, const QString &name)
    {
        Chapter *chapter = model_->FindChapter(chapter_id);
        ASSERT_NE(chapter, nullptr) << chapter_id;
        chapter->SetName(name);
        chapter->Save(true);
        chapter->Sync();
    }

    // Sends the frame, then a marker, and waits until the marker was handled.
    void Deliver(const QString &term)
    {
        ASSERT_TRUE(server_->Send(term));
        ASSERT_TRUE(Flush());
    }

    ResUpdateSender previous_;
};

TEST_F(SyncEditTest, OfflineEditsRenamesAndDeletesReachTheServerAtTheNextRun)
{
    ASSERT_NO_FATAL_FAILURE(GoOffline());
    Edit(10000, "# edited offline\n");
    Rename(1001, "renamed offline");
    model_->FindChapter(1000)->DeleteSection(10002);
    Section *created = model_->FindChapter(1001)->AddSection("new offline");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(model_->GetLocalChanges().size(), 4u);

    // Meanwhile another device edits the edited page and the deleted one.
    ASSERT_EQ(server_->Command(QString("put {section, {10000, 1000, \"Page 10000\", \"%1\", 1, 5, "
                                       "6, 0}}")
                                   .arg(Base64("# remote edit\n"))),
        "ok");
    ASSERT_EQ(server_->Command(QString("put {section, {10002, 1000, \"Page 10002\", \"%1\", 3, 5, "
                                       "6, 0}}")
                                   .arg(Base64("# remote revives\n"))),
        "ok");

    // Signing out and in again (a new connection): one run sends them all.
    net_.SignOut();
    net_.StartNet();
    ASSERT_TRUE(server_->WaitClient());
    ASSERT_TRUE(WaitConnected());
    ASSERT_TRUE(SignInAndFinishRun());

    EXPECT_TRUE(model_->GetLocalChanges().empty());
    EXPECT_SAME_RECORDS(DatabaseRows(), ServerRecords());
    EXPECT_EQ(model_->FindSection(10000)->GetContent(), "# edited offline\n");
    EXPECT_EQ(model_->FindChapter(1001)->GetName(), "renamed offline");
    QList<SnapInfo *> snapshots = StoreTestSession::Get().backup()->getSnapshots(10000);
    ASSERT_FALSE(snapshots.isEmpty()) << "the other device's text is kept";
    EXPECT_EQ(snapshots.first()->text(), "# remote edit\n");
    qDeleteAll(snapshots);
    // A local delete yields to a remote edit: the page is back.
    Section *revived = model_->FindSection(10002);
    ASSERT_NE(revived, nullptr);
    EXPECT_EQ(revived->GetContent(), "# remote revives\n");
    EXPECT_EQ(revived->GetStatus(), 0);
}

TEST_F(SyncEditTest, OnlyTheAnswerToTheLastSendClearsARecordAndOnlyOutstandingOnesCount)
{
    Section *page = model_->FindSection(10000);
    const qint64 res_id = page->GetResId();
    const auto reply = [&](qint64 id, qint64 answered_res_id, qint64 time) {
        return QString("{res_update_reply,section,%1,1000,%2,%3}").arg(id).arg(answered_res_id).arg(time);
    };

    ASSERT_EQ(server_->Command("hold"), "ok");
    Edit(10000, "# first\n");
    Edit(10000, "# second\n");
    ASSERT_TRUE(WaitUntil([&] { return server_->Count() >= 2; }));
    ASSERT_EQ(server_->Command("discard"), "ok");
    ASSERT_EQ(server_->Command("release"), "ok");

    // The answer to the older send leaves the newer edit marked.
    Deliver(reply(10000, res_id, 7000000000000));
    EXPECT_TRUE(unacked::Find("section", 10000));
    // A refused id (0) answers a send but changes nothing.
    Deliver(reply(10000, 0, 7000000000001));
    EXPECT_TRUE(unacked::Find("section", 10000));
    EXPECT_EQ(page->GetSyncTime(), 7000000000000);
    // Nothing outstanding any more: an answer changes nothing.
    Deliver(reply(10000, res_id, 7000000000002));
    EXPECT_TRUE(log_.contains("[ResUpdateReply] reply to no outstanding update ignored"));
    EXPECT_EQ(page->GetSyncTime(), 7000000000000);
    EXPECT_TRUE(unacked::Find("section", 10000));

    // The next run sends it again; its answer clears it.
    net_.TickSync();
    ASSERT_TRUE(WaitSyncOver());
    EXPECT_FALSE(unacked::Find("section", 10000));
    EXPECT_SAME_RECORDS(DatabaseRows(), ServerRecords());

    // An unlisted (deleted) record's row takes the answer by id.
    model_->FindChapter(1001)->DeleteSection(10003);
    ASSERT_TRUE(WaitUntil([&] { return !unacked::Find("section", 10003); }));
    EXPECT_SAME_RECORDS(DatabaseRows(), ServerRecords());
}

TEST_F(SyncEditTest, ChangesBetweenDropsAreNeitherLostNorDoubled)
{
    std::map<qint64, QString> expected;
    const qint64 pages[] = { 10000, 10001, 10002, 10003 };
    int round = 0;
    for (const int n : { 1, 2, 3, 5 }) {
        for (const char *when : { "before", "after" }) {
            SCOPED_TRACE(QString("drop %1 term %2").arg(when).arg(n).toStdString());
            ++round;
            ASSERT_EQ(server_->Command(QString("set {drop_after, {%1, '%2'}}").arg(n).arg(when)),
                "ok");
            // Changes while connected: some go out before the drop, some
            // are cut off with it.
            for (const qint64 id : pages) {
                if (!model_->FindSection(id))
                    continue;
                expected[id] = QString("# round %1 page %2\n").arg(round).arg(id);
                Edit(id, expected[id]);
            }
            Rename(1000 + round % 2, QString("section name %1").arg(round));
            net_.TickSync();
            ASSERT_TRUE(WaitUntil([&] { return net_.IsDisconnected(); }, 30000));
            // And while disconnected.
            const qint64 offline = pages[round % 4];
            if (model_->FindSection(offline)) {
                expected[offline] = QString("# offline %1\n").arg(round);
                Edit(offline, expected[offline]);
            }
            net_.Reconnect();
            ASSERT_TRUE(server_->WaitClient());
            ASSERT_TRUE(WaitSyncOver());
            ASSERT_TRUE(WaitUntil([&] { return !net_.run().IsActive(); }));
        }
    }
    Settle();
    EXPECT_TRUE(model_->GetLocalChanges().empty());
    const QStringList rows = DatabaseRows();
    EXPECT_EQ(rows.size(), 7) << "nothing doubled or lost";
    EXPECT_SAME_RECORDS(rows, ServerRecords());
    for (const auto &[id, text] : expected)
        EXPECT_EQ(model_->FindSection(id)->GetContent(), text) << id;
}

} // namespace
} // namespace pennaro::test
