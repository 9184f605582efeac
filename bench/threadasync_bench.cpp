// The extension thread's task ring against the obvious alternative, a deque
// under a mutex, handing closures from one thread to another. Both consumers
// poll, as the extension thread does.
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <benchmark/benchmark.h>

#include "threadasync.h"

namespace {

constexpr int kBatch = 100000;

// It has the same Dispatch/Process shape as the task ring, so HandOver can take either; Process
// swaps the whole deque out under the lock and runs the tasks outside it, so the producer waits
// only for the swap.
class MutexDequeQueue
{
public:
    void Dispatch(std::function<void()> task)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    int Process()
    {
        std::deque<std::function<void()>> tasks;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            tasks.swap(tasks_);
        }
        for (auto &task : tasks)
            task();
        return static_cast<int>(tasks.size());
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};

template <typename Queue>
void HandOver(benchmark::State &state, Queue &queue)
{
    for (auto _ : state) {
        std::atomic<int> ran { 0 };
        std::thread producer([&] {
            for (int i = 0; i < kBatch; ++i)
                queue.Dispatch([&ran] { ran.fetch_add(1, std::memory_order_relaxed); });
        });
        // The consumer busy-polls until all kBatch closures have run, and the join comes after, so
        // each iteration's time covers both the handing over and the running.
        while (ran.load(std::memory_order_relaxed) < kBatch)
            queue.Process();
        producer.join();
    }
    // Items are closures, so three iterations count 300000.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatch);
}

void BM_ThreadAsyncKFifoHandOver(benchmark::State &state)
{
    async::ThreadAsyncKFifo queue("bench");
    HandOver(state, queue);
}
// UseRealTime reports wall time, because the producer thread's work does not show on this thread's
// CPU clock.
BENCHMARK(BM_ThreadAsyncKFifoHandOver)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReferenceMutexDequeHandOver(benchmark::State &state)
{
    MutexDequeQueue queue;
    HandOver(state, queue);
}
BENCHMARK(BM_ReferenceMutexDequeHandOver)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
