#pragma once

#include <vector>

#include <QString>

#include "resource.h"

namespace pennaro {

class Section;

// A section of a notebook: holds its live pages. Main thread only; never
// freed while the process runs.
class Chapter : public Resource
{
public:
    Chapter(int id, qint64 course_id, const QString &name);
    explicit Chapter(const QString &name);

    int GetId() const { return id; }
    void SetId(int value) { id = value; }
    // Changing the notebook id does not move the section between lists.
    qint64 GetCourseId() const { return course_id; }
    void SetCourseId(qint64 value) { course_id = value; }
    QString GetName() const { return name; }
    void SetName(const QString &value) { name = value; }
    // Position among the notebook's sections; the highest is listed first.
    int GetSortId() const { return sort_id; }
    void SetSortId(int value) { sort_id = value; }
    // Read at load; never written back.
    int GetLevel() const { return level; }
    void SetLevel(int value) { level = value; }
    // 0 live, 1 deleted.
    int GetStatus() const { return status; }
    void SetStatus(int value) { status = value; }

    // Appends the page unless it is deleted (status above 0); returns it.
    Section *AddSectionToList(Section *section);
    // Takes the page out of the list without saving anything (the server
    // moved or deleted it). An unlisted id changes nothing.
    void RemoveSectionFromList(qint64 id);
    // The listed pages in their current order, without sorting.
    const std::vector<Section *> &ListedSections() const { return sections; }
    // Creates, saves, syncs and lists a new page placed before the others;
    // null when the name is empty or no page id is left in the pool.
    Section *AddSection(const QString &name);
    // Search the list in its current order; null when nothing matches.
    Section *FindSection(qint64 id) const;
    Section *FindSectionByName(const QString &name) const;
    // Sorts the list by sort_id (lowest first when `ascending`) and returns
    // a copy.
    std::vector<Section *> GetSections(bool ascending);
    // Marks the page deleted, saves and syncs it, and unlists it. An
    // unlisted id changes nothing.
    void DeleteSection(qint64 id);

    // Writes the section's row; with `touch` modify_time becomes now first.
    // False (and a warning) when the row could not be written.
    bool Save(bool touch);
    // Reads the section's pages from the database, repairing rows without
    // times or sort ids.
    void LoadSections();
    void Sync() override;

private:
    std::vector<Section *> sections;
    int id = 0;
    qint64 course_id = 0;
    QString name;
    int sort_id = 0;
    int level = 0;
    int status = 0;
};

} // namespace pennaro
