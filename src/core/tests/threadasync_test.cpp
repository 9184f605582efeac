#include <gtest/gtest.h>

#include "logcapture.h"
#include "threadasync.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

const char kTooSlow[] = "[ThreadAsyncKFifo][Process] process is too slow and it's unsafe to use "
                        "this type task queue";

void DispatchMany(async::ThreadAsync &queue, int n, std::vector<int> *seen, int first = 0)
{
    for (int i = first; i < first + n; ++i)
        queue.Dispatch([seen, i] { seen->push_back(i); });
}

std::vector<int> Sequence(int n)
{
    std::vector<int> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = i;
    return v;
}

} // namespace

TEST(ThreadAsyncKFifo, EmptyProcessRunsNothingAndLogsNothing)
{
    pennaro::test::LogCapture log;
    async::ThreadAsyncKFifo queue("script");
    EXPECT_EQ(queue.Process(), 0);
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(queue.name(), "script");
}

TEST(ThreadAsyncKFifo, RunsEachClosureOnceInDispatchOrder)
{
    async::ThreadAsyncKFifo queue("script");
    std::vector<int> seen;
    DispatchMany(queue, 100, &seen);
    EXPECT_EQ(queue.Process(), 100);
    EXPECT_EQ(queue.Process(), 0);
    EXPECT_EQ(seen, Sequence(100));
}

TEST(ThreadAsyncKFifo, ClosureDispatchedDuringProcessWaitsForTheNextCall)
{
    async::ThreadAsyncKFifo queue("script");
    std::vector<int> seen;
    queue.Dispatch([&] {
        seen.push_back(0);
        queue.Dispatch([&] { seen.push_back(1); });
    });
    EXPECT_EQ(queue.Process(), 1);
    EXPECT_EQ(seen, std::vector<int> { 0 });
    EXPECT_EQ(queue.Process(), 1);
    EXPECT_EQ(seen, (std::vector<int> { 0, 1 }));
}

TEST(ThreadAsyncKFifo, TooSlowWarningOnceForANewPeakFrom615)
{
    struct Case
    {
        std::vector<int> backlogs;
        int warnings;
        const char *numbers;
    } cases[] = {
        { { 614 }, 0, "" },
        { { 615 }, 1, "615/1024" },
        { { 615, 615, 300 }, 1, "615/1024" },
        { { 700, 800 }, 2, "800/1024" },
    };
    for (const Case &c : cases) {
        pennaro::test::LogCapture log;
        async::ThreadAsyncKFifo queue("script");
        std::vector<int> seen;
        for (int backlog : c.backlogs) {
            DispatchMany(queue, backlog, &seen);
            EXPECT_EQ(queue.Process(), backlog);
        }
        EXPECT_EQ(log.count(kTooSlow), c.warnings) << c.backlogs.front();
        if (c.warnings > 0) {
            EXPECT_TRUE(log.lines().last().endsWith(c.numbers)) << log.lines().last().toStdString();
        }
    }
}

TEST(ThreadAsyncKFifo, FullRingOverflowsWithoutLossOrReordering)
{
    async::ThreadAsyncKFifo queue("script");
    std::vector<int> seen;
    DispatchMany(queue, 3000, &seen);
    // The ring runs first; the overflow waits until the ring is empty.
    int ran = queue.Process();
    EXPECT_EQ(ran, 3000);
    DispatchMany(queue, 10, &seen, 3000);
    ran += queue.Process();
    EXPECT_EQ(ran, 3010);
    EXPECT_EQ(seen, Sequence(3010));
}

TEST(ThreadAsyncKFifo, NullClosureIsLoggedAndTheRestRun)
{
    pennaro::test::LogCapture log;
    async::ThreadAsyncKFifo queue("script");
    std::vector<int> seen;
    queue.Dispatch([&] { seen.push_back(1); });
    queue.Dispatch(std::function<void()>());
    queue.Dispatch([&] { seen.push_back(2); });
    EXPECT_EQ(queue.Process(), 3);
    EXPECT_EQ(seen, (std::vector<int> { 1, 2 }));
    EXPECT_EQ(log.count("[ThreadAsyncKFifo] Process null function"), 1);
}

TEST(ThreadAsyncKFifo, ProcessReleasesWhatAClosureCaptured)
{
    async::ThreadAsyncKFifo queue("script");
    auto held = std::make_shared<int>(7);
    queue.Dispatch([held] {});
    EXPECT_EQ(held.use_count(), 2);
    queue.Process();
    EXPECT_EQ(held.use_count(), 1);
}

// One producer, one consumer that is slow now and then, so the ring fills
// and the overflow is used: every number arrives once, in order.
TEST(ThreadAsyncKFifo, MillionClosuresFromAnotherThreadArriveInOrder)
{
    constexpr int kCount = 1000000;
    async::ThreadAsyncKFifo queue("script");
    std::vector<int> seen;
    seen.reserve(kCount);
    std::atomic<int> dispatched { 0 };
    std::atomic<bool> produced { false };
    std::thread producer([&] {
        for (int i = 0; i < kCount; ++i) {
            queue.Dispatch([&seen, i] { seen.push_back(i); });
            dispatched.store(i + 1, std::memory_order_relaxed);
        }
        produced.store(true);
    });
    // Start late, so the first pass finds a full ring and an overflow.
    while (dispatched.load(std::memory_order_relaxed) < 2000)
        std::this_thread::yield();
    int passes = 0;
    for (;;) {
        const bool last = produced.load();
        queue.Process();
        if (++passes % 64 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (last && queue.Process() == 0)
            break;
    }
    producer.join();
    ASSERT_EQ(seen.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(seen[i], i);
}

// Several producers post in bursts while the consumer is fast now and slow
// now, so the ring is full at times and the overflow is used again and
// again: each producer's closures all arrive, in the order it posted them.
static void PostFromSeveralThreadsAndCheckEachOnesOrder()
{
    constexpr int kProducers = 4;
    constexpr int kEach = 200000;
    constexpr int kBurst = 1500;
    async::ThreadAsyncKFifo queue("script");
    // Touched by the consumer only.
    std::vector<std::vector<int>> seen(kProducers);
    std::atomic<int> finished { 0 };
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kEach; ++i) {
                queue.Dispatch([&seen, p, i] { seen[p].push_back(i); });
                if (i % kBurst == kBurst - 1)
                    std::this_thread::yield();
            }
            finished.fetch_add(1);
        });
    }
    int passes = 0;
    for (;;) {
        const bool last = finished.load() == kProducers;
        queue.Process();
        // Now and then a pause long enough for the ring to fill.
        if (++passes % 256 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (last && queue.Process() == 0)
            break;
    }
    for (std::thread &producer : producers)
        producer.join();
    for (int p = 0; p < kProducers; ++p) {
        ASSERT_EQ(seen[p].size(), static_cast<size_t>(kEach)) << "producer " << p;
        for (int i = 0; i < kEach; ++i)
            ASSERT_EQ(seen[p][i], i) << "producer " << p;
    }
}

TEST(ThreadAsyncKFifo, EachProducersClosuresRunInItsOrderUnderAFullRing)
{
    // A mix-up needs an unlucky moment: three rounds make one likely.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        PostFromSeveralThreadsAndCheckEachOnesOrder();
        if (HasFatalFailure())
            return;
    }
}

// A consumer that sleeps between closures must not sleep through one: each
// way a closure can arrive ends the wait, and a wait ends by itself only
// through its timeout.
TEST(ThreadAsyncKFifo, AWaitEndsForEveryClosureDispatchedSinceTheLastOne)
{
    async::ThreadAsyncKFifo queue("wait");
    std::vector<int> seen;

    // Dispatched before the wait: no sleep at all (an unlimited wait that
    // missed it would never return).
    DispatchMany(queue, 1, &seen);
    queue.WaitForWork(std::chrono::milliseconds(-1));
    EXPECT_EQ(queue.Process(), 1);

    // Dispatched by another thread while the consumer sleeps without limit,
    // including into a full ring's overflow.
    std::thread producer([&queue, &seen] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        DispatchMany(queue, async::ThreadAsyncKFifo::kCapacity + 5, &seen, 1);
    });
    queue.WaitForWork(std::chrono::milliseconds(-1));
    producer.join();
    while (queue.Process() > 0) {
    }
    EXPECT_EQ(seen, Sequence(async::ThreadAsyncKFifo::kCapacity + 6));

    // Wake without a closure ends the next wait; after that only the timeout does.
    queue.Wake();
    queue.WaitForWork(std::chrono::milliseconds(-1));
    queue.WaitForWork(std::chrono::milliseconds(1));
    EXPECT_EQ(queue.Process(), 0);
}

TEST(ThreadAsyncRegistry, RegisterKeepsTheFirstQueueOfAName)
{
    pennaro::test::LogCapture log;
    async::ThreadAsyncKFifo first("registry-test");
    async::ThreadAsyncKFifo second("registry-test");
    EXPECT_EQ(async::RegisterThreadAsync(&first), &first);
    EXPECT_EQ(async::RegisterThreadAsync(&second), &second);
    EXPECT_TRUE(log.contains("queue name already registered: \"registry-test\""));
    EXPECT_EQ(async::GetThreadAsync("registry-test"), &first);
    async::UnregisterThreadAsync("registry-test");
    EXPECT_EQ(async::GetThreadAsync("registry-test"), nullptr);
    EXPECT_EQ(async::RegisterThreadAsync(&second), &second);
    EXPECT_EQ(async::GetThreadAsync("registry-test"), &second);
    async::UnregisterThreadAsync("registry-test");
}

TEST(ThreadAsyncRegistry, UnregisterOfAQueueLeavesItsSuccessor)
{
    async::ThreadAsyncKFifo old_queue("registry-test");
    async::ThreadAsyncKFifo new_queue("registry-test");
    async::RegisterThreadAsync(&old_queue);
    async::UnregisterThreadAsync("registry-test", &old_queue);
    EXPECT_EQ(async::GetThreadAsync("registry-test"), nullptr);
    async::RegisterThreadAsync(&new_queue);
    async::UnregisterThreadAsync("registry-test", &old_queue);
    EXPECT_EQ(async::GetThreadAsync("registry-test"), &new_queue);
    async::UnregisterThreadAsync("registry-test", &new_queue);
    EXPECT_EQ(async::GetThreadAsync("registry-test"), nullptr);
}

TEST(ThreadAsync, BaseQueueLogsAndDrops)
{
    pennaro::test::LogCapture log;
    async::ThreadAsync queue("base");
    bool ran = false;
    queue.Dispatch([&ran] { ran = true; });
    EXPECT_EQ(queue.Process(), 0);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(log.contains("[ThreadAsync][Dispatch] empty function"));
    EXPECT_TRUE(log.contains("[ThreadAsync][Process] empty function"));
}
