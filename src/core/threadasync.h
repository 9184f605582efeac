#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace async {

// A named queue that hands closures from one thread to another thread that
// polls it. Dispatch adds a closure; Process runs the closures waiting when it
// starts, in order, and returns how many ran. This base class queues nothing:
// it logs and drops what it is given.
class ThreadAsync
{
public:
    explicit ThreadAsync(std::string name);
    virtual ~ThreadAsync();
    ThreadAsync(const ThreadAsync &) = delete;
    ThreadAsync &operator=(const ThreadAsync &) = delete;

    virtual void Dispatch(std::function<void()> task);
    virtual int Process();

    const std::string &name() const { return name_; }

private:
    const std::string name_;
};

// A ring of 1024 closures for any number of producer threads (Dispatch) and
// one consumer thread (Process). Producers take turns under a mutex of their
// own; the one in turn publishes a slot by storing the write index with
// release order after the closure is in place; the consumer publishes the
// read index the same way once the closures are done, so a slot is never
// refilled while it is in use. The consumer does not lock while the ring has
// room. Closures dispatched by one thread run in the order it dispatched
// them.
//
// The ring holds at most 1023 waiting closures. When it is full, Dispatch
// puts further closures in an overflow queue under a mutex, and keeps doing so
// until the consumer has emptied the ring and taken the overflow: nothing
// waiting is overwritten or lost, and the order stays the dispatch order.
//
// Process moves each closure out of its slot and destroys it after running
// it, so what a closure captured dies on the consumer thread. A new maximum
// backlog above 60 % of the capacity logs a "too slow" warning.
class ThreadAsyncKFifo : public ThreadAsync
{
public:
    static constexpr unsigned kCapacity = 1024;

    explicit ThreadAsyncKFifo(std::string name);
    ~ThreadAsyncKFifo() override;

    void Dispatch(std::function<void()> task) override;
    int Process() override;

    // Lets the consumer sleep while nothing is waiting: returns once a
    // closure waits or Wake has been called since the last return, or after
    // `timeout` (a negative timeout has no limit). A consumer that polled
    // instead would wake a thousand times a second to find nothing.
    void WaitForWork(std::chrono::milliseconds timeout);
    // Ends a wait, or the next one, without a closure: for a consumer that
    // has something else to look at, such as a stop request.
    void Wake();

private:
    void Publish(std::function<void()> task);
    unsigned RingCount() const;
    bool HasWork() const;
    size_t OverflowCount();
    int RunRing(unsigned count);
    // Runs the oldest `limit` closures of the overflow.
    int RunOverflow(size_t limit);
    static void RunAndDestroy(std::function<void()> &slot);
    void NotePeak(unsigned backlog);

    // Constant after construction (the slots are handed over by the indices).
    const std::unique_ptr<std::function<void()>[]> ring_;

    // One producer at a time.
    std::mutex producer_mutex_;
    // Written by the producer in turn only.
    std::atomic<unsigned> write_index_ { 0 };
    // Written by the consumer only.
    std::atomic<unsigned> read_index_ { 0 };
    unsigned peak_ = 0;

    // Guarded by overflow_mutex_. `overflowing_` is set by the producer and
    // cleared by the consumer, both under the mutex; the producer reads it
    // without the lock to stay lock-free while it is false.
    std::mutex overflow_mutex_;
    std::deque<std::function<void()>> overflow_;
    std::atomic<bool> overflowing_ { false };

    // The consumer's sleep. `consumer_waiting_` is true while it waits, so
    // dispatches made while it is awake cost no lock; `woken_` (guarded by
    // the mutex) keeps a Wake until the next wait returns.
    std::mutex wait_mutex_;
    std::condition_variable work_arrived_;
    std::atomic<bool> consumer_waiting_ { false };
    bool woken_ = false;
};

// The process-wide registry of queues by name. RegisterThreadAsync enters the
// queue unless its name is taken (then it logs a warning and leaves the
// registry as it was) and returns the queue it was given. The registry does
// not own the queues. Any thread.
ThreadAsync *RegisterThreadAsync(ThreadAsync *queue);
void UnregisterThreadAsync(const std::string &name);
// Removes the name only while it still names `queue`: a thread that ends late
// must not unregister the queue of the thread that replaced it.
void UnregisterThreadAsync(const std::string &name, const ThreadAsync *queue);
// The queue registered under the name; null when none is.
ThreadAsync *GetThreadAsync(const std::string &name);

} // namespace async
