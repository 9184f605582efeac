/*
 * Serves fixed HTTP/1.1 answers on a loopback port that the system picks at construction. The
 * Listener wraps each accepted descriptor in a QSslSocket and starts server-side TLS when a
 * certificate has been loaded. onConnection wires each socket to onReadyRead, which gathers bytes
 * per socket in buffers_ until the head and the announced body are complete. It then records the
 * request in the public lists and either queues the socket under a held path or calls answer;
 * release later answers the queued sockets that still exist. useSelfSignedTls affects only
 * connections accepted after it, because the Listener reads the certificate at accept time.
 */
#include "loopbackhttpserver.h"

#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace pennaro::test {

// Hands out sockets that start TLS first when a certificate is set.
class LoopbackHttpServer::Listener : public QTcpServer
{
public:
    explicit Listener(QObject *parent)
        : QTcpServer(parent)
    {
    }

    QSslCertificate certificate;
    QSslKey key;

protected:
    // Without a certificate the QSslSocket stays in plain mode, so one socket type serves both
    // http and https. Encryption starts before the socket is handed out, so readyRead in
    // onReadyRead only ever delivers decrypted bytes.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        if (!certificate.isNull()) {
            socket->setLocalCertificate(certificate);
            socket->setPrivateKey(key);
            socket->startServerEncryption();
        }
        addPendingConnection(socket);
    }
};

namespace {

// The length a request's headers announce for its body; 0 when none.
qint64 ContentLength(const QHash<QByteArray, QByteArray> &headers)
{
    // A non-numeric value also gives 0 through toLongLong, so the head alone then completes a
    // request.
    return headers.value("content-length").toLongLong();
}

// Skips the first line, which is the request line. Each later line with a colon past position 0
// becomes a trimmed, lower-cased name and a trimmed value, and trimmed also removes the trailing
// \r. A repeated header keeps only its last value, because insert replaces.
QHash<QByteArray, QByteArray> ParseHeaders(const QByteArray &head)
{
    QHash<QByteArray, QByteArray> headers;
    const QList<QByteArray> lines = head.split('\n');
    for (int index = 1; index < lines.size(); ++index) {
        const QByteArray &line = lines.at(index);
        const int colon = line.indexOf(':');
        if (colon > 0)
            headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    return headers;
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer()
    : server_(new Listener(this))
{
    // Port 0 lets the system choose a free port; url reads it back through serverPort.
    server_->listen(QHostAddress::LocalHost, 0);
    connect(server_, &QTcpServer::newConnection, this, &LoopbackHttpServer::onConnection);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Connections a client still holds open (a body announced longer than
    // sent) are closed when server_ goes; their handlers must not run then.
    const QList<QTcpSocket *> sockets = server_->findChildren<QTcpSocket *>();
    for (QTcpSocket *socket : sockets)
        socket->disconnect(this);
}

QString LoopbackHttpServer::url(const QString &path) const
{
    const char *scheme = server_->certificate.isNull() ? "http" : "https";
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(QLatin1String(scheme)).arg(server_->serverPort()).arg(path);
}

void LoopbackHttpServer::respond(const QByteArray &path, const Response &response)
{
    // A second respond for the same path replaces the first.
    responses_.insert(path, response);
}

void LoopbackHttpServer::hold(const QByteArray &path)
{
    // An empty waiting list marks the path as held, and onReadyRead appends sockets to it.
    held_.insert(path, {});
}

void LoopbackHttpServer::release(const QByteArray &path)
{
    // take removes the path, so later requests for it are answered at once. QPointer skips sockets
    // that disconnected and were deleted while they waited.
    const auto waiting = held_.take(path);
    for (const QPointer<QTcpSocket> &socket : waiting) {
        if (socket)
            answer(socket, path);
    }
}

bool LoopbackHttpServer::useSelfSignedTls(QString *error)
{
    // The directory and its files go away when this returns, so the certificate and key are read
    // into memory before that.
    QTemporaryDir dir;
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
        { "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
            "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", dir.filePath("key.pem"), "-out",
            dir.filePath("cert.pem") });
    // A failed start or the 60-second timeout also lands here, and the merged output carries
    // openssl's own message.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        *error = openssl.errorString() + QString::fromLocal8Bit(openssl.readAll());
        return false;
    }
    QFile certificate(dir.filePath("cert.pem"));
    QFile key(dir.filePath("key.pem"));
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("openssl wrote no certificate");
        return false;
    }
    server_->certificate = QSslCertificate(certificate.readAll(), QSsl::Pem);
    server_->key = QSslKey(key.readAll(), QSsl::Rsa, QSsl::Pem);
    if (server_->certificate.isNull() || server_->key.isNull()) {
        *error = QStringLiteral("the certificate or key does not read");
        return false;
    }
    return true;
}

void LoopbackHttpServer::onConnection()
{
    while (QTcpSocket *socket = server_->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers_.remove(socket);
            socket->deleteLater();
        });
    }
}

void LoopbackHttpServer::onReadyRead(QTcpSocket *socket)
{
    // operator[] creates an empty buffer for the first chunk from a socket.
    QByteArray &buffer = buffers_[socket];
    buffer += socket->readAll();
    const int headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    const QByteArray head = buffer.left(headEnd);
    const QHash<QByteArray, QByteArray> headers = ParseHeaders(head);
    // Waits for more when fewer body bytes than announced have arrived. Example: the head ends at
    // 100, the buffer holds 110 bytes and Content-Length is 20; 110 - 104 = 6 < 20, so it returns.
    if (buffer.size() - (headEnd + 4) < ContentLength(headers))
        return;
    // The first line runs up to \r\n, or is the whole head when there is only one line. The path
    // is its second space-separated word, and is empty when that word is missing.
    const QByteArray line = head.left(head.indexOf("\r\n") < 0 ? head.size() : head.indexOf("\r\n"));
    const QByteArray path = line.split(' ').value(1);
    requestLines.append(line);
    requests.append(path);
    requestHeaders.append(headers);
    requestBodies.append(buffer.mid(headEnd + 4, static_cast<int>(ContentLength(headers))));
    // Only one request per buffer is recorded; bytes beyond its body are dropped with the clear.
    buffer.clear();
    if (held_.contains(path))
        held_[path].append(socket);
    else
        answer(socket, path);
}

void LoopbackHttpServer::answer(QTcpSocket *socket, const QByteArray &path)
{
    // An unregistered path gets 404 with an empty body.
    Response response;
    response.status = "404 Not Found";
    response = responses_.value(path, response);
    const qint64 length
        = response.contentLength >= 0 ? response.contentLength : response.body.size();
    socket->write("HTTP/1.1 " + response.status + "\r\nContent-Type: application/octet-stream\r\n"
        + "Content-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n"
        + response.body);
    // With contentLength set, the connection stays open and a client expecting more bytes keeps
    // waiting. Otherwise the server closes it after the body.
    if (response.contentLength < 0)
        socket->disconnectFromHost();
}

} // namespace pennaro::test
