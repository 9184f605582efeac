/*
 * Sends the TCP thread's frame writes into a mutex-guarded queue while the object lives, and reads
 * them back on the main thread. Flush posts an empty task, so Take and size see every frame
 * written by earlier tasks.
 */
#include "capturedframes.h"

#include "note/notetcpthread.h"
#include "note/threadnet.h"
#include "tcpthreadtask.h"

namespace pennaro::test {

CapturedFrames::CapturedFrames()
{
    silk::NoteTcpThread::Create();
    RunOnTcpThread([this](silk::ThreadNet *net) {
        net->SetFrameWriter([this](const QByteArray &frame) {
            // The writer runs on the TCP thread while the main thread reads, hence the lock.
            std::lock_guard<std::mutex> lock(mutex_);
            frames_.push_back(frame);
        });
    });
}

CapturedFrames::~CapturedFrames()
{
    // Removes the writer, whose lambda captures this, before the object goes away.
    RunOnTcpThread([](silk::ThreadNet *net) { net->SetFrameWriter(nullptr); });
}

void CapturedFrames::Flush()
{
    RunOnTcpThread([](silk::ThreadNet *) {});
}

QByteArray CapturedFrames::Take()
{
    Flush();
    std::lock_guard<std::mutex> lock(mutex_);
    if (frames_.empty())
        return {};
    QByteArray frame = frames_.front();
    frames_.pop_front();
    return frame;
}

size_t CapturedFrames::size()
{
    Flush();
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_.size();
}

} // namespace pennaro::test
