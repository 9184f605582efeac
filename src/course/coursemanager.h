#pragma once

#include <memory>
#include <vector>

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include "resupdate.h"

namespace pennaro {

class Chapter;
class Course;
class Resource;
class Section;

// The signed-in user's notebook model: the list of live notebooks, the
// hidden one (id -1) included. Made at sign-in, filled once by Load(),
// changed in place, deleted at logout. Main thread only.
//
// Records are never freed while the process runs: deleting one only unlists
// it, so a pointer obtained earlier stays usable; destroying the manager
// releases the list storage only.
class CourseManager : public QObject
{
    Q_OBJECT
public:
    // Both count as a change of the lists: a new model may take the address
    // of one deleted, and views of the lists must not mistake it for the old.
    CourseManager();
    ~CourseManager() override;

    // Fills the list from the database: every notebook with its sections and
    // pages, repairing rows without times or sort ids (repaired rows are
    // saved and synced). Deleted rows and everything under them stay
    // unlisted.
    void Load();

    // Appends the notebook unless it is deleted (status above 0).
    void AddCourseToList(Course *course);
    // Takes the notebook out of the list without saving anything (the server
    // deleted it). An unlisted id changes nothing.
    void RemoveCourseFromList(int id);
    // The listed notebooks in their current order, the hidden one included.
    const std::vector<Course *> &ListedCourses() const { return courses; }
    // Grows with every change of any list of notebooks, sections or pages
    // (appends and removals, in every model), so that a view of the lists
    // kept elsewhere can tell when it is stale.
    static quint64 ListGeneration();
    // Creates, saves, syncs and lists a notebook; null when no notebook id is
    // left in the pool. The overload takes the id given (the hidden
    // notebook).
    Course *AddCourse(const QString &name);
    Course *AddCourse(const QString &name, int id);
    // Marks the notebook deleted, saves and syncs it, and unlists it; its
    // sections and pages become unreachable but keep their rows.
    void DeleteCourse(int id);

    // The live notebooks with ids above 0, by id ascending; the list itself
    // is not reordered.
    std::vector<Course *> GetCourses() const;
    Course *GetFirstCourse() const;

    // Lookups return a listed record or null.
    Course *FindCourse(int id) const;
    Course *FindCourseByResId(qint64 res_id) const;
    Course *FindHiddenCourse() const;
    // The first listed, live notebook that the server never accepted (res_id
    // 0) and whose id is not in `skip`; null when there is none.
    Course *FindFirstUnsyncedCourse(const QSet<qint64> &skip = {}) const;
    Chapter *FindChapter(int id) const;
    Chapter *FindChapter(qint64 id) const;
    Chapter *FindChapterInCourse(int course_id, int chapter_id) const;
    Chapter *FindChapterByResId(qint64 res_id) const;
    Section *FindSection(qint64 id) const;
    Section *FindSectionByResId(qint64 res_id) const;
    Section *FindSectionInChapter(int chapter_id, qint64 section_id) const;

    // New records read from the first row of their table that the server
    // never accepted (res_id 0), that is not deleted, whose id is not in
    // `skip` and whose parent is listed; null when there is none. They are
    // not part of the model. The page's content (and preview) hold the
    // stored Base64 text, which is what the sync client sends.
    std::unique_ptr<Chapter> LoadFirstUnsyncedChapter(const QSet<qint64> &skip = {}) const;
    std::unique_ptr<Section> LoadFirstUnsyncedSection(const QSet<qint64> &skip = {}) const;
    // The server's version of every stored row of the kind ("course",
    // "chapter" or "section") that the server knows: res_id -> sync_time,
    // deleted and unlisted rows included. Empty for another kind.
    QHash<qint64, qint64> GetServerVersions(const QString &kind) const;
    // Writes the server's id and time into the stored row of the kind with
    // that id, and the current time as its modify_time, whether or not the
    // record is listed. False when no such row exists or the write failed.
    bool MarkRowSynced(const QString &kind, qint64 id, qint64 res_id, qint64 sync_time) const;
    // The largest sync_time stored in any of the three tables; 0 when none
    // is positive.
    qint64 GetLastSyncTime() const;
    // The records whose latest change the server has not acknowledged
    // (deleted ones included), as last handed to the sync client; the next
    // sync run sends them again.
    std::vector<ResUpdate> GetLocalChanges() const;

signals:
    void sig_create_course(Course *course);

private:
    template <typename Match> Chapter *FindChapterWhere(Match match) const;
    template <typename Match> Section *FindSectionWhere(Match match) const;

    std::vector<Course *> courses;
};

} // namespace pennaro

// The moment `ms` after the epoch in local time, "yyyy-MM-dd HH:mm:ss".
QString FormatTime(qint64 ms);
