/*
 * Keeps three id-to-record hashes of the model's listed notebooks, sections and pages. Every Find
 * first calls Refresh, which rebuilds everything when the context model or its list generation
 * differs from the one recorded. Listed and UnlistedPage patch one hash and adopt the current
 * generation, so the caller's own change causes no rebuild. Invalidate nulls the recorded model so
 * the next lookup always rebuilds.
 */
#include "modelindex.h"

#include "course/chapter.h"
#include "course/course.h"
#include "course/coursemanager.h"
#include "course/section.h"
#include "store/storecontext.h"

namespace silk {

using pennaro::CourseManager;

pennaro::Course *ModelIndex::FindCourse(qint64 id)
{
    Refresh();
    return courses_.value(id);
}

pennaro::Chapter *ModelIndex::FindChapter(qint64 id)
{
    Refresh();
    return chapters_.value(id);
}

pennaro::Section *ModelIndex::FindPage(qint64 id)
{
    Refresh();
    return pages_.value(id);
}

void ModelIndex::Listed(pennaro::Course *course)
{
    courses_.insert(course->GetId(), course);
    Adopt();
}

void ModelIndex::Listed(pennaro::Chapter *chapter)
{
    chapters_.insert(chapter->GetId(), chapter);
    Adopt();
}

void ModelIndex::Listed(pennaro::Section *page)
{
    pages_.insert(page->GetId(), page);
    Adopt();
}

void ModelIndex::UnlistedPage(qint64 id)
{
    pages_.remove(id);
    Adopt();
}

void ModelIndex::Adopt()
{
    // After Invalidate the recorded model is null, so no generation is adopted, and the next
    // Refresh still rebuilds because the model differs.
    if (model_)
        generation_ = CourseManager::ListGeneration();
}

void ModelIndex::Refresh()
{
    CourseManager *model = pennaro::ContextModel();
    if (model != model_ || CourseManager::ListGeneration() != generation_)
        Rebuild(model);
}

void ModelIndex::Rebuild(CourseManager *model)
{
    courses_.clear();
    chapters_.clear();
    pages_.clear();
    model_ = model;
    generation_ = CourseManager::ListGeneration();
    if (!model)
        return;
    // The first listed record of an id wins, as with the model's finders.
    for (pennaro::Course *course : model->ListedCourses()) {
        // value(id, course) returns the entry already stored under the id, if any, so reinserting
        // it keeps the first record met.
        courses_.insert(course->GetId(), courses_.value(course->GetId(), course));
        for (pennaro::Chapter *chapter : course->ListedChapters()) {
            chapters_.insert(chapter->GetId(), chapters_.value(chapter->GetId(), chapter));
            for (pennaro::Section *page : chapter->ListedSections())
                pages_.insert(page->GetId(), pages_.value(page->GetId(), page));
        }
    }
}

} // namespace silk
