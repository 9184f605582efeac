#pragma once

// One page load of a silk::QmlMarkdown: its render tree, the picture and
// formula tasks the tree queued, and what those tasks use until the last has
// ended (the scratch document the page was rendered into and its head, then
// the slices of them still to go into the editor, the host the tree rendered through, the
// delegate the tree reports to).

#include "render/renderedpageslices.h"

#include <QTextDocument>

#include <functional>
#include <memory>
#include <vector>

namespace silk {

class MRendererTree;
class LoadDelegate;
class MTextEditHost;

class TextTaskInfo
{
public:
    enum State {
        New = 0,
        Rendering = 1, // posted to, or rendering on, the render worker
        Inserted = 2, // in the editor; its queued tasks may still run
        Inserting = 3, // going into the editor slice by slice; no task started
        Finished = 4,
    };

    explicit TextTaskInfo(qint64 textId);
    // release().
    ~TextTaskInfo();
    TextTaskInfo(const TextTaskInfo &) = delete;
    TextTaskInfo &operator=(const TextTaskInfo &) = delete;

    // Destroys the tree, then the delegate, the host and the scratch
    // document. Only where no thread still uses them: the render has ended
    // and no task of the tree has started without ending.
    void release();

    const qint64 textId;
    MRendererTree *tree = nullptr;
    // Written by the render worker before it posts its result; read on the
    // UI thread after it.
    std::vector<std::function<void()>> tasks;
    int state = New;

    std::unique_ptr<QTextDocument> scratch;
    // The top of the page, cut off by the worker while it renders the rest,
    // and where it ends in the page (0 without one); written by the worker
    // before it posts the head, read on the UI thread after.
    std::unique_ptr<QTextDocument> head;
    int headEnd = 0;
    // The head's slices, then the scratch document's from headEnd on,
    // until the last is in the editor.
    std::unique_ptr<RenderedPageSlices> slices;
    std::unique_ptr<MTextEditHost> host;
    std::unique_ptr<LoadDelegate> delegate;
};

} // namespace silk
