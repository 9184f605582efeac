// The library `http` over the program's HTTP client against a loopback
// server that records what it receives; the client's time-out is short here.
#include "logcapture.h"
#include "logfile.h"
#include "logging.h"
#include "loopbackhttpserver.h"
#include "mhttprequest.h"
#include "plainstate.h"
#include "scriptfixture.h"
#include "scripthost.h"
#include "scripttestlib.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace silk::test {
namespace {

using pennaro::test::LoopbackHttpServer;

// Kept short so the never-answering server case ends after about half a second per request.
constexpr int kTimeoutMs = 500;

// The host's HTTP as the application manager fills it, with a short
// time-out.
void UseHttpClient()
{
    ScriptHost host;
    // Each callback hands the completion `done` to MHttpRequest by move, with the same time-out.
    host.httpGet = [](const QString &url, ScriptHost::HttpDone done) {
        MHttpRequest::Get(url, kTimeoutMs, std::move(done));
    };
    host.httpPost = [](const QString &url, const QString &body, ScriptHost::HttpDone done) {
        MHttpRequest::Post(url, body, kTimeoutMs, std::move(done));
    };
    SetScriptHost(std::move(host));
}

class Http : public ::testing::Test
{
protected:
    void SetUp() override { UseHttpClient(); }
    // Clears the process-wide host so no callback outlives the test.
    void TearDown() override { SetScriptHost({}); }

    // Makes the global `name` the server's address of `path`.
    void SetUrl(const char *name, const QString &url)
    {
        // lua_pushstring copies the bytes, so the temporary from toUtf8 may die after this
        // statement.
        lua_pushstring(state_.L, url.toUtf8().constData());
        lua_setglobal(state_.L, name);
    }
    QString RunWaiting(const char *chunk) { return pump_.RunWaiting(chunk); }

    LoopbackHttpServer server_;
    PlainScriptState state_;
    // Declared after state_, so state_ already exists when the pump binds to it.
    CompletionPump pump_ { state_ };
};

TEST_F(Http, GetGivesTheBodyAndEmptyForAnError)
{
    // "hello 中文" is 12 UTF-8 bytes: 6 ASCII plus 3 for each of the two characters. That gives the
    // logged length 12.
    server_.respond("/ok", { "200 OK", QString("hello 中文").toUtf8() });
    SetUrl("ok", server_.url("/ok"));
    SetUrl("gone", server_.url("/gone"));
    pennaro::test::LogCapture log;
    EXPECT_EQ(RunWaiting("return http.get(ok)"), QString("hello 中文"));
    // A 404 resumes with an empty string, not nil. Concatenating nil would raise instead.
    EXPECT_EQ(RunWaiting("return '[' .. http.get(gone) .. ']'"), "[]");
    EXPECT_TRUE(log.contains("http content: host 127.0.0.1 status 200 length 12"));
    EXPECT_TRUE(log.contains("http content: host 127.0.0.1 status 404 length 0"));
    EXPECT_EQ(server_.requestLines, (QList<QByteArray> { "GET /ok HTTP/1.1", "GET /gone HTTP/1.1" }));
}

TEST_F(Http, PostSendsPlainTextUpToTheFirstNul)
{
    server_.respond("/post", { "200 OK", "answer" });
    SetUrl("url", server_.url("/post"));
    // '\\0' is Lua's NUL escape. The body stops before it, so only "x" is sent, with
    // content-length 1.
    EXPECT_EQ(RunWaiting("return http.post(url, 'x\\0y')"), "answer");
    ASSERT_EQ(server_.requestBodies.size(), 1);
    EXPECT_EQ(server_.requestLines.first(), "POST /post HTTP/1.1");
    EXPECT_EQ(server_.requestBodies.first(), "x");
    EXPECT_EQ(server_.requestHeaders.first().value("content-type"), "text/plain");
    EXPECT_EQ(server_.requestHeaders.first().value("content-length"), "1");
}

TEST_F(Http, EachCoroutineResumesWhenItsOwnReplyArrives)
{
    server_.respond("/slow", { "200 OK", "slow" });
    server_.respond("/fast", { "200 OK", "fast" });
    // The server keeps /slow unanswered until release.
    server_.hold("/slow");
    SetUrl("slow", server_.url("/slow"));
    SetUrl("fast", server_.url("/fast"));
    // Each coroutine starts at once and suspends inside http.get. run returns "" once both have
    // yielded.
    ASSERT_EQ(state_.run("order = {}\n"
                         "for _, url in ipairs({ slow, fast }) do\n"
                         "  coroutine.wrap(function()\n"
                         "    local body = http.get(url)\n"
                         "    order[#order + 1] = body\n"
                         "  end)()\n"
                         "end"),
        "");
    // Delivers any finished replies, then reads the order the coroutines resumed in.
    auto resumed = [this] {
        pump_.RunCompletions();
        return state_.eval("return table.concat(order, ' ')");
    };
    // "fast" must arrive alone, though its request went second.
    ASSERT_TRUE(WaitUntil([&] { return resumed() == "fast"; }, 30000)) << resumed().toStdString();
    ASSERT_EQ(server_.requests.size(), 2);
    server_.release("/slow");
    EXPECT_TRUE(WaitUntil([&] { return resumed() == "fast slow"; }, 30000)) << resumed().toStdString();
}

// Outside a coroutine the call raises, yet the request goes out; its reply
// then finds nobody to resume.
TEST_F(Http, ACallOutsideACoroutine)
{
    server_.respond("/x", { "200 OK", "unread" });
    SetUrl("url", server_.url("/x"));
    struct Case
    {
        const char *call;
        const char *line;
    } cases[] = {
        { "http.get(url)", "http_get bad lua state: 0" },
        { "http.post(url, 'b')", "http_post bad lua state: 0" },
    };
    for (const Case &c : cases) {
        pennaro::test::LogCapture log;
        // The request is issued before the yield fails. The log line with state 0 then shows the
        // reply found no coroutine to resume. A fresh capture per case keeps the two lines apart.
        EXPECT_TRUE(state_.run(c.call).contains("attempt to yield from outside a coroutine")) << c.call;
        EXPECT_TRUE(WaitUntil([&] {
            pump_.RunCompletions();
            return log.contains(c.line);
        }, 30000)) << c.call;
    }
    // Both requests reached the server although neither call could return a body.
    EXPECT_EQ(server_.requests.size(), 2);
}

TEST_F(Http, OnlyWebAddressesAreFetched)
{
    QTemporaryDir dir;
    QFile local(dir.filePath("secret.txt"));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write("local secret");
    local.close();
    SetUrl("file", "file://" + local.fileName());
    // file:, qrc: and an empty address each give an empty string, for get and post alike.
    EXPECT_EQ(RunWaiting("return '[' .. http.get(file) .. http.get('qrc:/logo.ico')"
                         " .. http.post(file, 'x') .. http.get('') .. ']'"),
        "[]");
    EXPECT_TRUE(server_.requests.isEmpty());
}

TEST_F(Http, ASelfSignedServerGivesEmpty)
{
    QString error;
    // The client rejects the self-signed certificate, so no request line is recorded.
    ASSERT_TRUE(server_.useSelfSignedTls(&error)) << error.toStdString();
    server_.respond("/", { "200 OK", "must not be read" });
    SetUrl("url", server_.url("/"));
    ASSERT_TRUE(server_.url("/").startsWith("https://"));
    EXPECT_EQ(RunWaiting("return '[' .. http.get(url) .. ']'"), "[]");
    EXPECT_TRUE(server_.requests.isEmpty());
}

TEST_F(Http, AServerThatNeverAnswersResumesWithEmptyAfterTheTimeout)
{
    server_.hold("/never");
    SetUrl("url", server_.url("/never"));
    // get and post each wait out the time-out in turn, and both end empty.
    EXPECT_EQ(RunWaiting("return '[' .. http.get(url) .. http.post(url, 'b') .. ']'"), "[]");
    EXPECT_EQ(server_.requests.size(), 2);
}

TEST_F(Http, DownloadSendsNothing)
{
    server_.respond("/file", { "200 OK", "data" });
    SetUrl("url", server_.url("/file"));
    // download returns no values.
    EXPECT_EQ(state_.eval("return select('#', http.download(url, '/tmp/x'))"), "0");
    // A request would have arrived by the time this one is answered.
    SetUrl("probe", server_.url("/file"));
    EXPECT_EQ(RunWaiting("return http.get(probe)"), "data");
    EXPECT_EQ(server_.requests, QList<QByteArray> { "/file" });
}

// The log shows where a reply came from, its status and size; never a body
// (every log line reaches every extension as "lua.log").
TEST_F(Http, NoBodyInTheLogFile)
{
    // Routes messages through the log file writer for this test, and restores the previous handler
    // afterwards.
    QtMessageHandler previous = qInstallMessageHandler(&LogMessageHandler);
    server_.respond("/get", { "200 OK", "GET-REPLY-BODY-4711" });
    server_.respond("/post", { "200 OK", "POST-REPLY-BODY-4712" });
    SetUrl("get", server_.url("/get"));
    SetUrl("post", server_.url("/post"));
    EXPECT_EQ(RunWaiting("return http.get(get) .. http.post(post, 'POSTED-BODY-4713')"),
        "GET-REPLY-BODY-4711POST-REPLY-BODY-4712");
    qInstallMessageHandler(previous);
    const QByteArray file = pennaro::test::LogFileBytes();
    // "GET-REPLY-BODY-4711" is 19 bytes: 3+1+5+1+4+1+4.
    EXPECT_TRUE(file.contains("http content: host 127.0.0.1 status 200 length 19")) << file.right(2000).toStdString();
    EXPECT_FALSE(file.contains("4711"));
    EXPECT_FALSE(file.contains("4712"));
    EXPECT_FALSE(file.contains("4713"));
}

// A real extension: the reply comes back through its thread's queue.
class HttpExtension : public ScriptFixture
{
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        UseHttpClient();
    }
    void TearDown() override
    {
        // The fixture's own teardown runs while the HTTP host is still installed.
        ScriptFixture::TearDown();
        SetScriptHost({});
    }
};

TEST_F(HttpExtension, ACoroutineOfAnExtensionGetsItsReply)
{
    LoopbackHttpServer server;
    server.respond("/hello", { "200 OK", "hello" });
    // The server's address is spliced into the Lua source between single quotes.
    WriteExtension(Base("a"), "web", QByteArray(R"(
        function activate()
          coroutine.wrap(function()
            t.report('reply', http.get(')") + server.url("/hello").toUtf8() + R"('))
          end)()
        end
    )");
    Start({ Base("a") });
    ASSERT_TRUE(WaitForReports("reply", 1));
    EXPECT_EQ(ScriptRecorder::Get().values("reply"), QStringList { "hello" });
}

} // namespace
} // namespace silk::test
