// SendErlangData and the TCP thread's Send: what leaves, in which order, and
// what is refused.
#include <future>
#include <string>
#include <tuple>

#include <QtEndian>

#include <gtest/gtest.h>

#include "capturedframes.h"
#include "core/processhooks.h"
#include "core/threadlist.h"
#include "core/threadname.h"
#include "logcapture.h"
#include "net/senderlangdata.h"

namespace {

using eipp::Atom;
using pennaro::test::CapturedFrames;

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(static_cast<char>(v));
    return bytes;
}

quint32 HeaderOf(const QByteArray &frame)
{
    return qFromLittleEndian<quint32>(frame.constData());
}

// Posts a Send of `size` bytes of 'p' to the TCP thread and blocks until that task has run. The
// lambda captures `done` by reference, so it must finish before this function returns; it also
// means the frame or log line already exists when the caller checks.
void SendRawOnTcpThread(size_t size)
{
    std::promise<void> done;
    silk::NoteTcpThread::GetInstance()->PostTask(FROM_HERE, [&] {
        const std::string payload(size, 'p');
        silk::NoteTcpThread::GetInstance()->Send(payload.data(), payload.size());
        done.set_value();
    });
    done.get_future().wait();
}

TEST(SendErlangData, FramesTheTermWithItsLengthLittleEndian)
{
    CapturedFrames frames;
    SendErlangData(Atom("server_info"));
    const QByteArray frame = frames.Take();
    // The header counts itself. The payload is 16 bytes: 131, 104, 1, 119, 11 (5 bytes) plus the
    // 11 letters of "server_info". Add the 4 header bytes and the length is 20.
    EXPECT_EQ(frame, Bytes({ 20, 0, 0, 0, 131, 104, 1, 119, 11 }) + "server_info");
}

TEST(SendErlangData, TextIsCutAtTheFirstNul)
{
    CapturedFrames frames;
    SendErlangData(Atom("t"), QString::fromUtf8("ab\0cd", 5), QByteArray("x\0y", 3));
    // 107 is followed by a two-byte big-endian length. Here it is 2 for "ab" and 1 for "x", so
    // nothing after each NUL is sent.
    EXPECT_EQ(frames.TakePayload(),
        Bytes({ 131, 104, 3, 119, 1, 't', 107, 0, 2, 'a', 'b', 107, 0, 1, 'x' }));
}

TEST(SendErlangData, TextGoesAsUtf8)
{
    CapturedFrames frames;
    SendErlangData(Atom("t"), QString::fromUtf8("\xc3\xa9"));
    EXPECT_EQ(frames.TakePayload(), Bytes({ 131, 104, 2, 119, 1, 't', 107, 0, 2, 0xc3, 0xa9 }));
}

// With 200 posts, any reordering or loss between posting and sending would show as a mismatch at
// some index `i`.
TEST(SendErlangData, MessagesLeaveInPostingOrder)
{
    CapturedFrames frames;
    for (int i = 0; i < 200; ++i)
        SendErlangData(Atom("n"), i);
    for (int i = 0; i < 200; ++i) {
        const QByteArray payload = frames.TakePayload();
        ASSERT_EQ(payload.left(6), Bytes({ 131, 104, 2, 119, 1, 'n' })) << i;
        // 0..255 travel as SMALL_INTEGER_EXT.
        EXPECT_EQ(payload.mid(6), Bytes({ 97, i })) << i;
    }
}

TEST(SendErlangData, GuestSendsNothingAndLogsNothing)
{
    CapturedFrames frames;
    pennaro::test::LogCapture log;
    pennaro::SetGuestSession(true);
    SendErlangData(Atom("heart_beat"), qint64(1));
    SendErlangData(Atom("server_info"));
    pennaro::SetGuestSession(false);
    EXPECT_EQ(frames.size(), 0u);
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

TEST(SendErlangData, EncoderFailureIsLoggedAndNothingIsSent)
{
    CapturedFrames frames;
    pennaro::test::LogCapture log;
    // A 300-character atom is rejected by the encoder, so the whole message is dropped rather than
    // partly framed.
    SendErlangData(Atom("bad"), Atom(std::string(300, 'a')));
    EXPECT_EQ(frames.size(), 0u);
    EXPECT_TRUE(log.contains("[Net] encoding failed, message dropped: bad"))
        << log.lines().join('\n').toStdString();
}

TEST(NoteTcpThread, SendsRunOnTheThreadNamedTcpThread)
{
    CapturedFrames frames;
    std::promise<QString> name;
    silk::NoteTcpThread::GetInstance()->PostTask(
        FROM_HERE, [&] { name.set_value(silk::GetThreadName(CurrentThreadId())); });
    EXPECT_EQ(name.get_future().get().toStdString(), "TcpThread");
    // Create fails because the instance that served PostTask already exists.
    EXPECT_FALSE(silk::NoteTcpThread::Create()); // one per process
}

TEST(NoteTcpThread, PayloadOfExactlyTheLimitGoesAndOneByteMoreDoesNot)
{
    CapturedFrames frames;
    pennaro::test::LogCapture log;
    SendRawOnTcpThread(0x400000);
    const QByteArray frame = frames.Take();
    // A payload of 0x400000 plus the 4-byte header gives 0x400004. The header holds the length of
    // the whole frame, not only the payload.
    ASSERT_EQ(frame.size(), 0x400004);
    EXPECT_EQ(HeaderOf(frame), 0x400004u);

    SendRawOnTcpThread(0x400001);
    EXPECT_EQ(frames.size(), 0u);
    // 4194305 is 0x400001, the refused payload size, with the header not added.
    EXPECT_TRUE(log.contains("message is too big. 4194305"))
        << log.lines().join('\n').toStdString();
}

TEST(NoteTcpThread, WithoutAConnectionTheMessageIsDropped)
{
    {
        // Leaving this scope removes the capture writer while the thread stays up, so the next
        // send finds no connection.
        CapturedFrames frames; // creates the thread; its writer goes with it
    }
    pennaro::test::LogCapture log;
    SendErlangData(Atom("server_info"));
    CapturedFrames after;
    EXPECT_EQ(after.size(), 0u);
    EXPECT_TRUE(log.contains("server is not connected, send packet failed."));
}

} // namespace
