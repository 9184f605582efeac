/*
 * Collects benchmark results as the console reporter prints them, and prints ratios between them
 * at the end. Registration calls fill two lists before the run: benchmarks paired with a reference
 * on the same input, and each benchmark's large size paired with its small one. ReportRuns turns
 * each run into a sample in seconds under its name. Finalize pairs the samples by name and
 * repetition and prints a median with a range.
 */
#include "ratioreporter.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace pennaro::bench {

namespace {

struct ReferencePair
{
    std::string ours;
    std::string reference;
    std::vector<std::string> counters;
};

struct GrowthPair
{
    std::string function;
    std::string large;
    std::string small;
};

// Function-local statics, so registration from other files' static initializers finds the list
// constructed, whatever the initialization order.
std::vector<ReferencePair> &ReferencePairs()
{
    static std::vector<ReferencePair> pairs;
    return pairs;
}

std::vector<GrowthPair> &GrowthPairs()
{
    static std::vector<GrowthPair> pairs;
    return pairs;
}

// The part before the first slash; a name without one is returned whole.
std::string FunctionOf(const std::string &name)
{
    return name.substr(0, name.find('/'));
}

// "/<input...>", or empty for a name without one.
std::string InputOf(const std::string &name)
{
    const size_t slash = name.find('/');
    return slash == std::string::npos ? std::string() : name.substr(slash);
}

std::string Format(double ratio)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", ratio);
    return text;
}

// Callers pass a non-empty list. Example: {3, 1, 2} gives 2, and {4, 1, 3, 2} gives (2 + 3) / 2 =
// 2.5.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

double TimeOf(const RatioSample &sample)
{
    return sample.seconds;
}

double CpuOf(const RatioSample &sample)
{
    return sample.cpuSeconds;
}

// The samples' values of one counter; empty when a sample lacks it.
std::vector<RatioSample> CounterSamples(
    const std::vector<RatioSample> &samples, const std::string &counter)
{
    std::vector<RatioSample> values;
    for (const RatioSample &sample : samples) {
        const auto it = sample.counters.find(counter);
        if (it == sample.counters.end())
            return {};
        // The counter's value goes in the seconds field so that PairedRatio can compare counters
        // through TimeOf.
        values.push_back({ it->second, 0, {} });
    }
    return values;
}

// The name without the decorations of repetitions and manual time.
std::string NameOf(const benchmark::BenchmarkReporter::Run &run)
{
    std::string name = run.run_name.function_name;
    if (!run.run_name.args.empty())
        name += "/" + run.run_name.args;
    return name;
}

} // namespace

void CompareWithReference(
    const std::string &ours, const std::string &reference, std::vector<std::string> counters)
{
    ReferencePairs().push_back({ ours, reference, std::move(counters) });
}

void CompareGrowth(const std::string &function, const std::string &large, const std::string &small)
{
    GrowthPairs().push_back({ function, large, small });
}

double MinimumOf(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

std::string PairedRatio(const std::vector<RatioSample> &ours,
    const std::vector<RatioSample> &reference, double (*measure)(const RatioSample &))
{
    std::vector<double> ratios;
    // The i-th repetition pairs with the i-th; extra samples on the longer side and non-positive
    // references are left out. Example: ratios 1.1, 0.9 and 1.3 print as "1.10 (0.90-1.30)".
    for (size_t i = 0; i < std::min(ours.size(), reference.size()); ++i) {
        if (measure(reference[i]) > 0)
            ratios.push_back(measure(ours[i]) / measure(reference[i]));
    }
    if (ratios.empty())
        return "-";
    if (ratios.size() == 1)
        return Format(ratios.front());
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    return Format(Median(ratios)) + " (" + Format(*low) + "-" + Format(*high) + ")";
}

void RatioReporter::ReportRuns(const std::vector<Run> &runs)
{
    // The console output comes first. Times become seconds: 5 in milliseconds with a multiplier of
    // 1000 gives 0.005.
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
        if (run.error_occurred)
            continue;
        const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
        const RatioSample sample { run.GetAdjustedRealTime() / unit,
            run.GetAdjustedCPUTime() / unit, run.counters };
        Result &result = entry(NameOf(run));
        // Each repetition adds one sample; a median aggregate counts only when no repetition of
        // that name was recorded.
        if (run.run_type == Run::RT_Iteration)
            result.samples.push_back(sample);
        else if (run.aggregate_name == "median" && result.samples.empty())
            result.samples.push_back(sample);
    }
}

// Linear search by name; new names are appended, so results keep the order in which runs first
// arrived, which is the order they are printed in.
RatioReporter::Result &RatioReporter::entry(const std::string &name)
{
    for (Result &result : results_) {
        if (result.name == name)
            return result;
    }
    results_.push_back({ name, {} });
    return results_.back();
}

const RatioReporter::Result *RatioReporter::find(const std::string &name) const
{
    for (const Result &result : results_) {
        if (result.name == name)
            return &result;
    }
    return nullptr;
}

void RatioReporter::printReferenceRatios(std::ostream &out) const
{
    for (const ReferencePair &pair : ReferencePairs()) {
        for (const Result &ours : results_) {
            if (FunctionOf(ours.name) != pair.ours)
                continue;
            // The reference shares the input, e.g. BM_OpenPage/mixed/102400 is paired with
            // BM_ReferenceQtSetMarkdown/mixed/102400; without one, no line is printed.
            const Result *reference = find(pair.reference + InputOf(ours.name));
            if (!reference)
                continue;
            out << "  " << ours.name << " / " << pair.reference << ": time "
                << PairedRatio(ours.samples, reference->samples, TimeOf) << ", cpu "
                << PairedRatio(ours.samples, reference->samples, CpuOf);
            for (const std::string &counter : pair.counters) {
                const std::vector<RatioSample> mine = CounterSamples(ours.samples, counter);
                const std::vector<RatioSample> theirs = CounterSamples(reference->samples, counter);
                // A counter's ratio is printed only when every sample on both sides carries it.
                if (!mine.empty() && !theirs.empty())
                    out << ", " << counter << " " << PairedRatio(mine, theirs, TimeOf);
            }
            out << "\n";
        }
    }
}

void RatioReporter::printGrowthRatios(std::ostream &out) const
{
    for (const GrowthPair &pair : GrowthPairs()) {
        const std::string suffix = "/" + pair.large;
        for (const Result &large : results_) {
            const std::string &name = large.name;
            // Example: BM_SavePage/docs/1048576 has the stem BM_SavePage/docs and is divided by
            // BM_SavePage/docs/102400.
            if (FunctionOf(name) != pair.function || name.size() < suffix.size()
                || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            const std::string stem = name.substr(0, name.size() - suffix.size());
            if (const Result *small = find(stem + "/" + pair.small)) {
                out << "  " << stem << ": " << pair.large << " / " << pair.small << " time "
                    << PairedRatio(large.samples, small->samples, TimeOf) << ", cpu "
                    << PairedRatio(large.samples, small->samples, CpuOf) << "\n";
            }
        }
    }
}

void RatioReporter::Finalize()
{
    std::ostream &out = GetOutputStream();
    out << "\nRatios (median of the repetitions' ratios and their range where repeated):\n";
    printReferenceRatios(out);
    printGrowthRatios(out);
    ConsoleReporter::Finalize();
}

} // namespace pennaro::bench
