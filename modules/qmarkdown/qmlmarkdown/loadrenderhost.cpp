/*
 * Captures an editor's width, font and document settings on the UI thread, so that a worker can
 * render into a fresh scratch document without touching the editor, and builds the host that
 * answers from those captured values while forwarding everything else to the editor.
 */
#include "loadrenderhost.h"

#include <QTextDocument>
#include <QThread>

#include <memory>

namespace silk {

EditorSnapshot EditorSnapshot::take(MTextEditHost *editor)
{
    EditorSnapshot snapshot;
    snapshot.width = editor->width();
    snapshot.font = editor->font();
    const QTextDocument *document = editor->document();
    snapshot.defaultFont = document->defaultFont();
    snapshot.documentMargin = document->documentMargin();
    snapshot.textWidth = document->textWidth();
    snapshot.textOption = document->defaultTextOption();
    // Recorded here because it is the thread that the rendered scratch document must be moved back
    // to.
    snapshot.uiThread = QThread::currentThread();
    return snapshot;
}

std::unique_ptr<QTextDocument> EditorSnapshot::makeScratchDocument() const
{
    auto document = std::make_unique<QTextDocument>();
    // Thrown away once inserted: an undo history of the render would only
    // cost time and memory.
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(defaultFont);
    document->setDocumentMargin(documentMargin);
    document->setTextWidth(textWidth);
    document->setDefaultTextOption(textOption);
    return document;
}

LoadRenderHost::LoadRenderHost(const EditorSnapshot &snapshot, MTextEditHost *editor)
    : snapshot_(snapshot)
    , editor_(editor)
    , object_(editor->object())
    , guard_(object_)
{
}

} // namespace silk
