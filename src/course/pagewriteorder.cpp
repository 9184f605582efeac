/*
 * Orders page-row writes with one mutex-guarded ticket counter: Reserve records a page's newest
 * ticket, WriteNow bumps it when a queued write is pending so that write becomes stale, and
 * WriteQueued runs only the newest.
 */
#include "pagewriteorder.h"

namespace pennaro {

PageWriteOrder &PageWriteOrder::Instance()
{
    static PageWriteOrder order;
    return order;
}

bool PageWriteOrder::WriteNow(qint64 page_id, const std::function<bool()> &write)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = newest_.find(page_id);
    if (it != newest_.end())
        it->second = ++last_ticket_;
    return write();
}

quint64 PageWriteOrder::Reserve(qint64 page_id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    newest_[page_id] = ++last_ticket_;
    return last_ticket_;
}

PageWriteOrder::Outcome PageWriteOrder::WriteQueued(
    qint64 page_id, quint64 ticket, const std::function<bool()> &write)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = newest_.find(page_id);
    if (it == newest_.end() || it->second != ticket)
        return Outcome::Superseded;
    // Erased before writing, so after a failure a retry with the same ticket is Superseded.
    newest_.erase(it);
    return write() ? Outcome::Written : Outcome::Failed;
}

} // namespace pennaro
