/*
 * Default batch write for the base engine: sets each pair in turn and stops at the first nonzero
 * result, leaving earlier pairs written.
 */
#include "kvabstractstorageengine.h"

namespace rdb {

int KVAbstractStorageEngine::setBatch(
    const std::vector<std::pair<std::string, std::string>> &entries)
{
    for (const auto &[key, value] : entries) {
        if (const int rc = set(key.c_str(), value.c_str()))
            return rc;
    }
    return 0;
}

} // namespace rdb
