#pragma once

#include <string>
#include <utility>
#include <vector>

namespace rdb {

// The key-value operations the list layer needs. Each returns 0 on success
// and a negative value when the write or read could not be made; this base
// does nothing and returns 0.
class KVAbstractStorageEngine
{
public:
    virtual ~KVAbstractStorageEngine() = default;
    virtual int set(const char * /*key*/, const char * /*value*/) { return 0; }
    // Leaves `value` empty when the key is missing.
    virtual int get(const char * /*key*/, std::string * /*value*/) { return 0; }
    virtual int del(const char * /*key*/) { return 0; }
    // Appends the keys beginning with the prefix, in key order.
    virtual int scan(const char * /*prefix*/, std::vector<std::string> * /*keys*/) { return 0; }
    // Writes all pairs; engines on a store write them all or none. This
    // default sets them one by one.
    virtual int setBatch(const std::vector<std::pair<std::string, std::string>> &entries);
};

} // namespace rdb
