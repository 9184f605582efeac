// The single-instance guard with real lock files and local sockets in the
// test's private runtime directory. Guards in one process behave as guards
// in separate processes would: the lock is held per file handle.
#include <gtest/gtest.h>

#include "logcapture.h"
#include "singleinstanceguard.h"
#include "testhome.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <chrono>
#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using Core::SingleInstanceGuard;

namespace {

// Each case gets the guard's default directory; two guards with the same key and directory compete
// for one lock file and one socket.
class SingleInstance : public ::testing::Test
{
protected:
    QString dir_ = SingleInstanceGuard::DefaultDirectory();
};

// Turns each recorded receivedMessage emission into a pair of its first argument, read as a
// number, and its second argument, read as bytes.
QList<QPair<quint32, QByteArray>> Messages(const QSignalSpy &spy)
{
    QList<QPair<quint32, QByteArray>> messages;
    for (const QList<QVariant> &args : spy)
        messages.append({ args.at(0).value<quint32>(), args.at(1).toByteArray() });
    return messages;
}

} // namespace

// The first guard takes the lock and listens, and each later guard finds it held and becomes
// secondary.
TEST_F(SingleInstance, FirstGuardIsPrimaryAndLaterOnesHandTheirMessageOver)
{
    SingleInstanceGuard primary(dir_, "app");
    ASSERT_FALSE(primary.IsSecondary());
    QSignalSpy spy(&primary, &SingleInstanceGuard::receivedMessage);

    SingleInstanceGuard second(dir_, "app");
    EXPECT_TRUE(second.IsSecondary());
    EXPECT_FALSE(second.PrimaryUser().isEmpty());
    EXPECT_TRUE(second.SendMessage("alice", 100));
    SingleInstanceGuard third(dir_, "app");
    // An empty message is still delivered, as the second expected entry shows.
    EXPECT_TRUE(third.SendMessage(QByteArray(), 100));

    // The wait runs the event loop, which the primary needs to accept connections and read frames.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 2; }, 5000));
    // The first value of each pair is 1 for the first message received and 2 for the second.
    const QList<QPair<quint32, QByteArray>> expected { { 1u, "alice" }, { 2u, QByteArray() } };
    EXPECT_EQ(Messages(spy), expected);
    // A primary has no one to send to.
    EXPECT_FALSE(primary.SendMessage("x", 100));
}

TEST_F(SingleInstance, KeysAreIndependentAndTheDefaultKeyIsStable)
{
    SingleInstanceGuard a(dir_, "one");
    SingleInstanceGuard b(dir_, "two");
    EXPECT_FALSE(a.IsSecondary());
    EXPECT_FALSE(b.IsSecondary());
    EXPECT_EQ(SingleInstanceGuard::DefaultKey(), SingleInstanceGuard::DefaultKey());
    EXPECT_TRUE(SingleInstanceGuard::DefaultKey().startsWith(QCoreApplication::applicationName()));
}

TEST_F(SingleInstance, LockAndSocketOfADeadPrimaryAreTakenOver)
{
    // A lock file in Qt's own format naming a process that has ended, and
    // its socket file.
    QByteArray content;
    {
        // A real lock taken once gives a file in Qt's format; it is released and removed at the
        // end of the scope, and only its content is kept.
        QLockFile model(dir_ + "/app.lock");
        ASSERT_TRUE(model.tryLock(0));
        QFile file(dir_ + "/app.lock");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        content = file.readAll();
    }
    qint64 dead_pid = 0;
    {
        QProcess gone;
        // The started program ends at once, so its process id names a process that has ended.
        gone.start("true", QStringList());
        ASSERT_TRUE(gone.waitForStarted(5000));
        dead_pid = gone.processId();
        ASSERT_TRUE(gone.waitForFinished(5000));
    }
    // Only the first line, the process id, is replaced; the rest of Qt's format from the first
    // newline on is kept.
    content = QByteArray::number(dead_pid) + content.mid(content.indexOf('\n'));
    QFile lock(dir_ + "/app.lock");
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(content);
    lock.close();
    // An ordinary file at the socket path, so the new primary has to take over the path before it
    // can listen.
    QFile socket(dir_ + "/app.socket");
    ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    socket.close();

    // The lock naming an ended process is taken over, so this guard is primary.
    SingleInstanceGuard guard(dir_, "app");
    ASSERT_FALSE(guard.IsSecondary());
    QSignalSpy spy(&guard, &SingleInstanceGuard::receivedMessage);
    SingleInstanceGuard second(dir_, "app");
    // A message sent through the taken-over path arriving shows the guard listens there.
    EXPECT_TRUE(second.SendMessage("bob", 100));
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() == 1; }, 5000));
}

TEST_F(SingleInstance, SendingFailsWithinTheTimeOutWhenThePrimaryDoesNotListen)
{
    // Another program's lock without a socket: a primary still starting up.
    QLockFile held(dir_ + "/app.lock");
    // Held through its own file handle, so the guard below sees another holder.
    ASSERT_TRUE(held.tryLock(0));
    SingleInstanceGuard guard(dir_, "app");
    EXPECT_TRUE(guard.IsSecondary());
    // Nothing listens on the socket path, so sending gives up after the 100 ms timeout.
    EXPECT_FALSE(guard.SendMessage("carol", 100));
}

// A primary that holds the lock but listens only a moment later, as one
// still starting up does: the message waits for it and arrives whole.
TEST_F(SingleInstance, AMessageWaitsForAPrimaryThatListensLate)
{
    QLockFile held(dir_ + "/app.lock");
    ASSERT_TRUE(held.tryLock(0));
    const QByteArray path = QFile::encodeName(dir_ + "/app.socket");
    QByteArray received;
    // A raw POSIX listener stands in for the primary and binds only after 300 ms, well inside the
    // sender's 10 s timeout.
    std::thread late_primary([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const int server = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // Copying one byte less than the field keeps the final zero of the zero-filled address as
        // the terminator.
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        // On failure the thread returns with nothing received, and the final comparison fails.
        if (bind(server, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(server, 1) != 0)
            return;
        const int peer = accept(server, nullptr, nullptr);
        char chunk[256];
        // Reads until the sender closes its end, so the whole frame is in "received" only if
        // SendMessage closes the connection.
        for (ssize_t n; (n = read(peer, chunk, sizeof chunk)) > 0;)
            received.append(chunk, static_cast<int>(n));
        close(peer);
        close(server);
    });
    SingleInstanceGuard guard(dir_, "app");
    ASSERT_TRUE(guard.IsSecondary());
    EXPECT_TRUE(guard.SendMessage("dave", 10000));
    late_primary.join();
    // The frame is a four-byte big-endian length, here 4, followed by the four bytes of the
    // message.
    EXPECT_EQ(received, QByteArray("\0\0\0\4dave", 8));
}

TEST_F(SingleInstance, OverlongMessageIsDroppedWithAWarning)
{
    pennaro::test::LogCapture log;
    SingleInstanceGuard primary(dir_, "app");
    QSignalSpy spy(&primary, &SingleInstanceGuard::receivedMessage);
    QLocalSocket client;
    client.connectToServer(dir_ + "/app.socket");
    ASSERT_TRUE(client.waitForConnected(1000));
    QByteArray frame;
    // The length field alone exceeds the limit by one; only three payload bytes follow it.
    QDataStream(&frame, QIODevice::WriteOnly) << quint32(SingleInstanceGuard::kMaxMessage + 1);
    client.write(frame + "xyz");
    ASSERT_TRUE(client.waitForBytesWritten(1000));
    // The primary drops the message after reading just the length, without waiting for the bytes
    // it announced.
    EXPECT_TRUE(log.waitFor("[SingleInstance] message too long, dropped:"));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return client.state() == QLocalSocket::UnconnectedState; }, 5000));
    EXPECT_EQ(spy.count(), 0);
    // This temporary guard is secondary because the primary holds the lock, and it refuses to send
    // a message one byte over the limit.
    EXPECT_FALSE(SingleInstanceGuard(dir_, "app")
                     .SendMessage(QByteArray(SingleInstanceGuard::kMaxMessage + 1, 'a'), 100));
}
