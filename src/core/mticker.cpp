/*
 * Keeps named start times in one hash under a single mutex. start records the clock reading, and
 * elapsed subtracts the stored start from the current reading. Tests can swap the clock under the
 * same lock.
 */
#include "mticker.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <chrono>

namespace {

// Guarded by g_mutex.
QMutex g_mutex;
QHash<QString, qint64> g_starts;
MTicker::Clock g_clock;

qint64 SteadyNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

// REQUIRES: g_mutex held.
qint64 NowNs()
{
    return g_clock ? g_clock() : SteadyNs();
}

} // namespace

void MTicker::start(const QString &name)
{
    QMutexLocker lock(&g_mutex);
    g_starts.insert(name, NowNs());
}

qint64 MTicker::elapsed(const QString &name)
{
    QMutexLocker lock(&g_mutex);
    const auto it = g_starts.constFind(name);
    return it == g_starts.constEnd() ? 0 : NowNs() - it.value();
}

double MTicker::elapsedMs(const QString &name)
{
    // Converts nanoseconds to milliseconds: 2,500,000 ns gives 2.5 ms.
    return elapsed(name) / 1e6;
}

void MTicker::SetClockForTesting(Clock clock)
{
    QMutexLocker lock(&g_mutex);
    g_clock = std::move(clock);
}
