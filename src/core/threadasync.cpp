/*
 * Implements the closure queues and their name registry. The base ThreadAsync only logs.
 * ThreadAsyncKFifo passes closures from many producers to one consumer. Producers use a 1024-slot
 * ring while it has room, then an ordered overflow deque once it fills. The consumer drains ring
 * then overflow in Process and can sleep in WaitForWork, with Dispatch waking it only when it is
 * actually waiting. A leaked, mutex-guarded map from names to queues it does not own lets threads
 * find a queue by name.
 */
#include "threadasync.h"

#include <QDebug>
#include <map>
#include <vector>

namespace async {

ThreadAsync::ThreadAsync(std::string name)
    : name_(std::move(name))
{
}

ThreadAsync::~ThreadAsync() = default;

// The closure parameter is unnamed, so whatever it carried is destroyed here and the call only
// logs.
void ThreadAsync::Dispatch(std::function<void()>)
{
    qDebug("[ThreadAsync][Dispatch] empty function");
}

int ThreadAsync::Process()
{
    // Reports zero closures run, because the base class never holds any.
    qDebug("[ThreadAsync][Process] empty function");
    return 0;
}

ThreadAsyncKFifo::ThreadAsyncKFifo(std::string name)
    : ThreadAsync(std::move(name))
    , ring_(new std::function<void()>[kCapacity])
{
}

ThreadAsyncKFifo::~ThreadAsyncKFifo() = default;

void ThreadAsyncKFifo::Dispatch(std::function<void()> task)
{
    Publish(std::move(task));
    // Pairs with the fence in WaitForWork: either the consumer sees the
    // closure before it sleeps or this sees the consumer asleep. Only then
    // does a dispatch pay for the lock.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (consumer_waiting_.load(std::memory_order_relaxed))
        Wake();
}

void ThreadAsyncKFifo::Publish(std::function<void()> task)
{
    std::lock_guard<std::mutex> producer(producer_mutex_);
    // Once the overflow is active, every closure goes there even if the ring has room again, so
    // nothing overtakes the closures already waiting in the overflow.
    if (overflowing_.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(overflow_mutex_);
        // Checked again under the lock because the consumer may have cleared the flag meanwhile.
        // It clears it only after draining both the ring and the overflow, so falling through to
        // the ring keeps the order.
        if (overflowing_.load(std::memory_order_relaxed)) {
            overflow_.push_back(std::move(task));
            return;
        }
    }
    const unsigned write = write_index_.load(std::memory_order_relaxed);
    // One slot always stays empty so that "full" (next == read) differs from "empty" (write ==
    // read). With read at 0 and write at 1023, next wraps to 0 and the ring counts as full with
    // 1023 closures.
    const unsigned next = (write + 1) % kCapacity;
    if (next == read_index_.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(overflow_mutex_);
        overflow_.push_back(std::move(task));
        // Set after the closure is queued and while the lock is held, so the consumer never sees
        // the flag without a closure behind it.
        overflowing_.store(true, std::memory_order_release);
        return;
    }
    ring_[write] = std::move(task);
    // The release store publishes the slot only after the closure is in it, and it pairs with the
    // acquire load in RingCount.
    write_index_.store(next, std::memory_order_release);
}

void ThreadAsyncKFifo::Wake()
{
    {
        std::lock_guard<std::mutex> lock(wait_mutex_);
        // Set under wait_mutex_ so that a consumer checking its predicate cannot miss it. The
        // notify happens after the lock is released.
        woken_ = true;
    }
    work_arrived_.notify_one();
}

void ThreadAsyncKFifo::WaitForWork(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(wait_mutex_);
    // Announced before the fence and before the predicate is checked, so a producer publishing at
    // the same moment either is seen by HasWork or sees this flag and calls Wake.
    consumer_waiting_.store(true, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    const auto ready = [this] { return woken_ || HasWork(); };
    if (timeout.count() < 0)
        work_arrived_.wait(lock, ready);
    else
        work_arrived_.wait_for(lock, timeout, ready);
    consumer_waiting_.store(false, std::memory_order_relaxed);
    // Clearing woken_ makes one Wake end one wait only.
    woken_ = false;
}

bool ThreadAsyncKFifo::HasWork() const
{
    return RingCount() > 0 || overflowing_.load(std::memory_order_acquire);
}

int ThreadAsyncKFifo::Process()
{
    // The overflow first: while it holds closures no producer writes the
    // ring, so the ring counted after it holds every closure dispatched
    // before them. Counted the other way round, a ring found empty could
    // fill up and overflow in between, and the overflow would run first.
    const size_t overflow = OverflowCount();
    const unsigned count = RingCount();
    if (count == 0 && overflow == 0)
        return 0;
    // The ring and overflow counts together are the backlog that NotePeak compares against its
    // peak.
    NotePeak(count + static_cast<unsigned>(overflow));
    const int ran = RunRing(count);
    return ran + RunOverflow(overflow);
}

unsigned ThreadAsyncKFifo::RingCount() const
{
    const unsigned write = write_index_.load(std::memory_order_acquire);
    const unsigned read = read_index_.load(std::memory_order_relaxed);
    // Works across the wrap. With write 3 and read 1020: (3 + 1024 - 1020) % 1024 = 7 waiting.
    return (write + kCapacity - read) % kCapacity;
}

int ThreadAsyncKFifo::RunRing(unsigned count)
{
    const unsigned read = read_index_.load(std::memory_order_relaxed);
    for (unsigned i = 0; i < count; ++i) {
        // The read index stays put until all count closures have run, so no producer can reuse
        // these slots while they are still being emptied.
        RunAndDestroy(ring_[(read + i) % kCapacity]);
    }
    // Storing with release hands the freed slots back to producers, who read the index with
    // acquire in Publish.
    read_index_.store((read + count) % kCapacity, std::memory_order_release);
    return static_cast<int>(count);
}

size_t ThreadAsyncKFifo::OverflowCount()
{
    // Lock-free fast path for the usual case where the overflow is inactive.
    if (!overflowing_.load(std::memory_order_acquire))
        return 0;
    std::lock_guard<std::mutex> lock(overflow_mutex_);
    return overflow_.size();
}

int ThreadAsyncKFifo::RunOverflow(size_t limit)
{
    if (limit == 0)
        return 0;
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(overflow_mutex_);
        // While the overflow is in use the producer leaves the ring alone, so
        // the ring is empty here and every closure dispatched before the
        // overflow began has run.
        Q_ASSERT(RingCount() == 0);
        tasks.reserve(limit);
        // Takes only the closures counted at the start of Process. Later arrivals stay queued for
        // the next call.
        for (size_t i = 0; i < limit; ++i) {
            tasks.push_back(std::move(overflow_.front()));
            overflow_.pop_front();
        }
        // The flag is cleared only when the deque is empty, which lets producers go back to the
        // ring.
        if (overflow_.empty())
            overflowing_.store(false, std::memory_order_release);
    }
    for (std::function<void()> &task : tasks)
        RunAndDestroy(task);
    return static_cast<int>(tasks.size());
}

void ThreadAsyncKFifo::NotePeak(unsigned backlog)
{
    // peak_ is touched only by Process, on the consumer thread, so it needs no lock. A warning
    // fires only on a new maximum.
    if (backlog <= peak_)
        return;
    peak_ = backlog;
    // 60 % of 1024: peak_ * 10 must exceed 6144, so the first warning comes at a backlog of 615.
    if (peak_ * 10 > kCapacity * 6) {
        qWarning("[ThreadAsyncKFifo][Process] process is too slow and it's unsafe to use this "
                 "type task queue %d/%d",
            static_cast<int>(peak_), static_cast<int>(kCapacity));
    }
}

void ThreadAsyncKFifo::RunAndDestroy(std::function<void()> &slot)
{
    // Moving the closure into a local empties the slot before the call. Captured state is then
    // destroyed here on the consumer when `task` goes out of scope, not when the slot is
    // overwritten later.
    std::function<void()> task = std::move(slot);
    // A moved-from std::function has an unspecified state, so the slot is reset explicitly.
    slot = nullptr;
    if (task)
        task();
    else
        qWarning("[ThreadAsyncKFifo] Process null function");
}

namespace {

struct QueueRegistry
{
    std::mutex mutex;
    std::map<std::string, ThreadAsync *> queues;
};

QueueRegistry &Registry()
{
    // Allocated once and never deleted, so lookups made while threads shut down never touch a
    // destroyed map.
    static QueueRegistry *registry = new QueueRegistry; // outlives every thread
    return *registry;
}

} // namespace

ThreadAsync *RegisterThreadAsync(ThreadAsync *queue)
{
    if (!queue)
        return nullptr;
    QueueRegistry &registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // emplace does not replace an existing entry. The first queue keeps the name, and the caller
    // still gets its own pointer back.
    if (!registry.queues.emplace(queue->name(), queue).second)
        qWarning() << "[ThreadAsync] queue name already registered:"
                   << QString::fromStdString(queue->name());
    return queue;
}

void UnregisterThreadAsync(const std::string &name)
{
    QueueRegistry &registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Removes whatever is registered under the name, whichever queue it is.
    registry.queues.erase(name);
}

void UnregisterThreadAsync(const std::string &name, const ThreadAsync *queue)
{
    QueueRegistry &registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto it = registry.queues.find(name);
    // Erases only when the entry still points at this queue, leaving a newer queue under the same
    // name in place.
    if (it != registry.queues.end() && it->second == queue)
        registry.queues.erase(it);
}

ThreadAsync *GetThreadAsync(const std::string &name)
{
    QueueRegistry &registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto it = registry.queues.find(name);
    return it == registry.queues.end() ? nullptr : it->second;
}

} // namespace async
