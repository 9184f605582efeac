// The TCP thread against the fake sync server on 127.0.0.1: connecting,
// heartbeats on an injected clock, send limits, drops and a server that sends
// malformed, split and bundled frames. Under ctest each case runs in its own
// process and creates the one TCP thread; run together, later cases reuse it.

#include <atomic>
#include <future>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/languagetable.h"
#include "fakesyncserver.h"
#include "logcapture.h"
#include "net/framecutter.h"
#include "note/notetcpthread.h"
#include "recordingsink.h"
#include "tcpthreadtask.h"
#include "termbuilder.h"

namespace {

using pennaro::test::RunOnTcpThread;
using pennaro::test::TermBuilder;
using pennaro::test::WaitUntil;
using silk::NoteTcpThread;
using silk::ThreadNet;

// "Now" of the connection's clock, standing still unless a test moves it.
std::atomic<qint64> g_now { 1 };

class ConnectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server_.Start()) << server_.error().toStdString();
        ASSERT_TRUE(dir_.isValid());
        const QString table = dir_.filePath("language.txt");
        QFile file(table);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QString("server_ip=localhost\nserver_port=%1\n").arg(server_.port()).toUtf8());
        file.close();
        silk::LanguageInit(table);
        const bool created = NoteTcpThread::Create();
        // No heartbeat unless a test moves the clock.
        g_now = 1;
        RunOnTcpThread([](ThreadNet *net) { net->SetClock([] { return g_now.load(); }); });
        if (!created) {
            // An earlier case of this process made the thread: point it at
            // this case's server.
            const int port = server_.port();
            RunOnTcpThread([port](ThreadNet *net) {
                net->Disconnect();
                net->SetAddress("localhost", port);
                net->Start();
            });
        }
        ASSERT_TRUE(server_.WaitClient());
        ASSERT_TRUE(sink_.WaitFor("connect"));
    }

    void TearDown() override
    {
        // Close before the server goes, so that its end never reaches a later
        // case of this process, and deliver what is queued while this case's
        // sink still records.
        RunOnTcpThread([](ThreadNet *net) { net->Disconnect(); });
        QCoreApplication::processEvents();
    }

    // Waits until the TCP thread has polled its loop at least twice more.
    static void WaitForTicks()
    {
        std::promise<void> done;
        NoteTcpThread::GetInstance()->PostDelayedTask(
            FROM_HERE, [&] { done.set_value(); }, std::chrono::milliseconds(30));
        done.get_future().wait();
    }

    static void SendPayload(const QByteArray &payload)
    {
        RunOnTcpThread(
            [payload](ThreadNet *net) { net->Send(payload.constData(), size_t(payload.size())); });
    }

    void Reconnect()
    {
        const int connects = sink_.events().count("connect");
        RunOnTcpThread([](ThreadNet *net) { net->Start(); });
        ASSERT_TRUE(server_.WaitClient());
        ASSERT_TRUE(sink_.WaitFor("connect", connects + 1));
    }

    QTemporaryDir dir_;
    pennaro::test::FakeSyncServer server_;
    pennaro::test::LogCapture log_;
    pennaro::test::RecordingSink sink_;
};

TEST_F(ConnectionTest, ConnectsToTheServerOfTheTextTableAndHandlesItsReplies)
{
    EXPECT_TRUE(log_.contains("[Net] uv_tcp_connect: 127.0.0.1"));
    RunOnTcpThread([](ThreadNet *net) { EXPECT_EQ(net->state(), ThreadNet::kConnected); });
    ASSERT_TRUE(server_.Send("{server_info_reply,42}"));
    EXPECT_TRUE(sink_.WaitFor("server_info 42"));
}

TEST_F(ConnectionTest, HeartbeatThenServerInfoWhenMoreThanOneSecondPassed)
{
    // Later than any time the first ticks may have seen, so the next tick
    // sends a heartbeat at once.
    const qint64 start = QDateTime::currentMSecsSinceEpoch() + 10000000;
    g_now = start;
    EXPECT_EQ(server_.Expect(QString("{heart_beat,%1}").arg(start)), "ok");
    EXPECT_EQ(server_.Expect("{server_info}"), "ok");
    // The fake server answers both; the replies come back through the handlers.
    EXPECT_TRUE(sink_.WaitFor("server_info 42"));
    EXPECT_TRUE(WaitUntil([&] { return !sink_.events().filter("heart_beat ").isEmpty(); }));

    g_now = start + 1000;
    WaitForTicks();
    EXPECT_EQ(server_.Count(), 0);

    g_now = start + 1001;
    EXPECT_EQ(server_.Expect(QString("{heart_beat,%1}").arg(start + 1001)), "ok");
    EXPECT_EQ(server_.Expect("{server_info}"), "ok");
}

// {big, <<N bytes>>} with a payload of exactly `payload_size` bytes.
QByteArray BigPayload(int payload_size)
{
    const int header = TermBuilder().Tuple(2).Atom("big").Binary("", 0).Payload().size();
    return TermBuilder()
        .Tuple(2)
        .Atom("big")
        .Binary(QByteArray(payload_size - header, 7).constData(), payload_size - header)
        .Payload();
}

TEST_F(ConnectionTest, LargestPayloadGoesAndOneByteMoreIsRefused)
{
    SendPayload(BigPayload(0x400001));
    EXPECT_TRUE(log_.contains("message is too big. 4194305"));
    SendPayload(BigPayload(0x400000));
    EXPECT_EQ(server_.Expect(QString("{big,binary:copy(<<7>>,%1)}").arg(0x400000 - 13)), "ok");
    EXPECT_EQ(server_.Count(), 0);
}

TEST_F(ConnectionTest, SendWhileDisconnectedIsNeverSentLater)
{
    RunOnTcpThread([](ThreadNet *net) { net->Disconnect(); });
    EXPECT_TRUE(log_.contains("[ThreadNet] Disconnect"));
    SendPayload(TermBuilder().Tuple(1).Atom("late").Payload());
    EXPECT_TRUE(log_.contains("server is not connected, send packet failed."));
    Reconnect();
    SendPayload(TermBuilder().Tuple(1).Atom("later_one").Payload());
    EXPECT_EQ(server_.Expect("{later_one}"), "ok");
    // An explicit disconnect is not reported.
    EXPECT_EQ(sink_.events().count("disconnect"), 0);
}

TEST_F(ConnectionTest, DisconnectWithAWriteInFlightCancelsIt)
{
    // 32 MiB cannot leave at once: writes are still pending when the
    // connection goes, end cancelled and free their frames.
    const QByteArray big = BigPayload(0x400000);
    RunOnTcpThread([&big](ThreadNet *net) {
        for (int i = 0; i < 8; ++i)
            net->Send(big.constData(), size_t(big.size()));
        net->Disconnect();
        EXPECT_EQ(net->state(), ThreadNet::kIdle);
    });
    // What of them the server got is its business; the next connection works.
    Reconnect();
    ASSERT_TRUE(server_.Send("{server_info_reply,6}"));
    EXPECT_TRUE(sink_.WaitFor("server_info 6"));
}

TEST_F(ConnectionTest, ServerDroppingTheConnectionIsReportedAndStartConnectsAgain)
{
    ASSERT_EQ(server_.Command("drop"), "ok");
    ASSERT_TRUE(sink_.WaitFor("disconnect"));
    EXPECT_TRUE(log_.contains("tcp recv error: "));
    Reconnect();
    EXPECT_FALSE(log_.contains("[ThreadNet] net started"));
    ASSERT_TRUE(server_.Send("{server_info_reply,5}"));
    EXPECT_TRUE(sink_.WaitFor("server_info 5"));
}

TEST_F(ConnectionTest, StartWhileConnectedIsRefused)
{
    RunOnTcpThread([](ThreadNet *net) { net->Start(); });
    EXPECT_TRUE(log_.contains("[ThreadNet] net started"));
}

TEST_F(ConnectionTest, FailedConnectIsReported)
{
    RunOnTcpThread([](ThreadNet *net) {
        net->Disconnect();
        // A privileged port nobody listens on.
        net->SetAddress("127.0.0.1", 1);
        net->Start();
    });
    EXPECT_TRUE(sink_.WaitFor("disconnect"));
    EXPECT_TRUE(log_.contains("server connected failed:"));
    RunOnTcpThread([](ThreadNet *net) { EXPECT_EQ(net->state(), ThreadNet::kIdle); });
}

TEST_F(ConnectionTest, HostWithoutAnIpv4AddressIsReported)
{
    RunOnTcpThread([](ThreadNet *net) {
        net->Disconnect();
        net->SetAddress("::1", 8000);
        net->Start();
    });
    EXPECT_TRUE(sink_.WaitFor("disconnect"));
    EXPECT_TRUE(log_.contains("[ThreadNet] error ip address: ::1"));
}

// Erlang expression of a whole frame around the term T.
QString FrameExpr(const QString &term)
{
    return QString("begin T = term_to_binary(%1), <<(byte_size(T) + 4):32/little, T/binary>> end")
        .arg(term);
}

struct BadStream
{
    const char *name;
    QString bytes; // Erlang expression of a binary
    QString log;
};

TEST_F(ConnectionTest, BadLengthsCloseTheConnectionAndItCanStartAgain)
{
    const BadStream cases[] = {
        { "length 0", "<<0:32/little, 1, 2, 3>>", "bad frame length, connection closed: 0" },
        { "length 5", "<<5:32/little, 131, 97, 1>>", "bad frame length, connection closed: 5" },
        { "length above the cap", "<<16#410001:32/little, 131>>",
            "bad frame length, connection closed: 4259841" },
        { "after a good frame",
            "<<(" + FrameExpr("{server_info_reply,3}") + ")/binary, 4:32/little, 0>>",
            "bad frame length, connection closed: 4" },
    };
    int disconnects = 0;
    for (const BadStream &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(server_.Command("send_raw " + c.bytes), "ok");
        ASSERT_TRUE(sink_.WaitFor("disconnect", ++disconnects));
        EXPECT_TRUE(log_.contains(c.log));
        Reconnect();
    }
    // The good frame came in the read that put the stream out of step: nothing
    // of that read is handled.
    EXPECT_EQ(sink_.events().count("server_info 3"), 0);
    EXPECT_TRUE(log_.contains("[ThreadNet] frames of the closed connection dropped: 1"));
}

TEST_F(ConnectionTest, MalformedTermsAreDroppedAndTheConnectionStays)
{
    const QString raw[] = {
        "<<6:32/little, 131, 104>>", // truncated term
        "<<9:32/little, 131, 104, 1, 97, 1>>", // no atom
        "<<10:32/little, 131, 108, 128, 0, 0, 0>>", // 2^31 list elements
        "<<12:32/little, 1, 2, 3, 4, 5, 6, 7, 8>>", // garbage
    };
    for (const QString &bytes : raw)
        ASSERT_EQ(server_.Command("send_raw " + bytes), "ok");
    ASSERT_TRUE(server_.Send("{server_info_reply,8}"));
    ASSERT_TRUE(sink_.WaitFor("server_info 8"));
    EXPECT_EQ(sink_.events(), (QStringList { "connect", "server_info 8" }));
    EXPECT_EQ(log_.count("[Net] malformed term dropped"), 3);
    EXPECT_TRUE(log_.contains("[Net]new packet not handle:"));
}

TEST_F(ConnectionTest, FrameSplitOverManyWritesArrivesOnce)
{
    const QByteArray frame = TermBuilder()
                                 .Tuple(3)
                                 .Atom("new_device_login_notice")
                                 .String("key")
                                 .String("text")
                                 .Frame();
    for (char byte : frame) {
        ASSERT_EQ(server_.Command(QString("send_raw <<%1>>").arg(int(uchar(byte)))), "ok");
        WaitUntil([] { return false; }, 2);
    }
    ASSERT_TRUE(sink_.WaitFor("device_login key text"));
    EXPECT_EQ(sink_.events(), (QStringList { "connect", "device_login key text" }));
}

TEST_F(ConnectionTest, ManyFramesInOneWriteAreHandledInOrder)
{
    ASSERT_EQ(server_.Command("send_raw << <<(begin T = term_to_binary({server_info_reply, N}), "
                              "<<(byte_size(T) + 4):32/little, T/binary>> end)/binary>> "
                              "|| N <- lists:seq(1, 500) >>"),
        "ok");
    ASSERT_TRUE(sink_.WaitFor("server_info 500"));
    QStringList expected { "connect" };
    for (int i = 1; i <= 500; ++i)
        expected << QString("server_info %1").arg(i);
    EXPECT_EQ(sink_.events(), expected);
}

TEST_F(ConnectionTest, FramesOfAClosedConnectionAreDropped)
{
    // Queue frames for the main thread without letting it run, then tear the
    // connection down before they are handled.
    ASSERT_TRUE(server_.Send("{server_info_reply,1}"));
    WaitForTicks();
    WaitForTicks();
    RunOnTcpThread([](ThreadNet *net) { net->Disconnect(); });
    WaitUntil([] { return false; }, 200);
    EXPECT_EQ(sink_.events().count("server_info 1"), 0);
    EXPECT_TRUE(log_.contains("[ThreadNet] frame of a closed connection dropped:"));
}

// Replies written by Erlang's own encoder reach the sync client decoded.
struct ReplyCase
{
    QString term;
    QString event;
};

TEST_F(ConnectionTest, RepliesEncodedByErlangAreDecoded)
{
    const ReplyCase cases[] = {
        { "{login_reply,1001,\"nick\",1600000000000,0}", "login 1001 nick 1600000000000" },
        { "{heart_beat_reply,1,1700000000000}", "heart_beat 1700000000000" },
        { "{get_user_ext_reply,\"Real\",1,\"sig\",\"http://h/p.png\",\"138\",30,\"\"}",
            "user_ext Real 1 sig http://h/p.png 138 30 " },
        { "{get_messages_reply,[{1,\"hi\",2,\"bob\",1700000000000}]}",
            "messages | complete | 1 hi 2 bob 1700000000000" },
        { "{send_message_reply}", "send_message" },
        { "{sync_get_reply,[{3,11,200},{1,12,500}]}", "sync_get | complete | 3 11 200 | 1 12 500" },
        { "{sync_get_res_reply,1,12,{5,\"Book\",100,0,500,0}}",
            "sync_get_res 1 12 5 Book 100 500 0" },
        { "{sync_get_res_reply,2,13,{6,5,\"Sec\",2,100,0,600,1}}",
            "sync_get_res 2 13 6 5 Sec 2 100 600 1" },
        { "{sync_get_res_reply,3,14,{7,6,\"Page\",\"aGk=\",4,100,0,700,0}}",
            "sync_get_res 3 14 7 6 Page aGk= 4 100 700 0" },
        { "{sync_get_res_reply,9,15,{}}", "sync_get_res 9 15" },
        { "{sync_get_res_reply,3,16,{}}", "sync_get_res 3 16 unreadable" },
        { "{sync_post_reply,course,5,12,500}", "sync_post course 5 0 12 500" },
        { "{sync_post_reply,section,7,6,14,700}", "sync_post section 7 6 14 700" },
        { "{res_update_reply,chapter,6,5,13,600}", "res_update chapter 6 5 13 600" },
        { "{alloc_free_id,section,10000,1000}", "alloc_free_id section 10000 1000" },
        { "{sync_put_reply,3,7,6,0,800}", "sync_put 3 7 6 800" },
        { "{sync_put_reply,2,6,0,0,800}", "sync_put 2 6 0 800" },
        { "{course_update_notice,\"dev\",5,\"Book\",12,100,200,0}",
            "course_update dev 5 Book 12 100 200 0" },
        { "{chapter_update_notice,\"dev\",6,5,\"Sec\",2,13,100,200,0}",
            "chapter_update dev 6 5 Sec 2 13 100 200 0" },
        { "{section_update_notice,\"dev\",7,6,\"Page\",\"aGk=\",4,14,100,200,0}",
            "section_update dev 7 6 Page aGk= 4 14 100 200 0" },
        { "{new_device_login_notice,\"k1\",\"Phone\"}", "device_login k1 Phone" },
        { "{add_section_diff_reply,7,true,900,\"a\",\"b\"}",
            "add_section_diff 7 accepted 900 a b" },
        { "{add_section_diff_reply,7,false,900,\"a\",\"b\"}",
            "add_section_diff 7 refused 900 a b" },
        { "{get_section_diffs_reply,7,[\"a\",\"b\",\"c\"]}", "section_diffs 7 c b a" },
        { "{get_section_diffs_reply,7,[]}", "section_diffs 7" },
        { "{sync_post_reply,page,1,2,3}", "" },
        { "{device_logout_notice}", "" },
        { "{global_update_notice}", "" },
    };
    QStringList expected { "connect" };
    for (const ReplyCase &c : cases) {
        ASSERT_TRUE(server_.Send(c.term)) << c.term.toStdString();
        if (!c.event.isEmpty())
            expected << c.event;
    }
    ASSERT_TRUE(server_.Send("{server_info_reply,99}"));
    ASSERT_TRUE(sink_.WaitFor("server_info 99"));
    expected << "server_info 99";
    EXPECT_EQ(sink_.events(), expected);
    EXPECT_TRUE(log_.contains("unknow type: \"page\""));
}

} // namespace
