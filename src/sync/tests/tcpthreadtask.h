#pragma once

#include <functional>

namespace silk {
class ThreadNet;
}

namespace pennaro::test {

// Runs the task on the sync client's TCP thread (which must exist) with its
// connection object, and returns once it has run.
void RunOnTcpThread(const std::function<void(silk::ThreadNet *)> &task);

// Makes the TCP thread when there is none yet (the program makes it after
// its first screen) and connects it to "localhost" at `port` from now on.
void ConnectTcpThreadTo(int port);

} // namespace pennaro::test
