#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <QByteArray>

#include "core/location.h"

namespace silk {

// The sync connection's own thread, "TcpThread": one per process, created
// once and never stopped. Every message to the sync server is encoded and
// written here, so messages leave in the order their tasks were posted and
// no caller waits on the socket.
//
// The connection itself is plugged in through SetFrameWriter: until a writer
// is set, every message is dropped as one sent while not connected.
class NoteTcpThread
{
public:
    // A whole frame (length header and payload), on the TCP thread.
    using FrameWriter = std::function<void(const QByteArray &frame)>;

    // Largest payload that Send accepts (exactly this size still goes).
    static constexpr size_t kMaxPayload = 0x400000;

    // Creates and starts the thread; false when it exists already.
    static bool Create();
    // The thread, or null before Create.
    static NoteTcpThread *GetInstance();

    // Any thread. Runs the task on "TcpThread" after every task posted
    // before it; `from` names the poster in diagnostics. Always true: the
    // thread never stops.
    bool PostTask(const Location &from, std::function<void()> task);

    // TCP thread. Frames one encoded message and hands it to the writer;
    // drops it with a warning when no writer is set or when the payload is
    // larger than kMaxPayload. Nothing is queued or retried.
    void Send(const char *data, size_t size);

    // TCP thread. Replaces the writer; an empty one means "not connected".
    void SetFrameWriter(FrameWriter writer);

private:
    struct Task
    {
        Location from;
        std::function<void()> run;
    };

    NoteTcpThread();
    void Run();

    // Guarded by mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> tasks_;

    // Owned by the TCP thread.
    FrameWriter writer_;

    // Last, so that it starts after the queue exists.
    std::thread thread_;
};

} // namespace silk
