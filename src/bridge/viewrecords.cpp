/*
 * Builds the copies of courses, chapters and sections that QML receives, counting listed children
 * once at construction. It hands each object over to the JavaScript engine's ownership.
 */
#include "viewrecords.h"

#include <QQmlEngine>

#include "course/chapter.h"
#include "course/course.h"
#include "course/section.h"

namespace pennaro {

CourseObj::CourseObj(const Course &course)
    : id(course.GetId())
    , chapter_count(static_cast<int>(course.ListedChapters().size()))
    , name(course.GetName())
    , modify_time(course.GetModifyTime())
{
}

ChapterObj::ChapterObj(const Chapter &chapter)
    : id(chapter.GetId())
    , section_count(static_cast<int>(chapter.ListedSections().size()))
    , name(chapter.GetName())
    , modify_time(chapter.GetModifyTime())
{
}

// A section does not supply its course here, so the caller passes course_id_of_page, and the
// section's id is narrowed to int.
SectionObj::SectionObj(const Section &page, int course_id_of_page)
    : id(static_cast<int>(page.GetId()))
    , course_id(course_id_of_page)
    , chapter_id(page.GetChapterId())
    , name(page.GetName())
    , desc(page.GetDesc())
    , date(page.GetModifyTime())
{
}

QObject *HandToQml(QObject *object)
{
    if (object)
        QQmlEngine::setObjectOwnership(object, QQmlEngine::JavaScriptOwnership);
    return object;
}

} // namespace pennaro
