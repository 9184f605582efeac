#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include <QByteArray>

namespace pennaro::test {

// Stands in for the sync connection: while it lives, every frame that
// silk::NoteTcpThread::Send writes is kept here instead of going to a socket.
// Creates the TCP thread when it does not exist yet. Main thread.
class CapturedFrames
{
public:
    CapturedFrames();
    ~CapturedFrames();
    CapturedFrames(const CapturedFrames &) = delete;
    CapturedFrames &operator=(const CapturedFrames &) = delete;

    // Waits until every task posted to the TCP thread so far has run.
    void Flush();
    // The oldest frame not taken yet (length header included), or empty
    // once every earlier task has run and none is left.
    QByteArray Take();
    // Payload of Take().
    QByteArray TakePayload() { return Take().mid(4); }
    size_t size();

private:
    std::mutex mutex_;
    std::deque<QByteArray> frames_;
};

} // namespace pennaro::test
