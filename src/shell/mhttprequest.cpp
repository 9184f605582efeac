/*
 * Runs one HTTP request per MHttpRequest object. get, getData and post each pass a static pair of
 * log prefixes to start, which logs, checks the object and address, builds the request and
 * connects the reply's finished signal to finish. A refused request goes to fail, which delivers
 * an empty answer through the event loop instead. finish records the status, reads the body,
 * schedules the reply and manager for deletion and nulls manager_, so any later start on the same
 * object is refused. The static Get and Post wrap all this in StartOwned, whose callback holds the
 * object's shared pointer.
 */
#include "mhttprequest.h"

#include <QDebug>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

// Instances are function-local statics, so the reference that start's connection lambda keeps
// stays valid after the call returns.
struct MHttpRequest::Operation
{
    const char *urlLine;
    const char *errorPrefix;
};

namespace {

// The address as the log may show it: queries and user parts can carry
// tokens, so only scheme, host, port and path are written.
QString LoggedUrl(const QUrl &url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

bool IsWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == "http" || scheme == "https");
}

QByteArray UpToFirstNul(const QString &text)
{
    // Example: "ab" + NUL + "cd" is sent as the two bytes "ab".
    QByteArray bytes = text.toUtf8();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return bytes;
}

// Starts a request on an object that only its callback holds.
template <typename Start>
void StartOwned(int timeoutMs, MHttpRequest::StatusCallback callback, Start start)
{
    auto request = std::make_shared<MHttpRequest>();
    request->setTimeout(timeoutMs);
    MHttpRequest &started = *request;
    // The wrapped callback holds the shared pointer, so the object lives as long as any copy of
    // it: in the reply's connection, in finish's local copy or in fail's queued call.
    start(started, [request, callback = std::move(callback)](const QString &text) {
        callback(request->httpStatus(), text);
    });
}

} // namespace

void MHttpRequest::Get(const QString &url, int timeoutMs, StatusCallback callback)
{
    // Capturing url by reference is fine: start uses it before StartOwned returns.
    StartOwned(timeoutMs, std::move(callback),
        [&url](MHttpRequest &request, TextCallback done) { request.get(url, std::move(done)); });
}

void MHttpRequest::Post(const QString &url, const QString &body, int timeoutMs, StatusCallback callback)
{
    StartOwned(timeoutMs, std::move(callback), [&url, &body](MHttpRequest &request, TextCallback done) {
        request.post(url, body, std::move(done));
    });
}

MHttpRequest::MHttpRequest(QObject *parent)
    : QObject(parent)
    , manager_(new QNetworkAccessManager)
{
}

MHttpRequest::~MHttpRequest()
{
    delete manager_;
}

void MHttpRequest::get(const QString &url, TextCallback callback)
{
    static const Operation op { "[MHttpRequest] get url:", "[MHttpRequest] get error:" };
    start(op, url, nullptr, [callback](const QByteArray &bytes) { callback(QString::fromUtf8(bytes)); });
}

void MHttpRequest::getData(const QString &url, DataCallback callback)
{
    static const Operation op { "[MHttpRequest] get data url:", "[MHttpRequest] get data error:" };
    start(op, url, nullptr, std::move(callback));
}

void MHttpRequest::post(const QString &url, const QString &body, TextCallback callback)
{
    static const Operation op { "[MHttpRequest] post url:", "[MHttpRequest] post error:" };
    // The payload is a local; start passes it to the manager before this call returns.
    const QByteArray payload = UpToFirstNul(body);
    start(op, url, &payload, [callback](const QByteArray &bytes) { callback(QString::fromUtf8(bytes)); });
}

void MHttpRequest::start(const Operation &op, const QString &text, const QByteArray *payload,
    DataCallback callback)
{
    const QUrl url(text, QUrl::TolerantMode);
    if (payload)
        qDebug() << op.urlLine << LoggedUrl(url) << "length" << payload->size();
    else
        qDebug() << op.urlLine << LoggedUrl(url);
    // reply_ is set by a first start and manager_ is nulled by finish, so each object serves one
    // request.
    if (!manager_ || reply_)
        return fail(op, "the request object was used already", std::move(callback));
    if (!IsWebAddress(url))
        return fail(op, "only http and https addresses are fetched", std::move(callback));

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(timeoutMs_);
    QNetworkReply *reply = nullptr;
    if (payload) {
        request.setRawHeader("Content-Type", "text/plain");
        // The length counts the bytes after truncation at the first NUL.
        request.setRawHeader("Content-Length", QByteArray::number(payload->size()));
        reply = manager_->post(request, *payload);
    } else {
        reply = manager_->get(request);
    }
    reply_ = reply;
    // With the reply as context, the connection goes away with the reply.
    connect(reply, &QNetworkReply::finished, reply,
        [this, &op, reply, callback] { finish(op, reply, callback); });
}

void MHttpRequest::fail(const Operation &op, const QString &reason, DataCallback callback)
{
    qWarning() << op.errorPrefix << reason;
    // Delivered from the event loop like every other answer, so a caller
    // never sees its callback run inside its own call.
    QMetaObject::invokeMethod(this, [callback] { callback(QByteArray()); }, Qt::QueuedConnection);
}

void MHttpRequest::finish(const Operation &op, QNetworkReply *reply, const DataCallback &callback)
{
    // The callback may release this object; nothing of it is used after.
    const DataCallback done = callback;
    QByteArray body;
    // Read even when an error is set, so a 404 still reports its status; without an HTTP answer
    // the attribute is empty and toInt gives 0.
    httpStatus_ = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError)
        qWarning() << op.errorPrefix << reply->errorString();
    else
        body = reply->readAll();
    // Keeps a second finished emission from running finish again.
    disconnect(reply, &QNetworkReply::finished, nullptr, nullptr);
    // The reply outlives the manager only through deleteLater.
    reply->setParent(nullptr);
    reply->deleteLater();
    manager_->deleteLater();
    manager_ = nullptr;
    // Runs last, since the callback may destroy this object.
    done(body);
}
