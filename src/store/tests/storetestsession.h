#pragma once

#include <QString>

#include <functional>

#include "store/sqlconnection.h"

class Backup;
class LeveldbStore;
class SettingStore;

namespace pennaro {
class CourseManager;
}

namespace pennaro::test {

// Stands in for the application manager in store tests: holds the session
// objects that the store context hands out, and makes itself the context's
// source at every Get() (taking over from an application manager made
// earlier). Main thread only.
class StoreTestSession
{
public:
    static StoreTestSession &Get();

    // The global settings store, made closed on first call.
    SettingStore *settings();

    // The signed-in user's backup and its store; null while signed out.
    // SetBackup takes ownership and deletes the previous backup, closing its
    // store: clear the old one first when the new one opens the same store.
    void SetBackup(Backup *backup);
    Backup *backup() const { return backup_; }
    LeveldbStore *userStore() const;

    CourseManager *model = nullptr;
    SqlConnection db;
    // Answers the store's id requests; empty: every pool is empty (id 0).
    std::function<qint64(const QString &list_key)> generateId;

private:
    StoreTestSession();
    // Makes this session the store context's source.
    void Install();

    SettingStore *settings_ = nullptr;
    Backup *backup_ = nullptr;
};

} // namespace pennaro::test
