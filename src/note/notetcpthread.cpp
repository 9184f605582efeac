#include "notetcpthread.h"

#include <pthread.h>

#include <QDebug>

#include "net/netpacket.h"

namespace silk {

namespace {

NoteTcpThread *g_instance = nullptr;
std::mutex g_instance_mutex;

} // namespace

bool NoteTcpThread::Create()
{
    std::lock_guard<std::mutex> lock(g_instance_mutex);
    if (g_instance)
        return false;
    // Never destroyed: the thread serves the process until it ends.
    g_instance = new NoteTcpThread();
    return true;
}

NoteTcpThread *NoteTcpThread::GetInstance()
{
    std::lock_guard<std::mutex> lock(g_instance_mutex);
    return g_instance;
}

NoteTcpThread::NoteTcpThread()
    : thread_([this] { Run(); })
{
}

bool NoteTcpThread::PostTask(const Location &from, std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(Task { from, std::move(task) });
    }
    wake_.notify_one();
    return true;
}

void NoteTcpThread::Run()
{
    pthread_setname_np(pthread_self(), "TcpThread");
    for (;;) {
        Task task;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return !tasks_.empty(); });
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task.run();
    }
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
