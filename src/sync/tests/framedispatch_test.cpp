// The receive path without a socket: bytes as one read delivers them go
// through the frame cutter, the term check, the registry and the real reply
// handlers into a recording sync client.

#include <gtest/gtest.h>

#include "logcapture.h"
#include "net/framecutter.h"
#include "net/netcmd.h"
#include "recordingsink.h"
#include "termbuilder.h"

namespace {

using net::FrameCutter;
using pennaro::test::FrameOf;
using pennaro::test::LengthHeader;
using pennaro::test::TermBuilder;

// Builds a complete framed {server_info_reply, count} term. The handlers report it to the sink as
// "server_info <count>", which the tests use as the marker of a frame that got through.
QByteArray ServerInfo(int count)
{
    return TermBuilder().Tuple(2).Atom("server_info_reply").Int(count).Frame();
}

// Members are built in declaration order, so sink_ registers itself as the reply sink before any
// frame is fed. They are destroyed in reverse, so cutter_ goes first and sink_ then sets the reply
// sink to null.
class FrameLoopTest : public testing::Test
{
protected:
    // Hands the whole array to the cutter as if one socket read had delivered it, and returns the
    // cutter's verdict for that read.
    FrameCutter::Result Feed(const QByteArray &bytes)
    {
        return cutter_.Feed(bytes.constData(), size_t(bytes.size()));
    }

    pennaro::test::LogCapture log_;
    pennaro::test::RecordingSink sink_;
    // Called once per complete payload. A frame that RouteFrame rejects never reaches HandleFrame.
    // An accepted one goes to whatever reply sink is installed at that moment, normally sink_.
    FrameCutter cutter_ { [this](const char *payload, size_t size) {
        net::RoutedFrame frame;
        if (net::RouteFrame(payload, size, &frame))
            net::HandleFrame(&frame, net::GetReplySink());
    } };
};

TEST_F(FrameLoopTest, FrameSplitByteByByteIsHandledOnceWhenComplete)
{
    const QByteArray frame = ServerInfo(7);
    for (int i = 0; i < frame.size(); ++i) {
        // Checked before each byte is fed, so any dispatch of a partial frame would show up at the
        // byte that caused it.
        EXPECT_TRUE(sink_.events().isEmpty()) << "after byte " << i;
        ASSERT_EQ(Feed(frame.mid(i, 1)), FrameCutter::Result::kOk);
    }
    EXPECT_EQ(sink_.events(), QStringList { "server_info 7" });
    // Once the last byte completes the frame, nothing of it stays in the buffer.
    EXPECT_EQ(cutter_.buffered(), 0u);
}

TEST_F(FrameLoopTest, TwoAndAHalfFramesInOneReadKeepTheHalf)
{
    const QByteArray third = ServerInfo(3);
    // Integer division: for an odd frame size the first part is the shorter one.
    const int half = third.size() / 2;
    ASSERT_EQ(Feed(ServerInfo(1) + ServerInfo(2) + third.left(half)), FrameCutter::Result::kOk);
    EXPECT_EQ(sink_.events(), (QStringList { "server_info 1", "server_info 2" }));
    // Exactly the partial third frame stays buffered, which shows both complete frames were
    // consumed and dispatched from the same read.
    EXPECT_EQ(cutter_.buffered(), size_t(half));

    ASSERT_EQ(Feed(third.mid(half)), FrameCutter::Result::kOk);
    EXPECT_EQ(sink_.events(), (QStringList { "server_info 1", "server_info 2", "server_info 3" }));
}

TEST_F(FrameLoopTest, ManyFramesInOneReadAreHandledInOrder)
{
    QByteArray read;
    QStringList expected;
    // 2000 frames in a single read, to show the cutter loops over every complete frame in one Feed
    // and keeps them in order.
    for (int i = 0; i < 2000; ++i) {
        read += ServerInfo(i);
        expected << QString("server_info %1").arg(i);
    }
    ASSERT_EQ(Feed(read), FrameCutter::Result::kOk);
    EXPECT_EQ(sink_.events(), expected);
}

TEST_F(FrameLoopTest, LengthsOutsideTheBoundsCloseTheStream)
{
    // Each listed length, from zero up to the all-ones 32-bit value, must be refused. The test
    // does not cover lengths between these values.
    const quint32 lengths[] = { 0, 3, 4, 5, FrameCutter::kMaxFrameLength + 1, 0xffffffffu };
    for (quint32 length : lengths) {
        SCOPED_TRACE(length);
        sink_.clear();
        // A good frame, then a bad header, then 16 filler bytes, all in one read: the frame before
        // the bad header must still be handled.
        const auto result = Feed(ServerInfo(1) + LengthHeader(length) + QByteArray(16, 'x'));
        EXPECT_EQ(result, FrameCutter::Result::kBadLength);
        // The cutter keeps the refused length so the caller can report it.
        EXPECT_EQ(cutter_.bad_length(), length);
        // The frame before the bad one was delivered; nothing stays behind.
        EXPECT_EQ(sink_.events(), QStringList { "server_info 1" });
        EXPECT_EQ(cutter_.buffered(), 0u);
        // What a fresh connection sends is read from its own start.
        ASSERT_EQ(Feed(ServerInfo(2)), FrameCutter::Result::kOk);
        EXPECT_EQ(sink_.events().last(), "server_info 2");
    }
}

// The largest permitted length is accepted and the cutter keeps waiting. The buffered count
// includes the header: 1000 payload bytes plus the header give 1004, so the header takes 4 bytes.
TEST_F(FrameLoopTest, LargestAllowedLengthWaitsForItsPayload)
{
    const QByteArray header = LengthHeader(FrameCutter::kMaxFrameLength);
    ASSERT_EQ(Feed(header + QByteArray(1000, '\0')), FrameCutter::Result::kOk);
    EXPECT_EQ(cutter_.buffered(), 1004u);
    EXPECT_TRUE(sink_.events().isEmpty());
}

// "server_info" without "_reply" is not a name the handlers take, and a tuple that starts with an
// integer has no name at all. Both are logged and dropped, and the frame after them is still
// handled.
TEST_F(FrameLoopTest, UnknownNameIsDroppedAndTheNextFrameIsHandled)
{
    const QByteArray unknown = TermBuilder().Tuple(2).Atom("server_info").Int(1).Frame();
    const QByteArray not_an_atom = TermBuilder().Tuple(2).Int(5).Int(1).Frame();
    ASSERT_EQ(Feed(unknown + not_an_atom + ServerInfo(9)), FrameCutter::Result::kOk);
    EXPECT_EQ(sink_.events(), QStringList { "server_info 9" });
    // Exactly one warning per dropped frame: two dropped frames, two lines.
    EXPECT_EQ(log_.count("[Net]new packet not handle:"), 2);
    EXPECT_TRUE(log_.contains("[Net]new packet not handle: \"server_info\""));
}

// This reply arrives under the request's own name "alloc_free_id" and still reaches its handler.
// The sink records the kind atom, the first id and the count.
TEST_F(FrameLoopTest, AllocFreeIdReachesItsHandlerUnderTheRequestName)
{
    ASSERT_EQ(
        Feed(TermBuilder().Tuple(4).Atom("alloc_free_id").Atom("course").Int(100).Int(900).Frame()),
        FrameCutter::Result::kOk);
    EXPECT_EQ(sink_.events(), QStringList { "alloc_free_id course 100 900" });
}

TEST_F(FrameLoopTest, FramesWithoutASyncClientAreDropped)
{
    // Kept so the fixture's sink can be put back right after the frame, and later checks and
    // teardown see it installed.
    pennaro::test::RecordingSink *sink = &sink_;
    net::SetReplySink(nullptr);
    ASSERT_EQ(Feed(ServerInfo(1)), FrameCutter::Result::kOk);
    net::SetReplySink(sink);
    EXPECT_TRUE(sink_.events().isEmpty());
    EXPECT_TRUE(log_.contains("[Net] no sync client, frame dropped:"));
}

// Hostile or odd terms through the real handlers; after each one a good frame
// must still be handled.
struct TermCase
{
    // Shown by SCOPED_TRACE when a case fails.
    const char *name;
    // An unframed term, which the test wraps with FrameOf before feeding.
    QByteArray payload;
    QString event; // empty: nothing reaches the sync client
    QString log; // a text the warning must contain, or empty
};

// Each int is stored as one char, so values from 128 to 255 such as 0xff become a single raw byte.
QByteArray Bytes(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}

// A tag byte, a one-byte length taken from qstrlen, and then the name's bytes without a
// terminator.
QByteArray AtomBytes(const char *name)
{
    return Bytes({ 119, int(qstrlen(name)) }) + QByteArray(name);
}

std::vector<TermCase> HostileTerms()
{
    // A valid login payload. The truncated, trailing-bytes and missing-version cases are cut from
    // it, and the last case checks that it is handled as "login 1001 nick 5".
    const QByteArray good_login = TermBuilder()
                                      .Tuple(5)
                                      .Atom("login_reply")
                                      .Int(1001)
                                      .String("nick")
                                      .Int(5)
                                      .Int(0)
                                      .Payload();
    // Repeats the same byte group 100 times so the term nests deeper than the validator allows, as
    // the case name states.
    QByteArray deep = Bytes({ 131 });
    for (int i = 0; i < 100; ++i)
        deep += Bytes({ 104, 2 }) + AtomBytes("server_info_reply");
    deep += Bytes({ 97, 1 });
    // The expected results also fix what counts as acceptable. A list of small integers reads as a
    // string. Surplus tuple elements are ignored. An empty list gives a complete, empty message
    // reply. A bad list element after a good one keeps the good one and marks the reply partial.
    return {
        { "binary where a string is expected",
            TermBuilder()
                .Tuple(3)
                .Atom("new_device_login_notice")
                .Binary("key", 3)
                .String("t")
                .Payload(),
            "", "Failed to read the specified string new_device_login_notice" },
        { "string as a list of small integers",
            TermBuilder()
                .Tuple(3)
                .Atom("new_device_login_notice")
                .List(3)
                .Int(107)
                .Int(101)
                .Int(121)
                .Nil()
                .String("t")
                .Payload(),
            "device_login key t", "" },
        { "2147483648 as int32",
            TermBuilder().Tuple(2).Atom("server_info_reply").Int(2147483648LL).Payload(), "",
            "Failed to read the specified type server_info_reply" },
        { "2147483648 as int64",
            TermBuilder().Tuple(3).Atom("heart_beat_reply").Int(0).Int(2147483648LL).Payload(),
            "heart_beat 2147483648", "" },
        { "integer wider than 64 bits as int64",
            TermBuilder()
                .Tuple(3)
                .Atom("heart_beat_reply")
                .Int(0)
                .Raw(Bytes({ 110, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }))
                .Payload(),
            "", "Failed to read the specified type heart_beat_reply" },
        { "surplus record elements",
            TermBuilder()
                .Tuple(4)
                .Atom("server_info_reply")
                .Int(5)
                .Atom("extra")
                .String("more")
                .Payload(),
            "server_info 5", "" },
        { "missing elements", TermBuilder().Tuple(1).Atom("server_info_reply").Payload(), "",
            "Failed to read the specified type server_info_reply" },
        { "NIL as a list", TermBuilder().Tuple(2).Atom("get_messages_reply").Nil().Payload(),
            "messages | complete", "" },
        { "a bad element after a good one keeps the good one",
            TermBuilder()
                .Tuple(2)
                .Atom("get_messages_reply")
                .List(2)
                .Tuple(5)
                .Int(1)
                .String("a")
                .Int(2)
                .String("b")
                .Int(3)
                .Atom("bad")
                .Nil()
                .Payload(),
            "messages | partial | 1 a 2 b 3", "Failed to read the specified type" },
        { "truncated term", good_login.left(good_login.size() - 3), "",
            "[Net] malformed term dropped" },
        { "list header claiming 2^31 elements",
            Bytes({ 131, 104, 2 }) + AtomBytes("get_messages_reply")
                + Bytes({ 108, 0x80, 0, 0, 0, 106 }),
            "", "[Net] malformed term dropped" },
        { "string length beyond the frame",
            Bytes({ 131, 104, 3 }) + AtomBytes("new_device_login_notice")
                + Bytes({ 107, 0xff, 0xff, 'a' }),
            "", "[Net] malformed term dropped" },
        { "nesting deeper than the cap", deep, "", "[Net] malformed term dropped" },
        { "a tag the protocol does not use",
            Bytes({ 131, 104, 2 }) + AtomBytes("server_info_reply")
                + Bytes({ 70, 0, 0, 0, 0, 0, 0, 0, 0 }),
            "", "[Net] malformed term dropped" },
        { "trailing bytes behind the term", good_login + Bytes({ 97, 1 }), "",
            "[Net] malformed term dropped" },
        { "no version byte", good_login.mid(1), "", "[Net] malformed term dropped" },
        { "atom beyond Latin-1 where an atom is read",
            Bytes({ 131, 104, 4 }) + AtomBytes("alloc_free_id") + Bytes({ 119, 2, 0xc4, 0x89 })
                + Bytes({ 97, 1, 97, 1 }),
            "", "Failed to read the specified type alloc_free_id" },
        { "good login", good_login, "login 1001 nick 5", "" },
    };
}

// Every hostile payload is followed in the same read by a good frame, so each case also proves the
// cutter and the handlers carry on after a rejection.
TEST_F(FrameLoopTest, HostileTermsAreDroppedAndTheNextFrameIsHandled)
{
    for (const TermCase &c : HostileTerms()) {
        SCOPED_TRACE(c.name);
        sink_.clear();
        log_.clear();
        // Both frames go in one Feed, so the read must still return kOk even when the first term
        // is refused.
        ASSERT_EQ(Feed(FrameOf(c.payload) + ServerInfo(11)), FrameCutter::Result::kOk);
        QStringList expected;
        // An empty event means nothing may reach the sink before the marker frame.
        if (!c.event.isEmpty())
            expected << c.event;
        expected << "server_info 11";
        EXPECT_EQ(sink_.events(), expected);
        if (!QString(c.log).isEmpty()) {
            // On failure, prints every captured log line to show what was logged instead.
            EXPECT_TRUE(log_.contains(c.log)) << log_.lines().join('\n').toStdString();
        }
    }
}

} // namespace
