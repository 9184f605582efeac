#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

class SettingStore;

namespace pennaro {
class User;
}

// Machine-local state that outlives a run: which page was open and who was
// signed in, kept in the global settings store so that the screens can return
// to them at the next start. The QML context property "AppStateRecover".
//
// A plain QObject without parent, owned by the application manager, which
// makes a new one for every QML context (start-up and logout) and deletes the
// old one. The settings store is not owned and must outlive it. Main thread
// only.
class AppStateRecover : public QObject
{
    Q_OBJECT
public:
    explicit AppStateRecover(SettingStore *store);
    ~AppStateRecover() override;

    // Writes the three ids of the open page unless paused. Called whenever a
    // page opens or the open page changes. Pausing keeps the stored page as
    // it is (the user's record is written regardless).
    void SaveOpenState(qint64 course_id, qint64 chapter_id, qint64 section_id);
    // Writes "user_id", "user_nickname" and "user_create_time" and sets the
    // user-saved flag; a null user writes nothing.
    void SaveUser(const pennaro::User *user);
    // Clears the user-saved flag only; the store keeps what was written.
    void ClearUserSaved() { user_saved_ = false; }
    bool IsUserSaved() const { return user_saved_; }
    bool IsPaused() const { return paused_; }

    Q_INVOKABLE void onAppLoadStart();
    Q_INVOKABLE void onAppLoadOver();
    // Removes "user_id" only: the nickname and the creation time stay.
    Q_INVOKABLE void clearUser();
    // Writes 0 under the three page keys unless paused.
    Q_INVOKABLE void clearOpenState();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void resume();
    // The stored ids; 0 when missing or not a 64-bit integer.
    Q_INVOKABLE qlonglong getCourseId() const;
    Q_INVOKABLE qlonglong getChapterId() const;
    Q_INVOKABLE qlonglong getSectionId() const;

private:
    qlonglong ReadId(const QString &key) const;

    SettingStore *store_;
    bool paused_ = false;
    bool user_saved_ = false;
};
