#pragma once

// The page loader and saver of one markdown editor item, and the only way a
// page's markdown enters and leaves it.
//
// setPlainText() gives the load a new text id (the editor's property
// "text_id"), makes the editor read-only and renders the markdown on the
// render worker (FILE_USER_BLOCKING) into a scratch document that has the
// editor document's settings. The worker hands the top of the page over
// (RenderedPageHead) as soon as it fills a screen, so it shows while the
// rest renders; the UI thread inserts the page in slices, one per turn of
// its event loop, the top first. Once the last slice is in, the load's
// picture and formula tasks run a share per turn (TaskTrickle); once the
// last has ended, the page's markdown is made a slice per turn
// (DocumentMarkdownCache) and the editor becomes writable. What is typed
// until then is held by the editor and applied after (BaseTextEdit::
// setOpening). A new load, or the wrapper's end, stops the slices of the
// last one. A load replaced by a newer one never reaches the editor, and
// its tasks leave the editor alone. toPlainText() saves the document as
// markdown once the current load has ended, converting only the parts
// changed since the last time.
//
// UI thread, except what the worker step touches (the shared load state).
// The wrapper has no parent; its owner deletes it, possibly mid-load: what
// the load still has running is then freed once it has ended, without
// calling the wrapper.

#include "render/mrenderertree.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

class BaseTextEdit;
class MarkdownFinder;
class MarkdownHighlighter;
class QThread;

namespace silk {

struct EditorSnapshot;
struct QmlMarkdownLoads;
class RenderedPageHead;
class RenderedPageSlices;
class TextTaskInfo;

class QmlMarkdown : public QObject, public MRendererTreeDelegate
{
    Q_OBJECT
public:
    // `edit` is the editor item; a QObject that is not a BaseTextEdit leaves
    // the wrapper without an editor, and every call then does nothing.
    QmlMarkdown(QObject *edit, bool chineseHighlight);
    ~QmlMarkdown() override;

    // A new highlighter for the editor document (the previous one deleted);
    // text id and page id back to 0; rendering on the worker.
    void init(bool chineseHighlight);

    BaseTextEdit *editor() const;
    MarkdownHighlighter *highlighter() const;
    // The page's find-in-page object, made on first use with the wrapper as
    // its parent; null only for a wrapper without an editor.
    MarkdownFinder *getFinder();
    // The text id of the most recent load.
    qint64 textId() const;
    // The page id given to the last setPlainText().
    qint64 sectionId() const { return sectionId_; }

    // Starts loading a page; completes asynchronously. An empty text gives an
    // empty, writable document at once.
    void setPlainText(const QString &text, qint64 sectionId);
    // 0 and the page's markdown in `out`; -1 and `out` untouched while the
    // current load has not ended (logged when it is still rendering).
    int toPlainText(QString *out);
    // Loads the page again from its own markdown; nothing while a load has
    // not ended.
    void reload();

    // Editing through the editor's block event context.
    void appendText(const QString &text);
    void insertText(int position, const QString &text);
    void setText(const QString &text);

    // MRendererTreeDelegate. queueTask may run on the render worker.
    void queueTask(qint64 textId, std::function<void()> task) override;
    void beginQueueTask(qint64 textId, int index, int count) override;
    void endQueueTask(qint64 textId, int index, int count) override;

Q_SIGNALS:
    void onDocumentDirty();
    void onCursorDirty();

private:
    // Worker step: renders the page into a scratch document and posts it.
    static void threadSetPlainText(const std::shared_ptr<QmlMarkdownLoads> &loads,
        const std::shared_ptr<TextTaskInfo> &record, const QString &text,
        const EditorSnapshot &snapshot);
    // UI step after the worker, whether or not the wrapper still exists.
    static void finishRender(const std::shared_ptr<QmlMarkdownLoads> &loads,
        const std::shared_ptr<TextTaskInfo> &record);
    void onTextThreadFinishLoadDocument(const std::shared_ptr<TextTaskInfo> &record);
    // Worker step: hands the head the render has cut to the UI thread.
    static void postHead(const std::shared_ptr<QmlMarkdownLoads> &loads,
        const std::shared_ptr<TextTaskInfo> &record, RenderedPageHead &head, QThread *uiThread);
    void onHeadRendered(const std::shared_ptr<TextTaskInfo> &record);
    RenderedPageSlices *nextSlices(TextTaskInfo &record);
    void insertNextSlice();
    void stopSlices();
    void renderInline(const std::shared_ptr<TextTaskInfo> &record, const QString &text);
    void loadEmpty();
    void finishLoad(qint64 textId);
    void startQueueTasks(qint64 textId);
    void documentLoaded(qint64 textId);
    // Converts the page just loaded to markdown a slice at a time, then
    // opens it to typing (until then it is read-only and not saved): the
    // first check for edits and the first save after it then convert only
    // what was typed.
    void prepareMarkdownSlice();

    const std::shared_ptr<QmlMarkdownLoads> loads_;
    bool threaded_ = false;
    QPointer<BaseTextEdit> editor_;
    qint64 sectionId_ = 0;
    // A child of the editor item: gone once QML deleted the item.
    QPointer<MarkdownHighlighter> highlighter_;
    MarkdownFinder *finder_ = nullptr;
    // Runs the next slice of the current load.
    QTimer sliceTimer_;
    // The conversion of the page loaded last, until it opens to typing.
    QTimer prepareTimer_;
    qint64 preparingTextId_ = 0;
};

} // namespace silk
