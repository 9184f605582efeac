#pragma once

// What the page benchmarks share (page_bench.cpp, editoropen_bench.cpp):
// one benchmark per page kind and size, and the timing of an
// open with its heap counters.

#include <QElapsedTimer>
#include <QString>

#include <string>

#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include "heapcounter.h"

namespace pennaro::bench {

using PageBody = void (*)(benchmark::State &, const QString &markdown);

// Registers `function/<page>/<bytes>` for every page ("mixed", "frames",
// "docs") and size (100 KB, 300 KB, 1 MB, 4 MB); the body gets the page's
// markdown. With manualTime the body reports its own iteration times.
void RegisterPageBenchmark(const char *function, PageBody body, bool manualTime);
// The size names of the growth ratio: 1 MB and 100 KB.
std::string LargePageSize();
std::string SmallPageSize();

// The process's minor page faults so far: pages it touched first.
inline long MinorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Times `open(markdown)` alone: neither `prepare()`, run before each open,
// nor freeing what the open returns. Counters "peak_bytes" (the heap's
// high-water mark during the open), "held_bytes" (what the open keeps) and
// "page_faults" (pages the open touched first).
template <typename Open, typename Prepare>
void TimeOpen(benchmark::State &state, const QString &markdown, Open open, Prepare prepare)
{
    double peak = 0;
    double held = 0;
    long faults = 0;
    for (auto _ : state) {
        prepare();
        const size_t before = HeapInUse();
        ResetHeapPeak();
        QElapsedTimer clock;
        const long faultsBefore = MinorFaults();
        clock.start();
        auto page = open(markdown);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        faults += MinorFaults() - faultsBefore;
        peak = static_cast<double>(HeapPeak() - before);
        held = static_cast<double>(HeapInUse() - before);
        benchmark::DoNotOptimize(page);
    }
    if (HeapCounting()) {
        state.counters["peak_bytes"] = peak;
        state.counters["held_bytes"] = held;
    }
    state.counters["page_faults"]
        = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}

template <typename Open> void TimeOpen(benchmark::State &state, const QString &markdown, Open open)
{
    TimeOpen(state, markdown, open, [] {});
}

} // namespace pennaro::bench
