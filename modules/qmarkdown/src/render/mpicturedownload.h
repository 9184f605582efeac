#pragma once

// Fetches the bytes of one picture address found in a page. Pages come from
// other devices, so their addresses are outside input: only http, https and
// data addresses are fetched, redirects may not leave http(s) nor step down
// from https, and a body over kMaxBytes is cut off. Used on a thread with an
// event loop (the UI thread); the callback runs on that thread.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace silk {

class MPictureDownload : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<void(const QByteArray &bytes)>;

    static constexpr qint64 kMaxBytes = 32 * 1024 * 1024;
    static constexpr int kTransferTimeoutMs = 30000;

    // http, https or data.
    static bool isFetchable(const QString &url);

    // Starts one fetch. The callback runs exactly once, later, with the whole
    // body, or with empty bytes after a warning "[MPictureDownload] ..." when
    // the address is refused, the transfer fails (HTTP status 400 and above
    // included) or the body is too large. The fetch owns itself.
    static void getData(const QString &url, Callback callback);

private:
    explicit MPictureDownload(Callback callback);

    void startHttp(const QString &url);
    void onProgress(qint64 received, qint64 total);
    void onFinished();
    void deliver(const QByteArray &bytes);

    Callback callback_;
    QNetworkAccessManager *manager_ = nullptr;
    QNetworkReply *reply_ = nullptr;
    bool tooLarge_ = false;
};

} // namespace silk
