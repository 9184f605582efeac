#include "notecontext.h"

#include "backup.h"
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
#include <QDateTime>
#include <QDebug>
#include <QQuickItem>

namespace {

constexpr int kDirtyCheckMs = 100;

QObject *FindDescendant(QObject *root, const char *name)
{
    if (!root)
        return nullptr;
    return root->findChild<QObject *>(QLatin1String(name), Qt::FindChildrenRecursively);
}

void Broadcast(const char *name, std::vector<qint64> numbers)
{
    pennaro::DispatchScriptEventNumbers(QLatin1String(name), numbers);
}

} // namespace

NoteContext::NoteContext(Option *option, NoteContextServices services, QObject *parent)
    : QObject(parent)
    , option_(option)
    , services_(std::move(services))
{
    dirty_timer_.setSingleShot(true);
    dirty_timer_.setInterval(kDirtyCheckMs);
    connect(&dirty_timer_, &QTimer::timeout, this, &NoteContext::runDirtyCheck);
    auto_save_timer_.setSingleShot(true);
    connect(&auto_save_timer_, &QTimer::timeout, this, &NoteContext::saveSectionContent);
}

NoteContext::~NoteContext()
{
    releaseEditor();
}

void NoteContext::setSectionName(const QString &name)
{
    section_name_ = name;
    emit sectionNameChanged(section_name_);
}

pennaro::DiffWatcher *NoteContext::diffWatcher() const
{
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
    section_id_ = 0;
    baseline_pending_ = true;
    dirty_timer_.stop();
    QObject *item
        = FindDescendant(FindDescendant(main_window_view, "markdown_root_object"), "edit_markdown");
    if (!item) {
        qWarning() << "[NoteContext] bindMainWindow: no editor item \"edit_markdown\"";
        releaseEditor();
        return;
    }
    attachEditor(item, option_ && option_->isChineseHighlight());
}

void NoteContext::attachEditor(QObject *item, bool chinese_highlight)
{
    releaseEditor();
    editor_ = new silk::QmlMarkdown(item, chinese_highlight);
    editor_item_ = item;
    if (BaseTextEdit *edit = editor_->editor()) {
        if (!edit->cacheDelegate()) {
            TextCache *texts = services_.textCache ? services_.textCache() : nullptr;
            edit->setCacheDelegate(new TextCacheDelegate(texts, option_, services_.upload,
                { services_.createStandaloneWindow, services_.findQmlObject }));
        }
    }
    connect(item, SIGNAL(textChanged()), this, SLOT(onDocumentDirty()));
    if (BaseTextEdit *edit = editor_->editor())
        connect(edit, &QuickTextEdit::readOnlyChanged, this, [this](bool read_only) {
            if (!read_only)
                takeBaseline();
        });
}

void NoteContext::loadEditor(const QString &text, qint64 section_id)
{
    baseline_pending_ = true;
    editor_->setPlainText(text, section_id);
    baseline_text_id_ = editor_->textId();
    // An empty page is in at once; others once the editor turns writable.
    takeBaseline();
}

void NoteContext::takeBaseline()
{
    QString markdown;
    if (!baseline_pending_ || !editor_ || editor_->textId() != baseline_text_id_
        || editor_->toPlainText(&markdown) != 0)
        return;
    baseline_ = markdown;
    baseline_pending_ = false;
}

bool NoteContext::isUnchanged(const QString &markdown, const pennaro::Section *page) const
{
    return markdown == page->GetContent() || (!baseline_pending_ && markdown == baseline_);
}

void NoteContext::releaseEditor()
{
    if (editor_item_)
        disconnect(editor_item_, nullptr, this, nullptr);
    delete editor_;
    editor_ = nullptr;
    editor_item_ = nullptr;
}

// ---- Pages -----------------------------------------------------------------

void NoteContext::changeSection(int course_id, int chapter_id, int section_id)
{
    pennaro::CourseManager *model = pennaro::ContextModel();
    pennaro::Course *course = model ? model->FindCourse(course_id) : nullptr;
    pennaro::Chapter *chapter = course ? course->FindChapter(chapter_id) : nullptr;
    pennaro::Section *page = chapter ? chapter->FindSection(section_id) : nullptr;
    if (!editor_)
        return;
    course_id_ = course_id;
    chapter_id_ = chapter_id;
    if (section_id == section_id_)
        return;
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
    pennaro::Section *page = model ? model->FindSectionInChapter(chapter_id, section_id) : nullptr;
    QObject *item = FindDescendant(root, "edit_markdown");
    if (!page || !item)
        return;
    keepOpenPage(true);
    attachEditor(item, true);
    course_id_ = course_id;
    chapter_id_ = chapter_id;
    section_id_ = section_id;
    saveOpenState();
    showPage(page, course_id, chapter_id);
}

void NoteContext::showPage(pennaro::Section *page, int course_id, int chapter_id)
{
    section_id_ = page ? page->GetId() : 0;
    loadEditor(page ? page->GetContent() : QString(), section_id_);
    setSectionName(page ? page->GetName() : QString());
    if (!page)
        return;
    if (pennaro::DiffWatcher *watcher = diffWatcher())
        watcher->onSectionOpen(section_id_);
    Broadcast("note.section.open", { course_id, chapter_id, section_id_ });
}

void NoteContext::onSectionClose()
{
    if (editor_) {
        saveSectionContent();
        releaseEditor();
    }
    auto_save_timer_.stop();
    dirty_timer_.stop();
    sendCloseNotice();
    section_id_ = 0;
    baseline_pending_ = true;
    saveOpenState();
}

void NoteContext::closeDeletedPage(qint64 section_id)
{
    if (section_id == 0 || section_id != section_id_)
        return;
    keepOpenPage(true);
    auto_save_timer_.stop();
    dirty_timer_.stop();
    sendCloseNotice();
    section_id_ = 0;
    if (editor_)
        loadEditor(QString(), 0);
    setSectionName(QString());
    setModified(false);
    saveOpenState();
}

bool NoteContext::restoreOpenPage(const QString &text)
{
    if (!editor_ || section_id_ == 0)
        return false;
    saveOpenPage();
    // Loaded without becoming the baseline: the restored text differs from
    // what is stored, so the next save stores it.
    editor_->setPlainText(text, section_id_);
    onDocumentDirty();
    return true;
}

void NoteContext::sendCloseNotice()
{
    if (pennaro::DiffWatcher *watcher = diffWatcher())
        watcher->onSectionClose(section_id_);
    Broadcast("note.section.close", { course_id_, chapter_id_, section_id_ });
}

void NoteContext::keepOpenPage(bool may_save)
{
    // An editor emptied for a new page no longer holds the open one.
    if (!editor_ || section_id_ == 0 || editor_->sectionId() != section_id_)
        return;
    if (may_save && saveOpenPage() != SaveResult::NotSaved)
        return;
    pennaro::CourseManager *model = pennaro::ContextModel();
    pennaro::Section *page = model ? model->FindSection(section_id_) : nullptr;
    QString markdown;
    if (!page || editor_->toPlainText(&markdown) != 0 || isUnchanged(markdown, page))
        return;
    keepAsSnapshot(section_id_, markdown, may_save ? "it could not be saved" : "saving on switch is off");
}

bool NoteContext::keepAsSnapshot(qint64 section_id, const QString &text, const char *why)
{
    Backup *backup = this->backup();
    const bool kept = backup
        && backup->addSnapshot(static_cast<int>(section_id), text,
            QDateTime::currentSecsSinceEpoch());
    qInfo().noquote() << QStringLiteral("[NoteContext] page %1 (%2 characters) %3 as its newest "
                                        "snapshot: %4")
                             .arg(section_id)
                             .arg(text.size())
                             .arg(kept ? "kept" : "could not be kept", QLatin1String(why));
    return kept;
}

// ---- Saving ----------------------------------------------------------------

void NoteContext::saveSectionContent()
{
    saveOpenPage();
}

NoteContext::SaveResult NoteContext::saveOpenPage()
{
    pennaro::CourseManager *model = pennaro::ContextModel();
    pennaro::Section *page = model ? model->FindSection(section_id_) : nullptr;
    if (!page || !editor_)
        return SaveResult::NothingOpen;
    QString markdown;
    const int result = editor_->toPlainText(&markdown);
    if (result != 0) {
        qInfo() << "[NoteContext] save content result:" << result;
        return SaveResult::NotSaved;
    }
    if (isUnchanged(markdown, page))
        return SaveResult::Unchanged;
    if (editor_->sectionId() != page->GetId()) {
        qWarning().noquote() << "save content error:" << page->GetId() << page->GetName()
                             << " text_id:" << editor_->textId();
        return SaveResult::NotSaved;
    }
    const int encoded = 4 * ((markdown.toUtf8().size() + 2) / 3);
    if (encoded > pennaro::Section::kMaxEncodedContent) {
        // The page keeps its stored text and the editor stays "modified":
        // the user can shorten the page and save again.
        qWarning().noquote() << QStringLiteral("[NoteContext] page %1 not saved: %2 encoded bytes "
                                               "exceed the limit of %3")
                                    .arg(page->GetId())
                                    .arg(encoded)
                                    .arg(pennaro::Section::kMaxEncodedContent);
        return SaveResult::NotSaved;
    }
    page->SetContent(markdown);
    if (pennaro::DiffWatcher *watcher = diffWatcher())
        watcher->onSectionContentSaved(page->GetId(), markdown);
    setModified(false);
    baseline_ = markdown;
    baseline_pending_ = false;
    page->SaveWithThread();
    page->Sync();
    return SaveResult::Saved;
}

void NoteContext::onSectionSync(pennaro::Section *page)
{
    if (!page || page->GetId() != section_id_ || !editor_)
        return;
    qDebug() << "[NoteContext] onSectionSync update section from other device";
    QString markdown;
    if (editor_->toPlainText(&markdown) != 0)
        return;
    if (markdown == page->GetContent()) {
        qDebug() << "[NoteContext] onSectionSync same content";
        return;
    }
    if (baseline_pending_ || markdown != baseline_) {
        // Unsaved edits win over the other device's version, which stays
        // reachable as the newest snapshot.
        keepAsSnapshot(page->GetId(), page->GetContent(), "arrived over unsaved edits and is kept");
        saveOpenPage();
        return;
    }
    loadEditor(page->GetContent(), page->GetId());
}

// ---- Dirty check and idle save ----------------------------------------------

void NoteContext::onDocumentDirty()
{
    restartAutoSave();
    dirty_timer_.start();
}

void NoteContext::pushUpdate()
{
    restartAutoSave();
}

void NoteContext::restartAutoSave()
{
    const int seconds = option_ ? option_->noActionAutoSaveInterval() : 0;
    auto_save_timer_.stop();
    if (seconds > 0)
        auto_save_timer_.start(seconds * 1000);
}

void NoteContext::runDirtyCheck()
{
    if (!editor_)
        return;
    QString markdown;
    if (editor_->toPlainText(&markdown) != 0)
        return;
    pennaro::CourseManager *model = pennaro::ContextModel();
    pennaro::Section *page = model ? model->FindSection(section_id_) : nullptr;
    if (!page || isUnchanged(markdown, page)) {
        setModified(false);
        return;
    }
    setModified(true);
    Broadcast("document.text.changed", { section_id_ });
    emit documentTextChanged(markdown);
}

void NoteContext::setModified(bool modified)
{
    if (editor_item_)
        editor_item_->setProperty("modified", modified);
}

// ---- Notebooks and sections -------------------------------------------------

void NoteContext::saveOpenState()
{
    if (services_.saveOpenState)
        services_.saveOpenState(course_id_, chapter_id_, section_id_);
}

void NoteContext::onCourseOpen(int course_id)
{
    course_id_ = course_id;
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
    pennaro::Course *course = model ? model->FindCourse(static_cast<int>(course_id_)) : nullptr;
    return course ? course->AddChapter(silk::LanguageGet(QStringLiteral("new_chapter_name"))) : nullptr;
}

pennaro::Section *NoteContext::addSection()
{
    pennaro::CourseManager *model = pennaro::ContextModel();
    pennaro::Chapter *chapter = model
        ? model->FindChapterInCourse(static_cast<int>(course_id_), static_cast<int>(chapter_id_))
        : nullptr;
    return addPageTo(chapter);
}

pennaro::Section *NoteContext::addPageTo(pennaro::Chapter *chapter)
{
    pennaro::Section *page
        = chapter ? chapter->AddSection(silk::LanguageGet(QStringLiteral("new_section_name"))) : nullptr;
    // The screens open the new page themselves; the editor is emptied for it
    // only once the page it shows is stored.
    if (page && editor_) {
        keepOpenPage(true);
        loadEditor(QString(), page->GetId());
    }
    return page;
}

pennaro::Section *NoteContext::addQuickSection(int *course_id)
{
    pennaro::CourseManager *model = pennaro::ContextModel();
    if (!model)
        return nullptr;
    pennaro::Chapter *chapter = model->FindChapterInCourse(
        static_cast<int>(course_id_), static_cast<int>(chapter_id_));
    int used_course = static_cast<int>(course_id_);
    if (!chapter) {
        pennaro::Course *first = model->GetFirstCourse();
        const std::vector<pennaro::Chapter *> chapters
            = first ? first->GetChapters(false) : std::vector<pennaro::Chapter *>();
        chapter = chapters.empty() ? nullptr : chapters.front();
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
    QMetaObject::invokeMethod(view, "openSection", Qt::QueuedConnection,
        Q_ARG(QVariant, course_id), Q_ARG(QVariant, chapter_id), Q_ARG(QVariant, section_id));
}

void NoteContext::setSectionName(qint64 section_id, const QString &name)
{
    pennaro::CourseManager *model = pennaro::ContextModel();
    pennaro::Section *page = model ? model->FindSection(section_id) : nullptr;
    if (!page)
        return;
    page->SetName(name);
    page->Save(true);
    page->Sync();
    emit sectionNewName(section_id, name);
}

void NoteContext::applyChineseHighlight(bool on)
{
    MarkdownHighlighter *highlighter = editor_ ? editor_->highlighter() : nullptr;
    if (!highlighter)
        return;
    highlighter->setChineseHighlight(on);
    highlighter->rehighlight();
    if (BaseTextEdit *edit = editor_->editor())
        edit->refresh();
}

void NoteContext::reloadEditor()
{
    if (editor_)
        editor_->reload();
}

void NoteContext::undo()
{
    if (BaseTextEdit *edit = editor_ ? editor_->editor() : nullptr)
        edit->undo();
}

void NoteContext::redo()
{
    if (BaseTextEdit *edit = editor_ ? editor_->editor() : nullptr)
        edit->redo();
}

void NoteContext::clearText()
{
    if (BaseTextEdit *edit = editor_ ? editor_->editor() : nullptr)
        edit->clear();
}

void NoteContext::onGlobalMouseMove()
{
    BaseTextEdit *edit = editor_ ? editor_->editor() : nullptr;
    if (!edit)
        return;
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
    if (store && !key.isEmpty() && !value.isEmpty())
        store->put(key.toUtf8().constData(), value.toUtf8().constData());
}

QString NoteContext::value(const QString &key)
{
    LeveldbStore *store = pennaro::ContextUserStore();
    return store ? QString::fromStdString(store->get(key.toUtf8().constData())) : QString();
}
