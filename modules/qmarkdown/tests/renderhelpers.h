#pragma once

// Renders hand-written parser XHTML with the standard node classes into a
// plain editor, at scale 1.

#include "fakeeditorhost.h"
#include "render/mnode.h"
#include "render/mrenderertree.h"
#include "theme/mtheme_p.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextCursor>
#include <QThread>

#include <functional>

namespace pennaro::test {

inline void RenderXhtml(FakeEditorHost *host, QTextCursor *cursor, const QByteArray &xhtml,
    MRendererTreeOptions options = {})
{
    MThemePrivate::setScale(1);
    silk::MRendererTree *tree
        = insertNodeTree(host->currentTextId(), host, cursor, xhtmlToNodeTree(xhtml), options);
    tree->destroy();
}

// A whole page: rendered at the start of an empty document, the last empty
// block deleted.
inline void RenderPage(FakeEditorHost *host, const QByteArray &xhtml)
{
    QTextCursor cursor(host->document());
    MRendererTreeOptions options;
    options.deletePrevious = true;
    RenderXhtml(host, &cursor, xhtml, options);
}

// A whole page of markdown, rendered at scale 1 into the host's document at
// the host's width, the last empty block deleted.
inline void RenderMarkdownPage(FakeEditorHost *host, const QString &markdown)
{
    MThemePrivate::setScale(1);
    QTextCursor cursor(host->document());
    MRendererTreeOptions options;
    options.deletePrevious = true;
    insertMarkdown(host->currentTextId(), host, &cursor, markdown, options)->destroy();
}

// Runs the event loop until `done` or `ms` have passed; returns `done()`.
// The default limit only ends a wait for something that never comes: a full
// parallel suite on a loaded machine can take seconds for a render.
inline bool WaitUntil(const std::function<bool()> &done, int ms = 30000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return done();
}

} // namespace pennaro::test
