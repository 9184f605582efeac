/*
 * Builds a notebook model that lives only in memory for search tests and owns every record it
 * makes. AddCourse, AddChapter and AddPage each create a record, pass its ownership to records_
 * through Keep, and link the raw pointer into the manager, course or chapter. A course must exist
 * before its chapters and a chapter before its pages, because each child takes its parent's id.
 * TableFromText reads a pinyin table from bytes through an in-memory buffer, and Hits takes over
 * the search results and deletes them when it goes.
 */
#pragma once

#include <memory>
#include <vector>

#include <QBuffer>
#include <QList>
#include <QString>
#include <QStringList>

#include "course/chapter.h"
#include "course/course.h"
#include "course/coursemanager.h"
#include "course/section.h"
#include "notesearch.h"
#include "pinyintable.h"

namespace pennaro::test {

// A notebook model held in memory only (nothing stored or synced), whose
// records this object owns.
class SearchTestModel
{
public:
    Course *AddCourse(int id, const QString &name)
    {
        auto *course = Keep(std::make_unique<Course>(id, name));
        manager.AddCourseToList(course);
        return course;
    }
    Chapter *AddChapter(Course *course, int id, const QString &name, int sort_id = 0)
    {
        auto *chapter = Keep(std::make_unique<Chapter>(id, course->GetId(), name));
        chapter->SetSortId(sort_id);
        course->AddChapterToList(chapter);
        return chapter;
    }
    Section *AddPage(
        Chapter *chapter, qint64 id, const QString &name, const QString &text, int sort_id = 0)
    {
        auto *page = Keep(std::make_unique<Section>(id, chapter->GetId(), name, text));
        page->SetSortId(sort_id);
        // Every page gets the same fixed modify time, so results that depend on it do not change
        // from run to run.
        page->SetModifyTime(1000);
        // The result is whatever AddSectionToList returns, not the local pointer.
        return chapter->AddSectionToList(page);
    }

    CourseManager manager;

private:
    template <typename T> T *Keep(std::unique_ptr<T> record)
    {
        T *raw = record.get();
        records_.push_back(std::move(record));
        return raw;
    }

    // Holds Course, Chapter and Section records through their common Resource base, and frees them
    // all when the model is destroyed.
    std::vector<std::unique_ptr<Resource>> records_;
};

// A pinyin table read from the given lines.
inline std::unique_ptr<PinyinTable> TableFromText(const QByteArray &lines)
{
    auto table = std::make_unique<PinyinTable>();
    QBuffer buffer;
    buffer.setData(lines);
    buffer.open(QIODevice::ReadOnly);
    table->Read(&buffer);
    return table;
}

// Search hits that free themselves.
struct Hits
{
    explicit Hits(QList<SearchNode *> found)
    {
        // Each found node is owned from here on and is deleted once, when Hits is destroyed.
        for (SearchNode *node : found)
            nodes.emplace_back(node);
    }
    // "<type>:<title>" for each hit, in order.
    QStringList Summary() const
    {
        QStringList summary;
        for (const auto &node : nodes)
            summary << QString("%1:%2").arg(node->type).arg(node->title);
        return summary;
    }

    std::vector<std::unique_ptr<SearchNode>> nodes;
};

} // namespace pennaro::test
