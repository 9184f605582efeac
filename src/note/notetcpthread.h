#pragma once

#include <cstddef>
#include <functional>

#include <QByteArray>

#include "core/workerthread.h"

namespace silk {

// The sync connection's own thread, "TcpThread": one per process, created
// once and never stopped. Every message to the sync server is encoded and
// written here (PostTask, inherited), so messages leave in the order their
// tasks were posted and no caller waits on the socket.
//
// The connection itself is plugged in through SetFrameWriter: until a writer
// is set, every message is dropped as one sent while not connected.
class NoteTcpThread : public WorkerThread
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

    // TCP thread. Frames one encoded message and hands it to the writer;
    // drops it with a warning when no writer is set or when the payload is
    // larger than kMaxPayload. Nothing is queued or retried.
    void Send(const char *data, size_t size);

    // TCP thread. Replaces the writer; an empty one means "not connected".
    void SetFrameWriter(FrameWriter writer);

private:
    NoteTcpThread();

    // Owned by the TCP thread.
    FrameWriter writer_;
};

} // namespace silk
