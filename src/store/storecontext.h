#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

#include "sqlconnection.h"

class Backup;
class LeveldbStore;
class SettingStore;

namespace pennaro {

class CourseManager;

// Where the store finds the objects of the signed-in session, which the
// application manager owns and replaces at sign-in and logout. Each provider
// is asked at every use, so a replacement is seen at once. The manager fills
// the context in its constructor; tests fill it with their own objects. Set
// it on the main thread before other threads start; an empty provider reads
// as absent (null, a closed connection, id 0).
struct StoreContext
{
    // The global settings store.
    std::function<SettingStore *()> settingStore;
    // The signed-in user's key-value store; null while signed out.
    std::function<LeveldbStore *()> userStore;
    // The signed-in user's notebook model; null while signed out.
    std::function<CourseManager *()> model;
    // A copy of the signed-in user's database connection.
    std::function<SqlConnection()> database;
    // The next id of the pool named by the key ("course_free_id_list", ...);
    // 0 when it is empty.
    std::function<qint64(const QString &list_key)> generateId;
    // The signed-in user's backup (the page snapshots); null while signed
    // out.
    std::function<Backup *()> backup;
};

void SetStoreContext(StoreContext context);
const StoreContext &GetStoreContext();

// The context's providers, asked now; absent ones answer as documented above.
SettingStore *ContextSettingStore();
LeveldbStore *ContextUserStore();
CourseManager *ContextModel();
SqlConnection ContextDatabase();
qint64 ContextGenerateId(const QString &list_key);
Backup *ContextBackup();

} // namespace pennaro
