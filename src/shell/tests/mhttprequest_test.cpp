// The HTTP client against real servers on 127.0.0.1: plain HTTP for answers,
// errors, redirects and a server that never answers, and a TLS server with a
// self-signed certificate made with openssl for this run.
#include <gtest/gtest.h>

#include "logcapture.h"
#include "mhttprequest.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <memory>
#include <optional>

namespace {

// Reads one whole request (headers and a body of Content-Length bytes) and
// answers it with a fixed response, or keeps silent when the response is
// empty. TLS connections when given a certificate and key.
class OneAnswerServer : public QTcpServer
{
public:
    explicit OneAnswerServer(QByteArray response)
        : response_(std::move(response))
    {
        // Port 0 is implied, so the system picks a free port and Url reads it back through
        // serverPort(). The result of listen is not checked.
        listen(QHostAddress::LocalHost);
    }
    void useTls(const QSslCertificate &certificate, const QSslKey &key)
    {
        certificate_ = certificate;
        key_ = key;
    }
    QString Url(const QString &path) const
    {
        // The scheme follows whether a certificate is set, so useTls must be called before Url for
        // the address to say https.
        return QString("%1://127.0.0.1:%2%3")
            .arg(certificate_.isNull() ? "http" : "https")
            .arg(serverPort())
            .arg(path);
    }
    QByteArray request() const { return request_; }
    bool connected() const { return connected_; }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // The flag is set as soon as a connection is accepted, before any bytes arrive. The TLS
        // test relies on this because no plaintext request ever reaches it.
        connected_ = true;
        // A QSslSocket serves plain HTTP too. Without startServerEncryption it passes bytes
        // through unencrypted. With encryption, readyRead delivers only decrypted data.
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // One request can arrive over several readyRead signals, so bytes accumulate in
            // request_. That buffer is shared by every connection to this server.
            request_ += socket->readAll();
            // An empty response means the server never answers, which lets the timeout test run
            // against it. Closing after the write matches the "Connection: close" header in
            // Response.
            if (CompleteRequest() && !response_.isEmpty()) {
                socket->write(response_);
                socket->disconnectFromHost();
            }
        });
        if (!certificate_.isNull()) {
            socket->setLocalCertificate(certificate_);
            socket->setPrivateKey(key_);
            socket->startServerEncryption();
        }
    }

private:
    // For example, "POST ...\r\nContent-Length: 13\r\n\r\nthe page text" has its blank line at
    // end. The length header gives 13, and size - (end + 4) = 13, so the request is complete.
    // Without a length header the length stays 0, so a GET is complete once its headers end.
    bool CompleteRequest() const
    {
        const int end = request_.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        qint64 length = 0;
        for (const QByteArray &line : request_.left(end).split('\n')) {
            // "content-length:" is 15 characters long. Splitting on '\n' leaves a trailing '\r',
            // which trimmed() removes.
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        return request_.size() - (end + 4) >= length;
    }

    QByteArray response_;
    QByteArray request_;
    QSslCertificate certificate_;
    QSslKey key_;
    bool connected_ = false;
};

QByteArray Response(const QByteArray &status, const QByteArray &body,
    const QByteArray &extra = QByteArray())
{
    // Content-Length is taken from body.size(), so binary bodies and embedded NULs are counted.
    // Any extra header text must end with its own "\r\n".
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\n" + extra + "Connection: close\r\n\r\n" + body;
}

QByteArray BodyOf(const QByteArray &request)
{
    return request.mid(request.indexOf("\r\n\r\n") + 4);
}

// Runs one request; what the callback got, or nothing when it never ran.
// The object's last reference goes inside the callback, as callers do it.
template <typename Value, typename Start>
std::optional<Value> RunRequest(Start start, int *calls, int timeoutMs = 10000)
{
    std::optional<Value> result;
    // The callback holds its own copy of the pointer. After the outer reset, that copy is the only
    // owner, so the object stays alive until the callback drops it. The lambda is mutable so that
    // the copy can be reset.
    auto request = std::make_shared<MHttpRequest>();
    start(*request, [&result, calls, request](const Value &value) mutable {
        // Invocations are counted so tests can require exactly one.
        ++*calls;
        result = value;
        request.reset();
    });
    request.reset();
    // Also wait a little past the first call for a second one that must not come.
    if (QTest::qWaitFor([&] { return result.has_value(); }, timeoutMs))
        QTest::qWait(50);
    return result;
}

std::optional<QByteArray> Download(const QString &url, int *calls)
{
    return RunRequest<QByteArray>([&](MHttpRequest &r, auto done) { r.getData(url, done); }, calls);
}

std::optional<QString> Get(const QString &url, int *calls)
{
    return RunRequest<QString>([&](MHttpRequest &r, auto done) { r.get(url, done); }, calls);
}

std::optional<QString> Post(const QString &url, const QString &body, int *calls)
{
    return RunRequest<QString>([&](MHttpRequest &r, auto done) { r.post(url, body, done); }, calls);
}

} // namespace

TEST(MHttpRequest, DeliversTheWholeBodyUnchanged)
{
    // The explicit size keeps the bytes after the embedded NUL. Without it, construction from a C
    // string would stop at that NUL.
    const QByteArray body("\x89PNG\r\n\x1a\n\0binary", 16);
    OneAnswerServer server(Response("200 OK", body));
    pennaro::test::LogCapture log;
    int calls = 0;
    const std::optional<QByteArray> got = Download(server.Url("/picture.png"), &calls);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, body);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(server.request().startsWith("GET /picture.png HTTP/1.1\r\n"));
    // The closing quote is left out, so only the logged prefix up to the URL is checked.
    EXPECT_TRUE(log.contains("[MHttpRequest] get data url: \"" + server.Url("/picture.png")));
}

TEST(MHttpRequest, GetDecodesTheBodyAsUtf8)
{
    OneAnswerServer server(Response("200 OK", QString("grüße 你好").toUtf8()));
    int calls = 0;
    const std::optional<QString> got = Get(server.Url("/text"), &calls);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, QString("grüße 你好"));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(server.request().startsWith("GET /text HTTP/1.1\r\n"));
}

TEST(MHttpRequest, PostSendsPlainTextUpToTheFirstNulWithItsLength)
{
    struct Case
    {
        QString body;
        QByteArray sent;
    };
    const Case cases[] = {
        { QString("añb"), "a\xc3\xb1" "b" },
        { QString("before") + QChar(0) + "after", "before" },
        { QString(), "" },
        { QString(QChar(0)) + "all hidden", "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sent.toStdString());
        OneAnswerServer server(Response("200 OK", QString("réponse").toUtf8()));
        int calls = 0;
        const std::optional<QString> got = Post(server.Url("/post"), c.body, &calls);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, QString("réponse"));
        EXPECT_EQ(calls, 1);
        const QByteArray request = server.request();
        EXPECT_TRUE(request.startsWith("POST /post HTTP/1.1\r\n"));
        EXPECT_TRUE(request.contains("\r\nContent-Type: text/plain\r\n"));
        EXPECT_TRUE(request.contains("\r\nContent-Length: " + QByteArray::number(c.sent.size()) + "\r\n"));
        EXPECT_EQ(BodyOf(request), c.sent);
    }
}

TEST(MHttpRequest, FailuresEndInOneEmptyCallbackAndAWarning)
{
    OneAnswerServer not_found(Response("404 Not Found", "<html>missing</html>"));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // Listening and then closing gives a port on which nothing accepts, so the connection is
    // refused.
    const QString refused = QString("http://127.0.0.1:%1/x").arg(closed.serverPort());
    closed.close();
    // Three failures: an HTTP error status whose body is not empty, a refused connection, and a
    // string that is not a URL. Each is tried with all three operations, nine runs in all.
    const QString urls[] = { not_found.Url("/gone.png"), refused, "not a url at all" };
    for (const QString &url : urls) {
        SCOPED_TRACE(url.toStdString());
        for (const char *operation : { "get", "get data", "post" }) {
            SCOPED_TRACE(operation);
            pennaro::test::LogCapture log;
            int calls = 0;
            std::optional<QString> text;
            if (QByteArray(operation) == "get data") {
                const std::optional<QByteArray> got = Download(url, &calls);
                // The byte result is converted to text so that all three operations share the same
                // checks.
                text = got ? std::optional<QString>(QString::fromUtf8(*got)) : std::nullopt;
            } else {
                text = QByteArray(operation) == "get" ? Get(url, &calls) : Post(url, "body", &calls);
            }
            ASSERT_TRUE(text.has_value());
            EXPECT_TRUE(text->isEmpty());
            EXPECT_EQ(calls, 1);
            // Each operation logs under its own name, such as "get data error:", and exactly one
            // warning is expected.
            EXPECT_EQ(log.count(QString("[MHttpRequest] %1 error:").arg(operation)), 1);
        }
    }
}

TEST(MHttpRequest, ARedirectIsDeliveredNotFollowed)
{
    OneAnswerServer target(Response("200 OK", "the target"));
    OneAnswerServer server(Response("302 Found", "moved",
        "Location: " + target.Url("/there").toUtf8() + "\r\n"));
    int calls = 0;
    const std::optional<QString> got = Get(server.Url("/here"), &calls);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, QString("moved"));
    EXPECT_EQ(calls, 1);
    // The target was never contacted, which shows the Location header was not followed.
    EXPECT_FALSE(target.connected());
}

TEST(MHttpRequest, ASilentServerStillGetsOneEmptyCallbackAfterTheTimeout)
{
    // Braces avoid the declaration reading of silent(QByteArray()), which would declare a function
    // instead of a server.
    OneAnswerServer silent{ QByteArray() };
    pennaro::test::LogCapture log;
    int calls = 0;
    const std::optional<QString> got = RunRequest<QString>(
        [&](MHttpRequest &r, auto done) {
            EXPECT_EQ(r.timeout(), MHttpRequest::kDefaultTimeoutMs);
            // The timeout is lowered so it expires well inside the 5000 ms wait.
            r.setTimeout(300);
            r.get(silent.Url("/wait"), done);
        },
        &calls, 5000);
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->isEmpty());
    EXPECT_EQ(calls, 1);
    // The request did reach the server, so the empty result comes from the timeout and not from a
    // failed connection.
    EXPECT_TRUE(silent.request().startsWith("GET /wait "));
    EXPECT_EQ(log.count("[MHttpRequest] get error:"), 1);
}

TEST(MHttpRequest, OnlyWebAddressesAreFetched)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile local(dir.filePath("secret.txt"));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write("local secret");
    local.close();
    // The file URL names a real file with content, so an empty result shows it was refused rather
    // than unreadable.
    const QString urls[] = { "file://" + local.fileName(), "qrc:/logo.ico", "ftp://127.0.0.1/x",
        "data:text/plain,hello" };
    for (const QString &url : urls) {
        SCOPED_TRACE(url.toStdString());
        pennaro::test::LogCapture log;
        int calls = 0;
        const std::optional<QString> got = Get(url, &calls);
        ASSERT_TRUE(got.has_value());
        EXPECT_TRUE(got->isEmpty());
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(log.count("[MHttpRequest] get error:"), 1);
    }
}

TEST(MHttpRequest, ASelfSignedServerIsRefused)
{
    ASSERT_TRUE(QSslSocket::supportsSsl());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start("openssl", { "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
        "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", dir.filePath("key.pem"),
        "-out", dir.filePath("cert.pem") });
    // waitForFinished also returns false when the process cannot start, for example when openssl
    // is not on PATH. The error string says which.
    ASSERT_TRUE(openssl.waitForFinished(60000)) << openssl.errorString().toStdString();
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAll().toStdString();
    QFile certFile(dir.filePath("cert.pem")), keyFile(dir.filePath("key.pem"));
    ASSERT_TRUE(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    const QSslCertificate certificate(certFile.readAll(), QSsl::Pem);
    const QSslKey key(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
    ASSERT_FALSE(certificate.isNull());
    ASSERT_FALSE(key.isNull());

    OneAnswerServer server(Response("200 OK", "must not be read"));
    server.useTls(certificate, key);
    pennaro::test::LogCapture log;
    int calls = 0;
    const std::optional<QString> got = Get(server.Url("/"), &calls);
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->isEmpty());
    EXPECT_EQ(calls, 1);
    // A connection was made, yet no GET reached the server's decrypted stream, so the client gave
    // up during the handshake.
    EXPECT_TRUE(server.connected());
    EXPECT_EQ(log.count("[MHttpRequest] get error:"), 1);
    EXPECT_FALSE(server.request().contains("GET"));
}

TEST(MHttpRequest, TheLogShowsNeitherQueryNorBody)
{
    OneAnswerServer server(Response("200 OK", "reply text"));
    pennaro::test::LogCapture log;
    int calls = 0;
    const QString url = server.Url("/api?token=hunter2");
    ASSERT_TRUE(Post(url, "the page text", &calls).has_value());
    EXPECT_TRUE(server.request().startsWith("POST /api?token=hunter2 HTTP/1.1\r\n"));
    // The logged URL lacks the query, and the body appears only as its length: "the page text" has
    // 13 characters.
    EXPECT_TRUE(log.contains("[MHttpRequest] post url: \"" + server.Url("/api") + "\" length 13"));
    const QString all = log.lines().join('\n');
    EXPECT_FALSE(all.contains("hunter2"));
    EXPECT_FALSE(all.contains("the page text"));
    EXPECT_FALSE(all.contains("reply text"));
}

TEST(MHttpRequest, ASecondRequestOnOneObjectIsRefused)
{
    OneAnswerServer server(Response("200 OK", "first"));
    MHttpRequest request;
    QStringList answers;
    request.get(server.Url("/a"), [&](const QString &text) { answers << text; });
    // The second request is issued before the first has finished.
    request.get(server.Url("/b"), [&](const QString &text) { answers << "second:" + text; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 2; }, 10000));
    QTest::qWait(50);
    // The extra wait catches a third callback that must not come.
    EXPECT_EQ(answers.size(), 2);
    EXPECT_TRUE(answers.contains("first"));
    // The two callbacks may arrive in either order, so contains is used. The refused request's
    // text is empty.
    EXPECT_TRUE(answers.contains("second:"));
}
