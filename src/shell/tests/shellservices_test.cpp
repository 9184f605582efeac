// The small services of the shell that other subsystems call: the MD5 text,
// start at login through the autostart directory, and the HTTP download
// against a real server on 127.0.0.1.
#include <gtest/gtest.h>

#include "launchatlogin.h"
#include "logcapture.h"
#include "md5hex.h"
#include "mhttprequest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <memory>
#include <optional>

TEST(Md5Hex, MatchesTheRfcTestSuite)
{
    const std::pair<QByteArray, QString> cases[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "a", "0cc175b9c0f1b6a831c399e269772661" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
            "57edf4a22be3c955ac49da2e2107b67a" },
        { QByteArray("\0\xff", 2), "d07d34efac6328007ad67c7e0a985e00" },
    };
    for (const auto &[input, digest] : cases)
        EXPECT_EQ(Md5Hex(input), digest) << input.toHex().constData();
}

TEST(LaunchAtLogin, EntryFollowsTheSwitchAndAForeignEntryCountsAsOn)
{
    const QString entry = LaunchAtLoginEntryPath();
    EXPECT_TRUE(entry.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/"));
    EXPECT_FALSE(GetLaunchAtLoginStatus());

    SetLaunchAtLoginStatus(true);
    EXPECT_TRUE(GetLaunchAtLoginStatus());
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_TRUE(text.contains("\nExec=\"" + QCoreApplication::applicationFilePath() + "\"\n"));

    SetLaunchAtLoginStatus(false);
    EXPECT_FALSE(GetLaunchAtLoginStatus());
    EXPECT_FALSE(QFileInfo::exists(entry));

    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nExec=/elsewhere\n");
    file.close();
    EXPECT_TRUE(GetLaunchAtLoginStatus());
}

namespace {

// desktop-file-validate's complaints about an entry file; empty when it
// accepts it.
QString ValidatorComplaints(const QString &path)
{
    QProcess validator;
    validator.setProcessChannelMode(QProcess::MergedChannels);
    validator.start("desktop-file-validate", { path });
    if (!validator.waitForFinished(30000))
        return "desktop-file-validate did not run: " + validator.errorString();
    const QString output = QString::fromUtf8(validator.readAll());
    if (validator.exitStatus() != QProcess::NormalExit || validator.exitCode() != 0)
        return output.isEmpty() ? QString("rejected without a message") : output;
    return output;
}

// The program an Exec value of one quoted argument runs, decoded as a
// launcher does: string escapes, then field codes, then the quoting.
QString ExecProgram(const QString &exec)
{
    QString value;
    for (int i = 0; i < exec.size(); ++i)
        value += (exec[i] == '\\' && i + 1 < exec.size() && exec[i + 1] == '\\') ? exec[i++]
                                                                                 : exec[i];
    value.replace("%%", "%");
    if (value.size() < 2 || !value.startsWith('"') || !value.endsWith('"'))
        return QString();
    QString program;
    for (int i = 1; i + 1 < value.size(); ++i)
        program += (value[i] == '\\' && i + 2 < value.size()) ? value[++i] : value[i];
    return program;
}

QString EntryValue(const QString &entry, const QString &key)
{
    for (const QString &line : entry.split('\n')) {
        if (line.startsWith(key + "="))
            return line.mid(key.size() + 1);
    }
    return QString();
}

} // namespace

TEST(LaunchAtLogin, TheWrittenEntryPassesTheValidator)
{
    SetLaunchAtLoginStatus(true);
    EXPECT_EQ(ValidatorComplaints(LaunchAtLoginEntryPath()), QString());
    SetLaunchAtLoginStatus(false);
}

TEST(LaunchAtLogin, AnyProgramPathIsQuotedAsOneArgument)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString paths[] = { "/usr/bin/pennaro", "/opt/my apps/pennaro", "/a \"quoted\"/p",
        "/cost $HOME/`id`/p", "/back\\slash\\\\two/p", "/100%/p %f %%", "/中文 目录/p" };
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        const QString text = LaunchAtLoginEntryText(path);
        EXPECT_EQ(ExecProgram(EntryValue(text, "Exec")), path);
        const QString file = dir.filePath("check.desktop");
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.toUtf8());
        out.close();
        EXPECT_EQ(ValidatorComplaints(file), QString());
    }
}

namespace {

// Answers every request on 127.0.0.1 with one fixed HTTP response.
class OneAnswerServer
{
public:
    explicit OneAnswerServer(QByteArray response)
        : response_(std::move(response))
    {
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            QTcpSocket *socket = server_.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                request_ += socket->readAll();
                if (request_.contains("\r\n\r\n")) {
                    socket->write(response_);
                    socket->disconnectFromHost();
                }
            });
        });
        server_.listen(QHostAddress::LocalHost);
    }
    QString Url(const QString &path) const
    {
        return QString("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    QByteArray request() const { return request_; }

private:
    QTcpServer server_;
    QByteArray response_;
    QByteArray request_;
};

QByteArray Response(const QByteArray &status, const QByteArray &body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
}

// Runs one download; the bytes the callback got, or nothing when it never ran.
std::optional<QByteArray> Download(const QString &url, int *calls)
{
    std::optional<QByteArray> result;
    auto request = std::make_shared<MHttpRequest>();
    request->getData(url, [&result, calls, request](const QByteArray &bytes) mutable {
        ++*calls;
        result = bytes;
        request.reset(); // the caller's last reference goes inside the callback
    });
    request.reset();
    // Also wait a little past the first call for a second one that must not come.
    if (QTest::qWaitFor([&] { return result.has_value(); }, 10000))
        QTest::qWait(50);
    return result;
}

} // namespace

TEST(MHttpRequest, DeliversTheWholeBodyUnchanged)
{
    const QByteArray body("\x89PNG\r\n\x1a\n\0binary", 16);
    OneAnswerServer server(Response("200 OK", body));
    pennaro::test::LogCapture log;
    int calls = 0;
    const std::optional<QByteArray> got = Download(server.Url("/picture.png"), &calls);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, body);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(server.request().startsWith("GET /picture.png HTTP/1.1\r\n"));
    EXPECT_TRUE(log.contains("[MHttpRequest] get data url: \"" + server.Url("/picture.png")));
}

TEST(MHttpRequest, FailuresEndInOneEmptyCallbackAndAWarning)
{
    OneAnswerServer not_found(Response("404 Not Found", "<html>missing</html>"));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString refused = QString("http://127.0.0.1:%1/x").arg(closed.serverPort());
    closed.close();
    const QString urls[] = { not_found.Url("/gone.png"), refused, "not a url at all" };
    for (const QString &url : urls) {
        pennaro::test::LogCapture log;
        int calls = 0;
        const std::optional<QByteArray> got = Download(url, &calls);
        ASSERT_TRUE(got.has_value()) << url.toStdString();
        EXPECT_TRUE(got->isEmpty()) << url.toStdString();
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(log.contains("[MHttpRequest] get data error:")) << url.toStdString();
    }
}
