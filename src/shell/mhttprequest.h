#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The program's small HTTP client: one object carries one request. The
// caller keeps the object alive (its callback usually holds a shared pointer
// to it) until the callback has run. Made and used on one thread with an
// event loop; the callback runs on that thread, from the event loop, exactly
// once per request.
//
// Every request: only http and https addresses (anything else is refused
// with one warning and one empty callback, so a page or a script cannot make
// it read local files or resources); TLS certificates are verified;
// redirects are not followed (the redirect's own answer is delivered);
// a request that moves no bytes for timeout() ms is aborted, so a silent
// server still gets its callback. The log shows the address without its
// query and user part, and never a body.
//
// Failures (refused address, transport, TLS, time-out, an HTTP status of 400
// and above) log one warning with the operation's prefix ("[MHttpRequest]
// get error:", "... get data error:", "... post error:") and call the
// callback with an empty value.
class MHttpRequest : public QObject
{
    Q_OBJECT
public:
    using DataCallback = std::function<void(const QByteArray &bytes)>;
    using TextCallback = std::function<void(const QString &text)>;

    // The text answer with the HTTP status (see httpStatus()).
    using StatusCallback = std::function<void(int status, const QString &text)>;

    static constexpr int kDefaultTimeoutMs = 10000;

    // One GET or POST on a fresh object without parent, which its callback
    // keeps alive until it has run: start it and forget it. UI thread.
    static void Get(const QString &url, int timeoutMs, StatusCallback callback);
    static void Post(const QString &url, const QString &body, int timeoutMs, StatusCallback callback);

    explicit MHttpRequest(QObject *parent = nullptr);
    ~MHttpRequest() override;

    // GET; the body is decoded as UTF-8.
    void get(const QString &url, TextCallback callback);
    // GET of binary data; the body is passed unchanged.
    void getData(const QString &url, DataCallback callback);
    // POST of `body` as "text/plain": its UTF-8 bytes up to the first NUL,
    // with a matching "Content-Length". The reply is decoded as UTF-8.
    void post(const QString &url, const QString &body, TextCallback callback);

    // The HTTP status of the answer (a 404 too); 0 before it and when none
    // came (refused address, transport, TLS, time-out). Callbacks may read it.
    int httpStatus() const { return httpStatus_; }

    // Milliseconds without any bytes moving before the request is aborted.
    // Applies to requests started afterwards.
    int timeout() const { return timeoutMs_; }
    void setTimeout(int ms) { timeoutMs_ = ms; }

private:
    struct Operation;
    void start(const Operation &op, const QString &url, const QByteArray *payload,
        DataCallback callback);
    void fail(const Operation &op, const QString &reason, DataCallback callback);
    void finish(const Operation &op, QNetworkReply *reply, const DataCallback &callback);

    QNetworkAccessManager *manager_;
    QPointer<QNetworkReply> reply_;
    int timeoutMs_ = kDefaultTimeoutMs;
    int httpStatus_ = 0;
};
