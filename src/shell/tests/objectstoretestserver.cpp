/*
 * Runs the object-store script under python3 as a child process over a temporary directory, and
 * builds settings, client options and settings files that point at it. The constructor can first
 * make a self-signed certificate there, then starts the script and reads its port from the first
 * line it prints. If any step fails, port_ stays 0 and started() is false. Settings() and
 * ClientOptions() both use port_, and Stored() reads the bucket's files back from the same
 * directory.
 */
#include "objectstoretestserver.h"

#include <QFile>

#include <sys/stat.h>

namespace pennaro::test {

ObjectStoreTestServer::ObjectStoreTestServer(const QString &mode)
{
    tls_ = mode == QLatin1String("tls");
    // Without a certificate the server is never started.
    if (tls_ && !MakeCertificate())
        return;
    QStringList arguments { QStringLiteral(PENNARO_OBJECTSTORE_SERVER), QStringLiteral("serve"),
        QString::fromLatin1(kKeyId), QString::fromLatin1(kSecret), dir_.path() };
    if (mode == QLatin1String("hold"))
        arguments << QStringLiteral("--hold");
    if (tls_)
        arguments << QStringLiteral("--tls") << certificate() << dir_.filePath("key.pem");
    // Only standard error goes to the test's output, so standard output stays free for the port
    // line.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!process_.waitForStarted(10000))
        return;
    // Each read waits up to 10 s; if no line comes, toInt() of the empty text gives 0.
    while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
    }
    port_ = process_.readLine().trimmed().toInt();
}

ObjectStoreTestServer::~ObjectStoreTestServer()
{
    // The child's standard input is closed first, and the child is killed only if it is still
    // running after 3 s.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

bool ObjectStoreTestServer::MakeCertificate()
{
    // The certificate names the bucket's host, the one ClientOptions maps to 127.0.0.1.
    const QString host = QStringLiteral("%1.%2").arg(ObjectStoreSettings::kDefaultBucket, kHost);
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
        { "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=" + host,
            "-addext", "subjectAltName=DNS:" + host, "-keyout", dir_.filePath("key.pem"), "-out",
            certificate() });
    return openssl.waitForFinished(60000) && openssl.exitCode() == 0;
}

ObjectStoreSettings ObjectStoreTestServer::Settings(const QString &secret) const
{
    ObjectStoreSettings settings;
    settings.endpoint
        = QStringLiteral("%1://%2:%3").arg(tls_ ? "https" : "http", kHost).arg(port_);
    settings.publicHost = QStringLiteral("pictures.example.net");
    settings.keyId = QString::fromLatin1(kKeyId);
    settings.secret = secret;
    return settings;
}

ObjectStoreClientOptions ObjectStoreTestServer::ClientOptions() const
{
    ObjectStoreClientOptions options;
    options.resolve
        << QStringLiteral("%1.%2:%3:127.0.0.1").arg(ObjectStoreSettings::kDefaultBucket, kHost).arg(port_);
    options.connectTimeoutMs = 3000;
    options.stallSeconds = 1;
    return options;
}

QByteArray ObjectStoreTestServer::Stored(const QString &key) const
{
    QFile file(dir_.filePath(QStringLiteral("%1/%2").arg(ObjectStoreSettings::kDefaultBucket, key)));
    // A missing or unreadable file yields an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ObjectStoreTestServer::WriteSettingsFile(
    const QString &path, const ObjectStoreSettings &settings, int mode)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(QStringLiteral("# the test store\nendpoint = %1\nbucket = %2\npublic_host = %3\n"
                              "access_key_id = %4\naccess_key_secret = %5\n")
                   .arg(settings.endpoint, settings.bucket, settings.publicHost, settings.keyId,
                       settings.secret)
                   .toUtf8());
    // The file is closed before chmod, so the mode applies to the finished file.
    file.close();
    ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode));
}

QString RunObjectStoreScript(const QStringList &arguments, const QByteArray &input)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(QStringLiteral("/usr/bin/python3"),
        QStringList { QStringLiteral(PENNARO_OBJECTSTORE_SERVER) } + arguments);
    // Closing input after the write lets the script see the end of it.
    script.write(input);
    script.closeWriteChannel();
    script.waitForFinished(30000);
    return QString::fromUtf8(script.readAllStandardOutput()).trimmed();
}

} // namespace pennaro::test
