#pragma once

#include <functional>

namespace silk {
class ThreadNet;
}

namespace pennaro::test {

// Runs the task on the sync client's TCP thread (which must exist) with its
// connection object, and returns once it has run.
void RunOnTcpThread(const std::function<void(silk::ThreadNet *)> &task);

} // namespace pennaro::test
