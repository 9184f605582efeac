/*
 * Creates top-level QML windows for an engine and tracks the windows that show a single page.
 * CreateQmlWindow parents a new window object to the engine's first root object, or loads it as a
 * root object when the engine has none. StandaloneWindowManager keeps one Entry per window: the
 * section id, guarded pointers to the window and its NoteContext, and the PageEditor that fill
 * attaches to the window's markdown item. Its event filter saves the window's editor on Close or
 * DeferredDelete, and aboutToQuit saves all of them. A destroyed window removes its entry, and a
 * destroyed controller drops the editors that relied on it.
 */
#include "standalonewindowmanager.h"

#include "course/chapter.h"
#include "course/course.h"
#include "course/coursemanager.h"
#include "course/section.h"
#include "notecontext.h"
#include "option.h"
#include "pageeditor.h"
#include "qmlmarkdown.h"
#include "store/storecontext.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QQmlComponent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace {

void LogCreateFailed(const QString &errors)
{
    qWarning() << "create standalone window failed:" << errors;
}

// With no window to belong to, the new window becomes one of the engine's
// root objects: lookups find it, and it goes when its engine goes (at the
// next logout), rather than outliving every engine.
QObject *LoadAsRootObject(QQmlApplicationEngine *engine, const QUrl &url)
{
    // Compiled here to report its errors; the load reuses the compilation.
    QQmlComponent component(engine, url);
    // Compiling first yields the component's error text, which engine->load does not return.
    if (component.isError()) {
        LogCreateFailed(component.errorString());
        return nullptr;
    }
    // load returns nothing. A root count that did not grow means no object was made; otherwise the
    // new window is the last root.
    const int roots_before = engine->rootObjects().size();
    engine->load(url);
    const QList<QObject *> roots = engine->rootObjects();
    if (roots.size() == roots_before) {
        LogCreateFailed(url.toString());
        return nullptr;
    }
    return roots.last();
}

} // namespace

QObject *CreateQmlWindow(QQmlApplicationEngine *engine, const QUrl &url)
{
    if (!engine)
        return nullptr;
    const QList<QObject *> roots = engine->rootObjects();
    if (roots.isEmpty())
        return LoadAsRootObject(engine, url);
    // The main window becomes the parent, so the new window is deleted along with it.
    QObject *parent = roots.first();
    QQmlComponent component(engine, url, parent);
    QObject *object = component.create();
    if (!object) {
        LogCreateFailed(component.errorString());
        return nullptr;
    }
    // The component's parent argument parents the component, not the created object; setParent
    // makes the window a child of the main window.
    object->setParent(parent);
    return object;
}

namespace silk {

struct StandaloneWindowManager::Entry
{
    qint64 section_id = 0;
    QPointer<QQuickWindow> window;
    QPointer<NoteContext> controller;
    std::unique_ptr<PageEditor> editor;
};

StandaloneWindowManager::StandaloneWindowManager()
{
    // Closing the program closes the windows without asking them.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &StandaloneWindowManager::saveAll);
}

StandaloneWindowManager::~StandaloneWindowManager() = default;

StandaloneWindowManager *StandaloneWindowManager::instance()
{
    // Created on the first call; the static pointer makes every caller get the same object.
    static StandaloneWindowManager *manager = new StandaloneWindowManager;
    return manager;
}

void StandaloneWindowManager::open(qint64 section_id, QQuickWindow *window, NoteContext *controller)
{
    if (!window)
        return;
    auto entry = std::make_unique<Entry>();
    entry->section_id = section_id;
    entry->window = window;
    entry->controller = controller;
    // Saved when the screen closes the window (deleteObject, or the
    // desktop's close); released once it is gone.
    window->installEventFilter(this);
    // remove also drops other entries whose window pointer has already become null.
    connect(window, &QObject::destroyed, this, &StandaloneWindowManager::remove);
    // UniqueConnection keeps a single connection per controller when several windows share it, so
    // dropEditorsOf runs once when that controller is destroyed.
    if (controller)
        connect(controller, &QObject::destroyed, this, &StandaloneWindowManager::dropEditorsOf,
            Qt::UniqueConnection);
    // fill may leave the editor empty, for example when the page is missing; the entry is kept
    // anyway, so the window is still tracked and removed later.
    fill(*entry, controller);
    entries_.push_back(std::move(entry));
}

void StandaloneWindowManager::fill(Entry &entry, NoteContext *controller)
{
    QQuickWindow *window = entry.window;
    pennaro::CourseManager *model = pennaro::ContextModel();
    auto *title = window->findChild<QQuickItem *>(QStringLiteral("standalone_title"));
    // Every lookup can fail. A missing title item, model, page, chapter or course stops filling
    // and leaves the window as it was.
    pennaro::Section *page = model ? model->FindSection(entry.section_id) : nullptr;
    if (!title || !page)
        return;
    pennaro::Chapter *chapter = model->FindChapter(static_cast<qint64>(page->GetChapterId()));
    pennaro::Course *course
        = chapter ? model->FindCourse(static_cast<int>(chapter->GetCourseId())) : nullptr;
    if (!course)
        return;
    // The title joins the course, chapter and page names with '/', e.g. "Alpha/Work/first".
    title->setProperty("text",
        course->GetName() + QLatin1Char('/') + chapter->GetName() + QLatin1Char('/') + page->GetName());
    QObject *item = window->findChild<QObject *>(QStringLiteral("standalone_edit_markdown"));
    if (!item || !controller)
        return;
    Option *option = controller->option();
    const qint64 section_id = entry.section_id;
    // The editor gets the window's markdown item, the controller's option and services, and a
    // lambda fixed to this section_id, so it only ever addresses this page.
    entry.editor = std::make_unique<PageEditor>(item, option && option->isChineseHighlight(),
        option, controller->services(), [section_id] { return section_id; });
    entry.editor->open(page);
}

bool StandaloneWindowManager::eventFilter(QObject *watched, QEvent *event)
{
    // DeferredDelete is watched as well, so a window deleted without a close event still saves.
    // The base filter is returned, so the event goes on unchanged.
    if (event->type() == QEvent::Close || event->type() == QEvent::DeferredDelete) {
        for (const auto &entry : entries_) {
            if (entry->window == watched && entry->editor)
                entry->editor->save();
        }
    }
    return QObject::eventFilter(watched, event);
}

void StandaloneWindowManager::saveAll()
{
    for (const auto &entry : entries_) {
        if (entry->editor)
            entry->editor->save();
    }
}

void StandaloneWindowManager::remove(QObject *window)
{
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                       [window](const std::unique_ptr<Entry> &entry) {
                           // Entries whose window pointer is already null are removed together
                           // with the window being destroyed.
                           return !entry->window || entry->window == window;
                       }),
        entries_.end());
}

void StandaloneWindowManager::dropEditorsOf(QObject *controller)
{
    // Its settings and services go with it; the page was saved before.
    for (const auto &entry : entries_) {
        // A null controller pointer means that controller is already destroyed, so those editors
        // are dropped as well.
        if (!entry->controller || entry->controller == controller)
            entry->editor.reset();
    }
}

} // namespace silk
