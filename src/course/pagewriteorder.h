#pragma once

#include <functional>
#include <mutex>
#include <unordered_map>

#include <QtGlobal>

namespace pennaro {

// Keeps the writes of one page row in the order they were made, although
// some run at once on the main thread and some later on the IO worker: a
// queued write that a newer write of the same page has overtaken is
// dropped, since the newer one already carries the page's later state.
// Thread-safe.
class PageWriteOrder
{
public:
    enum class Outcome { Written, Failed, Superseded };

    static PageWriteOrder &Instance();

    // A write made and run now; it waits for a queued write of any page that
    // is running at this moment.
    bool WriteNow(qint64 page_id, const std::function<bool()> &write);
    // Takes the place of a write that will run later; pass the ticket to
    // WriteQueued when it runs.
    quint64 Reserve(qint64 page_id);
    // Runs `write` unless another write of the page was made after the
    // reservation.
    Outcome WriteQueued(qint64 page_id, quint64 ticket, const std::function<bool()> &write);

private:
    std::mutex mutex_;
    quint64 last_ticket_ = 0;
    // Newest ticket of each page that still has a queued write.
    std::unordered_map<qint64, quint64> newest_;
};

} // namespace pennaro
