#include "tcpthreadtask.h"

#include <future>

#include "note/notetcpthread.h"

namespace pennaro::test {

void RunOnTcpThread(const std::function<void(silk::ThreadNet *)> &task)
{
    std::promise<void> done;
    silk::NoteTcpThread *thread = silk::NoteTcpThread::GetInstance();
    thread->PostTask(FROM_HERE, [&] {
        task(thread->GetThreadNet());
        done.set_value();
    });
    done.get_future().wait();
}

} // namespace pennaro::test
