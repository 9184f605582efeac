#include "debugobjectregistry.h"

#include <mutex>

namespace DebugObjectRegistry {

namespace {

std::mutex &Mutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<const void *, QString> &Table()
{
    static std::map<const void *, QString> table;
    return table;
}

} // namespace

void registerDebugObject(const void *address, const QString &typeName)
{
    std::lock_guard<std::mutex> lock(Mutex());
    Table()[address] = typeName;
}

void unregisterDebugObject(const void *address)
{
    std::lock_guard<std::mutex> lock(Mutex());
    Table().erase(address);
}

std::map<const void *, QString> snapshot()
{
    std::lock_guard<std::mutex> lock(Mutex());
    return Table();
}

int count(const QString &typeName)
{
    std::lock_guard<std::mutex> lock(Mutex());
    int n = 0;
    for (const auto &entry : Table())
        n += entry.second == typeName ? 1 : 0;
    return n;
}

} // namespace DebugObjectRegistry
