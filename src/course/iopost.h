#pragma once

#include <functional>

#include "location.h"

namespace pennaro {

// Runs `task` on the IO worker thread. Tasks run one at a time in the order
// they were posted; those already queued at exit still run. False when the
// task could not be queued (it will then never run).
bool PostToIoThread(const silk::Location &from_here, std::function<void()> task);

} // namespace pennaro
