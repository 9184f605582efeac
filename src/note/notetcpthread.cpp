#include "notetcpthread.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include <QDebug>

#include "core/languagetable.h"

namespace silk {

namespace {

std::atomic<NoteTcpThread *> g_instance { nullptr };

// The poll period of an idle connection.
constexpr std::chrono::milliseconds kPollPeriod(10);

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
    , pacer_(kPollPeriod)
{
}

NoteTcpThread::~NoteTcpThread()
{
    Stop();
}

void NoteTcpThread::Init()
{
    // A missing key yields the key itself, and so port 0.
    const int port = LanguageGet("server_port").toInt(nullptr, 10);
    const QString host = LanguageGet("server_ip");
    net_ = std::make_unique<ThreadNet>(host, port);
    net_->Init();
    net_->Start();
    RunTimer(kPollPeriod);
}

void NoteTcpThread::RunTimer(std::chrono::milliseconds delay)
{
    // A delay of 0 queues the poll behind the tasks already posted, so sends
    // keep their turn while data is drained.
    const uint64_t generation = timer_generation_;
    PostDelayedTask(
        Location("silk::NoteTcpThread::RunTimer", __FILE__, __LINE__),
        [this, generation] {
            if (generation == timer_generation_)
                RunTimer(pacer_.Next(net_->Tick()));
        },
        delay);
}

void NoteTcpThread::SetFrameWriter(FrameWriter writer)
{
    net_->SetFrameWriter(std::move(writer));
}

void NoteTcpThread::Send(const char *data, size_t size)
{
    net_->Send(data, size);
    // Its reply is awaited from now: the pacer starts again from a poll at
    // once instead of leaving the reply to the rest of a long back-off wait.
    ++timer_generation_;
    RunTimer(pacer_.Next(true));
}

} // namespace silk
