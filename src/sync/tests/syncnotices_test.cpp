// Other devices' changes announced by the sync server (update notices),
// against the fake sync server with a real user database and store: what
// they create, move, unlist or refuse, when they count at all, and what the
// open page sees of them.
#include <QDateTime>

#include <gtest/gtest.h>

#include "core/processhooks.h"
#include "course/chapter.h"
#include "course/course.h"
#include "course/section.h"
#include "store/backup.h"
#include "store/snapinfo.h"
#include "store/sqlquery.h"
#include "storetestsession.h"
#include "syncclientfixture.h"
#include "synctesthelpers.h"

namespace pennaro::test {
namespace {

// A notebook with sections 1000 and 1001 and pages 10000 (in 1000) and 10001
// (in 1001), synced; the page texts are the server's.
class SyncNoticeTest : public SyncClientTest
{
protected:
    void SetUp() override
    {
        SyncClientTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(SignInSeeded("{1, 2, 2, 20}"));
    }

    // Sends the frame, then a marker, and waits for the marker: the frame
    // has been handled.
    void Deliver(const QString &term)
    {
        ASSERT_TRUE(server_->Send(term));
        ASSERT_TRUE(Flush());
    }

    QString PageNotice(qint64 id, qint64 chapter, const QString &name, const QString &base64,
        int status = 0, qint64 res_id = 9000)
    {
        return QString("{section_update_notice,\"remote\",%1,%2,\"%3\",\"%4\",1,%5,10,20,%6}")
            .arg(id)
            .arg(chapter)
            .arg(name, base64)
            .arg(res_id)
            .arg(status);
    }

    qint64 RowValue(const char *table, qint64 id, const char *column)
    {
        DrainIoWorker();
        const QVariant value
            = db_->Scalar(QString("select %1 from %2 where id = %3").arg(column, table).arg(id));
        return value.isValid() ? value.toLongLong() : -1;
    }
};

TEST_F(SyncNoticeTest, NoticesCreateMoveUnlistAndRefuseAsTheyMust)
{
    // An unknown notebook: created and listed, stamped with the handling time.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    Deliver("{course_update_notice,\"remote\",555,\"Remote notebook\",9001,10,20,0}");
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    Course *course = model_->FindCourse(555);
    ASSERT_NE(course, nullptr);
    EXPECT_EQ(course->GetName(), "Remote notebook");
    EXPECT_EQ(course->GetResId(), 9001);
    EXPECT_EQ(course->GetModifyTime(), 20);
    EXPECT_GE(course->GetSyncTime(), before);
    EXPECT_LE(course->GetSyncTime(), after);
    EXPECT_EQ(RowValue("course", 555, "sync_time"), course->GetSyncTime());

    // A page of a section this device does not have: dropped.
    Deliver(PageNotice(777, 4242, "orphan", Base64("# orphan\n")));
    EXPECT_EQ(model_->FindSection(777), nullptr);
    EXPECT_EQ(RowValue("section", 777, "id"), -1);

    // A page moved to another section: moved, never listed twice.
    Deliver(PageNotice(10000, 1001, "moved", Base64("# moved\n")));
    EXPECT_EQ(model_->FindChapter(1000)->FindSection(10000), nullptr);
    Section *moved = model_->FindSectionInChapter(1001, 10000);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->GetContent(), "# moved\n");
    EXPECT_EQ(model_->FindChapter(1001)->ListedSections().size(), 2u);
    EXPECT_EQ(RowValue("section", 10000, "chapter_id"), 1001);

    // A page arriving deleted: unlisted, its row marked.
    Deliver(PageNotice(10001, 1001, "gone", Base64("# gone\n"), 1));
    EXPECT_EQ(model_->FindSection(10001), nullptr);
    EXPECT_EQ(RowValue("section", 10001, "status"), 1);

    // Text that is not strict Base64: refused, nothing changes.
    Deliver(PageNotice(10000, 1001, "bad", "@@not*base64"));
    EXPECT_EQ(moved->GetName(), "moved");
    EXPECT_EQ(moved->GetContent(), "# moved\n");

    // A section notice naming a missing notebook: stored, not listed.
    Deliver("{chapter_update_notice,\"remote\",1500,999,\"lost\",1,9003,10,20,0}");
    EXPECT_EQ(model_->FindChapter(1500), nullptr);
    EXPECT_EQ(RowValue("chapter", 1500, "course_id"), 999);
}

TEST_F(SyncNoticeTest, NoticesWhileSignedOutOrAsTheGuestChangeNothing)
{
    SetGuestSession(true);
    Deliver(PageNotice(10000, 1000, "guest", Base64("# guest\n")));
    SetGuestSession(false);
    EXPECT_EQ(model_->FindSection(10000)->GetName(), "Page 10000");

    net_.SignOut();
    Deliver(PageNotice(10000, 1000, "signed out", Base64("# out\n")));
    Deliver("{course_update_notice,\"remote\",556,\"out\",9004,10,20,0}");
    EXPECT_EQ(model_->FindSection(10000)->GetName(), "Page 10000");
    EXPECT_EQ(model_->FindCourse(556), nullptr);
    EXPECT_EQ(RowValue("course", 556, "id"), -1);
}

// The open page as the page controller treats it: the test stands in for
// the editor (its text and whether it holds unsaved edits).
struct OpenPage
{
    qint64 id = 0;
    QString editor_text;
    bool unsaved = false;
    int reloads = 0;
    QStringList same_content;

    void Install(silk::MainNet &net, CourseManager &model)
    {
        net.SetBeforePageHandler([this, &model](qint64 page_id) {
            Section *page = model.FindSection(page_id);
            if (page_id != id || !unsaved || !page)
                return;
            page->SetContent(editor_text);
            page->Save(true);
            page->Sync();
            unsaved = false;
        });
        net.SetPageSyncedHandler([this](Section *page) {
            if (page->GetId() != id)
                return;
            if (page->GetContent() == editor_text) {
                same_content << "same content";
                return;
            }
            ASSERT_FALSE(unsaved) << "unsaved edits are never replaced";
            editor_text = page->GetContent();
            ++reloads;
        });
    }
};

TEST_F(SyncNoticeTest, TheOpenPageIsReloadedOnlyWhenNothingUnsavedWouldBeLost)
{
    // The model's changes go to the client, as the application wires it.
    const ResUpdateSender previous
        = SetResUpdateSender([this](ResUpdate record) { net_.SendResUpdate(record); });
    OpenPage open;
    open.id = 10000;
    open.editor_text = model_->FindSection(10000)->GetContent();
    open.Install(net_, *model_);

    // Another text, nothing unsaved: reloaded.
    Deliver(PageNotice(10000, 1000, "Page 10000", Base64("# other text\n")));
    EXPECT_EQ(open.reloads, 1);
    EXPECT_EQ(open.editor_text, "# other text\n");

    // The same text: left alone.
    Deliver(PageNotice(10000, 1000, "Page 10000", Base64("# other text\n")));
    EXPECT_EQ(open.reloads, 1);
    EXPECT_EQ(open.same_content.size(), 1);

    // Unsaved edits: saved and sent, the server's text kept as a snapshot.
    open.editor_text = "# mine, unsaved\n";
    open.unsaved = true;
    Deliver(PageNotice(10000, 1000, "Page 10000", Base64("# theirs\n")));
    EXPECT_EQ(open.editor_text, "# mine, unsaved\n");
    EXPECT_EQ(model_->FindSection(10000)->GetContent(), "# mine, unsaved\n");
    ASSERT_TRUE(WaitUntil([&] { return !unacked::Find("section", 10000); }))
        << "the saved edit reached the server";
    EXPECT_TRUE(ServerRecords().join('\n').contains(Base64("# mine, unsaved\n").toLatin1().toHex().toUpper()));
    QList<SnapInfo *> snapshots = StoreTestSession::Get().backup()->getSnapshots(10000);
    ASSERT_FALSE(snapshots.isEmpty());
    EXPECT_EQ(snapshots.first()->text(), "# theirs\n");
    qDeleteAll(snapshots);
    EXPECT_TRUE(log_.contains("is kept as its newest snapshot"));
    EXPECT_FALSE(log_.contains("# theirs")) << "the warning carries no content";

    // The same id open, but the notice names another section: not reloaded.
    const int reloads = open.reloads;
    Deliver(PageNotice(10000, 1001, "elsewhere", Base64("# elsewhere\n")));
    EXPECT_EQ(open.reloads, reloads);
    SetResUpdateSender(previous);
}

} // namespace
} // namespace pennaro::test
