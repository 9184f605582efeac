#include "mticker.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <chrono>

namespace {

QMutex g_mutex;
QHash<QString, qint64> g_starts;

qint64 NowNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

void MTicker::start(const QString &name)
{
    const qint64 now = NowNs();
    QMutexLocker lock(&g_mutex);
    g_starts.insert(name, now);
}

qint64 MTicker::elapsed(const QString &name)
{
    const qint64 now = NowNs();
    QMutexLocker lock(&g_mutex);
    const auto it = g_starts.constFind(name);
    return it == g_starts.constEnd() ? 0 : now - it.value();
}

double MTicker::elapsedMs(const QString &name)
{
    return elapsed(name) / 1e6;
}
