/*
 * Runs code on the sync client's TCP thread by posting a task and blocking until it has run.
 * ConnectTcpThreadTo creates the thread and then, on that thread, points its connection at a local
 * port.
 */
#include "tcpthreadtask.h"

#include <future>

#include "note/notetcpthread.h"
#include "note/threadnet.h"

namespace pennaro::test {

void RunOnTcpThread(const std::function<void(silk::ThreadNet *)> &task)
{
    // The caller blocks until set_value, so capturing task and done by reference outlives the
    // post.
    std::promise<void> done;
    silk::NoteTcpThread *thread = silk::NoteTcpThread::GetInstance();
    thread->PostTask(FROM_HERE, [&] {
        task(thread->GetThreadNet());
        done.set_value();
    });
    done.get_future().wait();
}

void ConnectTcpThreadTo(int port)
{
    silk::NoteTcpThread::Create();
    RunOnTcpThread([port](silk::ThreadNet *tcp) {
        // Drops any current connection before the new address takes effect.
        tcp->Disconnect();
        tcp->SetAddress("localhost", port);
        tcp->Start();
    });
}

} // namespace pennaro::test
