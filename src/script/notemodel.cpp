/*
 * Answers scripts' notebook queries from the signed-in model that pennaro::ContextModel gives,
 * copying each notebook, section and page into a plain record with UTF-8 text. Each lookup starts
 * from that model and narrows ids to int only after checking their range, so a null model or an
 * out-of-range id ends in no value. Lists keep the model's own order, and records carry the ids
 * the caller asked with, except in the lookup of a page by its id alone.
 */
#include "notemodel.h"

#include "course/chapter.h"
#include "course/course.h"
#include "course/coursemanager.h"
#include "course/section.h"
#include "store/storecontext.h"

#include <limits>

namespace silk::notemodel {

namespace {

// Model ids are ints; a script's id outside that range names nothing (and
// must not match another id by truncation).
bool FitsInt(qint64 id)
{
    // Example: 4294967301 would become 5 under the cast below, so without this check it would name
    // notebook 5; here it names nothing.
    return id >= std::numeric_limits<int>::min() && id <= std::numeric_limits<int>::max();
}

pennaro::Course *FindCourse(qint64 courseId)
{
    pennaro::CourseManager *model = pennaro::ContextModel();
    return model && FitsInt(courseId) ? model->FindCourse(static_cast<int>(courseId)) : nullptr;
}

pennaro::Chapter *FindChapter(qint64 courseId, qint64 chapterId)
{
    pennaro::Course *course = FindCourse(courseId);
    // A chapter is only looked for inside its own notebook, so a valid chapter id under the wrong
    // notebook finds nothing.
    return course && FitsInt(chapterId) ? course->FindChapter(static_cast<int>(chapterId)) : nullptr;
}

SectionRecord ChapterRecord(const pennaro::Chapter &chapter, qint64 courseId)
{
    // The notebook id in the record is the one passed in, which Chapters and Chapter take from the
    // caller.
    return { chapter.GetId(), courseId, chapter.GetName().toUtf8() };
}

PageRecord PageOf(const pennaro::Section &page, qint64 chapterId, qint64 courseId)
{
    return { page.GetId(), chapterId, courseId, page.GetName().toUtf8(), page.GetContent().toUtf8() };
}

} // namespace

std::vector<NotebookRecord> Courses()
{
    std::vector<NotebookRecord> records;
    // While signed out the list is empty rather than absent, unlike the other lookups.
    if (pennaro::CourseManager *model = pennaro::ContextModel()) {
        for (const pennaro::Course *course : model->GetCourses())
            records.push_back({ course->GetId(), course->GetName().toUtf8() });
    }
    return records;
}

std::optional<NotebookRecord> Course(qint64 courseId)
{
    const pennaro::Course *course = FindCourse(courseId);
    if (!course)
        return std::nullopt;
    return NotebookRecord { course->GetId(), course->GetName().toUtf8() };
}

std::optional<std::vector<SectionRecord>> Chapters(qint64 courseId)
{
    pennaro::Course *course = FindCourse(courseId);
    if (!course)
        return std::nullopt;
    std::vector<SectionRecord> records;
    for (const pennaro::Chapter *chapter : course->GetChapters(false))
        records.push_back(ChapterRecord(*chapter, courseId));
    return records;
}

std::optional<SectionRecord> Chapter(qint64 courseId, qint64 chapterId)
{
    const pennaro::Chapter *chapter = FindChapter(courseId, chapterId);
    if (!chapter)
        return std::nullopt;
    return ChapterRecord(*chapter, courseId);
}

std::optional<std::vector<PageRecord>> Sections(qint64 courseId, qint64 chapterId)
{
    pennaro::Chapter *chapter = FindChapter(courseId, chapterId);
    if (!chapter)
        return std::nullopt;
    std::vector<PageRecord> records;
    for (const pennaro::Section *page : chapter->GetSections(false))
        records.push_back(PageOf(*page, chapterId, courseId));
    return records;
}

std::optional<PageRecord> Section(qint64 courseId, qint64 chapterId, qint64 sectionId)
{
    const pennaro::Chapter *chapter = FindChapter(courseId, chapterId);
    // The page id goes to FindSection as given, and is searched only within the found section.
    const pennaro::Section *page = chapter ? chapter->FindSection(sectionId) : nullptr;
    if (!page)
        return std::nullopt;
    return PageOf(*page, chapterId, courseId);
}

std::optional<PageRecord> Section(qint64 sectionId)
{
    pennaro::CourseManager *model = pennaro::ContextModel();
    const pennaro::Section *page = model ? model->FindSection(sectionId) : nullptr;
    if (!page)
        return std::nullopt;
    const pennaro::Chapter *chapter = model->FindChapter(page->GetChapterId());
    // A page whose section the model does not find still answers, with notebook id 0.
    return PageOf(*page, page->GetChapterId(), chapter ? chapter->GetCourseId() : 0);
}

} // namespace silk::notemodel
