#include "capturedframes.h"

#include <future>

#include "note/notetcpthread.h"

namespace pennaro::test {

namespace {

void RunOnTcpThread(std::function<void()> task)
{
    std::promise<void> done;
    silk::NoteTcpThread::GetInstance()->PostTask(FROM_HERE, [&] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

} // namespace

CapturedFrames::CapturedFrames()
{
    silk::NoteTcpThread::Create();
    RunOnTcpThread([this] {
        silk::NoteTcpThread::GetInstance()->SetFrameWriter([this](const QByteArray &frame) {
            std::lock_guard<std::mutex> lock(mutex_);
            frames_.push_back(frame);
        });
    });
}

CapturedFrames::~CapturedFrames()
{
    RunOnTcpThread([] { silk::NoteTcpThread::GetInstance()->SetFrameWriter(nullptr); });
}

void CapturedFrames::Flush()
{
    RunOnTcpThread([] {});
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
