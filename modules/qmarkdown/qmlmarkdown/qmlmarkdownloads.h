#pragma once

// What the page loads of one silk::QmlMarkdown share with the render worker
// and with the closures and tree callbacks that may outlive the wrapper (a
// standalone page window closed mid-load). The wrapper holds it, so do its
// worker step, its posted completions and the delegate of each load's tree;
// the wrapper's destructor clears `wrapper`, after which nothing calls it.

#include "render/mrenderertree.h"

#include <QtGlobal>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace silk {

class QmlMarkdown;
class TextTaskInfo;

struct QmlMarkdownLoads
{
    // Guards `tasks` and `wrapper`. Recursive: a tree's delegate call holds
    // it while the wrapper, on the same thread, looks up its records.
    std::recursive_mutex mutex;
    // One record per load that has not ended. A load whose wrapper has gone
    // stays here until the last task its tree started has ended.
    std::map<qint64, std::shared_ptr<TextTaskInfo>> tasks;
    // The text id of the most recent load; written on the UI thread only.
    std::atomic<qint64> textIdCounter { 0 };
    // Null once the wrapper is destroyed.
    QmlMarkdown *wrapper = nullptr;

    std::shared_ptr<TextTaskInfo> find(qint64 textId);
    // Removes the record and frees what it holds (UI thread, or the worker
    // before the record's tree exists).
    void release(qint64 textId);
};

// The delegate of one load's tree: forwards to the wrapper while it exists.
// Once it has gone, it counts the tasks the tree started and frees the load
// when the last of them has ended. UI thread, except queueTask (the worker,
// during the render).
class LoadDelegate : public MRendererTreeDelegate
{
public:
    explicit LoadDelegate(std::shared_ptr<QmlMarkdownLoads> loads);
    ~LoadDelegate() = default;

    void queueTask(qint64 textId, std::function<void()> task) override;
    void beginQueueTask(qint64 textId, int index, int count) override;
    void endQueueTask(qint64 textId, int index, int count) override;

    // Tasks of the tree that have started and not yet ended.
    int running() const { return begun_ - ended_; }

private:
    std::shared_ptr<QmlMarkdownLoads> loads_;
    int begun_ = 0;
    int ended_ = 0;
};

} // namespace silk
