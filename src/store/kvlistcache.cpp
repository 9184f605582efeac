/*
 * Implements the persistent FIFO lists over a storage engine. Each list has two key prefixes, one
 * per half, and a key cache for each prefix that is filled by a scan on first use. Reads map an
 * index counted from the front onto the reversed front half and then the back half. Pops take from
 * the front half before the back, and appends number new keys after the last cached position.
 * Every mutating method changes the cache only after the engine reports success.
 */
#include "kvlistcache.h"

#include <charconv>

namespace rdb {

namespace {

// The position of an empty back half; the first push takes the next one.
constexpr quint64 kEmptyTail = 1000000000000000000ULL;

std::string BackPrefix(const char *name)
{
    return std::string("q:") + name + ":r:";
}

std::string FrontPrefix(const char *name)
{
    return std::string("q:") + name + ":l:";
}

// The digits after the key's last ':'; 0 when there are none.
quint64 PositionOf(const std::string &key)
{
    // With no colon the whole key is parsed; from_chars leaves position at 0 when no digit
    // follows, so a key ending in ":r:" gives 0.
    const size_t colon = key.rfind(':');
    const char *first = key.c_str() + (colon == std::string::npos ? 0 : colon + 1);
    quint64 position = 0;
    std::from_chars(first, key.c_str() + key.size(), position);
    return position;
}

} // namespace

KVListCache::KVListCache(std::unique_ptr<KVAbstractStorageEngine> engine)
    : engine_(std::move(engine))
{
}

KVListCache::~KVListCache() = default;

std::vector<std::string> &KVListCache::keys(const char *prefix)
{
    // operator[] creates an empty entry for a new prefix; a cached list that is empty is scanned
    // again on each call, so a half that stays empty costs one scan per access.
    std::vector<std::string> &cached = cache_[prefix];
    if (cached.empty())
        engine_->scan(prefix, &cached);
    return cached;
}

int KVListCache::length(const char *name, quint64 *count)
{
    *count = keys(FrontPrefix(name).c_str()).size() + keys(BackPrefix(name).c_str()).size();
    return 0;
}

int KVListCache::at(const char *name, unsigned index, std::string *value)
{
    value->clear();
    const std::vector<std::string> &front = keys(FrontPrefix(name).c_str());
    const std::vector<std::string> &back = keys(BackPrefix(name).c_str());
    // The front half's front is its highest position, the one popFront takes.
    if (index < front.size())
        return engine_->get(front[front.size() - 1 - index].c_str(), value);
    // index is unsigned and already at least front.size() here, so the subtraction cannot wrap;
    // e.g. with 2 front keys and 3 back keys, index 3 reads back[1].
    if (index - front.size() < back.size())
        return engine_->get(back[index - front.size()].c_str(), value);
    return 0;
}

int KVListCache::values(const char *name, std::vector<std::string> *values)
{
    const std::vector<std::string> &front = keys(FrontPrefix(name).c_str());
    const std::vector<std::string> &back = keys(BackPrefix(name).c_str());
    // Front keys are ascending by position, so reversing them puts the highest position, the
    // list's front, first, ahead of the back half's oldest element.
    std::vector<std::string> ordered(front.rbegin(), front.rend());
    ordered.insert(ordered.end(), back.begin(), back.end());
    values->clear();
    for (const std::string &key : ordered) {
        std::string value;
        if (const int rc = engine_->get(key.c_str(), &value))
            return rc;
        values->push_back(std::move(value));
    }
    return 0;
}

int KVListCache::popFront(const char *name)
{
    std::vector<std::string> &front = keys(FrontPrefix(name).c_str());
    if (!front.empty()) {
        // The front half's highest position is its last cached key, because cached keys are in
        // ascending key order.
        const int rc = engine_->del(front.back().c_str());
        if (rc == 0)
            front.pop_back();
        return rc;
    }
    std::vector<std::string> &back = keys(BackPrefix(name).c_str());
    if (back.empty())
        return 0;
    // The back half pops its lowest position, the oldest push.
    const int rc = engine_->del(back.front().c_str());
    if (rc == 0)
        back.erase(back.begin());
    return rc;
}

int KVListCache::pushBack(const char *name, const char *value)
{
    return pushBackBatch(name, { value });
}

int KVListCache::pushBackBatch(const char *name, const std::vector<std::string> &values)
{
    const std::string prefix = BackPrefix(name);
    std::vector<std::string> &back = keys(prefix.c_str());
    // An empty back half numbers from kEmptyTail, so the first key gets position 10^18 + 1;
    // otherwise numbering continues after the last cached key, e.g. a last key ending in
    // 1000000000000000005 with two values gives ...006 and ...007.
    quint64 position = back.empty() ? kEmptyTail : PositionOf(back.back());
    std::vector<std::pair<std::string, std::string>> entries;
    entries.reserve(values.size());
    for (const std::string &value : values)
        entries.emplace_back(prefix + std::to_string(++position), value);
    // A single value uses a plain set; any other count, including zero, goes through setBatch,
    // which on a store-backed engine writes all pairs or none.
    const int rc = values.size() == 1
        ? engine_->set(entries.front().first.c_str(), entries.front().second.c_str())
        : engine_->setBatch(entries);
    if (rc != 0)
        return rc;
    // Keys join the cache only after the write succeeded, so the cache keeps matching the store
    // and stays in ascending key order.
    for (auto &entry : entries)
        back.push_back(std::move(entry.first));
    return 0;
}

} // namespace rdb
