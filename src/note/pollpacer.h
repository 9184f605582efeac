#pragma once

#include <chrono>

namespace silk {

// How long the TCP thread waits before its next poll of the connection. An
// idle connection is polled once a period. A poll that moved anything (read,
// finished a write, connected) is followed at once by another, so what is
// ready is drained before sleeping; after that the wait grows from 1 ms back
// to the period by doubling, so the replies to requests just sent are read
// promptly during a sync instead of once a period, and a connection that has
// fallen quiet is soon polled at the idle rate again.
class PollPacer
{
public:
    using Delay = std::chrono::milliseconds;

    explicit PollPacer(Delay period);

    // The wait before the next poll, given whether the last one moved anything.
    Delay Next(bool moved);

private:
    Delay period_;
    Delay last_;
};

} // namespace silk
