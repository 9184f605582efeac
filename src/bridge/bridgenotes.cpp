// The facade's notebooks, sections and pages.
#include "bridge.h"

#include <QDebug>
#include <QJSValue>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QTimer>

#include <memory>

#include "core/languagetable.h"
#include "core/notifier.h"
#include "course/chapter.h"
#include "course/course.h"
#include "course/coursemanager.h"
#include "course/section.h"
#include "notecontext.h"
#include "sortordermove.h"
#include "store/notesearch.h"
#include "store/storecontext.h"
#include "viewrecords.h"

using pennaro::Chapter;
using pennaro::Course;
using pennaro::CourseManager;
using pennaro::Section;

namespace {

QString Text(const char *key)
{
    // Looks the key up in the language table, so every box text follows the current language.
    return silk::LanguageGet(QString::fromLatin1(key));
}

void ShowBox(const char *text_key)
{
    // The box's title is always the "title" entry.
    pennaro::Notify({ Text("title"), Text(text_key) });
}

// A section of the open notebook that holds no pages; a non-empty one says
// why it stays in a box.
bool Deletable(const Chapter *chapter)
{
    if (!chapter)
        return false;
    // A section is judged by its listed pages; a null section returns false without a box.
    if (!chapter->ListedSections().empty()) {
        ShowBox("chapter_not_empty");
        return false;
    }
    return true;
}

Course *FindCourse(int course_id)
{
    CourseManager *model = pennaro::ContextModel();
    // Null when there is no model, so callers need no separate model check.
    return model ? model->FindCourse(course_id) : nullptr;
}

// Writes the record untouched and tells the server.
template <typename Record> void StoreOrder(Record *record)
{
    record->Save(false);
    record->Sync();
}

// Writes the renamed record (modify time now) and tells the server.
template <typename Record> void StoreName(Record *record, const QString &name)
{
    record->SetName(name);
    record->Save(true);
    record->Sync();
}

} // namespace

// ---- Lists --------------------------------------------------------------------

QList<QObject *> Bridge::getCourses()
{
    QList<QObject *> list;
    CourseManager *model = pennaro::ContextModel();
    if (!model)
        return list;
    for (Course *course : model->GetCourses()) {
        // Records whose status is 1 are left out of this list, as they are in the section and page
        // lists below.
        if (course->GetStatus() != 1)
            list.append(pennaro::HandToQml(new pennaro::CourseObj(*course)));
    }
    return list;
}

QList<QObject *> Bridge::getChapters(int course_id)
{
    QList<QObject *> list;
    Course *course = FindCourse(course_id);
    if (!course)
        return list;
    for (Chapter *chapter : course->GetChapters(false)) {
        if (chapter->GetStatus() != 1)
            list.append(pennaro::HandToQml(new pennaro::ChapterObj(*chapter)));
    }
    return list;
}

QList<QObject *> Bridge::getSections(int course_id, int chapter_id)
{
    QList<QObject *> list;
    Course *course = FindCourse(course_id);
    // The section is looked up inside the given notebook, so a section id from another notebook
    // gives an empty list.
    Chapter *chapter = course ? course->FindChapter(chapter_id) : nullptr;
    if (!chapter)
        return list;
    for (Section *page : chapter->GetSections(false)) {
        if (page->GetStatus() != 1)
            list.append(pennaro::HandToQml(new pennaro::SectionObj(*page, course_id)));
    }
    return list;
}

QString Bridge::getCourseName(int course_id)
{
    Course *course = FindCourse(course_id);
    return course ? course->GetName() : QString();
}

QString Bridge::getChapterName(int chapter_id)
{
    CourseManager *model = pennaro::ContextModel();
    Chapter *chapter = model ? model->FindChapter(chapter_id) : nullptr;
    return chapter ? chapter->GetName() : QString();
}

QString Bridge::getSectionName(int chapter_id, int section_id)
{
    CourseManager *model = pennaro::ContextModel();
    Section *page = model ? model->FindSectionInChapter(chapter_id, section_id) : nullptr;
    return page ? page->GetName() : QString();
}

QString Bridge::getSectionDesc(int chapter_id, int section_id)
{
    CourseManager *model = pennaro::ContextModel();
    Section *page = model ? model->FindSectionInChapter(chapter_id, section_id) : nullptr;
    // The description is the first 100 characters of the page's content.
    return page ? page->GetContent().left(100) : QString();
}

QVariantList Bridge::getSearchs(const QString &input)
{
    // The search results are turned into a list the screen can read.
    return ToQmlList(SearchNotes(input));
}

void Bridge::onSelectCourse(int)
{
}

// ---- Adding -------------------------------------------------------------------

QObject *Bridge::addCourse()
{
    NoteContext *context = noteContext();
    // The context chooses where the new record goes and returns null when it cannot add one; then
    // no change signal is sent.
    Course *course = context ? context->addCourse() : nullptr;
    if (!course)
        return nullptr;
    emit notebooksChanged();
    return pennaro::HandToQml(new pennaro::CourseObj(*course));
}

QObject *Bridge::addChapter()
{
    NoteContext *context = noteContext();
    Chapter *chapter = context ? context->addChapter() : nullptr;
    if (!chapter)
        return nullptr;
    emit notebooksChanged();
    return pennaro::HandToQml(new pennaro::ChapterObj(*chapter));
}

QObject *Bridge::addSection()
{
    return addSection(QString(), QString());
}

QObject *Bridge::addSection(const QString &title, const QString &content)
{
    NoteContext *context = noteContext();
    Section *page = context ? context->addSection() : nullptr;
    if (!page)
        return nullptr;
    // Content is applied only with a title: an empty title leaves the page as the context made it
    // and ignores `content`.
    if (!title.isEmpty()) {
        page->SetContent(content);
        StoreName(page, title);
    }
    emit notebooksChanged();
    // The page is reported under the open notebook's id, the one the context added it to.
    return pennaro::HandToQml(new pennaro::SectionObj(*page, context->getCurrentCourseId()));
}

QObject *Bridge::addQuickSection()
{
    NoteContext *context = noteContext();
    int course_id = 0;
    // The context fills in the notebook the quick page landed in, which may not be the open one.
    Section *page = context ? context->addQuickSection(&course_id) : nullptr;
    if (!page)
        return nullptr;
    emit notebooksChanged();
    return pennaro::HandToQml(new pennaro::SectionObj(*page, course_id));
}

// ---- Deleting -----------------------------------------------------------------

bool Bridge::mayDeleteCourse(int course_id)
{
    Course *course = FindCourse(course_id);
    if (!course)
        return false;
    // A notebook that still lists sections is refused with a box saying why.
    if (!course->ListedChapters().empty()) {
        ShowBox("course_not_empty");
        return false;
    }
    return true;
}

Chapter *Bridge::chapterOfOpenNotebook(int chapter_id) const
{
    NoteContext *context = noteContext();
    // Only the open notebook is searched, so a section of another notebook is not found, and
    // deleting it fails without a box.
    Course *course = context ? FindCourse(context->getCurrentCourseId()) : nullptr;
    return course ? course->FindChapter(chapter_id) : nullptr;
}

bool Bridge::mayDeleteChapter(int chapter_id)
{
    return Deletable(chapterOfOpenNotebook(chapter_id));
}

bool Bridge::deleteCourse(int course_id)
{
    if (!mayDeleteCourse(course_id))
        return false;
    // The model cannot be null here: mayDeleteCourse found the notebook through it.
    pennaro::ContextModel()->DeleteCourse(course_id);
    emit notebooksChanged();
    return true;
}

bool Bridge::deleteChapter(int chapter_id)
{
    Chapter *chapter = chapterOfOpenNotebook(chapter_id);
    if (!Deletable(chapter))
        return false;
    FindCourse(static_cast<int>(chapter->GetCourseId()))->DeleteChapter(chapter_id);
    emit notebooksChanged();
    return true;
}

bool Bridge::deleteSection(int section_id)
{
    NoteContext *context = noteContext();
    CourseManager *model = pennaro::ContextModel();
    // Only a page of the open section of the open notebook can be deleted; any other id returns
    // false.
    Chapter *chapter = context && model
        ? model->FindChapterInCourse(context->getCurrentCourseId(), context->getCurrentChapterId())
        : nullptr;
    if (!chapter || !chapter->FindSection(section_id))
        return false;
    // No typing may go on into a page no save can reach.
    context->closeDeletedPage(section_id);
    chapter->DeleteSection(section_id);
    emit notebooksChanged();
    return true;
}

void Bridge::askConfirm(const QString &title, const QString &text, const QJSValue &answer)
{
    // The callback lives in the engine that asked; a logout may replace it
    // before the user answers.
    QPointer<QQmlApplicationEngine> engine = actions_.app.engine ? actions_.app.engine() : nullptr;
    // The QPointer turns null if that engine is destroyed, and the engine is compared with the
    // current one, so an answer is never delivered into a torn-down or replaced screen.
    pennaro::AskConfirm({ title, text }, [this, engine, answer](bool ok) {
        // Always later, so the screen sees the same order whether the box
        // answered at once or after a while.
        QTimer::singleShot(0, this, [this, engine, answer, ok] {
            QQmlApplicationEngine *current = actions_.app.engine ? actions_.app.engine() : nullptr;
            if (!engine || engine != current || !answer.isCallable())
                return;
            QJSValue call = answer;
            // The callback gets the single boolean answer; an error it throws is only logged.
            const QJSValue result = call.call({ QJSValue(ok) });
            if (result.isError())
                qWarning().noquote() << "[Bridge] askConfirm answer failed:" << result.toString();
        });
    });
}

// ---- Renaming -----------------------------------------------------------------

QString Bridge::askName(const QString &label_key, const QString &current,
    const std::function<void(const QString &name)> &apply)
{
    // Filled when the asker answers before it returns (the modal dialog).
    auto answered = std::make_shared<QString>();
    // The dialog shows the current name, under a label looked up from `label_key`.
    pennaro::AskText({ Text("modify_title"), silk::LanguageGet(label_key), current },
        [apply, answered](const std::optional<QString> &text) {
            // A cancelled or empty answer leaves the record unchanged.
            if (!text || text->isEmpty())
                return;
            *answered = *text;
            apply(*text);
        });
    // An empty string here means either no answer or one still to come; the change itself happens
    // only through `apply`.
    return *answered;
}

QString Bridge::renameCourse(int course_id)
{
    Course *course = FindCourse(course_id);
    if (!course)
        return QString();
    return askName(QStringLiteral("modify_course_title"), course->GetName(),
        [this, course](const QString &name) {
            StoreName(course, name);
            emit notebooksChanged();
        });
}

QString Bridge::renameChapter(int chapter_id)
{
    CourseManager *model = pennaro::ContextModel();
    Chapter *chapter = model ? model->FindChapter(chapter_id) : nullptr;
    if (!chapter)
        return QString();
    return askName(QStringLiteral("modify_chapter_title"), chapter->GetName(),
        [this, chapter](const QString &name) {
            StoreName(chapter, name);
            emit notebooksChanged();
        });
}

QString Bridge::renameSection(int section_id)
{
    CourseManager *model = pennaro::ContextModel();
    Section *page = model ? model->FindSection(section_id) : nullptr;
    if (!page)
        return QString();
    return askName(QStringLiteral("modify_section_title"), page->GetName(),
        [this, page](const QString &name) {
            StoreName(page, name);
            // The main window's title follows the open page only.
            NoteContext *context = noteContext();
            if (context && context->getCurrentSectionId() == page->GetId())
                context->setSectionName(name);
            emit notebooksChanged();
        });
}

// ---- Reordering ---------------------------------------------------------------

namespace {

// A drag of `moved` between `up` and `down` in the list of its container
// (`parent` names a record's container). A neighbour in another container
// would make the walk pass the whole list and scramble it: nothing moves.
template <typename Record, typename Container, typename Parent>
void MoveRecord(const char *call, Record *moved, Record *up, Record *down, Container *container,
    Parent parent)
{
    if (!moved || !container)
        return;
    // Each neighbour may be null, meaning the drop was at that end of the list.
    for (Record *neighbour : { up, down }) {
        if (neighbour && parent(neighbour) != parent(moved)) {
            qWarning() << "[Bridge]" << call << ": neighbour" << neighbour->GetId()
                       << "is in another container than" << moved->GetId() << "; nothing moved";
            return;
        }
    }
    // The walk reads the container's list in the order it asks for and stores each record whose
    // sort id it changes through StoreOrder, so reordering never touches the modify time.
    pennaro::MoveBySortId<Record>(
        [container](bool ascending) { return container->Sorted(ascending); }, StoreOrder<Record>,
        moved, up, down);
}

// The lists the walk sorts: a notebook's sections, a section's pages.
struct ChapterList
{
    Course *course;
    // Sorted passes the requested order on to the notebook's section list.
    std::vector<Chapter *> Sorted(bool ascending) const { return course->GetChapters(ascending); }
};

struct PageList
{
    Chapter *chapter;
    // Sorted passes the requested order on to the section's page list.
    std::vector<Section *> Sorted(bool ascending) const { return chapter->GetSections(ascending); }
};

} // namespace

void Bridge::moveChapter(int chapter_id, int chapter_up_id, int chapter_down_id)
{
    CourseManager *model = pennaro::ContextModel();
    // A record named as its own neighbour is ignored outright.
    if (!model || chapter_id == chapter_up_id || chapter_id == chapter_down_id)
        return;
    // Id 0 stands for no neighbour: dragging section 7 to the top of its list is moveChapter(7, 0,
    // first_id).
    auto find = [model](int id) { return id ? model->FindChapter(id) : nullptr; };
    Chapter *moved = find(chapter_id);
    // The container is the moved section's own notebook; if either cannot be found, MoveRecord
    // returns without moving anything.
    ChapterList list { moved ? model->FindCourse(static_cast<int>(moved->GetCourseId())) : nullptr };
    MoveRecord("moveChapter", moved, find(chapter_up_id), find(chapter_down_id),
        list.course ? &list : nullptr, [](Chapter *c) { return c->GetCourseId(); });
    // The change signal is sent even when nothing moved, so the screen reloads and drops its
    // dragged order.
    emit notebooksChanged();
}

void Bridge::moveSection(int section_id, int section_up_id, int section_down_id)
{
    CourseManager *model = pennaro::ContextModel();
    if (!model || section_id == section_up_id || section_id == section_down_id)
        return;
    auto find = [model](int id) { return id ? model->FindSection(static_cast<qint64>(id)) : nullptr; };
    Section *moved = find(section_id);
    // The container is the moved page's own section, so pages are reordered only within it.
    PageList list { moved ? model->FindChapter(moved->GetChapterId()) : nullptr };
    MoveRecord("moveSection", moved, find(section_up_id), find(section_down_id),
        list.chapter ? &list : nullptr, [](Section *s) { return s->GetChapterId(); });
    // As with sections, the screen is told to reload whether or not the move went through.
    emit notebooksChanged();
}
