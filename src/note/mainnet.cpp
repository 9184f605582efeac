#include "mainnet.h"

#include "core/processhooks.h"
#include "net/netmessages.h"
#include "note/notetcpthread.h"

#include <QDebug>

namespace silk {

namespace {

// Runs `action` on the connection thread with its connection; nothing before
// the thread exists.
void PostToConnection(const Location &from, void (ThreadNet::*action)())
{
    NoteTcpThread *thread = NoteTcpThread::GetInstance();
    if (!thread)
        return;
    thread->PostTask(from, [thread, action] {
        if (ThreadNet *net = thread->GetThreadNet())
            (net->*action)();
    });
}

} // namespace

MainNet::MainNet() = default;

void MainNet::StartNet()
{
    if (state_ == State::kConnected) {
        qDebug() << "[MainNet] StartNet already connected";
        return;
    }
    if (state_ == State::kConnecting) {
        qDebug() << "[MainNet] StartNet already connecting";
        return;
    }
    state_ = State::kConnecting;
    PostToConnection(FROM_HERE, &ThreadNet::Start);
}

void MainNet::Disconnect()
{
    if (state_ == State::kDisconnected) {
        qDebug() << "[MainNet] StartNet already not connect";
        return;
    }
    state_ = State::kDisconnected;
    PostToConnection(FROM_HERE, &ThreadNet::Disconnect);
}

void MainNet::TestError()
{
    qDebug() << "[Net] send error";
    net::SendTestError();
}

void MainNet::SetSyncOverSteps(std::function<void()> seed, std::function<void()> user_ready)
{
    seed_ = std::move(seed);
    user_ready_ = std::move(user_ready);
}

void MainNet::OnSyncOver()
{
    if (seed_)
        seed_();
    if (!pennaro::IsGuestSession())
        net::SendGetUserExt();
    if (user_ready_)
        user_ready_();
}

void MainNet::GetSectionDiffs(qint64 sectionId)
{
    net::SendGetSectionDiffs(sectionId);
}

void MainNet::AddSectionDiff(
    qint64 sectionId, const QString &lastMd5, const QString &md5, const QString &diffBase64)
{
    net::SendAddSectionDiff(sectionId, lastMd5, md5, diffBase64);
}

} // namespace silk
