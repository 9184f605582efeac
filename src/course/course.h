#pragma once

#include <vector>

#include <QString>

#include "resource.h"

namespace pennaro {

class Chapter;

// A notebook: holds its live sections. Id -1 is the hidden notebook that
// keeps configuration pages. Main thread only; never freed while the process
// runs, so pointers to it stay valid after it is deleted or unlisted.
class Course : public Resource
{
public:
    Course(int id, const QString &name);
    explicit Course(const QString &name);

    int GetId() const { return id; }
    void SetId(int value) { id = value; }
    QString GetName() const { return name; }
    void SetName(const QString &value) { name = value; }
    // Never loaded or saved: always empty, 0 and 0.
    QString GetAuthor() const { return author; }
    int GetLevel() const { return level; }
    int GetPrevCourseId() const { return prev_course_id; }
    // 0 live, 1 deleted.
    int GetStatus() const { return status; }
    void SetStatus(int value) { status = value; }

    // Appends the section unless it is deleted (status above 0).
    void AddChapterToList(Chapter *chapter);
    // Takes the section out of the list without saving anything (the server
    // moved or deleted it). An unlisted id changes nothing.
    void RemoveChapterFromList(int id);
    // The listed sections in their current order, without sorting.
    const std::vector<Chapter *> &ListedChapters() const { return chapters; }
    // Creates, saves, syncs and lists a new section placed before the
    // others; null when no section id is left in the pool.
    Chapter *AddChapter(const QString &name);
    // Both sort the list by sort_id, highest first, then search it; null
    // when no listed section matches.
    Chapter *FindChapter(int id);
    Chapter *FindChapterByName(const QString &name);
    // Sorts the list by sort_id (lowest first when `ascending`) and returns
    // a copy. Part of the shell passes 0 (descending) or 1 (ascending).
    std::vector<Chapter *> GetChapters(bool ascending);
    // Marks the section deleted, saves and syncs it, and unlists it; its
    // pages stay as they are. An unlisted id changes nothing.
    void DeleteChapter(int id);

    // Writes the notebook's row; with `touch` modify_time becomes now first.
    // False (and a warning) when the row could not be written.
    bool Save(bool touch);
    // Reads the notebook's sections (and their pages) from the database,
    // repairing rows without times or sort ids.
    void LoadChapters();
    void Sync() override;

private:
    int id = 0;
    QString name;
    QString author;
    int level = 0;
    int prev_course_id = 0;
    std::vector<Chapter *> chapters;
    int status = 0;
};

} // namespace pennaro
