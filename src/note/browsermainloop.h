#pragma once

#include "notethread.h"

#include <memory>

namespace silk {
class NoteThreadImpl;
}

// Owns the named worker threads 1-6. Start-up calls CreateThreads once; the
// end of the program calls ShutdownThreads before the application object is
// destroyed. Nothing here runs from a static destructor: the object is never
// destroyed. Main thread only.
class BrowserMainLoop
{
public:
    static BrowserMainLoop *GetInstance();

    // Creates and starts the threads 1-6 in increasing id order; threads made
    // by an earlier call are shut down first. A thread that cannot start is
    // fatal: "Failed to start the browser thread: id == " and the id.
    void CreateThreads();

    // Stops and destroys the threads one at a time, IO (6) first and DB (1)
    // last; each runs the closures already queued on it before it ends.
    void ShutdownThreads();

private:
    BrowserMainLoop();
    ~BrowserMainLoop();

    std::unique_ptr<silk::NoteThreadImpl> threads_[silk::NoteThread::ID_COUNT];
};
