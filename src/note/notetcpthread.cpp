#include "notetcpthread.h"

#include <atomic>
#include <mutex>

#include <QDebug>

#include "net/netpacket.h"

namespace silk {

namespace {

std::atomic<NoteTcpThread *> g_instance { nullptr };

} // namespace

bool NoteTcpThread::Create()
{
    static std::mutex create_mutex;
    std::lock_guard<std::mutex> lock(create_mutex);
    if (g_instance.load())
        return false;
    // Never destroyed: the thread serves the process until it ends.
    auto *thread = new NoteTcpThread();
    thread->Start();
    g_instance.store(thread);
    return true;
}

NoteTcpThread *NoteTcpThread::GetInstance()
{
    return g_instance.load();
}

NoteTcpThread::NoteTcpThread()
    : WorkerThread("TcpThread")
{
}

void NoteTcpThread::SetFrameWriter(FrameWriter writer)
{
    writer_ = std::move(writer);
}

void NoteTcpThread::Send(const char *data, size_t size)
{
    if (!writer_) {
        qWarning() << "server is not connected, send packet failed.";
        return;
    }
    if (size > kMaxPayload) {
        qWarning() << "message is too big." << size;
        return;
    }
    writer_(net::NetPacket(data, size).Serialize());
}

} // namespace silk
