#pragma once

#include <QHash>
#include <QtGlobal>

namespace pennaro {
class Chapter;
class Course;
class CourseManager;
class Section;
} // namespace pennaro

namespace silk {

// Finds the listed notebooks, sections and pages of the signed-in user's
// model by id in constant time, where the model's own finders walk (and
// sort) every list. Built from the model on first use and again whenever the
// model or any of its lists changed since (CourseManager::ListGeneration);
// the owner reports the changes it makes itself, so a long run of them costs
// no rebuild. Main thread only.
class ModelIndex
{
public:
    // Null when no listed record of the current model has the id, or when
    // no user is signed in.
    pennaro::Course *FindCourse(qint64 id);
    pennaro::Chapter *FindChapter(qint64 id);
    pennaro::Section *FindPage(qint64 id);

    // The caller listed or unlisted one record itself and nothing else
    // changed since the last lookup: the index follows without a rebuild.
    void Listed(pennaro::Course *course);
    void Listed(pennaro::Chapter *chapter);
    void Listed(pennaro::Section *page);
    void UnlistedPage(qint64 id);
    // Anything else (a section or notebook left its list, taking its pages
    // with it): the next lookup rebuilds.
    void Invalidate() { model_ = nullptr; }

private:
    void Refresh();
    void Rebuild(pennaro::CourseManager *model);
    // Takes the model's current generation as the one the index reflects.
    void Adopt();

    pennaro::CourseManager *model_ = nullptr;
    quint64 generation_ = 0;
    QHash<qint64, pennaro::Course *> courses_;
    QHash<qint64, pennaro::Chapter *> chapters_;
    QHash<qint64, pennaro::Section *> pages_;
};

} // namespace silk
