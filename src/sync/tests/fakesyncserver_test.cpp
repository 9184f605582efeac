// The fake sync server itself: its answers and its control commands, checked
// from the client's side of the socket.
#include <QRegularExpression>

#include <ei.h>

#include <gtest/gtest.h>

#include "fakeserverfixture.h"
#include "net/netmessages.h"
#include "net/senderlangdata.h"

namespace {

// A received payload in Erlang-like text, as erl_interface prints it but
// without blanks after the commas (texts are printed unescaped).
std::string Printed(const QByteArray &payload)
{
    // Decoding stops at the first failing step and names it; an empty payload means ReadFrame
    // timed out.
    if (payload.isEmpty())
        return "no frame";
    int index = 0;
    int version = 0;
    if (ei_decode_version(payload.constData(), &index, &version) != 0)
        return "no version byte";
    // ei_s_print_term allocates the text, which is released with free once it has been copied into
    // the QString.
    char *text = nullptr;
    if (ei_s_print_term(&text, payload.constData(), &index) < 0)
        return "unprintable";
    QString result = QString::fromUtf8(text);
    free(text);
    // Dropping the blank after each comma turns "{server_info_reply, 42}" into
    // "{server_info_reply,42}"; a ", " inside a printed text loses its blank too.
    return result.replace(", ", ",").toStdString();
}

bool Matches(const std::string &text, const char *pattern)
{
    // The pattern must match the whole answer, not just a part of it, so extra trailing fields
    // fail the case.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern))
        .match(QString::fromStdString(text))
        .hasMatch();
}

class FakeSyncServerTest : public pennaro::test::FakeServerTest
{
protected:
    std::string Answer(const std::function<void()> &send)
    {
        // A failed delivery returns its own message, which then fails the pattern; otherwise
        // exactly one frame is read, so each case takes only its own reply.
        const QString delivered = Deliver(send);
        if (!delivered.isEmpty())
            return delivered.toStdString();
        return Printed(client_.ReadFrame());
    }
};

struct AnswerCase
{
    const char *name;
    std::function<void()> send;
    const char *pattern; // a regular expression over the printed answer
};

TEST_F(FakeSyncServerTest, AnswersFromItsStore)
{
    const net::CourseRecord course { 11, "Notes", 1000, 2000, 3000, 0 };
    // The cases run in order against one server store: the second alloc_free_id starts at 1020,
    // the first one's 1000 plus its 20 ids; sync_get, sync_get_res and res_update see the course
    // posted just before, and get_messages sees the message sent before it. \d{13} leaves the
    // times the server stamps unchecked.
    const std::vector<AnswerCase> cases = {
        { "login", [] { net::SendLogin("tok", 0, "", "nick"); },
            R"(\{login_reply,1001,"nick",1600000000000,0\})" },
        { "heart_beat", [] { net::SendHeartBeat(5); }, R"(\{heart_beat_reply,5,\d{13}\})" },
        { "server_info", [] { net::SendServerInfo(); }, R"(\{server_info_reply,42\})" },
        { "alloc_free_id", [] { net::SendAllocFreeId("chapter", 20); },
            R"(\{alloc_free_id,chapter,1000,20\})" },
        { "alloc_free_id continues", [] { net::SendAllocFreeId("chapter", 5); },
            R"(\{alloc_free_id,chapter,1020,5\})" },
        { "sync_post", [&] { net::SendSyncPost(course); },
            R"(\{sync_post_reply,course,11,1,\d{13}\})" },
        { "sync_get lists it", [] { net::SendSyncGet(0); },
            R"(\{sync_get_reply,\[\{1,1,\d{13}\}\]\})" },
        { "sync_get_res returns it", [] { net::SendSyncGetRes(1, 1); },
            R"(\{sync_get_res_reply,1,1,\{11,"Notes",1000,2000,\d{13},0\}\})" },
        { "res_update keeps its res_id", [&] { net::SendResUpdate(course); },
            R"(\{res_update_reply,course,11,1,\d{13}\})" },
        { "add_section_diff", [] { net::SendAddSectionDiff(31, "m0", "m1", "RA=="); },
            R"(\{add_section_diff_reply,31,true,\d{13},"m0","m1"\})" },
        { "get_section_diffs", [] { net::SendGetSectionDiffs(31); },
            R"(\{get_section_diffs_reply,31,\["\{"time":\d{13},"md5":"m1","diff":"RA=="\}"\]\})" },
        { "get_user_ext", [] { net::SendGetUserExt(); },
            R"(\{get_user_ext_reply,"Real Name",1,"signature",".+","13800000000",30,\[\]\})" },
        { "send_message", [] { net::SendUserMessage(7, "hello"); }, R"(\{send_message_reply\})" },
        { "get_messages", [] { net::SendGetMessages(); },
            R"(\{get_messages_reply,\[\{1,"hello",7,"me",\d{13}\}\]\})" },
    };
    for (const AnswerCase &c : cases) {
        const std::string answer = Answer(c.send);
        EXPECT_TRUE(Matches(answer, c.pattern)) << c.name << ": " << answer;
    }
}

TEST_F(FakeSyncServerTest, RemoteUpdatesAreStoredAndAnnounced)
{
    // The notice pushed by remote_update is read before the next request, so Answer's single
    // ReadFrame gets the sync_get_res reply and not the notice.
    ASSERT_EQ(
        server_.Command("remote_update {section,{31,21,\"P\",\"IyBoaQ==\",2,10,20,0}}"), "ok");
    EXPECT_EQ(Printed(client_.ReadFrame()),
        R"({section_update_notice,"remote",31,21,"P","IyBoaQ==",2,1,10,20,0})");
    const std::string answer = Answer([] { net::SendSyncGetRes(3, 1); });
    EXPECT_TRUE(
        Matches(answer, R"(\{sync_get_res_reply,3,1,\{31,21,"P","IyBoaQ==",2,10,20,\d{13},0\}\})"))
        << answer;
}

TEST_F(FakeSyncServerTest, HeldAnswersGoOutOnRelease)
{
    // Expect proves the request arrived while hold is on; the 300 ms read then shows that no reply
    // comes until release.
    ASSERT_EQ(server_.Command("hold"), "ok");
    ASSERT_TRUE(Deliver([] { net::SendServerInfo(); }).isEmpty());
    ASSERT_EQ(server_.Expect("{server_info}"), "ok"); // received, but not answered
    EXPECT_TRUE(client_.ReadFrame(300).isEmpty());
    ASSERT_EQ(server_.Command("release"), "ok");
    EXPECT_EQ(Printed(client_.ReadFrame()), "{server_info_reply,42}");
}

TEST_F(FakeSyncServerTest, PushesWhatTheTestSends)
{
    ASSERT_TRUE(server_.Send("{course_update_notice,\"web\",3,\"N\",9,1,2,0}"));
    EXPECT_EQ(Printed(client_.ReadFrame()), R"({course_update_notice,"web",3,"N",9,1,2,0})");
    // The header announces 10 bytes but only 6 are sent, so the client never gets a whole frame.
    const QByteArray truncated("\x0a\x00\x00\x00\x83\x68", 6);
    ASSERT_TRUE(server_.SendRaw(truncated));
    EXPECT_TRUE(client_.ReadFrame(300).isEmpty()); // the frame never completes
}

TEST_F(FakeSyncServerTest, KeepsUndecodableFramesForTheTest)
{
    // Length 7 is the four header bytes plus three payload bytes, which the server keeps as an
    // undecodable term instead of dropping them.
    ASSERT_TRUE(client_.Write(QByteArray("\x07\x00\x00\x00\x83\x68\x05", 7)));
    EXPECT_EQ(server_.Next(), "{undecodable,<<131,104,5>>}");
    // A term followed by stray bytes is not a well-formed payload either.
    ASSERT_TRUE(client_.Write(QByteArray("\x08\x00\x00\x00\x83\x61\x01\x00", 8)));
    EXPECT_EQ(server_.Next(), "{undecodable,<<131,97,1,0>>}");
    // Both undecodable terms were taken by Next, so the queue is empty.
    EXPECT_EQ(server_.Count(), 0);
}

TEST_F(FakeSyncServerTest, CutsFramesThatArriveTogetherOrInPieces)
{
    // frames_.Take hands back the frame each SendSyncGet produced, so the three can be joined and
    // written in pieces by hand.
    QByteArray stream;
    for (int i = 0; i < 3; ++i) {
        net::SendSyncGet(i);
        stream += frames_.Take();
    }
    const int split = stream.size() - 7; // two frames and most of the third
    ASSERT_TRUE(client_.Write(stream.left(split)));
    // The last seven bytes go one per write, so the third frame reaches the server over several
    // writes.
    for (int i = split; i < stream.size(); ++i)
        ASSERT_TRUE(client_.Write(stream.mid(i, 1)));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(server_.Expect(QString("{sync_get,%1}").arg(i)).toStdString(), "ok") << i;
}

TEST_F(FakeSyncServerTest, DropClosesTheConnection)
{
    // The client sees the close as its socket reaching the unconnected state.
    ASSERT_EQ(server_.Command("drop"), "ok");
    EXPECT_TRUE(client_.WaitForDisconnected());
}

} // namespace
