/*
 * Tracks which notebook, section and page the main window's editor shows, owns the PageEditor
 * wrapped around the QML editor item, and announces page opens, closes and edits. Every path that
 * replaces the shown page runs in the same order: keepOpenPage stores or snapshots the old text,
 * sendCloseNotice reports the old section_id_, and only then does setOpenSectionId or showPage
 * move to the new page. section_id_ is shared by all of them, so calling them in another order
 * would report the wrong page. The course, chapter and section ids are written back through the
 * saveOpenState service after most changes.
 */
#include "notecontext.h"

#include "course/chapter.h"
#include "course/course.h"
#include "course/coursemanager.h"
#include "course/section.h"
#include "editor/basetextedit.h"
#include "editor/meventcontext.h"
#include "languagetable.h"
#include "leveldbstore.h"
#include "markdownhighlighter.h"
#include "option.h"
#include "qmlmarkdown.h"
#include "scripteventhook.h"
#include "store/diffwatcher.h"
#include "store/storecontext.h"

#include <QCursor>
#include <QDebug>
#include <QQuickItem>

namespace {

// A null root yields null, so two lookups can be chained, as bindMainWindow does, without checking
// the outer result.
QObject *FindDescendant(QObject *root, const char *name)
{
    if (!root)
        return nullptr;
    return root->findChild<QObject *>(QLatin1String(name), Qt::FindChildrenRecursively);
}

// Sends the ids to script hooks under an event name, for example "note.section.open" with course,
// chapter and section ids.
void Broadcast(const char *name, std::vector<qint64> numbers)
{
    pennaro::DispatchScriptEventNumbers(QLatin1String(name), numbers);
}

} // namespace

// The services are optional callbacks; each use below checks that the callback is set before
// calling it.
NoteContext::NoteContext(Option *option, NoteContextServices services, QObject *parent)
    : QObject(parent)
    , option_(option)
    , services_(std::move(services))
{
}

NoteContext::~NoteContext()
{
    // Deletes the PageEditor; the QML item it wraps belongs to the view and is not deleted here.
    releaseEditor();
}

void NoteContext::setSectionName(const QString &name)
{
    section_name_ = name;
    emit sectionNameChanged(section_name_);
}

pennaro::DiffWatcher *NoteContext::diffWatcher() const
{
    // Null when no watcher callback was supplied, so callers must test the result.
    return services_.diffWatcher ? services_.diffWatcher() : nullptr;
}

Backup *NoteContext::backup() const
{
    return services_.backup ? services_.backup() : nullptr;
}

// ---- Binding ---------------------------------------------------------------

void NoteContext::bindMainWindow(QObject *main_window_view)
{
    // A rebinding replaces the editor: what it holds is stored first.
    keepOpenPage(true);
    // Not made the view's child: the application manager owns the
    // controller and would keep a dangling pointer once the view went.
    main_window_view_ = main_window_view;
    // Clearing the id emits sectionOpenChanged(false) if a page was open, so the new editor takes
    // no typing until a page is chosen.
    setOpenSectionId(0);
    QObject *item
        = FindDescendant(FindDescendant(main_window_view, "markdown_root_object"), "edit_markdown");
    if (!item) {
        qWarning() << "[NoteContext] bindMainWindow: no editor item \"edit_markdown\"";
        releaseEditor();
        return;
    }
    // Without a settings object, part-of-speech highlighting starts off.
    attachEditor(item, option_ && option_->isChineseHighlight());
}

void NoteContext::attachEditor(QObject *item, bool chinese_highlight)
{
    // Releasing first keeps at most one PageEditor per context; callers must store the open page
    // before this, since the old editor is gone afterwards.
    releaseEditor();
    // The lambda reads section_id_ at call time, so the editor always sees the currently open id,
    // not the one at attach time.
    editor_ = new PageEditor(item, chinese_highlight, option_, services_, [this] { return section_id_; });
    connect(editor_, &PageEditor::edited, this, [this](const QString &markdown) {
        // The script event goes out before the Qt signal, carrying the id of the page that was
        // edited.
        Broadcast("document.text.changed", { section_id_ });
        emit documentTextChanged(markdown);
    });
}

void NoteContext::releaseEditor()
{
    delete editor_;
    editor_ = nullptr;
}

// ---- Pages -----------------------------------------------------------------

void NoteContext::changeSection(int course_id, int chapter_id, int section_id)
{
    // The lookups tolerate a missing model, course or chapter; page then stays null and showPage
    // loads an empty editor with no page open.
    pennaro::CourseManager *model = pennaro::ContextModel();
    pennaro::Course *course = model ? model->FindCourse(course_id) : nullptr;
    pennaro::Chapter *chapter = course ? course->FindChapter(chapter_id) : nullptr;
    pennaro::Section *page = chapter ? chapter->FindSection(section_id) : nullptr;
    if (!editor_)
        return;
    course_id_ = course_id;
    chapter_id_ = chapter_id;
    // Choosing the already open page keeps it loaded; only the remembered course and chapter
    // change.
    if (section_id == section_id_)
        return;
    // With the switch auto-save setting off, or with no settings object, the unsaved text is only
    // kept as a snapshot instead of being saved.
    keepOpenPage(option_ && option_->isSwitchNoteAutoSave());
    sendCloseNotice();
    showPage(page, course_id, chapter_id);
}

void NoteContext::onSectionOpen(int course_id, int chapter_id, int section_id)
{
    QObject *root = services_.findQmlObject
        ? services_.findQmlObject(QStringLiteral("markdown_root_object"))
        : nullptr;
    if (!root)
        return;
    pennaro::CourseManager *model = pennaro::ContextModel();
    // The page is looked up by chapter and section only; course_id is just recorded and broadcast.
    pennaro::Section *page = model ? model->FindSectionInChapter(chapter_id, section_id) : nullptr;
    QObject *item = FindDescendant(root, "edit_markdown");
    if (!page || !item)
        return;
    // Stores the old editor's text before attachEditor deletes that editor.
    keepOpenPage(true);
    // This path always enables part-of-speech highlighting, unlike bindMainWindow, which follows
    // the setting.
    attachEditor(item, true);
    course_id_ = course_id;
    chapter_id_ = chapter_id;
    showPage(page, course_id, chapter_id);
}

void NoteContext::showPage(pennaro::Section *page, int course_id, int chapter_id)
{
    // Set before the editor loads, so the editor's id callback already returns the new page's id.
    setOpenSectionId(page ? page->GetId() : 0);
    if (page)
        editor_->open(page);
    else
        editor_->load(QString(), 0);
    setSectionName(page ? page->GetName() : QString());
    // Remembered, so that the next start (or sign-in) returns to it.
    saveOpenState();
    // The diff watcher and the open event apply only to a real page; an empty editor announces
    // nothing.
    if (!page)
        return;
    if (pennaro::DiffWatcher *watcher = diffWatcher())
        watcher->onSectionOpen(section_id_);
    Broadcast("note.section.open", { course_id, chapter_id, section_id_ });
}

void NoteContext::onSectionClose()
{
    // Saves before releasing the editor, because saving needs the editor's text.
    if (editor_) {
        saveSectionContent();
        releaseEditor();
    }
    // Sent even when no editor is bound, with whatever section_id_ is still set.
    sendCloseNotice();
    setOpenSectionId(0);
    saveOpenState();
}

void NoteContext::closeDeletedPage(qint64 section_id)
{
    // Id 0 means no page, so it never matches; deleting a page that is not the open one leaves the
    // editor untouched.
    if (section_id == 0 || section_id != section_id_)
        return;
    keepOpenPage(true);
    sendCloseNotice();
    setOpenSectionId(0);
    // Unlike onSectionClose, the editor stays bound and is only emptied.
    if (editor_)
        editor_->empty();
    setSectionName(QString());
    saveOpenState();
}

bool NoteContext::restoreOpenPage(const QString &text)
{
    if (!editor_ || section_id_ == 0)
        return false;
    // Stores the current edits first, so the text being replaced remains in the page's saved
    // history.
    editor_->save();
    editor_->loadAsEdit(text, section_id_);
    return true;
}

void NoteContext::setOpenSectionId(qint64 section_id)
{
    // Signals only on the open/closed transition: changing from 5 to 7 emits nothing, while 5 to 0
    // emits false.
    const bool was_open = section_id_ != 0;
    section_id_ = section_id;
    if (was_open != (section_id_ != 0))
        emit sectionOpenChanged(section_id_ != 0);
}

void NoteContext::sendCloseNotice()
{
    // Reads section_id_, so it must run before the id is cleared or replaced.
    if (pennaro::DiffWatcher *watcher = diffWatcher())
        watcher->onSectionClose(section_id_);
    Broadcast("note.section.close", { course_id_, chapter_id_, section_id_ });
}

void NoteContext::keepOpenPage(bool may_save)
{
    if (editor_)
        editor_->keepOpenPage(may_save);
}

// ---- Saving ----------------------------------------------------------------

void NoteContext::saveSectionContent()
{
    if (editor_)
        editor_->save();
}

void NoteContext::onSectionSync(pennaro::Section *page)
{
    // Only a sync of the page currently open in a bound editor matters; other pages are read from
    // the model when opened.
    if (!page || page->GetId() != section_id_ || !editor_)
        return;
    qDebug() << "[NoteContext] onSectionSync update section from other device";
    QString markdown;
    // A non-zero result means the editor's text could not be read, and the sync is then skipped.
    if (editor_->markdown()->toPlainText(&markdown) != 0)
        return;
    if (markdown == page->GetContent()) {
        qDebug() << "[NoteContext] onSectionSync same content";
        return;
    }
    if (editor_->differsFromBaseline(markdown)) {
        // Unsaved edits win over the other device's version, which stays
        // reachable as the newest snapshot.
        editor_->keepAsSnapshot(page->GetId(), page->GetContent(), "arrived over unsaved edits and is kept");
        editor_->giveWayToEdits(page);
        editor_->save();
        return;
    }
    // No unsaved edits, so the other device's version replaces the editor's text and baseline.
    editor_->load(page->GetContent(), page->GetId());
}

// ---- Dirty check and idle save ----------------------------------------------

void NoteContext::onDocumentDirty()
{
    if (editor_)
        editor_->onDocumentDirty();
}

void NoteContext::pushUpdate()
{
    if (editor_)
        editor_->pushUpdate();
}

// ---- Notebooks and sections -------------------------------------------------

void NoteContext::saveOpenState()
{
    // Passes all three current ids; with no callback the open state is not remembered.
    if (services_.saveOpenState)
        services_.saveOpenState(course_id_, chapter_id_, section_id_);
}

void NoteContext::onCourseOpen(int course_id)
{
    course_id_ = course_id;
    // Remembers the notebook with no chapter or page, although chapter_id_ and section_id_ keep
    // their values.
    if (services_.saveOpenState)
        services_.saveOpenState(course_id, 0, 0);
}

void NoteContext::onCourseClose()
{
    course_id_ = 0;
    saveOpenState();
}

void NoteContext::onChapterOpen(int course_id, int chapter_id)
{
    course_id_ = course_id;
    chapter_id_ = chapter_id;
    if (services_.saveOpenState)
        services_.saveOpenState(course_id, chapter_id, 0);
}

void NoteContext::onChapterClose()
{
    chapter_id_ = 0;
    saveOpenState();
}

pennaro::Course *NoteContext::addCourse()
{
    pennaro::CourseManager *model = pennaro::ContextModel();
    return model ? model->AddCourse(silk::LanguageGet(QStringLiteral("new_course_name"))) : nullptr;
}

pennaro::Chapter *NoteContext::addChapter()
{
    pennaro::CourseManager *model = pennaro::ContextModel();
    // The cast narrows the stored 64-bit id to the int the model expects.
    pennaro::Course *course = model ? model->FindCourse(static_cast<int>(course_id_)) : nullptr;
    return course ? course->AddChapter(silk::LanguageGet(QStringLiteral("new_chapter_name"))) : nullptr;
}

pennaro::Section *NoteContext::addSection()
{
    pennaro::CourseManager *model = pennaro::ContextModel();
    pennaro::Chapter *chapter = model
        ? model->FindChapterInCourse(static_cast<int>(course_id_), static_cast<int>(chapter_id_))
        : nullptr;
    // A null chapter (no model or no match) makes addPageTo add nothing.
    return addPageTo(chapter);
}

pennaro::Section *NoteContext::addPageTo(pennaro::Chapter *chapter)
{
    pennaro::Section *page
        = chapter ? chapter->AddSection(silk::LanguageGet(QStringLiteral("new_section_name"))) : nullptr;
    // The screens open the new page themselves; the editor is emptied for it
    // only once the page it shows is stored.
    if (page && editor_) {
        // The shown page is stored before the editor is emptied for the new page; section_id_ is
        // not changed here, because the screens open the page themselves.
        keepOpenPage(true);
        editor_->load(QString(), page->GetId());
    }
    return page;
}

pennaro::Section *NoteContext::addQuickSection(int *course_id)
{
    pennaro::CourseManager *model = pennaro::ContextModel();
    if (!model)
        return nullptr;
    // Prefers the currently open chapter; when none matches, falls back to the first chapter of
    // the first notebook.
    pennaro::Chapter *chapter = model->FindChapterInCourse(
        static_cast<int>(course_id_), static_cast<int>(chapter_id_));
    int used_course = static_cast<int>(course_id_);
    if (!chapter) {
        pennaro::Course *first = model->GetFirstCourse();
        const std::vector<pennaro::Chapter *> chapters
            = first ? first->GetChapters(false) : std::vector<pennaro::Chapter *>();
        chapter = chapters.empty() ? nullptr : chapters.front();
        // With no notebook at all, 0 is reported and no page is added.
        used_course = first ? first->GetId() : 0;
    }
    if (course_id)
        *course_id = used_course;
    return addPageTo(chapter);
}

// ---- Other pages, editing commands, windows ---------------------------------

void NoteContext::openSection(int course_id, int chapter_id, int section_id)
{
    QObject *view = services_.findQmlObject
        ? services_.findQmlObject(QStringLiteral("main_window_view"))
        : nullptr;
    if (!view) {
        qWarning() << "[NoteContext] openSection main_window_view is null";
        return;
    }
    // Queued, so the view's openSection runs after this call returns, from the event loop.
    QMetaObject::invokeMethod(view, "openSection", Qt::QueuedConnection,
        Q_ARG(QVariant, course_id), Q_ARG(QVariant, chapter_id), Q_ARG(QVariant, section_id));
}

void NoteContext::setSectionName(qint64 section_id, const QString &name)
{
    pennaro::CourseManager *model = pennaro::ContextModel();
    pennaro::Section *page = model ? model->FindSection(section_id) : nullptr;
    if (!page)
        return;
    // Saved and synced at once, so a rename is stored even if the page's text is never edited.
    page->SetName(name);
    page->Save(true);
    page->Sync();
    emit sectionNewName(section_id, name);
}

void NoteContext::applyChineseHighlight(bool on)
{
    // With no bound editor, or no highlighter, nothing changes.
    MarkdownHighlighter *highlighter = editor() ? editor()->highlighter() : nullptr;
    if (!highlighter)
        return;
    highlighter->setChineseHighlight(on);
    highlighter->rehighlight();
    // The refresh redraws the editor after the highlighter's new colouring.
    if (BaseTextEdit *edit = editor()->editor())
        edit->refresh();
}

void NoteContext::reloadEditor()
{
    if (editor())
        editor()->reload();
}

void NoteContext::undo()
{
    if (BaseTextEdit *edit = editor() ? editor()->editor() : nullptr)
        edit->undo();
}

void NoteContext::redo()
{
    if (BaseTextEdit *edit = editor() ? editor()->editor() : nullptr)
        edit->redo();
}

void NoteContext::clearText()
{
    if (BaseTextEdit *edit = editor() ? editor()->editor() : nullptr)
        edit->clear();
}

void NoteContext::onGlobalMouseMove()
{
    BaseTextEdit *edit = editor() ? editor()->editor() : nullptr;
    if (!edit)
        return;
    // Converts the global cursor position into editor coordinates and rounds to whole pixels; for
    // example, 12.6 becomes 13.
    const QPointF point = edit->mapFromGlobal(QCursor::pos());
    edit->eventContext()->onMouseMove(qRound(point.x()), qRound(point.y()));
}

void NoteContext::openSectionHistory()
{
    qInfo() << "openSectionHistory";
    if (services_.createStandaloneWindow)
        services_.createStandaloneWindow(QUrl(QStringLiteral("qrc:/qml/app/SectionSnapshot.qml")));
}

void NoteContext::setValue(const QString &key, const QString &value)
{
    LeveldbStore *store = pennaro::ContextUserStore();
    // An empty key or value is ignored, so writing "" never clears a stored value.
    if (store && !key.isEmpty() && !value.isEmpty())
        store->put(key.toUtf8().constData(), value.toUtf8().constData());
}

QString NoteContext::value(const QString &key)
{
    LeveldbStore *store = pennaro::ContextUserStore();
    // With no user store the result is an empty string, the same as for a missing key.
    return store ? QString::fromStdString(store->get(key.toUtf8().constData())) : QString();
}
