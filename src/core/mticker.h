#pragma once

#include <QString>

#include <functional>

// Named stopwatches shared by the whole process: start one under a name on
// one thread and read it on any other. Every call takes one lock.
class MTicker
{
public:
    // Nanoseconds on a monotonic clock.
    using Clock = std::function<qint64()>;

    // Stores the current steady time under the name, replacing an earlier start.
    static void start(const QString &name);
    // Nanoseconds since the start stored under the name; 0 for a name never started.
    static qint64 elapsed(const QString &name);
    static double elapsedMs(const QString &name);

    // Replaces the steady clock for every stopwatch; an empty clock restores it.
    static void SetClockForTesting(Clock clock);
};
