// Every message of the catalogue, encoded by the client and decoded by
// Erlang's own binary_to_term in the fake server: the server must see exactly
// the expected term (terms are compared, not bytes: Erlang picks its own
// integer tags).
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "capturedframes.h"
#include "core/processhooks.h"
#include "fakeserverfixture.h"
#include "net/netmessages.h"
#include "note/mainnet.h"

namespace {

using pennaro::test::CapturedFrames;

// One client for every case, built on first use and kept until the process exits, so cases that go
// through it share its state.
silk::MainNet &Client()
{
    static silk::MainNet client;
    return client;
}

// send runs the client's encoder, and expected is the Erlang term text the fake server compares
// the decoded frame against.
struct MessageCase
{
    const char *name;
    std::function<void()> send;
    QString expected;
};

// The name's UTF-8 bytes appear in the expected terms as the list [80,195,169]. Every other field
// has a distinct value, so a swapped field order would show.
net::SectionRecord Page()
{
    net::SectionRecord page;
    page.id = 31;
    page.chapter_id = 21;
    page.name = QString::fromUtf8("P\xc3\xa9");
    page.content_base64 = "IyBoaQ==";
    page.sort_id = 2;
    page.create_time = 1600000000001;
    page.modify_time = 1600000000002;
    page.sync_time = 1600000000003;
    page.status = 0;
    return page;
}

// Provides Deliver, which runs a send and returns an error text or empty, and server_, whose
// Expect answers "ok" on a match.
class NetMessages : public pennaro::test::FakeServerTest
{
};

// Messages checked byte for byte need no server.
class NetMessageBytes : public testing::Test
{
protected:
    // Catches the frames a send produces without any server.
    CapturedFrames frames_;
};

TEST_F(NetMessages, EveryMessageDecodesInErlangToItsTerm)
{
    // Field order as the expected terms show it: id, name, create, modify, sync, status. sync_post
    // drops the status, and res_update drops the sync time.
    net::CourseRecord course { 11, "Notes", 1600000000001, 1600000000002, 1600000000003, 0 };
    net::ChapterRecord chapter { 21, 11, "Work", 3, 1600000000001, 1600000000002, 1600000000003,
        0 };
    // An empty client string arrives as the empty list [], as the registering-login, test_error
    // and diff-upload cases show.
    const std::vector<MessageCase> cases = {
        { "heart_beat", [] { net::SendHeartBeat(1700000000123); }, "{heart_beat,1700000000123}" },
        { "server_info", [] { net::SendServerInfo(); }, "{server_info}" },
        { "login", [] { net::SendLogin("tok", 0, "13800000000", "nick"); },
            "{login,\"tok\",0,\"13800000000\",\"nick\"}" },
        { "login registering with an empty phone", [] { net::SendLogin("tok", 1, "", "nick"); },
            "{login,\"tok\",1,[],\"nick\"}" },
        { "get_user_ext", [] { net::SendGetUserExt(); }, "{get_user_ext}" },
        { "get_messages", [] { net::SendGetMessages(); }, "{get_messages}" },
        { "send_message", [] { net::SendUserMessage(77, "hi"); }, "{send_message,77,\"hi\"}" },
        { "alloc_free_id carries its kind as an atom", [] { net::SendAllocFreeId("chapter", 20); },
            "{alloc_free_id,chapter,20}" },
        { "add_section_diff", [] { net::SendAddSectionDiff(5000000000, "aaa", "bbb", "QUJD"); },
            "{add_section_diff,5000000000,\"aaa\",\"bbb\",\"QUJD\"}" },
        { "get_section_diffs", [] { net::SendGetSectionDiffs(31); }, "{get_section_diffs,31}" },
        { "the page history's chain request through the sync client",
            [] { Client().GetSectionDiffs(32); }, "{get_section_diffs,32}" },
        { "the page history's upload through the sync client",
            [] { Client().AddSectionDiff(33, "", "ccc", "REVG"); },
            "{add_section_diff,33,[],\"ccc\",\"REVG\"}" },
        { "sync_get", [] { net::SendSyncGet(1600000000003); }, "{sync_get,1600000000003}" },
        { "sync_get_res", [] { net::SendSyncGetRes(3, 4000000000); },
            "{sync_get_res,3,4000000000}" },
        { "update_user_ext puts the signature before the sex",
            [] { net::SendUpdateUserExt("Real", "sig", 1, "https://h/i.png", "138", 30); },
            "{update_user_ext,\"Real\",\"sig\",1,\"https://h/i.png\",\"138\",30}" },
        { "update_user_nickname", [] { net::SendUpdateUserNickname("nn"); },
            "{update_user_nickname,\"nn\"}" },
        { "test_error sends the empty text", [] { net::SendTestError(); }, "{test_error,[]}" },
        { "sync_post course ends with the sync time", [&] { net::SendSyncPost(course); },
            "{sync_post,course,{11,\"Notes\",1600000000001,1600000000002,1600000000003}}" },
        { "sync_post chapter", [&] { net::SendSyncPost(chapter); },
            "{sync_post,chapter,{21,11,\"Work\",3,1600000000001,1600000000002,"
            "1600000000003}}" },
        { "sync_post section puts the content last", [] { net::SendSyncPost(Page()); },
            "{sync_post,section,{31,21,[80,195,169],2,1600000000001,1600000000002,"
            "1600000000003,\"IyBoaQ==\"}}" },
        { "res_update course ends with the status", [&] { net::SendResUpdate(course); },
            "{res_update,course,{11,\"Notes\",1600000000001,1600000000002,0}}" },
        { "res_update chapter", [&] { net::SendResUpdate(chapter); },
            "{res_update,chapter,{21,11,\"Work\",3,1600000000001,1600000000002,0}}" },
        { "res_update section puts the content fourth", [] { net::SendResUpdate(Page()); },
            "{res_update,section,{31,21,[80,195,169],\"IyBoaQ==\",2,1600000000001,"
            "1600000000002,0}}" },
        { "the hidden notebook's id is -1",
            [] {
                // A negative id must decode in Erlang as the negative integer, not as a large
                // unsigned number.
                net::SendSyncPost(net::CourseRecord { -1, "hidden", 1, 2, 3, 0 });
            },
            "{sync_post,course,{-1,\"hidden\",1,2,3}}" },
    };
    // A non-empty Deliver result means the frame never reached the server. That aborts the test,
    // so Expect is never called on a missing term.
    for (const MessageCase &c : cases) {
        const QString delivered = Deliver(c.send);
        ASSERT_TRUE(delivered.isEmpty()) << c.name << ": " << delivered.toStdString();
        EXPECT_EQ(server_.Expect(c.expected).toStdString(), "ok") << c.name;
    }
}

} // namespace

namespace {

// Only the content changes, so the expected term differs from Page's only in its fourth field.
net::SectionRecord PageWithContent(QByteArray content)
{
    net::SectionRecord page = Page();
    page.content_base64 = std::move(content);
    return page;
}

TEST_F(NetMessages, ResUpdateRecordsCarryEveryFieldInWireOrder)
{
    net::SectionRecord deleted = Page();
    deleted.status = 1;
    net::SectionRecord wideId = Page();
    // 2^32 + 5: only the low 32 bits travel, so the server sees 5.
    wideId.id = (qint64(1) << 32) + 5;
    net::SectionRecord wideNegativeId = Page();
    // The low 32 bits are 0x80000001. Read as a signed 32-bit value that is -2^31 + 1 =
    // -2147483647.
    wideNegativeId.id = qint64(0x180000001);
    const std::vector<MessageCase> cases = {
        { "notebook 12",
            [] {
                // The 99 sits in the sync-time slot, which res_update leaves out, so it must not
                // appear in the term.
                net::SendResUpdate(net::CourseRecord { 12, "a", 1000, 2000, 99, 0 });
            },
            "{res_update,course,{12,\"a\",1000,2000,0}}" },
        { "hidden notebook",
            [] {
                net::SendResUpdate(net::CourseRecord { -1, "h", 1000, 2000, 0, 0 });
            },
            "{res_update,course,{-1,\"h\",1000,2000,0}}" },
        { "times above 2^31",
            [] {
                net::SendResUpdate(net::CourseRecord { 1, "t", 3000000000, 4000000000, 0, 0 });
            },
            "{res_update,course,{1,\"t\",3000000000,4000000000,0}}" },
        { "an empty name is the empty list",
            [] {
                net::SendResUpdate(net::CourseRecord { 2, "", 1, 2, 0, 0 });
            },
            "{res_update,course,{2,[],1,2,0}}" },
        { "page id above 2^32 goes as its low 32 bits", [&] { net::SendResUpdate(wideId); },
            "{res_update,section,{5,21,[80,195,169],\"IyBoaQ==\",2,1600000000001,"
            "1600000000002,0}}" },
        { "low 32 bits are sign-extended", [&] { net::SendResUpdate(wideNegativeId); },
            "{res_update,section,{-2147483647,21,[80,195,169],\"IyBoaQ==\",2,1600000000001,"
            "1600000000002,0}}" },
        { "a deleted page goes with status 1 and its content", [&] { net::SendResUpdate(deleted); },
            "{res_update,section,{31,21,[80,195,169],\"IyBoaQ==\",2,1600000000001,"
            "1600000000002,1}}" },
    };
    for (const MessageCase &c : cases) {
        const QString delivered = Deliver(c.send);
        ASSERT_TRUE(delivered.isEmpty()) << c.name << ": " << delivered.toStdString();
        EXPECT_EQ(server_.Expect(c.expected).toStdString(), "ok") << c.name;
    }
}

TEST_F(NetMessageBytes, HiddenNotebookIdTravelsAsInteger32)
{
    // The page header for this test runs without a server; the bytes are inspected directly.
    net::SendResUpdate(net::CourseRecord { -1, "h", 1000, 2000, 0, 0 });
    const QByteArray payload = frames_.TakePayload();
    // ... {res_update, course, {-1, ...: the record's header, then INTEGER_EXT -1.
    EXPECT_TRUE(payload.contains(QByteArray("\x68\x05\x62\xff\xff\xff\xff", 7)));
}

TEST_F(NetMessages, PageContentUpToTheLimitIsSentAndLongerIsNot)
{
    const QByteArray largest(net::kMaxUpdateContent, 'A');
    // The limit is exactly 2^20 bytes, and content of exactly that size must still be sent.
    ASSERT_EQ(largest.size(), 1048576);
    ASSERT_TRUE(Deliver([&] { net::SendResUpdate(PageWithContent(largest)); }).isEmpty());
    EXPECT_EQ(server_
                  .Expect("{res_update,section,{31,21,[80,195,169],"
                          "lists:duplicate(1048576,$A),2,1600000000001,1600000000002,0}}")
                  .toStdString(),
        "ok");

    // Four bytes over the limit: the send must produce no frame at all rather than a cut-down one.
    net::SendResUpdate(PageWithContent(QByteArray(1048580, 'A')));
    EXPECT_EQ(frames_.size(), 0u);
}

TEST_F(NetMessageBytes, GuestSendsNoResUpdate)
{
    pennaro::SetGuestSession(true);
    net::SendResUpdate(net::CourseRecord { 12, "a", 1000, 2000, 0, 0 });
    net::SendResUpdate(Page());
    // Reset before the check, so later tests run as an account session even if this one fails.
    pennaro::SetGuestSession(false);
    EXPECT_EQ(frames_.size(), 0u);
}

} // namespace
