/*
 * Keeps the signed-in user's notebooks in an in-memory list and answers lookups over it, while the
 * sync-facing queries read the tables directly. Load reads every course row in one pass, then
 * loads each notebook's chapters, lists the live ones, and saves and syncs those whose times were
 * repaired. Chapter and section lookups walk the listed notebooks in list order through two
 * template helpers that stop at the first match. The unsynced loaders, the version and sync-time
 * queries and MarkRowSynced use a fresh connection from modelstore::Db and return records outside
 * the model. Each append or removal that changes the list calls modelstore::ListChanged, which
 * moves ListGeneration.
 */
#include "coursemanager.h"

#include <algorithm>

#include <QDateTime>

#include "course/chapter.h"
#include "course/course.h"
#include "course/modelstore_p.h"
#include "course/section.h"
#include "store/sqlquery.h"

namespace pennaro {

namespace {

// "select *" is needed because ReadCourse and ReadBookkeeping take id, name, status and the four
// bookkeeping columns by name.
const QString kLoadCourses = QStringLiteral("select * from course");
// Deleted rows stay behind: the upload message has no status, so a deleted
// record would reach the server alive.
const QString kUnsyncedChapters
    = QStringLiteral("select * from chapter where res_id=0 and ifnull(status, 0)<=0");
// ifnull maps a NULL status to 0, so a row that was never given a status still counts as live.
const QString kUnsyncedSections
    = QStringLiteral("select * from section where res_id=0 and ifnull(status, 0)<=0");
// The table name is one of three constants, never outside input.
const QString kServerVersions
    = QStringLiteral("select res_id, sync_time from %1 where res_id<>0");
// Lets MarkRowSynced tell a missing row from a failed write, since an update that matches no row
// still succeeds.
const QString kRowExists = QStringLiteral("select id from %1 where id=?");
// Values are bound in this order: res_id, sync_time, modify_time, then id, matching the list
// MarkRowSynced passes.
const QString kMarkRowSynced
    = QStringLiteral("update %1 set res_id=?, sync_time=?, modify_time=? where id=?");
// The table name is one of three constants, never outside input.
const QString kLastSyncTime
    = QStringLiteral("select * from %1 where sync_time>0 order by sync_time desc limit 1");

// The table of a record kind; null for anything else.
const char *TableOf(const QString &kind)
{
    // The literal itself is returned, not the caller's string, so only these three names ever fill
    // the %1 slot of the table queries.
    for (const char *table : { "course", "chapter", "section" }) {
        if (kind == QLatin1String(table))
            return table;
    }
    return nullptr;
}

// Builds a notebook from the query's current row; the caller gets the only pointer, and Load hands
// it to AddCourseToList, which lists it or leaves it out by status.
Course *ReadCourse(const SqlQuery &query)
{
    auto *course = new Course(query.value("id").toInt(), query.value("name").toString());
    modelstore::ReadBookkeeping(query, course);
    course->SetStatus(query.value("status").toInt());
    return course;
}

} // namespace

CourseManager::CourseManager()
{
    modelstore::ListChanged();
}

CourseManager::~CourseManager()
{
    modelstore::ListChanged();
}

void CourseManager::Load()
{
    // Rows are read before anything is written back, so that no repair
    // writes into the table while its select is being stepped.
    std::vector<Course *> loaded;
    {
        SqlQuery query(modelstore::Db());
        query.exec(kLoadCourses);
        while (query.next())
            loaded.push_back(ReadCourse(query));
    }
    // A deleted notebook is left out of the list but still has its chapters loaded and its times
    // repaired.
    for (Course *course : loaded) {
        course->LoadChapters();
        AddCourseToList(course);
        // Only a notebook whose create or modify time was 0 is written back and sent to the
        // server; the others are left as read.
        if (modelstore::RepairTimes(course)) {
            course->Save(true);
            course->Sync();
        }
    }
}

void CourseManager::AddCourseToList(Course *course)
{
    // Status 0 and negative values count as live, matching the "<= 0" tests in GetCourses,
    // FindFirstUnsyncedCourse and the unsynced queries.
    if (course->GetStatus() > 0)
        return;
    courses.push_back(course);
    modelstore::ListChanged();
}

void CourseManager::RemoveCourseFromList(int id)
{
    // remove_if moves every match to the tail, so duplicates of the id all go; comparing with end
    // tells whether any matched, so an unknown id neither erases nor bumps the generation.
    const auto end
        = std::remove_if(courses.begin(), courses.end(), [id](Course *c) { return c->GetId() == id; });
    if (end == courses.end())
        return;
    courses.erase(end, courses.end());
    modelstore::ListChanged();
}

quint64 CourseManager::ListGeneration()
{
    return modelstore::ListGeneration();
}

Course *CourseManager::AddCourse(const QString &name)
{
    // TakeId gives 0 when the notebook pool is empty, and that case returns null without creating
    // anything.
    const int id = static_cast<int>(modelstore::TakeId(QStringLiteral("course_free_id_list")));
    if (id == 0)
        return nullptr;
    return AddCourse(name, id);
}

Course *CourseManager::AddCourse(const QString &name, int id)
{
    // Both times take the same instant, so a new notebook starts with create_time equal to
    // modify_time; it is listed before it is saved and synced.
    auto *course = new Course(id, name);
    const qint64 now = modelstore::NowMs();
    course->SetCreateTime(now);
    course->SetModifyTime(now);
    AddCourseToList(course);
    course->Save(true);
    course->Sync();
    return course;
}

void CourseManager::DeleteCourse(int id)
{
    Course *course = FindCourse(id);
    if (!course)
        return;
    // Status 1 is the deleted mark. It is saved and synced while still listed, then unlisted; the
    // object is not freed, so earlier pointers stay valid.
    course->SetStatus(1);
    course->Save(true);
    course->Sync();
    RemoveCourseFromList(id);
}

std::vector<Course *> CourseManager::GetCourses() const
{
    std::vector<Course *> result;
    // The id test drops the hidden notebook (-1), and the status test drops deleted ones; e.g.
    // listed ids 5, -1, 2, 3 give 2, 3, 5.
    std::copy_if(courses.begin(), courses.end(), std::back_inserter(result),
        [](Course *c) { return c->GetStatus() <= 0 && c->GetId() > 0; });
    std::stable_sort(
        result.begin(), result.end(), [](Course *a, Course *b) { return a->GetId() < b->GetId(); });
    return result;
}

Course *CourseManager::GetFirstCourse() const
{
    // The lowest positive id, not the first listed notebook, so the hidden notebook is never
    // returned.
    const std::vector<Course *> list = GetCourses();
    return list.empty() ? nullptr : list.front();
}

Course *CourseManager::FindCourse(int id) const
{
    auto it = std::find_if(
        courses.begin(), courses.end(), [id](Course *c) { return c->GetId() == id; });
    return it == courses.end() ? nullptr : *it;
}

// A res_id of 0 matches the first listed notebook the server never accepted.
Course *CourseManager::FindCourseByResId(qint64 res_id) const
{
    auto it = std::find_if(
        courses.begin(), courses.end(), [res_id](Course *c) { return c->GetResId() == res_id; });
    return it == courses.end() ? nullptr : *it;
}

// Null until a notebook with id -1 has been added or loaded.
Course *CourseManager::FindHiddenCourse() const
{
    return FindCourse(-1);
}

Course *CourseManager::FindFirstUnsyncedCourse(const QSet<qint64> &skip) const
{
    // Goes in list order, not id order; adding each returned id to `skip` yields the next
    // candidate on the following call.
    auto it = std::find_if(courses.begin(), courses.end(), [&skip](Course *c) {
        return c->GetResId() == 0 && c->GetStatus() <= 0 && !skip.contains(c->GetId());
    });
    return it == courses.end() ? nullptr : *it;
}

template <typename Match> Chapter *CourseManager::FindChapterWhere(Match match) const
{
    // Only chapters of listed notebooks are searched, so those under a deleted notebook are never
    // found; a duplicated value resolves to the earliest in list order.
    for (Course *course : courses) {
        for (Chapter *chapter : course->GetChapters(false)) {
            if (match(chapter))
                return chapter;
        }
    }
    return nullptr;
}

template <typename Match> Section *CourseManager::FindSectionWhere(Match match) const
{
    // Same walk one level deeper; the cost grows with the total count of sections under all listed
    // notebooks.
    for (Course *course : courses) {
        for (Chapter *chapter : course->GetChapters(false)) {
            for (Section *section : chapter->GetSections(false)) {
                if (match(section))
                    return section;
            }
        }
    }
    return nullptr;
}

Chapter *CourseManager::FindChapter(int id) const
{
    // The int overload widens and forwards, so both forms search the same way.
    return FindChapter(static_cast<qint64>(id));
}

Chapter *CourseManager::FindChapter(qint64 id) const
{
    return FindChapterWhere([id](Chapter *c) { return c->GetId() == id; });
}

Chapter *CourseManager::FindChapterInCourse(int course_id, int chapter_id) const
{
    Course *course = FindCourse(course_id);
    // Null when the notebook is not listed, even if a chapter with that id exists under another
    // one.
    return course ? course->FindChapter(chapter_id) : nullptr;
}

Chapter *CourseManager::FindChapterByResId(qint64 res_id) const
{
    return FindChapterWhere([res_id](Chapter *c) { return c->GetResId() == res_id; });
}

Section *CourseManager::FindSection(qint64 id) const
{
    return FindSectionWhere([id](Section *s) { return s->GetId() == id; });
}

Section *CourseManager::FindSectionByResId(qint64 res_id) const
{
    return FindSectionWhere([res_id](Section *s) { return s->GetResId() == res_id; });
}

Section *CourseManager::FindSectionInChapter(int chapter_id, qint64 section_id) const
{
    // The chapter is found across all listed notebooks, then the section only inside it.
    Chapter *chapter = FindChapter(chapter_id);
    return chapter ? chapter->FindSection(section_id) : nullptr;
}

std::unique_ptr<Chapter> CourseManager::LoadFirstUnsyncedChapter(const QSet<qint64> &skip) const
{
    SqlQuery query(modelstore::Db());
    query.exec(kUnsyncedChapters);
    while (query.next()) {
        if (skip.contains(query.value("id").toLongLong()))
            continue;
        // Read as 64-bit so the round-trip test below can reject values wider than int; e.g.
        // 4294967296 becomes 0 as an int, differs, and the row is passed over.
        const qint64 course_id = query.value("course_id").toLongLong();
        // A notebook id is 32-bit: a wider value names no notebook.
        if (course_id != static_cast<int>(course_id) || !FindCourse(static_cast<int>(course_id)))
            continue;
        // The chapter lives only in the returned pointer; ReadBookkeeping sets its times and its
        // res_id, which is 0 given the query's filter.
        auto chapter = std::make_unique<Chapter>(
            query.value("id").toInt(), course_id, query.value("name").toString());
        chapter->SetSortId(query.value("sort_id").toInt());
        chapter->SetStatus(query.value("status").toInt());
        modelstore::ReadBookkeeping(query, chapter.get());
        // The first row that passes wins, so the database's row order decides which one is
        // returned.
        return chapter;
    }
    return nullptr;
}

std::unique_ptr<Section> CourseManager::LoadFirstUnsyncedSection(const QSet<qint64> &skip) const
{
    SqlQuery query(modelstore::Db());
    query.exec(kUnsyncedSections);
    while (query.next()) {
        if (skip.contains(query.value("id").toLongLong()))
            continue;
        const int chapter_id = query.value("chapter_id").toInt();
        if (!FindChapter(chapter_id))
            continue;
        // The content stays in its stored Base64 form: that is what the sync
        // client sends.
        auto section = std::make_unique<Section>(query.value("id").toLongLong(), chapter_id,
            query.value("name").toString(), query.value("content").toString());
        section->SetSortId(query.value("sort_id").toInt());
        section->SetLevel(query.value("level").toInt());
        section->SetStatus(query.value("status").toInt());
        modelstore::ReadBookkeeping(query, section.get());
        return section;
    }
    return nullptr;
}

qint64 CourseManager::GetLastSyncTime() const
{
    // Starting at 0 means tables without a positive sync_time leave the result at 0; a table whose
    // query fails is passed over, not fatal.
    qint64 latest = 0;
    for (const char *table : { "course", "chapter", "section" }) {
        SqlQuery query(modelstore::Db());
        // Each query yields at most the one row with the largest sync_time; qMax keeps the largest
        // across tables, e.g. 1700, 1900 and none give 1900.
        if (query.exec(kLastSyncTime.arg(QLatin1String(table))) && query.next())
            latest = qMax(latest, query.value("sync_time").toLongLong());
    }
    return latest;
}

QHash<qint64, qint64> CourseManager::GetServerVersions(const QString &kind) const
{
    // An unknown kind gives an empty hash, indistinguishable from a table with no accepted rows.
    QHash<qint64, qint64> versions;
    const char *table = TableOf(kind);
    if (!table)
        return versions;
    SqlQuery query(modelstore::Db());
    query.exec(kServerVersions.arg(QLatin1String(table)));
    // insert replaces an existing key, so for a repeated res_id the last row read wins.
    while (query.next())
        versions.insert(query.value("res_id").toLongLong(), query.value("sync_time").toLongLong());
    return versions;
}

bool CourseManager::MarkRowSynced(
    const QString &kind, qint64 id, qint64 res_id, qint64 sync_time) const
{
    const char *table = TableOf(kind);
    if (!table)
        return false;
    {
        // The lookup is scoped so its query is finished before the update runs on the same
        // connection.
        SqlQuery find(modelstore::Db());
        if (!find.exec(kRowExists.arg(QLatin1String(table)), { id }) || !find.next())
            return false;
    }
    SqlQuery query(modelstore::Db());
    // The row's modify_time becomes the local current time, not the server's sync_time.
    return query.exec(kMarkRowSynced.arg(QLatin1String(table)),
        { res_id, sync_time, modelstore::NowMs(), id });
}

std::vector<ResUpdate> CourseManager::GetLocalChanges() const
{
    // Read from the persisted unacknowledged entries, not from the tables.
    return unacked::All();
}

} // namespace pennaro

// Integer division drops the milliseconds, e.g. 1999 formats as 1 second after the epoch.
QString FormatTime(qint64 ms)
{
    return QDateTime::fromSecsSinceEpoch(ms / 1000).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
