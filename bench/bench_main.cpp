#include "ratioreporter.h"

#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

bool HasFlag(int argc, char **argv, const char *flag)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // Repeated runs are interleaved unless told otherwise: a benchmark and
    // its reference then run close in time, and the paired ratios see the
    // same load of a shared machine.
    std::vector<char *> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (HasFlag(argc, argv, "--benchmark_repetitions")
        && !HasFlag(argc, argv, "--benchmark_enable_random_interleaving"))
        args.push_back(interleave);
    args.push_back(nullptr);
    int count = int(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    pennaro::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
