#include "mpicturedownload.h"

#include <QCoreApplication>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int kMaxRedirects = 5;

QString SchemeOf(const QString &url)
{
    return QUrl(url, QUrl::TolerantMode).scheme().toLower();
}

// "data:[<type>][;base64],<payload>"; empty when malformed.
QByteArray DecodeDataUrl(const QString &url)
{
    const int comma = url.indexOf(QLatin1Char(','));
    if (comma < 0)
        return QByteArray();
    const QString meta = url.mid(5, comma - 5);
    const QByteArray payload = QByteArray::fromPercentEncoding(url.mid(comma + 1).toLatin1());
    if (meta.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
        return QByteArray::fromBase64(payload);
    return payload;
}

} // namespace

namespace silk {

bool MPictureDownload::isFetchable(const QString &url)
{
    const QString scheme = SchemeOf(url);
    return scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || scheme == QLatin1String("data");
}

void MPictureDownload::getData(const QString &url, Callback callback)
{
    auto *fetch = new MPictureDownload(std::move(callback));
    if (!isFetchable(url)) {
        qWarning() << "[MPictureDownload] refused address:" << url.left(200);
        fetch->deliver(QByteArray());
        return;
    }
    if (SchemeOf(url) == QLatin1String("data")) {
        // A data address is at most as large as the page that holds it.
        if (url.size() > kMaxBytes * 2) {
            qWarning() << "[MPictureDownload] data address too large:" << url.size();
            fetch->deliver(QByteArray());
        } else {
            fetch->deliver(DecodeDataUrl(url));
        }
        return;
    }
    fetch->startHttp(url);
}

MPictureDownload::MPictureDownload(Callback callback)
    : callback_(std::move(callback))
{
    // A fetch still running when the program quits goes with the
    // application object, network thread and all, before the statics do.
    QCoreApplication *app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread())
        setParent(app);
}

void MPictureDownload::startHttp(const QString &url)
{
    manager_ = new QNetworkAccessManager(this);
    QNetworkRequest request { QUrl(url, QUrl::TolerantMode) };
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setTransferTimeout(kTransferTimeoutMs);
    reply_ = manager_->get(request);
    // A stated length is refused as soon as the headers arrive; a body
    // without one is cut off once it has grown past the cap.
    connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
        onProgress(0, reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    connect(reply_, &QNetworkReply::downloadProgress, this, &MPictureDownload::onProgress);
    connect(reply_, &QNetworkReply::finished, this, &MPictureDownload::onFinished);
}

void MPictureDownload::onProgress(qint64 received, qint64 total)
{
    if (tooLarge_ || (received <= kMaxBytes && total <= kMaxBytes))
        return;
    tooLarge_ = true;
    reply_->abort();
}

void MPictureDownload::onFinished()
{
    QByteArray body;
    if (tooLarge_)
        qWarning() << "[MPictureDownload] body over" << kMaxBytes << "bytes";
    else if (reply_->error() != QNetworkReply::NoError)
        qWarning() << "[MPictureDownload] get data error:" << reply_->errorString();
    else
        body = reply_->readAll();
    deliver(body);
}

void MPictureDownload::deliver(const QByteArray &bytes)
{
    // Always later, so a caller never sees its callback run inside getData.
    QTimer::singleShot(0, this, [this, bytes] {
        const Callback done = std::move(callback_);
        deleteLater();
        done(bytes);
    });
}

} // namespace silk
