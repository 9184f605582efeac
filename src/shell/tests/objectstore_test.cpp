// The object-store upload: its signature against an independent Python
// computation, the settings file and its permission check, and real PUTs to
// a local stand-in store that checks every signature and digest.
#include <gtest/gtest.h>

#include "logcapture.h"
#include "objectstoreclient.h"
#include "objectstoresettings.h"
#include "objectstoresigner.h"
#include "objectstoretestserver.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>

using pennaro::test::LogCapture;
using pennaro::test::ObjectStoreTestServer;
using pennaro::test::RunObjectStoreScript;

namespace {

// The Authorization value the test store's script computes for a request.
QString ScriptAuthorization(const ObjectStoreRequest &request, const QString &keyId,
    const QString &secret)
{
    // Headers go to the script as [name, value] pairs in their given order and case, so any
    // lowercasing, sorting, filtering or trimming has to happen in the script's own computation.
    QJsonArray headers;
    for (const auto &header : request.headers)
        headers.append(QJsonArray { QString::fromUtf8(header.first), QString::fromUtf8(header.second) });
    // The byte fields are decoded as UTF-8 for JSON, while bucket and key are already QStrings, so
    // a non-ASCII key reaches the script as text.
    const QJsonObject json { { "verb", QString::fromUtf8(request.verb) },
        { "content_md5", QString::fromUtf8(request.contentMd5) },
        { "content_type", QString::fromUtf8(request.contentType) },
        { "date", QString::fromUtf8(request.date) }, { "headers", headers },
        { "bucket", request.bucket }, { "key", request.key }, { "key_id", keyId },
        { "secret", secret } };
    // Whatever text RunObjectStoreScript returns for the "sign" command is compared verbatim with
    // ObjectStoreAuthorization's output.
    return RunObjectStoreScript({ "sign" }, QJsonDocument(json).toJson());
}

QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    // The name is taken before the QFile is destroyed at return, and destruction closes it, so
    // callers read the whole file.
    return file.fileName();
}

// Every line that would give away the secret or a signed request.
QStringList SecretLines(const LogCapture &log, const QString &secret)
{
    QStringList found;
    for (const QString &line : log.lines()) {
        // A line is flagged if it holds the secret itself, the word Authorization or the text "OSS
        // ", so an empty result means none of these reached the log.
        if (line.contains(secret) || line.contains("Authorization") || line.contains("OSS "))
            found << line;
    }
    return found;
}

} // namespace

TEST(ObjectStoreSigner, PrimitivesMatchTheirStandards)
{
    // RFC 2202 test cases 1 and 2.
    EXPECT_EQ(HmacSha1(QByteArray(20, '\x0b'), "Hi There").toHex(),
        "b617318655057264e28bc0b6fb378c8ef146be00");
    EXPECT_EQ(HmacSha1("Jefe", "what do ya want for nothing?").toHex(),
        "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    // RFC 1864: base64 of the 16 raw digest bytes, not of the hex text.
    EXPECT_EQ(ContentMd5(""), "1B2M2Y8AsgTpgAmY7PhCfg==");
    EXPECT_EQ(ContentMd5("abc"), "kAFQmDzST7DWlj99KOF/cg==");
    // RFC 7231 IMF-fixdate, in GMT whatever the zone of the time given.
    const QDateTime when(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC);
    EXPECT_EQ(HttpDate(when), "Sun, 06 Nov 1994 08:49:37 GMT");
    // The same instant shown at UTC-5 reads 03:49:37 locally, so HttpDate must convert back to UTC
    // to give the identical string.
    EXPECT_EQ(HttpDate(when.toOffsetFromUtc(-5 * 3600)), "Sun, 06 Nov 1994 08:49:37 GMT");
}

TEST(ObjectStoreSigner, SignsFixedRequestsAsTheStoreComputes)
{
    ObjectStoreRequest plain;
    plain.verb = "PUT";
    plain.contentMd5 = ContentMd5("picture bytes");
    plain.contentType = "image/png";
    plain.date = "Sat, 12 Dec 2026 10:00:00 GMT";
    plain.bucket = "corvane";
    plain.key = "markdown/0123456789abcdef0123456789abcdef.png";

    ObjectStoreRequest withHeaders = plain;
    // Mixed case, out of order and a header that is not signed.
    withHeaders.headers = { { "X-OSS-Meta-Zeta", " last " }, { "x-oss-acl", "public-read" },
        { "Cache-Control", "no-cache" } };
    // The key has non-ASCII characters and a space; the expectation below shows it is signed as
    // raw UTF-8, not percent-encoded.
    withHeaders.key = QStringLiteral("markdown/图 片.png");

    ObjectStoreRequest empty;
    empty.verb = "PUT";
    empty.bucket = "corvane";
    empty.key = "k";

    // The empty request has no MD5, type, date or headers, so its string to sign keeps the blank
    // lines between fields.
    for (const ObjectStoreRequest &request : { plain, withHeaders, empty }) {
        // The secret holds '/', '+' and '=', so any escaping or mangling of it changes the
        // signature.
        const QByteArray ours = ObjectStoreAuthorization("LTAIkeyid", "s3cr3t/+=", request);
        // On a mismatch the string to sign is printed to show which part differs.
        EXPECT_EQ(QString::fromLatin1(ours), ScriptAuthorization(request, "LTAIkeyid", "s3cr3t/+="))
            << ObjectStoreStringToSign(request).constData();
    }
    // Only x-oss- headers are signed, lowercased, sorted by name and with the value trimmed ("
    // last " becomes "last"); Cache-Control is dropped, and the resource is "/bucket/key".
    EXPECT_EQ(ObjectStoreStringToSign(withHeaders),
        QByteArray("PUT\n") + withHeaders.contentMd5
            + "\nimage/png\nSat, 12 Dec 2026 10:00:00 GMT\nx-oss-acl:public-read\nx-oss-meta-zeta:last\n"
            + QStringLiteral("/corvane/markdown/图 片.png").toUtf8());
}

TEST(ObjectStoreSettings, ParsesTheFileAndFillsDefaults)
{
    QString why;
    // Comment and blank lines are skipped, keys and values are trimmed, and only the first '='
    // splits, so " a=b " yields the secret "a=b".
    const auto settings = ObjectStoreSettings::Parse("# store\n\n endpoint = https://oss.example.net \n"
                                                     "access_key_id=id\naccess_key_secret = a=b \n",
        &why);
    ASSERT_TRUE(settings) << why.toStdString();
    EXPECT_EQ(settings->endpoint, "https://oss.example.net");
    // With no bucket line the bucket defaults to "corvane".
    EXPECT_EQ(settings->bucket, "corvane");
    // The public host is the bucket, a dot, and the endpoint's host without its scheme.
    EXPECT_EQ(settings->publicHost, "corvane.oss.example.net");
    EXPECT_EQ(settings->keyId, "id");
    EXPECT_EQ(settings->secret, "a=b");

    // A missing secret and an explicitly empty bucket both report "must be set"; a line without
    // '=' and a misspelled key each report their line number.
    const std::pair<QByteArray, const char *> refused[] = {
        { "endpoint = e\naccess_key_id = id\n", "must be set" },
        { "endpoint = e\naccess_key_id = id\naccess_key_secret = s\nbucket =\n", "must be set" },
        { "endpoint = e\naccess_key_id = id\nthe-secret-typed-alone\n", "line 3" },
        { "endpoint = e\nacess_key_secret = s\n", "line 2" },
    };
    for (const auto &[text, reason] : refused) {
        why.clear();
        EXPECT_FALSE(ObjectStoreSettings::Parse(text, &why)) << text.constData();
        EXPECT_TRUE(why.contains(reason)) << why.toStdString();
        // The message must not echo an offending line, since a secret typed alone would otherwise
        // be copied into it.
        EXPECT_FALSE(why.contains("the-secret-typed-alone"));
    }
}

TEST(ObjectStoreSettings, UsesOnlyAFileOfTheUserAlone)
{
    // cleanPath removes a trailing slash from the variable, so the prefix has exactly one slash
    // before "pennaro".
    EXPECT_TRUE(ObjectStoreSettings::DefaultPath().startsWith(
        QDir::cleanPath(qEnvironmentVariable("XDG_CONFIG_HOME")) + "/pennaro/"));
    QTemporaryDir dir;
    ObjectStoreSettings settings;
    settings.endpoint = "https://oss.example.net";
    settings.keyId = "id";
    settings.secret = "secret";
    const QString path = dir.filePath("objectstore.conf");
    QString why;
    // A path with no file behind it is refused.
    EXPECT_FALSE(ObjectStoreSettings::Load(path, &why));

    // Only modes without group or other bits load: 0600 and read-only 0400 pass, while 0644, 0640
    // and 0602 each open the file to someone else.
    const std::pair<int, bool> modes[] = { { 0600, true }, { 0400, true }, { 0644, false },
        { 0640, false }, { 0602, false } };
    for (const auto &[mode, used] : modes) {
        ObjectStoreTestServer::WriteSettingsFile(path, settings, mode);
        why.clear();
        // std::oct prints a failing mode as octal, so 0644 appears as 644.
        EXPECT_EQ(bool(ObjectStoreSettings::Load(path, &why)), used) << std::oct << mode;
        if (!used) {
            EXPECT_TRUE(why.contains("0600")) << why.toStdString();
        }
    }
    // A link could point at another user's file, or swap between check and read.
    ObjectStoreTestServer::WriteSettingsFile(path, settings, 0600);
    ASSERT_TRUE(QFile::link(path, dir.filePath("link.conf")));
    // The link points at a valid 0600 file, so the refusal must come from the path being a link.
    EXPECT_FALSE(ObjectStoreSettings::Load(dir.filePath("link.conf"), &why));
}

TEST(ObjectStoreClient, UploadsTheFileAsTheStoreChecksIt)
{
    ObjectStoreTestServer server;
    ASSERT_TRUE(server.started());
    QTemporaryDir dir;
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    // The 8-byte prefix plus 100000 filler bytes gives a 100008-byte body of non-text bytes that
    // must arrive unchanged.
    bytes += QByteArray(100000, '\xab');
    const QString path = WriteFile(dir, "picture.png", bytes);
    // The capture starts before the client exists, so it records everything the upload logs.
    LogCapture log;

    ObjectStoreClient client(server.Settings(), server.ClientOptions());
    ASSERT_TRUE(client.PutObject("markdown/picture.png", path));
    EXPECT_EQ(server.Stored("markdown/picture.png"), bytes);
    // The public address comes from the settings' public host, not from the endpoint the upload
    // went to.
    EXPECT_EQ(client.PublicAddress("markdown/picture.png"),
        "https://pictures.example.net/markdown/picture.png");
    EXPECT_EQ(SecretLines(log, ObjectStoreTestServer::kSecret), QStringList());
}

TEST(ObjectStoreClient, SignsWithTheInjectedClock)
{
    ObjectStoreTestServer server;
    ASSERT_TRUE(server.started());
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "note.txt", "text");
    ObjectStoreClientOptions options = server.ClientOptions();
    // A fixed instant replaces the clock, so the Date header the store sees is the one produced
    // from this value.
    options.clock = [] { return QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC); };
    // The store does not check the time here; it checks that the Date sent is
    // the Date signed.
    EXPECT_TRUE(ObjectStoreClient(server.Settings(), options).PutObject("k/note.txt", path));
    EXPECT_EQ(server.Stored("k/note.txt"), "text");
}

TEST(ObjectStoreClient, EveryFailureIsFalseWithOneWarningAndNoSecret)
{
    ObjectStoreTestServer server;
    ObjectStoreTestServer holding("hold");
    ObjectStoreTestServer tls("tls");
    ASSERT_TRUE(server.started() && holding.started() && tls.started());
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "p.png", "png bytes");

    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    ObjectStoreSettings refusedSettings = server.Settings();
    // The port comes from a server that is closed just after, so connecting there is refused.
    refusedSettings.endpoint = QStringLiteral("http://store.test:%1").arg(closed.serverPort());
    ObjectStoreClientOptions refusedOptions = server.ClientOptions();
    // The bucket-prefixed store host is pointed at loopback on that closed port.
    refusedOptions.resolve = QStringList { QStringLiteral("corvane.store.test:%1:127.0.0.1").arg(closed.serverPort()) };
    closed.close();

    ObjectStoreClientOptions remoteHttp = server.ClientOptions();
    // The store host is pointed at a non-loopback address over plain http, while the port stays
    // the real server's.
    remoteHttp.resolve = QStringList { QStringLiteral("corvane.store.test:%1:192.0.2.1").arg(server.port()) };

    struct Case
    {
        const char *name;
        ObjectStoreSettings settings;
        ObjectStoreClientOptions options;
        const char *warning;
    };
    // Only the wrong secret reaches a working store, which names its status and error code; the
    // others report a transport failure.
    const Case cases[] = {
        { "wrong secret", server.Settings("notTheSecret"), server.ClientOptions(),
            "status 403 code SignatureDoesNotMatch" },
        { "refused", refusedSettings, refusedOptions, "failed:" },
        { "held", holding.Settings(), holding.ClientOptions(), "failed:" },
        { "self-signed", tls.Settings(), tls.ClientOptions(), "failed:" },
        { "plain http off this machine", server.Settings(), remoteHttp, "failed:" },
    };
    for (const Case &c : cases) {
        // A fresh capture per case keeps the one-warning count from accumulating across cases.
        LogCapture log;
        EXPECT_FALSE(ObjectStoreClient(c.settings, c.options).PutObject("markdown/p.png", path))
            << c.name;
        EXPECT_EQ(log.count("[ObjectStore]"), 1) << c.name << log.lines().join("\n").toStdString();
        EXPECT_TRUE(log.contains(c.warning)) << c.name << log.lines().join("\n").toStdString();
        EXPECT_EQ(SecretLines(log, ObjectStoreTestServer::kSecret), QStringList()) << c.name;
    }
    // None of the failing cases left an object on the main server.
    EXPECT_TRUE(server.Stored("markdown/p.png").isEmpty());

    // The same https store is used once its certificate is trusted.
    ObjectStoreClientOptions trusted = tls.ClientOptions();
    // Trusting the test certificate through caFile turns the self-signed failure into success, so
    // that failure came from certificate verification.
    trusted.caFile = tls.certificate();
    EXPECT_TRUE(ObjectStoreClient(tls.Settings(), trusted).PutObject("markdown/p.png", path));
    EXPECT_EQ(tls.Stored("markdown/p.png"), "png bytes");
}
