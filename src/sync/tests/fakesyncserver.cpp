/*
 * Runs the fake sync server script under escript as a child process and talks to it one line at a
 * time over its stdin and stdout. Start reads the first line for the port; afterwards Command
 * writes one dot-terminated line and reads one answer line, keeping requests and answers paired in
 * order. TestSyncClient is a separate socket to that port that writes bytes and cuts
 * length-prefixed frames.
 */
#include "fakesyncserver.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QtEndian>

namespace pennaro::test {

// Closing stdin lets the script end by itself; it is killed only after 5 s without an exit.
FakeSyncServer::~FakeSyncServer()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.closeWriteChannel(); // the script ends at the end of its input
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool FakeSyncServer::Start()
{
    const QString escript = QStandardPaths::findExecutable("escript");
    if (escript.isEmpty()) {
        error_ = "escript not found (install erlang-nox)";
        return false;
    }
    // The script's stderr goes straight to the test's stderr, so stdout carries only the answer
    // lines ReadLine parses.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(escript, { QStringLiteral(PENNARO_FAKE_SYNC_SERVER) });
    if (!process_.waitForStarted(10000)) {
        error_ = "cannot start escript: " + process_.errorString();
        return false;
    }
    // The Erlang runtime takes its time to start on a loaded machine.
    const QString first = ReadLine(60000);
    bool ok = false;
    // A first line of "port 40123" gives 40123; "no answer" or a number above 65535 leaves ok
    // false.
    if (first.startsWith("port "))
        port_ = first.mid(5).toUShort(&ok);
    if (!ok)
        error_ = "no port from the fake server: " + first;
    return ok;
}

QString FakeSyncServer::ReadLine(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!process_.canReadLine()) {
        if (deadline.hasExpired() || process_.state() != QProcess::Running)
            return "no answer";
        process_.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
    }
    return QString::fromUtf8(process_.readLine()).trimmed();
}

QString FakeSyncServer::Command(const QString &command, int timeoutMs)
{
    process_.write((command + ".\n").toUtf8());
    process_.waitForBytesWritten(timeoutMs);
    return ReadLine(timeoutMs);
}

QString FakeSyncServer::Next()
{
    const QString answer = Command("next");
    return answer.startsWith("term ") ? answer.mid(5) : answer;
}

int FakeSyncServer::Count()
{
    const QString answer = Command("count");
    // Gives -1 rather than 0 when the answer is not a count, so a silent server never looks like
    // an empty queue.
    return answer.startsWith("count ") ? answer.mid(6).toInt() : -1;
}

bool FakeSyncServer::SendRaw(const QByteArray &bytes)
{
    QStringList values;
    // Each byte is printed as unsigned, so 0x83 becomes 131 rather than a negative number where
    // char is signed.
    for (char c : bytes)
        values << QString::number(static_cast<unsigned char>(c));
    return Command("send_raw <<" + values.join(',') + ">>") == "ok";
}

bool TestSyncClient::Connect(quint16 port)
{
    socket_.connectToHost(QStringLiteral("127.0.0.1"), port);
    return socket_.waitForConnected(10000);
}

bool TestSyncClient::Write(const QByteArray &bytes)
{
    // A partial write counts as failure; otherwise it returns only once the socket's buffer has
    // drained.
    if (socket_.write(bytes) != bytes.size())
        return false;
    while (socket_.bytesToWrite() > 0) {
        if (!socket_.waitForBytesWritten(10000))
            return false;
    }
    return true;
}

bool TestSyncClient::WaitFor(int bytes, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (socket_.bytesAvailable() < bytes) {
        if (deadline.hasExpired())
            return false;
        socket_.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
    }
    return true;
}

bool TestSyncClient::WaitForDisconnected(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (socket_.state() != QAbstractSocket::UnconnectedState) {
        if (deadline.hasExpired())
            return false;
        socket_.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
    }
    return true;
}

QByteArray TestSyncClient::ReadFrame(int timeoutMs)
{
    if (!WaitFor(4, timeoutMs))
        return {};
    const QByteArray header = socket_.peek(4);
    // The length counts its own four bytes: a header of 10 makes the frame 10 bytes and the
    // payload its last 6; a length under 4 cannot hold the header and gives empty.
    const quint32 length = qFromLittleEndian<quint32>(header.constData());
    if (length < 4 || !WaitFor(static_cast<int>(length), timeoutMs))
        return {};
    return socket_.read(length).mid(4);
}

} // namespace pennaro::test
