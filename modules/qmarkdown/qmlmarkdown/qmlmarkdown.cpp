#include "qmlmarkdown.h"

#include "loadrenderhost.h"
#include "qmlmarkdownloads.h"
#include "tasktrickle.h"
#include "texttaskinfo.h"

#include "basetextedit.h"
#include "export/documentmarkdowncache.h"
#include "markdownfinder.h"
#include "markdownhighlighter.h"
#include "meventcontext.h"
#include "theme/mtheme.h"

#include "notethread.h"
#include "render/renderedpagehead.h"
#include "render/renderedpageslices.h"

#include <QDebug>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QThread>

namespace silk {

QmlMarkdown::QmlMarkdown(QObject *edit, bool chineseHighlight)
    : loads_(std::make_shared<QmlMarkdownLoads>())
    , editor_(qobject_cast<BaseTextEdit *>(edit))
{
    loads_->wrapper = this;
    if (!editor_)
        qWarning() << "[QmlMarkdown] not an editor item:" << edit;
    // Not zero: a chain of zero timers keeps the event loop from polling
    // the window system's socket, and the window would neither paint nor
    // answer until the last slice. A few milliseconds let a frame and the
    // input that came meanwhile through between two slices.
    sliceTimer_.setSingleShot(true);
    sliceTimer_.setTimerType(Qt::PreciseTimer);
    sliceTimer_.setInterval(4);
    connect(&sliceTimer_, &QTimer::timeout, this, &QmlMarkdown::insertNextSlice);
    prepareTimer_.setSingleShot(true);
    prepareTimer_.setTimerType(Qt::PreciseTimer);
    prepareTimer_.setInterval(4);
    connect(&prepareTimer_, &QTimer::timeout, this, &QmlMarkdown::prepareMarkdownSlice);
    init(chineseHighlight);
}

// Loads that have not ended stay in the shared state: a load still rendering
// is freed by its completion, a load with tasks running by the end of its
// last one; the rest goes now.
QmlMarkdown::~QmlMarkdown()
{
    delete highlighter_;
    std::vector<qint64> idle;
    {
        std::lock_guard<std::recursive_mutex> lock(loads_->mutex);
        loads_->wrapper = nullptr;
        for (const auto &entry : loads_->tasks) {
            const TextTaskInfo &record = *entry.second;
            const bool running = record.delegate && record.delegate->running() > 0;
            if (record.state != TextTaskInfo::Rendering && !running)
                idle.push_back(entry.first);
        }
    }
    for (qint64 textId : idle)
        loads_->release(textId);
}

MarkdownHighlighter *QmlMarkdown::highlighter() const
{
    return highlighter_;
}

void QmlMarkdown::init(bool chineseHighlight)
{
    delete highlighter_;
    highlighter_ = nullptr;
    if (editor_) {
        highlighter_ = new MarkdownHighlighter(editor_->document(), 0, editor_);
        highlighter_->setChineseHighlight(chineseHighlight);
    }
    sectionId_ = 0;
    loads_->textIdCounter = 0;
    threaded_ = true;
}

BaseTextEdit *QmlMarkdown::editor() const
{
    return editor_;
}

MarkdownFinder *QmlMarkdown::getFinder()
{
    if (!finder_ && editor_)
        finder_ = new MarkdownFinder(this, editor_->document(), editor_);
    return finder_;
}

qint64 QmlMarkdown::textId() const
{
    return loads_->textIdCounter.load();
}

void QmlMarkdown::setPlainText(const QString &text, qint64 sectionId)
{
    if (!editor_) {
        qWarning() << "[QmlMarkdown] setPlainText without an editor";
        return;
    }
    stopSlices();
    editor_->resetEditor();
    const qint64 textId = ++loads_->textIdCounter;
    editor_->setProperty("text_id", QVariant(qlonglong(textId)));
    sectionId_ = sectionId;
    if (text.isEmpty()) {
        loadEmpty();
        return;
    }
    editor_->setReadOnly(true);
    editor_->setOpening(true);
    // What is typed from the click that opened the page on goes to the page
    // (held until it is whole); a read-only editor takes no focus on a click.
    editor_->setProperty("focus", true);
    auto record = std::make_shared<TextTaskInfo>(textId);
    {
        std::lock_guard<std::recursive_mutex> lock(loads_->mutex);
        loads_->tasks[textId] = record;
        record->state = TextTaskInfo::Rendering;
    }
    if (!threaded_) {
        renderInline(record, text);
        return;
    }
    // Everything the worker needs of the editor is taken here: the worker
    // touches nothing of the UI thread.
    const EditorSnapshot snapshot = EditorSnapshot::take(editor_);
    record->host = std::make_unique<LoadRenderHost>(snapshot, editor_);
    record->delegate = std::make_unique<LoadDelegate>(loads_);
    const bool posted = NoteThread::PostTask(
        NoteThread::FILE_USER_BLOCKING, FROM_HERE, [loads = loads_, record, text, snapshot] {
            threadSetPlainText(loads, record, text, snapshot);
        });
    if (!posted) {
        qWarning() << "[QmlMarkdown] render worker refused the page; rendering it here";
        renderInline(record, text);
    }
}

void QmlMarkdown::threadSetPlainText(const std::shared_ptr<QmlMarkdownLoads> &loads,
    const std::shared_ptr<TextTaskInfo> &record, const QString &text,
    const EditorSnapshot &snapshot)
{
    qDebug() << "thread insert begin";
    if (record->textId != loads->textIdCounter.load()) {
        qDebug() << "[QmlMarkdown] threadSetPlainText text id changed";
        loads->release(record->textId);
        return;
    }
    record->scratch = snapshot.makeScratchDocument();
    MRendererTreeOptions options;
    options.deferTasks = true;
    options.deletePrevious = true;
    options.delegate = record->delegate.get();
    // The top of the page goes to the editor as soon as it fills a screen;
    // the rest follows when the whole page has rendered.
    RenderedPageHead head(RenderedPageSlices::kFirstSliceCharacters);
    options.topLevelRendered = [&](const QTextCursor &at) {
        if (head.offer(at))
            postHead(loads, record, head, snapshot.uiThread);
    };
    QTextCursor cursor(record->scratch.get());
    record->tree = insertMarkdown(record->textId, record->host.get(), &cursor, text, options);
    record->scratch->moveToThread(snapshot.uiThread);
    const bool posted = NoteThread::PostTask(
        NoteThread::UI, FROM_HERE, [loads, record] { finishRender(loads, record); });
    if (!posted) {
        qWarning() << "[QmlMarkdown] rendered page dropped: the UI thread has gone";
        loads->release(record->textId);
    }
    qDebug() << "thread insert end";
}

void QmlMarkdown::finishRender(
    const std::shared_ptr<QmlMarkdownLoads> &loads, const std::shared_ptr<TextTaskInfo> &record)
{
    if (!loads->wrapper) {
        loads->release(record->textId);
        return;
    }
    loads->wrapper->onTextThreadFinishLoadDocument(record);
}

void QmlMarkdown::onTextThreadFinishLoadDocument(const std::shared_ptr<TextTaskInfo> &record)
{
    if (record->textId != textId() || !editor_) {
        qDebug() << "[QmlMarkdown] onTextThreadFinishLoadDocument text id changed";
        loads_->release(record->textId);
        return;
    }
    qDebug() << "main insert begin";
    record->state = TextTaskInfo::Inserting;
    // With the head in, the rest follows a turn of the event loop later, as
    // any slice does; while the head's slices go in, the timer goes on with
    // the rest.
    if (!record->slices)
        insertNextSlice();
    else if (!sliceTimer_.isActive())
        sliceTimer_.start();
}

void QmlMarkdown::postHead(const std::shared_ptr<QmlMarkdownLoads> &loads,
    const std::shared_ptr<TextTaskInfo> &record, RenderedPageHead &head, QThread *uiThread)
{
    record->head = head.takeDocument();
    record->head->moveToThread(uiThread);
    record->headEnd = head.end();
    const bool posted = NoteThread::PostTask(NoteThread::UI, FROM_HERE, [loads, record] {
        if (loads->wrapper)
            loads->wrapper->onHeadRendered(record);
    });
    // The rest then goes in from the page's start.
    if (!posted)
        record->headEnd = 0;
}

void QmlMarkdown::onHeadRendered(const std::shared_ptr<TextTaskInfo> &record)
{
    if (record->textId != textId() || !editor_ || record->slices)
        return;
    qDebug() << "main insert head";
    record->slices = std::make_unique<RenderedPageSlices>(std::move(record->head));
    insertNextSlice();
}

// The head's slices until they are all in, then, once the render has ended,
// the rest's; null when there is nothing to insert now.
RenderedPageSlices *QmlMarkdown::nextSlices(TextTaskInfo &record)
{
    if (record.slices && !record.slices->atEnd())
        return record.slices.get();
    if (record.state != TextTaskInfo::Inserting || !record.scratch)
        return nullptr;
    record.slices = std::make_unique<RenderedPageSlices>(std::move(record.scratch), record.headEnd);
    return record.slices.get();
}

// One slice of the current load per turn of the UI thread, the top of the
// page first, so the window paints and answers between them; the page stays
// read-only, unsaved and unmarked until the last is in.
void QmlMarkdown::insertNextSlice()
{
    const auto record = loads_->find(textId());
    if (!record || !editor_)
        return;
    RenderedPageSlices *slices = nextSlices(*record);
    if (!slices)
        return;
    const int characters = slices->count() == 0 ? RenderedPageSlices::kFirstSliceCharacters
                                                : RenderedPageSlices::kSliceCharacters;
    qDebug() << "main insert frag";
    editor_->insertRenderedPage(slices->next(characters));
    // The editor's signals may have started another page meanwhile.
    if (!record->slices || record->textId != textId())
        return;
    const bool ended = record->state == TextTaskInfo::Inserting;
    if (!record->slices->atEnd() || (ended && record->scratch)) {
        sliceTimer_.start();
        return;
    }
    // The head is in; the rest follows the end of the render.
    if (!ended)
        return;
    record->slices.reset();
    qDebug() << "main insert end";
    finishLoad(record->textId);
}

// A load still going in slices is dropped whole: none of its tasks has
// started, and the editor is emptied for the next page. One whose head is in
// while the worker still renders the rest keeps what the worker uses until
// the render's end frees it.
void QmlMarkdown::stopSlices()
{
    sliceTimer_.stop();
    const auto record = loads_->find(textId());
    const bool inserting = record && record->state == TextTaskInfo::Inserting;
    if (!inserting && !(record && record->slices))
        return;
    qDebug() << "[QmlMarkdown] page replaced after" << (record->slices ? record->slices->count() : 0)
             << "slices";
    if (inserting)
        loads_->release(record->textId);
    else
        record->slices.reset();
}

void QmlMarkdown::renderInline(const std::shared_ptr<TextTaskInfo> &record, const QString &text)
{
    MRendererTreeOptions options;
    options.deletePrevious = true;
    QTextCursor cursor(editor_->document());
    record->tree = insertMarkdown(record->textId, editor_, &cursor, text, options);
    finishLoad(record->textId);
}

// An empty page shows one empty block in the markdown formats, ready to type
// in.
void QmlMarkdown::loadEmpty()
{
    QTextCursor cursor(editor_->document());
    cursor.setCharFormat(MTheme::markdownCharFormat());
    cursor.setBlockFormat(MTheme::markdownBlockFormat());
    editor_->setCursorPosition(0);
    editor_->setProperty("focus", true);
    editor_->eventContext()->reset();
    QMetaObject::invokeMethod(editor_, "enterBlock", Q_ARG(int, 0));
    cursor.insertText(QStringLiteral(" "));
    cursor.deletePreviousChar();
    // After the space: typing must not be able to undo into the load.
    editor_->document()->clearUndoRedoStacks();
    // A page replaced mid-load left the editor read-only.
    editor_->setReadOnly(false);
    editor_->setOpening(false);
}

void QmlMarkdown::finishLoad(qint64 textId)
{
    editor_->setCursorPosition(0);
    editor_->eventContext()->reset();
    editor_->document()->clearUndoRedoStacks();
    editor_->setProperty("focus", true);
    if (const auto record = loads_->find(textId))
        record->state = TextTaskInfo::Inserted;
    startQueueTasks(textId);
}

void QmlMarkdown::startQueueTasks(qint64 textId)
{
    const auto record = loads_->find(textId);
    if (!record)
        return;
    if (record->tasks.empty()) {
        documentLoaded(textId);
        return;
    }
    // A task not yet run when the wrapper goes never runs: the load is
    // freed without it.
    if (!TaskTrickle::start(record->tasks, [loads = loads_] { return loads->wrapper != nullptr; }))
        qWarning() << "[QmlMarkdown] the tasks of the page were refused";
}

void QmlMarkdown::documentLoaded(qint64 textId)
{
    const auto record = loads_->find(textId);
    if (!record)
        return;
    record->state = TextTaskInfo::Finished;
    // A page whose markdown was still being made was replaced.
    if (preparingTextId_ != 0 && preparingTextId_ != textId)
        loads_->release(preparingTextId_);
    preparingTextId_ = textId;
    prepareMarkdownSlice();
}

void QmlMarkdown::prepareMarkdownSlice()
{
    const qint64 textId = preparingTextId_;
    // A replaced page's end must not unlock or move the page that replaced
    // it.
    const bool current = textId == this->textId() && editor_;
    // A slice as long as the page's slices take to go in.
    constexpr int kSliceMs = 20;
    if (current && !DocumentMarkdownCache::of(editor_->document())->prepare(kSliceMs)) {
        prepareTimer_.start();
        return;
    }
    preparingTextId_ = 0;
    // Freed first: the editor's signals may already save the page.
    loads_->release(textId);
    if (current) {
        editor_->setReadOnly(false);
        editor_->setCursorPosition(0);
        editor_->setOpening(false);
    }
    qDebug() << "[QmlMarkdown] document loaded.";
}

int QmlMarkdown::toPlainText(QString *out)
{
    if (!editor_)
        return -1;
    if (editor_->getLoadingObject() != 0)
        return -1;
    if (const auto record = loads_->find(textId())) {
        // Until its tasks have ended, a page's pictures are placeholders that
        // would be saved as empty pictures.
        if (record->state == TextTaskInfo::Rendering)
            qWarning() << "[QmlMarkdown] toPlainText error state" << record->state;
        return -1;
    }
    // Asked after every pause in typing and at every save: only the parts
    // of the page changed since are converted again.
    *out = DocumentMarkdownCache::of(editor_->document())->markdown();
    return 0;
}

void QmlMarkdown::reload()
{
    QString text;
    if (toPlainText(&text) == 0)
        setPlainText(text, sectionId_);
}

void QmlMarkdown::appendText(const QString &text)
{
    if (editor_)
        editor_->eventContext()->appendText(text);
}

void QmlMarkdown::insertText(int position, const QString &text)
{
    if (editor_)
        editor_->eventContext()->insertText(position, text);
}

void QmlMarkdown::setText(const QString &text)
{
    if (editor_)
        editor_->eventContext()->setText(text);
}

void QmlMarkdown::queueTask(qint64 textId, std::function<void()> task)
{
    std::lock_guard<std::recursive_mutex> lock(loads_->mutex);
    const auto it = loads_->tasks.find(textId);
    if (it != loads_->tasks.end())
        it->second->tasks.push_back(std::move(task));
}

void QmlMarkdown::beginQueueTask(qint64, int, int)
{
}

void QmlMarkdown::endQueueTask(qint64 textId, int index, int count)
{
    if (index == count)
        documentLoaded(textId);
}

} // namespace silk
