// The facade's sign-in against the fake sync server over the real sync
// client and TCP thread: a connected client gets the login at once, and a
// logout while a retry waits means no login ever reaches the server.
#include <gtest/gtest.h>

#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "bridge.h"
#include "core/languagetable.h"
#include "core/notifier.h"
#include "core/processhooks.h"
#include "fakesyncserver.h"
#include "logcapture.h"
#include "note/mainnet.h"
#include "note/notetcpthread.h"
#include "note/threadnet.h"
#include "recordingsink.h"
#include "signinretry.h"
#include "tcpthreadtask.h"

namespace pennaro {
namespace {

// Fixture that starts the fake server, connects the real sync client to it and builds a Bridge
// whose sync and logout actions go straight to net, so each test drives the bridge from script and
// reads what reached the server.
class BridgeSignInTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SetGuestSession(false);
        // The server must be listening before the language table below is written, because the
        // table takes its port.
        ASSERT_TRUE(server.Start()) << server.error().toStdString();
        // Replies wait: only what the client sends matters here.
        ASSERT_EQ(server.Command("hold"), "ok");
        // The table points the client at the fake server's port on localhost, and LanguageInit
        // loads it.
        QFile table(dir.filePath("language.txt"));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        table.write(QString("title=Pennaro\nserver_ip=localhost\nserver_port=%1\n").arg(server.port()).toUtf8());
        table.close();
        silk::LanguageInit(table.fileName());
        net::SetReplySink(&net);
        // Create reports whether it made the thread; when it did not, the thread already exists
        // and is disconnected, pointed at this server's port and started again, so each test talks
        // to its own server.
        const bool created = silk::NoteTcpThread::Create();
        const int port = server.port();
        test::RunOnTcpThread([port, created](silk::ThreadNet *tcp) {
            // The TCP thread's clock is fixed to 1.
            tcp->SetClock([] { return qint64(1); });
            if (!created) {
                tcp->Disconnect();
                tcp->SetAddress("localhost", port);
                tcp->Start();
            }
        });
        // Both sides must see the connection before a test starts, or sendLogin would take the
        // retry path.
        ASSERT_TRUE(server.WaitClient());
        ASSERT_TRUE(test::WaitUntil([this] { return net.IsConnected(); }));

        BridgeActions actions;
        actions.sync.state = [this] { return static_cast<int>(net.GetState()); };
        actions.sync.login = [this](const QString &token, int is_register, const QString &phone,
                                 const QString &nickname) { net.Login(token, is_register, phone, nickname); };
        actions.logout = [this] { net.SignOut(); };
        bridge = std::make_unique<Bridge>(std::move(actions));
        // Twenty-millisecond wait units keep retries short; the logout test waits 20 * 20 = 400
        // ms, twenty such units.
        bridge->signInRetry()->setWaitUnitMs(20);
        engine.rootContext()->setContextProperty("bridge", bridge.get());
    }
    void TearDown() override
    {
        // net is a fixture member destroyed right after TearDown, so it stops being the reply sink
        // first.
        net::SetReplySink(nullptr);
        test::RunOnTcpThread([](silk::ThreadNet *tcp) { tcp->Disconnect(); });
        QCoreApplication::processEvents();
    }

    void Js(const QString &code)
    {
        QQmlExpression expression(engine.rootContext(), nullptr, code);
        expression.evaluate();
        // A script error fails the test but lets it go on.
        EXPECT_FALSE(expression.hasError()) << expression.error().toString().toStdString();
    }

    // Every term the server received and the test has not taken yet.
    QStringList Received()
    {
        QStringList terms;
        // The count is read once, so terms that arrive during the loop stay for the next call.
        const int count = server.Count();
        for (int i = 0; i < count; ++i)
            terms << server.Next();
        return terms;
    }

    QTemporaryDir dir;
    test::FakeSyncServer server;
    silk::MainNet net;
    // Members are destroyed in reverse order, so the engine that holds "bridge" goes before the
    // bridge, and the bridge before the net its actions use.
    std::unique_ptr<Bridge> bridge;
    QQmlApplicationEngine engine;
};

TEST_F(BridgeSignInTest, ConnectedSendsTheLoginAtOnce)
{
    test::LogCapture log;
    // Drains anything sent while connecting, so only the login is checked next.
    Received();
    Js("bridge.sendLogin('token-1', 0, '13800000000', 'nick')");
    EXPECT_EQ(server.Expect("{login,\"token-1\",0,\"13800000000\",\"nick\"}"), "ok");
    EXPECT_FALSE(bridge->signInRetry()->pending());
    // The token must not appear in the log.
    EXPECT_FALSE(log.contains("token-1"));
}

TEST_F(BridgeSignInTest, LogoutDuringARetryMeansNoLoginEver)
{
    // With the client disconnected, sendLogin cannot send and leaves a retry pending.
    net.Disconnect();
    Js("bridge.sendLogin('token-2', 0, '', 'nick')");
    ASSERT_TRUE(bridge->signInRetry()->pending());
    Js("bridge.logout()");
    EXPECT_FALSE(bridge->signInRetry()->pending());
    // The connection comes back while the retry would still be waiting.
    net.StartNet();
    ASSERT_TRUE(test::WaitUntil([this] { return net.IsConnected(); }));
    ASSERT_TRUE(server.WaitClient());
    // Twenty wait units pass with the client connected; any login sent in that time would show in
    // Received.
    QTest::qWait(20 * 20);
    for (const QString &term : Received())
        EXPECT_FALSE(term.contains("login")) << term.toStdString();
}

} // namespace
} // namespace pennaro
