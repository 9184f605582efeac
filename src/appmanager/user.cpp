/*
 * Gives User its counts of notebooks, sections and pages and its character total by walking the
 * course manager's model afresh on every getter call, with nothing cached between calls. Each
 * getter runs one full walk and keeps one field of the result. The three int getters pass their
 * field through the clamp below, while the character total is returned in full.
 */
#include "user.h"

#include <QDebug>

#include <algorithm>
#include <limits>

#include "appmanager.h"
#include "course/chapter.h"
#include "course/course.h"
#include "course/coursemanager.h"
#include "course/section.h"

namespace pennaro {

namespace {

// Each field is summed in 64 bits, so a total past INT_MAX is still exact until a getter clamps
// it.
struct ModelCounts
{
    qint64 courses = 0;
    qint64 chapters = 0;
    qint64 sections = 0;
    qint64 characters = 0;
};

// Visits the listed notebooks in the order the screens show them, so that
// reading the counts leaves the lists as the screens expect them.
ModelCounts CountModel()
{
    ModelCounts counts;
    CourseManager *manager = AppManager::GetInstance()->GetCourseManager();
    // Without a course manager every count stays 0.
    if (!manager)
        return counts;
    for (Course *course : manager->GetCourses()) {
        ++counts.courses;
        for (Chapter *chapter : course->GetChapters(false)) {
            ++counts.chapters;
            for (Section *section : chapter->GetSections(false)) {
                ++counts.sections;
                counts.characters += section->GetContent().size();
            }
        }
    }
    return counts;
}

// Only caps the top, because every count here starts at 0 and only grows; for example, 3000000000
// becomes 2147483647.
int Saturated(qint64 count)
{
    return int(std::min<qint64>(count, std::numeric_limits<int>::max()));
}

} // namespace

User::User(qint64 id, const QString &nickname, qint64 create_time)
    : id_(id)
    , nickname_(nickname)
    , create_time_(create_time)
{
}

User::~User()
{
    qDebug().noquote() << "user destroyed " + QString::number(id_);
}

int User::getCourseCount() const
{
    // Reading all four properties walks the whole model four times.
    return Saturated(CountModel().courses);
}

int User::getChapterCount() const
{
    return Saturated(CountModel().chapters);
}

int User::getSectionCount() const
{
    return Saturated(CountModel().sections);
}

qint64 User::getWordCount() const
{
    return CountModel().characters;
}

} // namespace pennaro
