#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// The program's small HTTP client: one object carries one request. The
// caller keeps the object alive (its callback usually holds a shared pointer
// to it) until the callback has run. TLS certificates are verified and
// redirects are not followed. Made and used on one thread with an event loop;
// the callback runs on that thread.
class MHttpRequest : public QObject
{
    Q_OBJECT
public:
    using DataCallback = std::function<void(const QByteArray &bytes)>;

    explicit MHttpRequest(QObject *parent = nullptr);
    ~MHttpRequest() override;

    // GET of binary data. The callback receives the whole body unchanged, or
    // empty bytes after a warning "[MHttpRequest] get data error:" when the
    // request fails (transport, TLS, or an HTTP status of 400 and above). It
    // runs exactly once for a request that finishes; a request that never
    // finishes never calls it. One call per object.
    void getData(const QString &url, DataCallback callback);

private:
    QNetworkAccessManager *manager_;
    QPointer<QNetworkReply> reply_;
};
