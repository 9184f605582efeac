#pragma once

// The stand-in object store of objectstore_server.py, run as a child process
// on 127.0.0.1 for the life of the object, and the settings that point the
// client at it.
#include "objectstoreclient.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace pennaro::test {

class ObjectStoreTestServer
{
public:
    static constexpr const char *kKeyId = "LTtestKeyId00001";
    static constexpr const char *kSecret = "testSecret0123456789abcdefghij";
    static constexpr const char *kHost = "store.test";

    // "" for plain http; "hold" for a server that never answers; "tls" for
    // https with a self-signed certificate for the bucket's host.
    explicit ObjectStoreTestServer(const QString &mode = QString());
    ~ObjectStoreTestServer();

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    // The self-signed certificate of "tls".
    QString certificate() const { return dir_.filePath("cert.pem"); }

    // Settings for this server under the host name kHost, with this secret.
    ObjectStoreSettings Settings(const QString &secret = QString::fromLatin1(kSecret)) const;
    // Options that resolve the bucket's host to 127.0.0.1, with short
    // time-outs.
    ObjectStoreClientOptions ClientOptions() const;
    // The body kept for the key of the bucket; empty when none arrived.
    QByteArray Stored(const QString &key) const;
    // Writes settings as a file of the given mode.
    static void WriteSettingsFile(const QString &path, const ObjectStoreSettings &settings, int mode);

private:
    bool MakeCertificate();

    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
    bool tls_ = false;
};

// Runs objectstore_server.py with the arguments and standard input; its
// standard output, trimmed.
QString RunObjectStoreScript(const QStringList &arguments, const QByteArray &input);

} // namespace pennaro::test
