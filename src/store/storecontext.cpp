/*
 * Holds the single StoreContext in a function-local static that SetStoreContext replaces whole.
 * Every accessor calls its provider on each use; when the provider is empty it answers null, a
 * default closed SqlConnection or id 0.
 */
#include "storecontext.h"

namespace pennaro {

namespace {

StoreContext &Context()
{
    // Created on first use, so it exists before any provider is set.
    static StoreContext context;
    return context;
}

} // namespace

void SetStoreContext(StoreContext context)
{
    Context() = std::move(context);
}

const StoreContext &GetStoreContext()
{
    return Context();
}

SettingStore *ContextSettingStore()
{
    return Context().settingStore ? Context().settingStore() : nullptr;
}

LeveldbStore *ContextUserStore()
{
    return Context().userStore ? Context().userStore() : nullptr;
}

CourseManager *ContextModel()
{
    return Context().model ? Context().model() : nullptr;
}

SqlConnection ContextDatabase()
{
    return Context().database ? Context().database() : SqlConnection();
}

qint64 ContextGenerateId(const QString &list_key)
{
    return Context().generateId ? Context().generateId(list_key) : 0;
}

Backup *ContextBackup()
{
    return Context().backup ? Context().backup() : nullptr;
}

} // namespace pennaro
