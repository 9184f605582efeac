#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTcpSocket>

namespace pennaro::test {

// The fake sync server (fake_sync_server.escript) in a child process: an
// Erlang peer on 127.0.0.1 that decodes every frame it receives with Erlang's
// own codec, keeps the terms for the test, answers like the real server from
// an in-memory store, and obeys the commands listed at the top of the script.
// Terms are written in Erlang syntax without the final dot, e.g.
// Expect("{login,\"token\",0,[],\"nick\"}"). Main thread only.
class FakeSyncServer
{
public:
    FakeSyncServer() = default;
    ~FakeSyncServer();
    FakeSyncServer(const FakeSyncServer &) = delete;
    FakeSyncServer &operator=(const FakeSyncServer &) = delete;

    // Starts the script and reads its port; false (with the reason in
    // error()) when it does not come up.
    bool Start();
    quint16 port() const { return port_; }
    QString error() const { return error_; }

    // Sends one command line (the dot is added) and returns the server's
    // one-line answer, or "no answer" after the timeout.
    QString Command(const QString &command, int timeoutMs = 20000);

    // Takes the oldest received term: "ok" when it equals the term, else
    // "mismatch <received>" or "timeout".
    QString Expect(const QString &term) { return Command("expect " + term); }
    // The oldest received term in Erlang syntax, taken from the queue.
    QString Next();
    int Count();
    // Frames the term and sends it to the client.
    bool Send(const QString &term) { return Command("send " + term) == "ok"; }
    // Sends the bytes as they are (malformed or truncated frames).
    bool SendRaw(const QByteArray &bytes);
    bool WaitClient() { return Command("wait_client") == "ok"; }

private:
    QString ReadLine(int timeoutMs);

    QProcess process_;
    quint16 port_ = 0;
    QString error_;
};

// A bare client connection to the fake server, for tests that hand it frames
// themselves. Main thread only.
class TestSyncClient
{
public:
    bool Connect(quint16 port);
    bool Write(const QByteArray &bytes);
    // The payload of the next whole frame, or empty after the timeout.
    QByteArray ReadFrame(int timeoutMs = 10000);
    // True once the server has closed the connection.
    bool WaitForDisconnected(int timeoutMs = 10000);

private:
    bool WaitFor(int bytes, int timeoutMs);

    QTcpSocket socket_;
};

} // namespace pennaro::test
