#include "singleinstanceguard.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

#include <pwd.h>
#include <unistd.h>

namespace Core {

namespace {

constexpr int kHeaderSize = 4;
// How often a secondary looks again for a primary that does not listen yet.
constexpr int kRetryMs = 20;

int RemainingMs(const QDeadlineTimer &deadline)
{
    return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
}

// The primary holds the lock from its first moment but listens a moment
// later, and it replaces a dead primary's socket file then: a secondary
// started in between finds no server or a dead one, and tries again until
// the deadline.
bool ConnectBefore(QLocalSocket *socket, const QDeadlineTimer &deadline, const QString &path)
{
    for (;;) {
        socket->connectToServer(path);
        if (socket->waitForConnected(RemainingMs(deadline)))
            return true;
        socket->abort();
        if (deadline.hasExpired())
            return false;
        QThread::msleep(static_cast<unsigned long>(std::min(kRetryMs, RemainingMs(deadline))));
    }
}

// Reads one frame (a 32-bit big-endian length, then the bytes) from a
// secondary; the connection is dropped after it or on a bad length.
class MessageReader : public QObject
{
public:
    MessageReader(QLocalSocket *socket, quint32 instance, SingleInstanceGuard *guard)
        : QObject(socket)
        , socket_(socket)
        , instance_(instance)
        , guard_(guard)
    {
        connect(socket, &QLocalSocket::readyRead, this, &MessageReader::Read);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }

    void Read()
    {
        buffer_ += socket_->readAll();
        if (buffer_.size() < kHeaderSize)
            return;
        QDataStream stream(buffer_);
        quint32 size = 0;
        stream >> size;
        if (size > SingleInstanceGuard::kMaxMessage) {
            qWarning() << "[SingleInstance] message too long, dropped:" << size;
            socket_->abort();
            return;
        }
        if (static_cast<quint32>(buffer_.size() - kHeaderSize) < size)
            return;
        const QByteArray message = buffer_.mid(kHeaderSize, static_cast<int>(size));
        buffer_.clear();
        socket_->disconnectFromServer();
        emit guard_->receivedMessage(instance_, message);
    }

private:
    QLocalSocket *socket_;
    quint32 instance_;
    SingleInstanceGuard *guard_;
    QByteArray buffer_;
};

} // namespace

SingleInstanceGuard::SingleInstanceGuard(
    const QString &directory, const QString &key, QObject *parent)
    : QObject(parent)
    , lock_(std::make_unique<QLockFile>(directory + "/" + key + ".lock"))
    , socket_path_(directory + "/" + key + ".socket")
{
    // Staleness by age would let a second start take over from a primary that
    // has simply run for a while; only a dead holder frees the lock.
    lock_->setStaleLockTime(0);
    primary_ = lock_->tryLock(0);
    if (primary_)
        Listen();
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    if (server_)
        server_->close();
}

QString SingleInstanceGuard::UserName()
{
    if (const passwd *entry = getpwuid(getuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(getuid());
}

QString SingleInstanceGuard::DefaultKey()
{
    const QByteArray seed = (UserName() + "\n" + QCoreApplication::applicationName()).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(seed, QCryptographicHash::Sha256).toHex();
    return QCoreApplication::applicationName() + "-" + QString::fromLatin1(hash.left(16));
}

QString SingleInstanceGuard::DefaultDirectory()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QDir().mkpath(dir);
    return dir;
}

void SingleInstanceGuard::Listen()
{
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file left here belongs to a dead primary.
    QLocalServer::removeServer(socket_path_);
    // Without the socket this instance still runs as the only one; later
    // starts just cannot reach it.
    if (!server_->listen(socket_path_)) {
        qWarning() << "[SingleInstance] listen failed:" << socket_path_ << server_->errorString();
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstanceGuard::OnNewConnection);
}

void SingleInstanceGuard::OnNewConnection()
{
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        auto *reader = new MessageReader(socket, next_instance_++, this);
        reader->Read();
    }
}

bool SingleInstanceGuard::SendMessage(const QByteArray &message, int timeout_ms)
{
    if (primary_ || static_cast<quint32>(message.size()) > kMaxMessage)
        return false;
    const QDeadlineTimer deadline(timeout_ms);
    QLocalSocket socket;
    if (!ConnectBefore(&socket, deadline, socket_path_))
        return false;
    QByteArray frame;
    QDataStream stream(&frame, QIODevice::WriteOnly);
    stream << static_cast<quint32>(message.size());
    frame += message;
    socket.write(frame);
    const bool written = socket.waitForBytesWritten(RemainingMs(deadline));
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(RemainingMs(deadline));
    return written;
}

} // namespace Core
