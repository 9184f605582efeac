#pragma once

// Small helpers shared by the key-value store tests: a signed-in user's store
// in the test's private application data directory.
#include <QDir>
#include <QString>

#include <ostream>

#include <string>
#include <vector>

#include "backup.h"
#include "kvlistcache.h"
#include "kvstorageengine.h"
#include "leveldbstore.h"
#include "pathhelper.h"
#include "storetestsession.h"

// Readable QString values in test failures.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace storetest {

// Opens "data/<user>.leveldb" and installs it as the signed-in user's store,
// closing the previous one first.
inline Backup *SignIn(qint64 user_id)
{
    PathHelper::CreateWriteDirectory("data");
    pennaro::test::StoreTestSession::Get().SetBackup(nullptr);
    auto *backup = new Backup(user_id);
    pennaro::test::StoreTestSession::Get().SetBackup(backup);
    return backup;
}

inline void SignOut()
{
    pennaro::test::StoreTestSession::Get().SetBackup(nullptr);
}

// Appends ids first .. first + count - 1 to a list of the signed-in store.
inline void FillList(const char *list, qint64 first, qint64 count)
{
    rdb::KVListCache lists(std::make_unique<KVStorageEngine>());
    std::vector<std::string> ids;
    for (qint64 id = first; id < first + count; ++id)
        ids.push_back(std::to_string(id));
    lists.pushBackBatch(list, ids);
}

inline std::vector<std::string> StoredKeys(const char *prefix)
{
    std::vector<std::string> keys;
    pennaro::test::StoreTestSession::Get().userStore()->keysWithPrefix(prefix, keys);
    return keys;
}

} // namespace storetest
