/*
 * Keeps one session that is never deleted and makes it the store context's source again at every
 * Get(). The context's lambdas capture this and read model, db and generateId when they are
 * called, so later assignments take effect without reinstalling. Settings are made on first use,
 * and SetBackup replaces and deletes the previous backup.
 */
#include "storetestsession.h"

#include "backup.h"
#include "settingstore.h"
#include "storecontext.h"

namespace pennaro::test {

StoreTestSession &StoreTestSession::Get()
{
    static StoreTestSession *session = new StoreTestSession;
    session->Install();
    return *session;
}

StoreTestSession::StoreTestSession() = default;

void StoreTestSession::Install()
{
    SetStoreContext({ [this] { return settings(); }, [this] { return userStore(); },
        [this] { return model; }, [this] { return db; },
        [this](const QString &list_key) { return generateId ? generateId(list_key) : 0; },
        [this] { return backup_; } });
}

SettingStore *StoreTestSession::settings()
{
    if (!settings_)
        settings_ = new SettingStore;
    return settings_;
}

void StoreTestSession::SetBackup(Backup *backup)
{
    if (backup == backup_)
        return;
    delete backup_;
    backup_ = backup;
}

LeveldbStore *StoreTestSession::userStore() const
{
    return backup_ ? backup_->store() : nullptr;
}

} // namespace pennaro::test
