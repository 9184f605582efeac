#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for download tests: fixed responses
// by path, and paths whose answer is held back until the test releases it.
// It records every whole request (a body of Content-Length bytes included).
// Screen tests use it to show that a text control fetches nothing. Runs on
// the thread that made it (the test's main thread). Optionally speaks TLS
// with a self-signed certificate, which a verifying client must refuse.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

namespace pennaro::test {

class LoopbackHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Response
    {
        QByteArray status = "200 OK";
        QByteArray body;
        // Sent instead of the body's length when set (to announce more).
        qint64 contentLength = -1;
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer() override;

    // "http://127.0.0.1:<port><path>" ("https" once TLS is on).
    QString url(const QString &path) const;
    void respond(const QByteArray &path, const Response &response);
    // Requests for `path` wait until release(path).
    void hold(const QByteArray &path);
    void release(const QByteArray &path);

    // Later connections speak TLS with a certificate for 127.0.0.1 that
    // `openssl req` makes now, signed by nobody. False, with the reason,
    // when that failed.
    bool useSelfSignedTls(QString *error);

    // Paths requested so far, in order.
    QList<QByteArray> requests;
    // The same requests' first lines as they came ("GET /x HTTP/1.1").
    QList<QByteArray> requestLines;
    // Their headers by lower-case name ("content-type"), and their bodies.
    QList<QHash<QByteArray, QByteArray>> requestHeaders;
    QList<QByteArray> requestBodies;

private:
    class Listener;
    void onConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &path);

    Listener *server_;
    QHash<QByteArray, Response> responses_;
    QHash<QByteArray, QList<QPointer<QTcpSocket>>> held_;
    QHash<QTcpSocket *, QByteArray> buffers_;
};

} // namespace pennaro::test
