#pragma once

#include "kvabstractstorageengine.h"

class LeveldbStore;

// The list layer's storage on the signed-in user's key-value store
// (the store context's user store, looked up at every call). While signed out every
// operation fails with -1 and a warning. Main thread only.
class KVStorageEngine : public rdb::KVAbstractStorageEngine
{
public:
    int set(const char *key, const char *value) override;
    int get(const char *key, std::string *value) override;
    int del(const char *key) override;
    int scan(const char *prefix, std::vector<std::string> *keys) override;
    int setBatch(const std::vector<std::pair<std::string, std::string>> &entries) override;

private:
    static LeveldbStore *Store();
};
