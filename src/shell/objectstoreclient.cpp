/*
 * Uploads one object to the store with a signed HTTP PUT through libcurl. PutObject reads the
 * local file whole; Send builds the bucket's virtual-host URL, fills an ObjectStoreRequest whose
 * fields go both into the headers and into the Authorization signature, and runs one blocking
 * curl_easy_perform. A single Transfer record is shared by the read, reply, socket and progress
 * callbacks for the length of that call. Only status 200 counts as success; other outcomes are
 * logged with the store's XML error code when the reply has one.
 */
#include "objectstoreclient.h"

#include "objectstoresigner.h"

#include <QDebug>
#include <QFile>
#include <QMimeDatabase>
#include <QUrl>

#include <curl/curl.h>
#include <tinyxml2.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <memory>
#include <mutex>

namespace {

// The store's error answers are short XML documents.
constexpr int kMaxReplyBytes = 64 * 1024;

// Per-upload state handed to every curl callback; it lives on Send's stack, so it is valid only
// during curl_easy_perform.
struct Transfer
{
    // Points at Send's body and does not own it.
    const QByteArray *body = nullptr;
    // How many body bytes have been handed to curl so far.
    qint64 sent = 0;
    QByteArray reply;
    bool loopbackOnly = false;
    const void *owner = nullptr;
    // The last byte count printed, so each progress line shows only the new bytes.
    curl_off_t reported = 0;
};

// Feeds the body from the current offset. With a 10-byte body and a 4-byte buffer it returns 4, 4,
// 2 and then 0, which ends the upload.
size_t ReadBody(char *buffer, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    const qint64 left = transfer->body->size() - transfer->sent;
    const qint64 length = qMin<qint64>(left, static_cast<qint64>(size * count));
    memcpy(buffer, transfer->body->constData() + transfer->sent, static_cast<size_t>(length));
    transfer->sent += length;
    return static_cast<size_t>(length);
}

size_t WriteReply(char *data, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    const size_t length = size * count;
    if (transfer->reply.size() < kMaxReplyBytes)
        transfer->reply.append(data, static_cast<int>(qMin<size_t>(length, kMaxReplyBytes)));
    // Always reports the full length as consumed, even when dropping bytes past the cap, because a
    // smaller return makes curl abort the transfer.
    return length;
}

// One line per step of the upload on standard output, for following a slow
// upload from a terminal.
int ReportProgress(void *user, curl_off_t, curl_off_t, curl_off_t total, curl_off_t sent)
{
    auto *transfer = static_cast<Transfer *>(user);
    // curl also calls this when nothing moved, so only a rise in the sent count is printed.
    if (sent > transfer->reported) {
        std::printf("ProgressCallback[%p] => %lld ,%lld,%lld\n", transfer->owner,
            static_cast<long long>(sent - transfer->reported), static_cast<long long>(sent),
            static_cast<long long>(total));
        std::fflush(stdout);
        transfer->reported = sent;
    }
    // Returning non-zero would abort the transfer.
    return 0;
}

bool IsLoopback(const sockaddr *address)
{
    if (address->sa_family == AF_INET) {
        const auto *v4 = reinterpret_cast<const sockaddr_in *>(address);
        return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6) {
        const in6_addr &v6 = reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr;
        // Also accepts IPv6 ::1 and IPv4-mapped 127.x addresses, where s6_addr[12] is the first
        // byte of the embedded IPv4 address.
        return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    }
    return false;
}

// Plain http carries the signed request in the clear: it may only go to
// this machine.
curl_socket_t OpenSocket(void *user, curlsocktype, curl_sockaddr *address)
{
    const auto *transfer = static_cast<Transfer *>(user);
    if (transfer->loopbackOnly && !IsLoopback(&address->addr))
        return CURL_SOCKET_BAD;
    return ::socket(address->family, address->socktype, address->protocol);
}

// Extracts the Code element of the store's error XML; empty when the reply is not XML or has no
// Code element.
QByteArray ErrorCode(const QByteArray &reply)
{
    tinyxml2::XMLDocument document;
    if (document.Parse(reply.constData(), static_cast<size_t>(reply.size())) != tinyxml2::XML_SUCCESS)
        return {};
    const tinyxml2::XMLElement *root = document.RootElement();
    const tinyxml2::XMLElement *code = root ? root->FirstChildElement("Code") : nullptr;
    return code && code->GetText() ? QByteArray(code->GetText()) : QByteArray();
}

QUrl EndpointUrl(const QString &endpoint)
{
    // An endpoint given without a scheme, as a bare host, is treated as https.
    return QUrl(endpoint.contains(QLatin1String("://")) ? endpoint
                                                        : QStringLiteral("https://") + endpoint);
}

struct CurlDeleter
{
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter
{
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
using CurlList = std::unique_ptr<curl_slist, SlistDeleter>;

void Append(CurlList &list, const QByteArray &line)
{
    // Ownership passes to curl_slist_append and back, since the append may return a new list head.
    list.reset(curl_slist_append(list.release(), line.constData()));
}

} // namespace

ObjectStoreClient::ObjectStoreClient(ObjectStoreSettings settings, ObjectStoreClientOptions options)
    : settings_(std::move(settings))
    , options_(std::move(options))
{
}

QString ObjectStoreClient::PublicAddress(const QString &key) const
{
    // The key is percent-encoded except for '/', so slashes keep their path structure in the
    // public address.
    return QStringLiteral("https://") + settings_.publicHost + QLatin1Char('/')
        + QString::fromLatin1(QUrl::toPercentEncoding(key, "/"));
}

bool ObjectStoreClient::PutObject(const QString &key, const QString &localPath)
{
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "[ObjectStore] cannot read" << localPath << "for upload:" << file.errorString();
        return false;
    }
    const QByteArray body = file.readAll();
    // Checked after readAll because a failed read still returns whatever bytes were read.
    if (file.error() != QFileDevice::NoError) {
        qWarning() << "[ObjectStore] cannot read" << localPath << "for upload:" << file.errorString();
        return false;
    }
    return Send(key, body, localPath);
}

bool ObjectStoreClient::Send(const QString &key, const QByteArray &body, const QString &localPath)
{
    const QUrl endpoint = EndpointUrl(settings_.endpoint);
    const QString scheme = endpoint.scheme();
    // Refuses any other scheme, and a missing host, before anything is signed or sent.
    if ((scheme != QLatin1String("https") && scheme != QLatin1String("http")) || endpoint.host().isEmpty()) {
        qWarning() << "[ObjectStore] the endpoint is not an http or https address";
        return false;
    }
    QUrl target = endpoint;
    // The bucket becomes part of the host name, and the key the path.
    target.setHost(settings_.bucket + QLatin1Char('.') + endpoint.host());
    target.setPath(QLatin1Char('/') + key);

    static std::once_flag curlOnce;
    // call_once runs curl's global initialisation exactly once per process, even when several
    // threads upload at the same time.
    std::call_once(curlOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        qWarning() << "[ObjectStore] cannot start a transfer";
        return false;
    }

    ObjectStoreRequest request;
    request.verb = "PUT";
    request.contentMd5 = ContentMd5(body);
    request.contentType
        = QMimeDatabase().mimeTypeForFile(localPath, QMimeDatabase::MatchExtension).name().toLatin1();
    // The clock option lets a fixed signing time be used; otherwise the current UTC time is used.
    request.date = HttpDate(options_.clock ? options_.clock() : QDateTime::currentDateTimeUtc());
    request.bucket = settings_.bucket;
    request.key = key;

    CurlList headers;
    Append(headers, "Content-MD5: " + request.contentMd5);
    Append(headers, "Content-Type: " + request.contentType);
    Append(headers, "Date: " + request.date);
    Append(headers,
        "Authorization: "
            + ObjectStoreAuthorization(settings_.keyId.toUtf8(), settings_.secret.toUtf8(), request));
    // The whole body goes at once; waiting for "100 Continue" only slows it.
    Append(headers, "Expect:");
    CurlList resolve;
    for (const QString &entry : options_.resolve)
        Append(resolve, entry.toUtf8());

    Transfer transfer;
    transfer.body = &body;
    // Only an explicit http endpoint turns on the loopback restriction enforced by OpenSocket.
    transfer.loopbackOnly = scheme == QLatin1String("http");
    transfer.owner = this;
    const QByteArray url = target.toEncoded();
    const QByteArray caFile = QFile::encodeName(options_.caFile);
    CURL *handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    // The known size lets curl send a Content-Length header instead of a chunked body.
    curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, ReadBody);
    curl_easy_setopt(handle, CURLOPT_READDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteReply);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, OpenSocket);
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, ReportProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    // An empty resolve list stays null, which leaves normal name resolution in place.
    curl_easy_setopt(handle, CURLOPT_RESOLVE, resolve.get());
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.constData());
    // Stops curl from using signals for its time-outs, which matters when uploads run off the main
    // thread.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Aborts once fewer than 1 byte per second moves for stallSeconds in a row.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, options_.stallSeconds);

    const CURLcode result = curl_easy_perform(handle);
    if (result != CURLE_OK) {
        qWarning().noquote() << "[ObjectStore] upload of" << key
                             << "failed:" << curl_easy_strerror(result);
        return false;
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // Every status other than 200, including other 2xx codes, counts as a refusal.
    if (status != 200) {
        qWarning().noquote() << "[ObjectStore] upload of" << key << "refused: status" << status
                             << "code" << QString::fromUtf8(ErrorCode(transfer.reply));
        return false;
    }
    return true;
}
