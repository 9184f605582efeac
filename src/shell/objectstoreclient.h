#pragma once

#include "objectstoresettings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// How the client reaches the store; the defaults suit the real one. Tests
// point a host name at a local server and shorten the time-outs.
struct ObjectStoreClientOptions
{
    // "host:port:address" entries that replace name resolution for a host.
    QStringList resolve;
    // A CA bundle to trust instead of the system's; empty: the system's.
    QString caFile;
    long connectTimeoutMs = 10000;
    // A transfer that moves less than one byte per second for this long is
    // abandoned.
    long stallSeconds = 20;
    // The time the request is signed with; empty: now.
    std::function<QDateTime()> clock;
};

// Uploads a file as one object of the store's bucket: a signed HTTP PUT to
// https://<bucket>.<endpoint host>/<key> (see objectstoresigner.h). Plain
// http is used only when the endpoint says so and then only to a loopback
// address; certificates are always verified. The secret and the request's
// Authorization never reach the log. Synchronous, bounded by the time-outs;
// one thread at a time.
class ObjectStoreClient
{
public:
    explicit ObjectStoreClient(ObjectStoreSettings settings, ObjectStoreClientOptions options = {});

    // True exactly when the store answered 200. Anything else is logged as a
    // warning with the status and the store's error code.
    bool PutObject(const QString &key, const QString &localPath);

    // The address under which the bucket publishes the object.
    QString PublicAddress(const QString &key) const;

private:
    bool Send(const QString &key, const QByteArray &body, const QString &localPath);

    ObjectStoreSettings settings_;
    ObjectStoreClientOptions options_;
};
