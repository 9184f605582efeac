#include "loopbackhttpserver.h"

#include <QTcpSocket>

namespace pennaro::test {

LoopbackHttpServer::LoopbackHttpServer()
{
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, &LoopbackHttpServer::onConnection);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Connections a client still holds open (a body announced longer than
    // sent) are closed when server_ goes, after the other members; their
    // handlers must not run then.
    const QList<QTcpSocket *> sockets = server_.findChildren<QTcpSocket *>();
    for (QTcpSocket *socket : sockets)
        socket->disconnect(this);
}

QString LoopbackHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
}

void LoopbackHttpServer::respond(const QByteArray &path, const Response &response)
{
    responses_.insert(path, response);
}

void LoopbackHttpServer::hold(const QByteArray &path)
{
    held_.insert(path, {});
}

void LoopbackHttpServer::release(const QByteArray &path)
{
    const auto waiting = held_.take(path);
    for (const QPointer<QTcpSocket> &socket : waiting) {
        if (socket)
            answer(socket, path);
    }
}

void LoopbackHttpServer::onConnection()
{
    while (QTcpSocket *socket = server_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers_.remove(socket);
            socket->deleteLater();
        });
    }
}

void LoopbackHttpServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = buffers_[socket];
    buffer += socket->readAll();
    if (!buffer.contains("\r\n\r\n"))
        return;
    const QByteArray line = buffer.left(buffer.indexOf("\r\n"));
    buffer.clear();
    const QByteArray path = line.split(' ').value(1);
    requestLines.append(line);
    requests.append(path);
    const QByteArray held = route(held_, path);
    if (held_.contains(held))
        held_[held].append(socket);
    else
        answer(socket, path);
}

template <typename Hash>
QByteArray LoopbackHttpServer::route(const Hash &keys, const QByteArray &path)
{
    if (keys.contains(path))
        return path;
    return path.left(path.indexOf('?'));
}

void LoopbackHttpServer::answer(QTcpSocket *socket, const QByteArray &path)
{
    Response response;
    response.status = "404 Not Found";
    response = responses_.value(route(responses_, path), response);
    const qint64 length
        = response.contentLength >= 0 ? response.contentLength : response.body.size();
    socket->write("HTTP/1.1 " + response.status + "\r\nContent-Type: application/octet-stream\r\n"
        + "Content-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n"
        + response.body);
    if (response.contentLength < 0)
        socket->disconnectFromHost();
}

} // namespace pennaro::test
