#pragma once

// The editor as a page render on the worker sees it. The render pass asks
// only for the width and the font, which come from values taken on the UI
// thread when the load began; everything else (the document, the cache, the
// loading counter, repaints, the editor object) is asked for only by the
// picture and formula tasks, which run on the UI thread after checking that
// the editor still exists, and goes to the editor itself. Inserting is
// bracketed by the wrapper on the UI thread, so the bracket calls of the
// render pass do nothing.

#include "render/mtextedithost.h"

#include <QFont>
#include <QTextOption>

#include <memory>

class QThread;

namespace silk {

// The editor's values a render needs, taken on the UI thread.
struct EditorSnapshot
{
    qreal width = 0;
    QFont font;
    // The editor document's settings, which the scratch document gets.
    QFont defaultFont;
    qreal documentMargin = 0;
    qreal textWidth = -1;
    QTextOption textOption;
    // Where the scratch document goes once rendered.
    QThread *uiThread = nullptr;

    static EditorSnapshot take(MTextEditHost *editor);
    // A new empty document with the editor document's settings, without
    // undo history.
    std::unique_ptr<QTextDocument> makeScratchDocument() const;
};

class LoadRenderHost : public MTextEditHost
{
public:
    LoadRenderHost(const EditorSnapshot &snapshot, MTextEditHost *editor);

    qreal width() const override { return snapshot_.width; }
    QFont font() const override { return snapshot_.font; }
    QTextDocument *document() const override { return editor_->document(); }
    MTextEditCacheDelegate *cacheDelegate() const override { return editor_->cacheDelegate(); }
    void beginInsert() override { }
    void endInsert() override { }
    void increaseLoadingObject() override { editor_->increaseLoadingObject(); }
    void decreaseLoadingObject() override { editor_->decreaseLoadingObject(); }
    void refresh() override { editor_->refresh(); }
    QObject *object() override { return object_; }
    QPointer<QObject> objectGuard() override { return guard_; }

private:
    const EditorSnapshot snapshot_;
    MTextEditHost *const editor_;
    QObject *const object_;
    const QPointer<QObject> guard_;
};

} // namespace silk
