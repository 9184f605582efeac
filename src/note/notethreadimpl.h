#pragma once

#include "notethread.h"
#include "workerthread.h"

namespace silk {

// One named worker thread (ids 1-6). Construction enters it in the thread
// registry under its id, which PostTask reads; the end of its loop clears the
// entry, and destruction stops the thread (after the closures queued on it
// have run) and removes it. Made and destroyed by BrowserMainLoop on the main
// thread.
class NoteThreadImpl : public WorkerThread
{
public:
    explicit NoteThreadImpl(NoteThread::ID identifier);
    ~NoteThreadImpl() override;

    NoteThread::ID identifier() const { return identifier_; }

protected:
    void Init() override;
    void CleanUp() override;

private:
    const NoteThread::ID identifier_;
};

} // namespace silk
