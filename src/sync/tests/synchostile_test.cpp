// A hostile sync server: terms of the wrong shape, cut short or lying about
// their sizes for every message name, replies nobody asked for, randomly
// changed frames, a flood of acknowledgements and a flood of notices while
// the main thread is busy. After each the connection still works and no row
// changed wrongly. Runs in the address-sanitizer build too.
#include <chrono>
#include <thread>

#include <QSet>

#include <gtest/gtest.h>

#include "core/notifier.h"
#include "course/chapter.h"
#include "note/threadnet.h"
#include "sync/syncwritebatch.h"
#include "syncclientfixture.h"
#include "synctesthelpers.h"
#include "termbuilder.h"

namespace pennaro::test {
namespace {

// Every message the server may send, one valid term each, with ids far from
// the ones the tests store.
const char *const kSamples[] = {
    "{login_reply,1001,\"nick\",1600000000000,0}",
    "{heart_beat_reply,1,2}",
    "{server_info_reply,5}",
    "{get_user_ext_reply,\"r\",1,\"s\",\"http://h.example/x.png\",\"1\",3,\"\"}",
    "{get_messages_reply,[{1,\"m\",2,\"n\",3}]}",
    "{send_message_reply}",
    "{sync_get_reply,[{3,900001,5}]}",
    "{sync_get_res_reply,3,900001,{900001,900002,\"p\",\"IyBwCg==\",1,2,3,4,0}}",
    "{sync_post_reply,section,900001,900002,900003,5}",
    "{res_update_reply,course,900001,900003,5}",
    "{alloc_free_id,course,900000,10}",
    "{sync_put_reply,3,900001,900002,0,5}",
    "{course_update_notice,\"o\",900001,\"n\",900003,1,2,0}",
    "{chapter_update_notice,\"o\",900001,900002,\"n\",1,900003,1,2,0}",
    "{section_update_notice,\"o\",900001,900002,\"n\",\"IyBwCg==\",1,900003,1,2,0}",
    "{new_device_login_notice,\"k\",\"t\"}",
    "{device_logout_notice}",
    "{global_update_notice}",
    "{add_section_diff_reply,900001,true,5,\"a\",\"b\"}",
    "{get_section_diffs_reply,900001,[\"{}\"]}",
};

// A synced notebook with sections 1000, 1001 and pages 10000 to 10003.
class SyncHostileTest : public SyncClientTest
{
protected:
    void SetUp() override
    {
        SyncClientTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(SignInSeeded("{1, 2, 4, 20}"));
        rows_ = DatabaseRows();
        ASSERT_EQ(rows_.size(), 7);
    }

    // The next good frame is handled: the connection works.
    void ExpectAlive(const std::string &after)
    {
        EXPECT_TRUE(Flush()) << "no answer after " << after;
        EXPECT_TRUE(net_.IsConnected()) << after;
    }

    // The stored notebook, sections and pages are as the first run left them.
    void ExpectRowsKept(const std::string &after)
    {
        // A record applied from a frame holds the write batch open for up
        // to its age limit; the rows are read once it committed.
        Settle(SyncWriteBatch::kMaxAgeMs + 300);
        // Records the frames made up (other ids) may be stored; the ones
        // the first run stored stay as they were.
        QSet<QString> known;
        for (const QString &row : rows_)
            known.insert(row.section(',', 0, 1));
        QStringList kept;
        for (const QString &row : DatabaseRows()) {
            if (known.contains(row.section(',', 0, 1)))
                kept << row;
        }
        EXPECT_SAME_RECORDS(kept, rows_) << after;
    }

    QStringList rows_;
};

QString NameOf(const char *sample)
{
    return Head(QString::fromLatin1(sample));
}

TEST_F(SyncHostileTest, WrongShapesCutTermsAndLyingSizesOfEveryNameChangeNothing)
{
    RecordedNotices notices;
    for (const char *sample : kSamples) {
        const QString name = NameOf(sample);
        const QByteArray atom = name.toLatin1();
        SCOPED_TRACE(name.toStdString());
        // Wrong shapes: nothing behind the name, elements of other types.
        ASSERT_TRUE(server_->Send(QString("{%1}").arg(name)));
        ASSERT_TRUE(server_->Send(QString("{%1,1.5,<<1,2>>,[a|b],{}}").arg(name)));
        ASSERT_TRUE(server_->Send(QString("{%1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1}").arg(name)));
        // The valid term cut short by two bytes, framed with its true length.
        ASSERT_EQ(server_->Command(QString("send_raw begin P = term_to_binary(%1), S = byte_size(P) "
                                           "- 2, <<(S + 4):32/little, (binary:part(P, 0, S))/binary>> "
                                           "end")
                                       .arg(sample)),
            "ok");
        // Sizes that lie: a tuple of 1,000 holding two, a list of a million
        // holding one, a string of 65,535 bytes holding two, a binary of 2 GiB.
        ASSERT_TRUE(server_->SendRaw(TermBuilder().Tuple(1000).Atom(atom).Int(1).Frame()));
        ASSERT_TRUE(server_->SendRaw(
            TermBuilder().Tuple(2).Atom(atom).List(1000000).Int(1).Nil().Frame()));
        ASSERT_TRUE(server_->SendRaw(TermBuilder()
                                         .Tuple(2)
                                         .Atom(atom)
                                         .Raw(QByteArray::fromHex("6bffff4142"))
                                         .Frame()));
        ASSERT_TRUE(server_->SendRaw(TermBuilder()
                                         .Tuple(2)
                                         .Atom(atom)
                                         .Raw(QByteArray::fromHex("6d7fffffff4142"))
                                         .Frame()));
        ASSERT_NO_FATAL_FAILURE(ExpectAlive(name.toStdString()));
    }
    // Values that lie: ids of 0 or below, server ids refused.
    for (const char *lie : {
             "{course_update_notice,\"o\",0,\"zero\",5,1,2,0}",
             "{course_update_notice,\"o\",100,\"renamed by a liar\",-1,1,2,0}",
             "{section_update_notice,\"o\",-7,1000,\"neg\",\"IyBwCg==\",1,5,1,2,0}",
             "{section_update_notice,\"o\",4294977296,1000,\"big id\",\"IyBwCg==\",1,5,1,2,0}",
             "{section_update_notice,\"o\",10000,0,\"no parent\",\"IyBwCg==\",1,5,1,2,0}",
             "{chapter_update_notice,\"o\",1000,-3,\"neg parent\",1,5,1,2,0}",
         }) {
        ASSERT_TRUE(server_->Send(lie));
    }
    ASSERT_NO_FATAL_FAILURE(ExpectAlive("lying values"));
    ExpectRowsKept("hostile terms");
    EXPECT_TRUE(notices.shown.empty()) << "no box for anything above";
}

TEST_F(SyncHostileTest, RepliesNobodyAskedForChangeNothing)
{
    RecordedNotices notices;
    for (const char *unsolicited : {
             "{login_reply,4242,\"intruder\",1,0}",
             "{get_user_ext_reply,\"X\",1,\"s\",[],[],3,[]}",
             "{send_message_reply}",
             "{sync_get_reply,[{3,900001,5}]}",
             "{sync_post_reply,course,100,900003,5}",
             "{res_update_reply,section,10000,1000,900003,5}",
             "{res_update_reply,chapter,1000,100,0,5}",
             "{sync_put_reply,9,1}",
             "{alloc_free_id,section,1,100000000}",
             "{add_section_diff_reply,10000,true,5,\"a\",\"b\"}",
             "{get_section_diffs_reply,10000,[\"x\"]}",
         }) {
        ASSERT_TRUE(server_->Send(unsolicited));
        ASSERT_NO_FATAL_FAILURE(ExpectAlive(unsolicited));
    }
    EXPECT_EQ(net_.SignedInUserId(), 1001);
    EXPECT_EQ(log_.count("[GetUserExtReply] profile without a request ignored"), 1);
    for (const net::UserExtData &ext : user_exts_)
        EXPECT_NE(ext.real_name, "X") << "an unsolicited profile is not stored";
    EXPECT_TRUE(notices.shown.empty());
    EXPECT_TRUE(TakeTerms(*server_).filter("update_user_ext").isEmpty())
        << "an unsolicited profile is not written back";
    ExpectRowsKept("unsolicited replies");
}

TEST_F(SyncHostileTest, RandomlyChangedFramesNeitherCrashNorStopTheConnection)
{
    for (const int seed : { 1, 2, 3 }) {
        ASSERT_EQ(server_->Command(QString("mutate {%1, 1000}").arg(seed)), "ok");
        ASSERT_NO_FATAL_FAILURE(ExpectAlive("mutations of seed " + std::to_string(seed)));
    }
    ExpectRowsKept("mutated frames");
}

TEST_F(SyncHostileTest, AThousandAcknowledgedMessagesShowOneBoxAtATime)
{
    RecordedNotices notices(true);
    for (int i = 0; i < 1000; ++i)
        net_.SendMessage(7, QString("message %1").arg(i));
    ASSERT_TRUE(WaitUntil([&] {
        return TakeTerms(*server_).size() >= 0 && log_.count("[Notifier]") >= 1000;
    }, 60000));
    ASSERT_NO_FATAL_FAILURE(ExpectAlive("a thousand acknowledgements"));
    EXPECT_EQ(notices.shown.size(), 1u);
    EXPECT_EQ(notices.most_open, 1) << "never nested";
    EXPECT_EQ(WaitingNoticeCount(), 0) << "equal boxes are merged";
    notices.CloseShown();
    EXPECT_EQ(notices.shown.size(), 1u);
}

TEST_F(SyncHostileTest, ANoticeFloodWhileTheMainThreadIsBusyStaysBoundedAndIsAllApplied)
{
    const int pages = 300;
    const int bytes = 96 * 1024; // 38 MiB of notices in all
    ASSERT_EQ(server_->Command(QString("flood {%1, %2, 1000, 50000}").arg(pages).arg(bytes)), "ok");
    // The main thread does not run its loop for three seconds.
    int64_t most = 0;
    for (int i = 0; i < 300; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        most = std::max(most, silk::ThreadNet::QueuedBytes());
    }
    EXPECT_GT(most, silk::ThreadNet::kMaxQueuedBytes / 2) << "the flood arrived meanwhile";
    // At most one read (64 KiB) and the frame it completed beyond the bound.
    EXPECT_LE(most, silk::ThreadNet::kMaxQueuedBytes + 64 * 1024 + bytes * 2);
    EXPECT_TRUE(log_.contains("[ThreadNet] reading paused"));

    Chapter *chapter = model_->FindChapter(1000);
    ASSERT_TRUE(WaitUntil([&] { return chapter->ListedSections().size() == size_t(pages + 2); },
        120000))
        << chapter->ListedSections().size();
    ASSERT_NO_FATAL_FAILURE(ExpectAlive("the flood"));
    EXPECT_EQ(DatabaseRows().size(), 7 + pages);
}

} // namespace
} // namespace pennaro::test
