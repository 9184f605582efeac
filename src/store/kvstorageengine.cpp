/*
 * Maps each engine operation onto the signed-in user's store, turning the store's boolean results
 * into 0 or -1 and reporting a missing store as -1.
 */
#include "kvstorageengine.h"

#include <QDebug>

#include "leveldbstore.h"
#include "storecontext.h"

LeveldbStore *KVStorageEngine::Store()
{
    // Looked up on every call, so the engine follows sign-in changes without being rebuilt.
    LeveldbStore *store = pennaro::ContextUserStore();
    if (!store)
        qWarning() << "[KVStorageEngine] no user store: not signed in";
    return store;
}

int KVStorageEngine::set(const char *key, const char *value)
{
    LeveldbStore *store = Store();
    return store && store->put(key, value) ? 0 : -1;
}

int KVStorageEngine::get(const char *key, std::string *value)
{
    LeveldbStore *store = Store();
    if (!store)
        return -1;
    *value = store->get(key);
    return 0;
}

int KVStorageEngine::del(const char *key)
{
    LeveldbStore *store = Store();
    return store && store->del(key) ? 0 : -1;
}

int KVStorageEngine::scan(const char *prefix, std::vector<std::string> *keys)
{
    LeveldbStore *store = Store();
    if (!store)
        return -1;
    store->keysWithPrefix(prefix, *keys);
    return 0;
}

int KVStorageEngine::setBatch(const std::vector<std::pair<std::string, std::string>> &entries)
{
    LeveldbStore *store = Store();
    return store && store->putBatch(entries) ? 0 : -1;
}
