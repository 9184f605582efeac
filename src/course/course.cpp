/*
 * Keeps a course's in-memory list of Chapter pointers and mirrors each change to the database and
 * the sync channel, in the same save, sync, then relist pattern that Chapter uses for sections.
 * Both searches sort the list by sort_id, highest first, before scanning, so any find reorders
 * ListedChapters. LoadChapters reads every chapter row, loads each chapter's sections and repairs
 * missing times and sort ids. It ends with the list sorted highest first.
 */
#include "course.h"

#include <algorithm>

#include "course/chapter.h"
#include "course/modelstore_p.h"
#include "course/resupdate.h"
#include "store/sqlquery.h"

namespace pennaro {

namespace {

// Only these seven fields are stored; author, level and prev_course_id are not written.
const QString kSaveCourse = QStringLiteral(
    "replace into course(id, name, create_time, modify_time, sync_time, res_id, status) "
    "values(?, ?, ?, ?, ?, ?, ?)");
const QString kLoadChapters = QStringLiteral("select * from chapter where course_id=?");

Chapter *ReadChapter(const SqlQuery &query)
{
    auto *chapter = new Chapter(query.value("id").toInt(), query.value("course_id").toLongLong(),
        query.value("name").toString());
    chapter->SetSortId(query.value("sort_id").toInt());
    chapter->SetLevel(query.value("level").toInt());
    modelstore::ReadBookkeeping(query, chapter);
    chapter->SetStatus(query.value("status").toInt());
    return chapter;
}

} // namespace

Course::Course(int id, const QString &name)
    : id(id)
    , name(name)
{
}

Course::Course(const QString &name)
    : name(name)
{
}

void Course::AddChapterToList(Chapter *chapter)
{
    // Status above 0 means deleted; zero and negative statuses are listed.
    if (chapter->GetStatus() > 0)
        return;
    chapters.push_back(chapter);
    modelstore::ListChanged();
}

void Course::RemoveChapterFromList(int chapter_id)
{
    const auto end = std::remove_if(chapters.begin(), chapters.end(),
        [chapter_id](Chapter *c) { return c->GetId() == chapter_id; });
    if (end == chapters.end())
        return;
    chapters.erase(end, chapters.end());
    modelstore::ListChanged();
}

Chapter *Course::AddChapter(const QString &name)
{
    // The 64-bit result of TakeId is narrowed to the 32-bit chapter id; 0 means the pool is empty.
    const int new_id = static_cast<int>(modelstore::TakeId(QStringLiteral("chapter_free_id_list")));
    if (new_id == 0)
        return nullptr;
    auto *chapter = new Chapter(new_id, id, name);
    chapter->SetSortId(modelstore::NextSortId(chapters));
    const qint64 now = modelstore::NowMs();
    chapter->SetCreateTime(now);
    chapter->SetModifyTime(now);
    chapter->Save(true);
    chapter->Sync();
    chapters.push_back(chapter);
    modelstore::ListChanged();
    return chapter;
}

Chapter *Course::FindChapter(int chapter_id)
{
    // Because the list is sorted first, the chapter with the highest sort_id is found when ids
    // repeat.
    modelstore::SortBySortId(chapters, false);
    for (Chapter *chapter : chapters) {
        if (chapter->GetId() == chapter_id)
            return chapter;
    }
    return nullptr;
}

Chapter *Course::FindChapterByName(const QString &chapter_name)
{
    modelstore::SortBySortId(chapters, false);
    for (Chapter *chapter : chapters) {
        if (chapter->GetName() == chapter_name)
            return chapter;
    }
    return nullptr;
}

std::vector<Chapter *> Course::GetChapters(bool ascending)
{
    modelstore::SortBySortId(chapters, ascending);
    return chapters;
}

void Course::DeleteChapter(int chapter_id)
{
    // FindChapter sorts the list as a side effect, so a delete also reorders it.
    Chapter *chapter = FindChapter(chapter_id);
    if (!chapter)
        return;
    chapter->SetStatus(1);
    chapter->Save(true);
    chapter->Sync();
    RemoveChapterFromList(chapter_id);
}

bool Course::Save(bool touch)
{
    if (touch)
        modify_time = modelstore::NowMs();
    return modelstore::Write(
        "Course", kSaveCourse, { id, name, create_time, modify_time, sync_time, res_id, status });
}

void Course::LoadChapters()
{
    // Rows are read before anything is written back, so that no repair
    // writes into the table while its select is being stepped.
    std::vector<Chapter *> loaded;
    {
        SqlQuery query(modelstore::Db());
        query.exec(kLoadChapters, { id });
        while (query.next())
            loaded.push_back(ReadChapter(query));
    }
    for (Chapter *chapter : loaded) {
        // Sections are loaded before the chapter's own repair, so a chapter has its sections even
        // when it is deleted and not listed.
        chapter->LoadSections();
        bool repaired = modelstore::RepairTimes(chapter);
        if (chapter->GetSortId() == 0) {
            // Example: id 7 with sort_id 0 gets -7, which places it after every positive sort id
            // in the highest-first order.
            chapter->SetSortId(-chapter->GetId());
            repaired = true;
        }
        if (repaired) {
            chapter->Save(true);
            chapter->Sync();
        }
        AddChapterToList(chapter);
    }
    // Leaves the list highest sort_id first, whatever order the select returned the rows in.
    modelstore::SortBySortId(chapters, false);
}

void Course::Sync()
{
    // Unlike Chapter::Sync, no parent_id or sort_id is set.
    ResUpdate record;
    record.kind = "course";
    record.res_id = res_id;
    record.id = id;
    record.name = name;
    record.create_time = create_time;
    record.modify_time = modify_time;
    record.status = status;
    SendResUpdate(std::move(record));
}

} // namespace pennaro
