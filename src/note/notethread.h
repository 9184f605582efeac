#pragma once

#include "location.h"

#include <functional>

namespace silk {

// Task posting by thread id. Id 0 is the Qt main thread, reached through a
// queued call on the application object; ids 1 to 6 are the named worker
// threads that BrowserMainLoop::CreateThreads starts. Closures posted to one
// id run one at a time, in posting order, on that thread; every value a
// closure needs goes into it by copy. Any thread may post.
class NoteThread
{
public:
    enum ID {
        UI = 0,
        DB = 1,
        FILE = 2,
        FILE_USER_BLOCKING = 3,
        PROCESS_LAUNCHER = 4,
        CACHE = 5,
        IO = 6,
        ID_COUNT = 7,
    };

    // True when the closure was queued. Refused with false, a warning naming
    // `from_here`, and without ever running the closure: an id outside 0-6,
    // a worker that was not created, has not started or has ended, and id 0
    // while no application object exists (before start-up or once it is
    // being destroyed). A closure queued for id 0 that the application
    // object takes with it when it goes is logged as well.
    static bool PostTask(ID identifier, const Location &from_here, std::function<void()> task);

    // True and the id when the caller runs on one of the worker threads 1-6;
    // false on any other thread, the main thread included.
    static bool GetCurrentThreadIdentifier(ID *identifier);

    // The thread's full name: "Chrome_UIThread" for 0, the worker names for
    // 1-6, "Unknown Thread" for anything else.
    static const char *GetThreadName(int identifier);
};

} // namespace silk
