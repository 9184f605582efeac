#pragma once

#include <QString>
#include <QtGlobal>

#include <leveldb/options.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace leveldb {
class DB;
}

// One leveldb database of the application data directory: the global settings
// store, a per-user store or the editor text cache. Keys and values are byte
// strings; integers are kept as decimal text. Writes are not synced to disk
// before returning.
//
// A store that cannot be opened ends the program through
// pennaro::RequestAbnormalExit; until the event loop ends it, every operation on
// the store behaves as on an empty store and writes nothing. Errors of reads
// and writes are logged as warnings and otherwise ignored.
//
// Used by one thread at a time (the main thread in this program). Owns the
// database handle; destruction closes it.
class LeveldbStore
{
public:
    LeveldbStore();
    // Opens the database at the path at once (see open).
    explicit LeveldbStore(const char *path);
    ~LeveldbStore();
    LeveldbStore(const LeveldbStore &) = delete;
    LeveldbStore &operator=(const LeveldbStore &) = delete;

    // Opens or creates the database at the path. On failure asks the
    // application manager to exit with "leveldb open failed:" and the path,
    // and returns false; the store stays closed.
    bool open(const char *path);
    bool isOpen() const { return db_ != nullptr; }

    // The value, or an empty string when the key is missing, the store is
    // closed or the read failed.
    std::string get(const char *key) const;
    // atoi of the value (see AtoiText); 0 when the key is missing.
    int getInt(const QString &key) const;
    // The value when it is exactly a decimal signed 64-bit integer; empty
    // when the key is missing or holds anything else.
    std::optional<qint64> getInt64(const char *key) const;

    // Each returns false when the store is closed or the write failed.
    bool put(const char *key, const char *value);
    bool putInt(const char *key, qint64 value);
    // Writes all pairs atomically, in one leveldb write batch.
    bool putBatch(const std::vector<std::pair<std::string, std::string>> &entries);
    // Deleting a missing key succeeds.
    bool del(const char *key);

    // Appends, in key order, every key that begins with the prefix (bytewise).
    void keysWithPrefix(const char *prefix, std::vector<std::string> &out) const;

private:
    leveldb::DB *db_ = nullptr;
    leveldb::Options options_;
};
