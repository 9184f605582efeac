#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QString>
#include <QUrl>

#include "store/sqlconnection.h"

class Bridge;
class NoteContext;
class Option;
class WindowManager;
class SettingStore;
class NetWatcher;
class AppStateRecover;
class MultiDevicesWatcher;
class FreeIdManager;
class Backup;
class QtAwesome;
class LeveldbStore;
class FreeIdClient;

namespace Core {
class Sandbox;
}
namespace stone {
class Language;
class ThemeProxy;
} // namespace stone
namespace silk {
class ScriptSystem;
class TaskManager;
class MainNet;
} // namespace silk

namespace pennaro {

class CourseManager;
class User;
class UserExt;
class LogManager;
class DiffWatcher;

// The process-wide owner of every manager and of the objects the QML screens
// reach as context properties; every subsystem reaches the others through it.
// Created on first use and never destroyed. Main thread only: other threads
// reach it by posting work to the UI thread. Getters return null for objects
// that do not exist yet.
class AppManager : public QObject
{
    Q_OBJECT
public:
    static AppManager *GetInstance();

    // The engine whose root objects FindQmlObject searches; not owned here
    // until start-up hands it over.
    QQmlApplicationEngine *GetEngine() const { return engine_; }
    void SetEngine(QQmlApplicationEngine *engine) { engine_ = engine; }

    bool IsGuest() const { return is_guest_; }
    void SetGuest(bool guest) { is_guest_ = guest; }
    bool IsExiting() const { return exiting_ != 0; }

    // The signed-in user's notebook model; null while signed out. Not owned
    // here: the per-user set-up makes it and logout schedules its deletion.
    CourseManager *GetCourseManager() const { return course_manager_; }
    void SetCourseManager(CourseManager *manager) { course_manager_ = manager; }

    // A copy of the signed-in user's database connection (not open while
    // signed out).
    SqlConnection GetDB() const { return db_; }
    void SetDB(const SqlConnection &db) { db_ = db; }

    int GetUserCount() const { return user_count_; }
    void SetUserCount(int count) { user_count_ = count; }

    // The global settings store, made closed on first call; start-up opens it.
    SettingStore *GetSettingStore();

    // The signed-in user's backup and its key-value store; null while signed
    // out. SetBackup takes ownership, deletes the previous backup (closing its
    // store) and drops the free-id manager, whose cached keys belong to that
    // store. Clear the old backup first when the new one opens the same
    // store: leveldb allows one open handle per database.
    Backup *GetBackup() const { return backup_; }
    LeveldbStore *GetUserStore() const;
    void SetBackup(Backup *backup);

    // The free-id manager, made on first call; ClearFreeIdManager drops it.
    FreeIdManager *GetFreeIdManager();
    void ClearFreeIdManager();
    // The next id of the pool named by the key ("course_free_id_list",
    // "chapter_free_id_list", "section_free_id_list"); 0 when it is empty.
    qint64 GenerateId(const QString &list_key);
    // Makes GenerateId answer from `generator` instead; an empty function
    // restores the pools.
    void SetIdGeneratorForTesting(std::function<qint64(const QString &)> generator);
    // Where the id pools send their requests; not owned. Applies to free-id
    // managers made afterwards.
    void SetFreeIdClient(FreeIdClient *client) { free_id_client_ = client; }

    // The in-app log list; exists from construction on, never null.
    LogManager *GetLogManager() const { return log_manager_; }

    QObject *FindQmlObject(const QString &name) const;
    QObject *FindQmlObjectByUniqueId(qint64 id) const;
    void CreateStandaloneWindow(const QUrl &url);

    void setQmlTheme(QObject *theme);
    QObject *getQmlTheme() const;

public slots:
    // Both return to the caller; the program ends once control is back in the
    // event loop, also when the loop has not been entered yet.
    void Exit();
    void ExitAbnormal(QString reason);

private:
    AppManager();
    void QuitEventLoop();

    LogManager *log_manager_ = nullptr;
    QPointer<QQmlApplicationEngine> engine_;
    CourseManager *course_manager_ = nullptr;
    SqlConnection db_;
    std::function<qint64(const QString &)> id_generator_for_testing_;
    QObject *qml_theme_ = nullptr;
    QMetaObject::Connection qml_theme_destroyed_;
    Backup *backup_ = nullptr;
    int user_count_ = 0;
    SettingStore *setting_store_ = nullptr;
    FreeIdManager *free_id_manager_ = nullptr;
    FreeIdClient *free_id_client_ = nullptr;
    bool is_guest_ = false;
    int exiting_ = 0;
};

} // namespace pennaro
