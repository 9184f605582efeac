/*
 * Applies the server's versions of notebooks, sections and pages to the signed-in user's model.
 * Notices and downloads go through ApplyCourse, ApplyChapter or ApplyPage, each of which first
 * asks KeepsLocalChange whether an unacknowledged local edit wins. Otherwise it finds the listed
 * record through the index, updates or creates it, saves it, and lists or unlists it, keeping the
 * index in step. Post acknowledgements and puts only set ids and times. Two optional handlers let
 * the owner act before a listed page is overwritten and after one is updated in place.
 */
#include "syncapplier.h"

#include <memory>

#include <QDateTime>
#include <QDebug>

#include "course/chapter.h"
#include "course/course.h"
#include "course/coursemanager.h"
#include "course/pagetext.h"
#include "course/resupdate.h"
#include "course/section.h"
#include "store/backup.h"
#include "store/storecontext.h"
#include "syncrecords.h"

namespace silk {

using pennaro::Chapter;
using pennaro::Course;
using pennaro::CourseManager;
using pennaro::Section;

namespace {

// The times a record takes from the server's version of it.
template <typename Model, typename Record> void SetServerTimes(Model *model, const Record &r)
{
    model->SetCreateTime(r.create_time);
    model->SetModifyTime(r.modify_time);
    model->SetSyncTime(r.sync_time);
}

// A download's modify_time and sync_time are both the server's time of it.
template <typename Record> Record AsDownloaded(Record record)
{
    // A download with modify_time 500 and sync_time 900 is applied with both times at 900.
    record.modify_time = record.sync_time;
    return record;
}

template <typename Record> Record AsNotice(Record record, qint64 now)
{
    // A notice takes the caller's now as its sync_time; modify_time stays as the server sent it.
    record.sync_time = now;
    return record;
}

} // namespace

void SyncApplier::SetPageSyncedHandler(std::function<void(Section *)> handler)
{
    page_synced_ = std::move(handler);
}

void SyncApplier::SetBeforePageHandler(std::function<void(qint64)> handler)
{
    before_page_ = std::move(handler);
}

bool SyncApplier::KeepsLocalChange(const char *kind, qint64 id, const QString *server_text)
{
    // With no mark there is no unacknowledged local edit, so the caller applies the server's
    // version.
    const std::optional<pennaro::ResUpdate> mark = pennaro::unacked::Find(kind, id);
    if (!mark)
        return false;
    // A positive status marks a local delete: the mark is dropped and false is returned, so the
    // caller applies the server's version.
    if (mark->status > 0) {
        qWarning() << "[SyncApplier]" << kind << id
                   << "deleted here and changed on the server: the server's version stays";
        pennaro::unacked::Clear(kind, id);
        return false;
    }
    qWarning() << "[SyncApplier]" << kind << id
               << "changed here and on the server: this device's change is kept";
    // Only page callers pass server_text. The local text is decoded from the mark's content, and a
    // mark that cannot be decoded counts as different.
    const std::optional<pennaro::PageText> local
        = server_text ? pennaro::PageText::FromBase64(mark->content) : std::nullopt;
    // When the server's text differs from the local one, it is stored as the page's snapshot
    // stamped in seconds since the epoch; the local change wins either way.
    if (server_text && (!local || local->text() != *server_text)) {
        Backup *backup = pennaro::ContextBackup();
        const bool kept = backup
            && backup->addSnapshot(int(id), *server_text, QDateTime::currentSecsSinceEpoch());
        qWarning() << "[SyncApplier] the server's text of page" << id
                   << (kept ? "is kept as its newest snapshot" : "could not be kept as a snapshot");
    }
    return true;
}

bool SyncApplier::ApplyNotice(const net::CourseNotice &notice, qint64 now)
{
    // The model is checked first, so nothing is applied while no one is signed in; a server id not
    // above 0 drops the notice too.
    return pennaro::ContextModel() && notice.res_id > 0
        && ApplyCourse(notice.res_id, AsNotice(notice.course, now));
}

bool SyncApplier::ApplyNotice(const net::ChapterNotice &notice, qint64 now)
{
    return pennaro::ContextModel() && notice.res_id > 0
        && ApplyChapter(notice.res_id, AsNotice(notice.chapter, now));
}

bool SyncApplier::ApplyNotice(const net::SectionNotice &notice, qint64 now)
{
    if (!pennaro::ContextModel() || notice.res_id <= 0)
        return false;
    // A page notice for a section missing from the index is dropped here, before any page is
    // saved.
    if (!index_.FindChapter(notice.section.chapter_id)) {
        qDebug() << "[SectionUpdateNotice] section not listed; dropped:"
                 << notice.section.chapter_id;
        return false;
    }
    return ApplyPage(notice.res_id, AsNotice(notice.section, now));
}

bool SyncApplier::ApplyDownload(const net::SyncResourceData &resource)
{
    if (!pennaro::ContextModel())
        return false;
    if (resource.res_id <= 0) {
        qWarning() << "[SyncGetResReply] record without a server id rejected:" << resource.type
                   << resource.res_id;
        return false;
    }
    switch (resource.type) {
    case net::kCourseType:
        return ApplyCourse(resource.res_id, AsDownloaded(resource.course));
    case net::kChapterType:
        return ApplyChapter(resource.res_id, AsDownloaded(resource.chapter));
    case net::kSectionType:
        return ApplyPage(resource.res_id, AsDownloaded(resource.section));
    default:
        qWarning() << "[SyncGetResReply] record of unknown type dropped:" << resource.type
                   << resource.res_id;
        return false;
    }
}

bool SyncApplier::ApplyCourse(qint64 res_id, const net::CourseRecord &r)
{
    if (!syncrecords::HasValidIds(r)) {
        qWarning() << "[SyncGetResReply] notebook with a bad id rejected:" << r.id;
        return false;
    }
    const int id = static_cast<int>(r.id);
    // A kept local change returns true without touching the record, as if it had been applied.
    if (KeepsLocalChange("course", id))
        return true;
    if (Course *course = index_.FindCourse(id)) {
        course->SetName(r.name);
        SetServerTimes(course, r);
        // An existing server id is never replaced; only a record still at 0 takes the incoming
        // one.
        if (course->GetResId() == 0) {
            qWarning() << "[SyncGetResReply] set course res_id:" << res_id;
            course->SetResId(res_id);
        }
        course->SetStatus(r.status);
        const bool saved = course->Save(false);
        // The record is saved with its deleted status before it leaves the list. The index is
        // invalidated because its sections and pages leave with it.
        if (r.status > 0) {
            pennaro::ContextModel()->RemoveCourseFromList(id);
            index_.Invalidate();
        }
        return saved;
    }
    auto course = std::make_unique<Course>(id, r.name);
    SetServerTimes(course.get(), r);
    course->SetResId(res_id);
    course->SetStatus(r.status);
    const bool saved = course->Save(false);
    // A new record already deleted on the server is only saved and never listed; the unique_ptr
    // then frees it.
    if (r.status <= 0) {
        Course *listed = course.release();
        pennaro::ContextModel()->AddCourseToList(listed);
        index_.Listed(listed);
    }
    return saved;
}

bool SyncApplier::ApplyChapter(qint64 res_id, const net::ChapterRecord &r)
{
    if (!syncrecords::HasValidIds(r)) {
        qWarning() << "[SyncGetResReply] section with a bad id rejected:" << r.id;
        return false;
    }
    const int id = static_cast<int>(r.id);
    if (KeepsLocalChange("chapter", id))
        return true;
    Course *target = index_.FindCourse(r.course_id);
    Chapter *chapter = index_.FindChapter(id);
    std::unique_ptr<Chapter> created;
    // A live record is listed when it is new. An existing one is listed again only when it moved,
    // since an unmoved one is already in its list.
    bool list = r.status <= 0;
    if (chapter) {
        const bool moved = chapter->GetCourseId() != r.course_id;
        if (moved || r.status > 0) {
            if (Course *holder = index_.FindCourse(chapter->GetCourseId()))
                holder->RemoveChapterFromList(id);
            // Its pages left with it.
            index_.Invalidate();
        }
        list = list && moved;
    } else {
        created = std::make_unique<Chapter>(id, r.course_id, r.name);
        created->SetResId(res_id);
        chapter = created.get();
    }
    chapter->SetName(r.name);
    chapter->SetCourseId(r.course_id);
    chapter->SetSortId(r.sort_id);
    SetServerTimes(chapter, r);
    chapter->SetStatus(r.status);
    const bool saved = chapter->Save(false);
    if (!list)
        return saved;
    // Without the target notebook the chapter is saved but left unlisted, and a newly made one is
    // freed by `created` on return.
    if (!target) {
        qWarning() << "[SyncGetResReply] chapter course is null:" << r.course_id;
        return saved;
    }
    // Ownership passes to the notebook's list only once the target is known to exist.
    created.release();
    target->AddChapterToList(chapter);
    index_.Listed(chapter);
    return saved;
}

bool SyncApplier::ApplyPage(qint64 res_id, const net::SectionRecord &r)
{
    const std::optional<pennaro::PageText> content
        = pennaro::PageText::FromBase64(r.content_base64);
    if (!syncrecords::HasValidIds(r) || !content) {
        qWarning() << "[SyncGetResReply] page with a bad id or content rejected:" << r.id;
        return false;
    }
    const int chapter_id = static_cast<int>(r.chapter_id);
    // This runs for a listed page ahead of the conflict check, so it fires even when the local
    // change is kept.
    if (before_page_ && index_.FindPage(r.id))
        before_page_(r.id);
    if (KeepsLocalChange("section", r.id, &content->text()))
        return true;
    Chapter *target = index_.FindChapter(chapter_id);
    Section *page = index_.FindPage(r.id);
    std::unique_ptr<Section> created;
    bool list = r.status <= 0;
    // Set only for a live listed page that stays in its chapter; page_synced_ fires for that case
    // alone, and only after a successful save.
    bool in_place = false;
    if (page) {
        const bool moved = page->GetChapterId() != chapter_id;
        if (moved || r.status > 0) {
            if (Chapter *holder = index_.FindChapter(page->GetChapterId()))
                holder->RemoveSectionFromList(r.id);
            // Only this page left its list, so the index drops just it instead of rebuilding.
            index_.UnlistedPage(r.id);
        }
        in_place = list && !moved;
        list = list && moved;
    } else {
        created = std::make_unique<Section>(r.id, chapter_id, r.name, QString());
        created->SetResId(res_id);
        page = created.get();
    }
    page->SetName(r.name);
    page->SetContent(*content);
    page->SetChapterId(chapter_id);
    page->SetSortId(r.sort_id);
    SetServerTimes(page, r);
    page->SetStatus(r.status);
    const bool saved = page->Save(false);
    if (in_place && saved && page_synced_)
        page_synced_(page);
    if (!list)
        return saved;
    if (!target) {
        qWarning() << "missing chapter" << chapter_id;
        return saved;
    }
    created.release();
    target->AddSectionToList(page);
    index_.Listed(page);
    return saved;
}

void SyncApplier::ApplyPostAck(const QByteArray &kind, qint64 id, qint64 res_id, qint64 sync_time)
{
    CourseManager *model = pennaro::ContextModel();
    if (!model)
        return;
    auto update = [&](auto *record) {
        record->SetResId(res_id);
        record->SetSyncTime(sync_time);
        record->Save(true);
    };
    // An unlisted record or an unknown kind falls through to MarkRowSynced, which updates the
    // stored row by id; a false result from it is only logged.
    if (kind == "course" && index_.FindCourse(id))
        update(index_.FindCourse(id));
    else if (kind == "chapter" && index_.FindChapter(id))
        update(index_.FindChapter(id));
    else if (kind == "section" && index_.FindPage(id))
        update(index_.FindPage(id));
    else if (!model->MarkRowSynced(QString::fromLatin1(kind), id, res_id, sync_time))
        qWarning() << "[SyncPostReply] no stored row for" << kind << id;
}

void SyncApplier::ApplyPut(const net::SyncPutData &put)
{
    if (!pennaro::ContextModel())
        return;
    // A put moves both times to the server's sync_time; records not in the index are left
    // untouched, and unknown types change nothing.
    auto update = [&put](auto *record) {
        record->SetModifyTime(put.sync_time);
        record->SetSyncTime(put.sync_time);
        record->Save(false);
    };
    if (put.type == net::kCourseType) {
        if (Course *course = index_.FindCourse(put.id))
            update(course);
    } else if (put.type == net::kChapterType) {
        if (Chapter *chapter = index_.FindChapter(put.id))
            update(chapter);
    } else if (put.type == net::kSectionType) {
        Section *page = index_.FindPage(put.id);
        // The page is updated only if it still sits in the chapter the put names.
        if (page && page->GetChapterId() == put.chapter_id)
            update(page);
    }
}

} // namespace silk
