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

std::string Ratio(double ours, double reference)
{
    if (reference <= 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", ours / reference);
    return text;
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

void RatioReporter::ReportRuns(const std::vector<Run> &runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        const bool best = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
        if (run.error_occurred || !(single || best))
            continue;
        const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
        // The name without the decorations of repetitions and manual time.
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty())
            name += "/" + run.run_name.args;
        results_.push_back(
            { name, run.GetAdjustedRealTime() / unit, run.GetAdjustedCPUTime() / unit, run.counters });
    }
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
            const Result *reference = find(pair.reference + InputOf(ours.name));
            if (!reference)
                continue;
            out << "  " << ours.name << " / " << pair.reference << ": time "
                << Ratio(ours.seconds, reference->seconds) << ", cpu "
                << Ratio(ours.cpuSeconds, reference->cpuSeconds);
            for (const std::string &counter : pair.counters) {
                const auto mine = ours.counters.find(counter);
                const auto theirs = reference->counters.find(counter);
                if (mine != ours.counters.end() && theirs != reference->counters.end())
                    out << ", " << counter << " " << Ratio(mine->second, theirs->second);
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
            if (FunctionOf(name) != pair.function || name.size() < suffix.size()
                || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            const std::string stem = name.substr(0, name.size() - suffix.size());
            if (const Result *small = find(stem + "/" + pair.small)) {
                out << "  " << stem << ": " << pair.large << " / " << pair.small << " time "
                    << Ratio(large.seconds, small->seconds) << ", cpu "
                    << Ratio(large.cpuSeconds, small->cpuSeconds) << "\n";
            }
        }
    }
}

void RatioReporter::Finalize()
{
    std::ostream &out = GetOutputStream();
    out << "\nRatios (best of the repetitions where repeated):\n";
    printReferenceRatios(out);
    printGrowthRatios(out);
    ConsoleReporter::Finalize();
}

} // namespace pennaro::bench
