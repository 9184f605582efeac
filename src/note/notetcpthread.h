#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include <QByteArray>

#include "core/workerthread.h"
#include "note/pollpacer.h"
#include "note/threadnet.h"

namespace silk {

// The sync connection's own thread, "TcpThread": one per process, created
// once and never stopped. It owns the connection (ThreadNet), polls its loop
// every 10 ms while idle and sooner while data moves or a message has just
// been sent (PollPacer), and is
// where every message to the sync server is encoded and written (PostTask,
// inherited), so messages leave in the order their tasks were posted and no
// caller waits on the socket.
//
// On start it reads the server's address from the text table ("server_ip",
// "server_port") and makes the first connection attempt at once.
class NoteTcpThread : public WorkerThread
{
public:
    using FrameWriter = ThreadNet::FrameWriter;

    static constexpr size_t kMaxPayload = ThreadNet::kMaxPayload;

    // Creates and starts the thread; false when it exists already.
    static bool Create();
    // The thread, or null before Create.
    static NoteTcpThread *GetInstance();

    ~NoteTcpThread() override;

    // TCP thread. The connection; null only before the thread has started.
    ThreadNet *GetThreadNet() { return net_.get(); }

    // TCP thread. ThreadNet::Send on the connection.
    void Send(const char *data, size_t size);

    // TCP thread. While a writer is set, frames go to it instead of the
    // socket (tests capture what would be sent).
    void SetFrameWriter(FrameWriter writer);

protected:
    void Init() override;

private:
    NoteTcpThread();
    // Polls after `delay`, then keeps polling at the pacer's waits; a chain
    // ends when a newer one has started.
    void RunTimer(std::chrono::milliseconds delay);

    // Owned by the TCP thread.
    std::unique_ptr<ThreadNet> net_;
    PollPacer pacer_;
    // The poll chain that is live; the others stop at their next poll.
    uint64_t timer_generation_ = 0;
};

} // namespace silk
