/*
 * Implements the map of a wrapper's loads and the delegate each load's tree reports to. find and
 * release work on the map under its recursive mutex. While the wrapper exists, the delegate passes
 * every tree call on to it under that same mutex. Once the wrapper has gone, the delegate counts
 * the tasks that begin and end, and releases its own load when the counts meet.
 */
#include "qmlmarkdownloads.h"

#include "qmlmarkdown.h"
#include "texttaskinfo.h"

namespace silk {

std::shared_ptr<TextTaskInfo> QmlMarkdownLoads::find(qint64 textId)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    const auto it = tasks.find(textId);
    return it == tasks.end() ? nullptr : it->second;
}

void QmlMarkdownLoads::release(qint64 textId)
{
    std::shared_ptr<TextTaskInfo> record;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        const auto it = tasks.find(textId);
        if (it == tasks.end())
            return;
        // The record leaves the map under the lock but is freed after the lock is dropped, so
        // destroying its tree runs without the mutex held.
        record = std::move(it->second);
        tasks.erase(it);
    }
    record->release();
}

LoadDelegate::LoadDelegate(std::shared_ptr<QmlMarkdownLoads> loads)
    : loads_(std::move(loads))
{
}

void LoadDelegate::queueTask(qint64 textId, std::function<void()> task)
{
    std::lock_guard<std::recursive_mutex> lock(loads_->mutex);
    if (loads_->wrapper)
        loads_->wrapper->queueTask(textId, std::move(task));
}

void LoadDelegate::beginQueueTask(qint64 textId, int index, int count)
{
    ++begun_;
    std::lock_guard<std::recursive_mutex> lock(loads_->mutex);
    if (loads_->wrapper)
        loads_->wrapper->beginQueueTask(textId, index, count);
}

// The wrapper's last end frees the load, and this delegate with it: nothing
// here touches a member after the forward.
void LoadDelegate::endQueueTask(qint64 textId, int index, int count)
{
    ++ended_;
    // Release frees this delegate and its loads_ member, so the local copy keeps the struct and
    // its mutex alive until the guard unlocks.
    const std::shared_ptr<QmlMarkdownLoads> loads = loads_;
    std::lock_guard<std::recursive_mutex> lock(loads->mutex);
    if (loads->wrapper)
        loads->wrapper->endQueueTask(textId, index, count);
    else if (begun_ == ended_)
        loads->release(textId);
}

} // namespace silk
