#pragma once

// The console report of the benchmarks, followed by the ratios that the
// speed goals are stated in, all from the one run: each benchmark against
// its named reference on the same input, and a benchmark at a large input
// against itself at a small one (about 10 for a linear 10x step). Each as a
// ratio of times and of the benchmark thread's CPU times.
//
// Names are "<function>/<input...>"; a comparison pairs names whose input
// parts agree. A repeated benchmark pairs its repetitions in order (the
// i-th of one with the i-th of the other, close in time when the run
// interleaves them: --benchmark_enable_random_interleaving) and prints the
// median of the pairs' ratios with their range; where only aggregates were
// reported, their medians are compared.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace pennaro::bench {

// Compares every `ours/<input>` with `reference/<input>`: time and each
// counter named in `counters`. Call before the benchmarks run.
void CompareWithReference(
    const std::string &ours, const std::string &reference, std::vector<std::string> counters = {});
// Compares every `function/<...>/<large>` with `function/<...>/<small>`.
void CompareGrowth(const std::string &function, const std::string &large, const std::string &small);

// The min statistic for repeated benchmarks.
double MinimumOf(const std::vector<double> &values);

// One repetition's figures.
struct RatioSample
{
    double seconds = 0;
    // The benchmark thread's: on a loaded machine the steadier figure.
    double cpuSeconds = 0;
    benchmark::UserCounters counters;
};

// "1.23" for one pair; "1.23 (1.10-1.41)" for the median of several pairs'
// ratios ours[i] / reference[i] of `measure` and their range; "-" when
// there is nothing to compare.
std::string PairedRatio(const std::vector<RatioSample> &ours,
    const std::vector<RatioSample> &reference, double (*measure)(const RatioSample &));

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override;
    void Finalize() override;

private:
    struct Result
    {
        std::string name;
        // One per repetition, in the order they ran; the "median" aggregate
        // alone where only aggregates were reported.
        std::vector<RatioSample> samples;
    };
    Result &entry(const std::string &name);
    const Result *find(const std::string &name) const;
    void printReferenceRatios(std::ostream &out) const;
    void printGrowthRatios(std::ostream &out) const;

    std::vector<Result> results_;
};

} // namespace pennaro::bench
