/*
 * Persists the open page's three ids and the signed-in user's record in the settings store under
 * fixed keys, and reads the ids back as 0 when they are missing. A pause flag blocks every page
 * write, including the zeroing done by clearOpenState, while user writes ignore it. SaveUser also
 * raises a flag that only ClearUserSaved lowers.
 */
#include "appstaterecover.h"

#include <QDebug>

#include "settingstore.h"
#include "user.h"

namespace {

// Keys in the settings store; renaming one leaves values already written under the old key unread.
const QString kCourseId = QStringLiteral("app_page_course_id");
const QString kChapterId = QStringLiteral("app_page_chapter_id");
const QString kSectionId = QStringLiteral("app_page_section_id");
const QString kUserId = QStringLiteral("user_id");
const QString kUserNickname = QStringLiteral("user_nickname");
const QString kUserCreateTime = QStringLiteral("user_create_time");

} // namespace

AppStateRecover::AppStateRecover(SettingStore *store)
    : store_(store)
{
}

AppStateRecover::~AppStateRecover() = default;

void AppStateRecover::SaveOpenState(qint64 course_id, qint64 chapter_id, qint64 section_id)
{
    if (paused_)
        return;
    store_->putInt(kCourseId, course_id);
    store_->putInt(kChapterId, chapter_id);
    store_->putInt(kSectionId, section_id);
}

void AppStateRecover::SaveUser(const pennaro::User *user)
{
    if (!user) {
        qWarning() << "[AppStateRecover] SaveUser without a user";
        return;
    }
    store_->putInt(kUserId, user->id());
    store_->put(kUserNickname, user->nickname());
    store_->putInt(kUserCreateTime, user->create_time());
    // Set only after all three writes have been issued, and never set when the user is null.
    user_saved_ = true;
}

void AppStateRecover::onAppLoadStart()
{
}

void AppStateRecover::onAppLoadOver()
{
    qDebug() << "[AppStateRecover] onAppLoadOver, start net";
}

void AppStateRecover::clearUser()
{
    store_->del(kUserId);
}

void AppStateRecover::clearOpenState()
{
    // Goes through SaveOpenState, so while paused the stored page stays as it was.
    SaveOpenState(0, 0, 0);
}

void AppStateRecover::pause()
{
    paused_ = true;
}

void AppStateRecover::resume()
{
    paused_ = false;
}

qlonglong AppStateRecover::getCourseId() const
{
    return ReadId(kCourseId);
}

qlonglong AppStateRecover::getChapterId() const
{
    return ReadId(kChapterId);
}

qlonglong AppStateRecover::getSectionId() const
{
    return ReadId(kSectionId);
}

qlonglong AppStateRecover::ReadId(const QString &key) const
{
    // A key never written, or one the store cannot give as a 64-bit integer, reads as 0, the same
    // value clearOpenState writes, so a caller cannot tell a cleared page from a missing one.
    return store_->getInt64(key).value_or(0);
}
