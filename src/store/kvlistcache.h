#pragma once

#include <QtGlobal>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kvabstractstorageengine.h"

namespace rdb {

// Persistent FIFO lists kept as one key per element in a key-value store,
// with the keys of each list cached in memory.
//
// A list named N keeps its elements under "q:N:r:<position>" (the back half,
// appended to) and may have a front half under "q:N:l:<position>", which
// nothing here writes: its element with the highest position is the front.
// Positions start at 10^18 + 1 and grow by one per push, so they keep 19
// digits and the store's byte order of the keys is their numeric order.
//
// The cache of a prefix is filled from the store while it is empty and then
// trusted: only this object may change the lists while it lives. Main thread
// only. Operations return 0, or the storage engine's error; a failed write
// leaves the cache unchanged.
class KVListCache
{
public:
    explicit KVListCache(std::unique_ptr<KVAbstractStorageEngine> engine);
    ~KVListCache();
    KVListCache(const KVListCache &) = delete;
    KVListCache &operator=(const KVListCache &) = delete;

    // The cached keys under the prefix, in ascending key order.
    std::vector<std::string> &keys(const char *prefix);
    int length(const char *name, quint64 *count);
    // The element at the index counted from the front; `value` is left empty
    // when the index is at or beyond the length.
    int at(const char *name, unsigned index, std::string *value);
    // Every element, front first.
    int values(const char *name, std::vector<std::string> *values);
    int popFront(const char *name);
    int pushBack(const char *name, const char *value);
    // Appends all values in order with one write to the store.
    int pushBackBatch(const char *name, const std::vector<std::string> &values);

private:
    std::unique_ptr<KVAbstractStorageEngine> engine_;
    std::map<std::string, std::vector<std::string>> cache_;
};

} // namespace rdb
