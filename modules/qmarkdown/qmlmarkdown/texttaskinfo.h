#pragma once

// One page load of a silk::QmlMarkdown: its render tree, the picture and
// formula tasks the tree queued, and what those tasks use until the last has
// ended (the scratch document the page was rendered into, then the slices
// of it still to go into the editor, the host the tree rendered through, the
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
    // The scratch document once the UI thread has it, until its last slice
    // is in the editor.
    std::unique_ptr<RenderedPageSlices> slices;
    std::unique_ptr<MTextEditHost> host;
    std::unique_ptr<LoadDelegate> delegate;
};

} // namespace silk
