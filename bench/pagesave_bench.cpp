// Saving pages built to corner the save: its escaping decides, mark by mark,
// whether the page would read a text character as syntax, and a decision
// that looks the rest of a line or block over again turns a long line into
// seconds. Each input at 50,000 and 500,000 bytes:
//   BM_SavePathological/<input>/<bytes>   HTML export and HTML -> markdown
// The inputs are the parser's pathological ones and lines of marks that the
// save must escape. The page is loaded once and not laid out: a save needs no
// layout, and Qt's layout of one line of 500 KB alone takes minutes.
// A growth ratio near 10 means linear.
#include <QString>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "benchgui.h"
#include "pathologicalinputs.h"
#include "pagetiming.h"
#include "ratioreporter.h"
#include "roundtrip.h"
#include "roundtriphost.h"

namespace {

using pennaro::markdown::PathologicalInput;
using pennaro::markdown::RepeatTo;

// Text whose marks the save must escape or let stand, each deciding by what
// follows on the line or in the block.
const std::vector<PathologicalInput> &SaveInputs()
{
    static const std::vector<PathologicalInput> inputs = {
        // A ":" after a "]" could end a definition's label on a line a link opens.
        { "LinkThenLabelEnds", [](size_t n) { return "[a](/u)" + RepeatTo("]:x", n); } },
        { "LoneStars", [](size_t n) { return RepeatTo("a\\* ", n); } },
        { "LoneUnderscores", [](size_t n) { return RepeatTo("a\\_b ", n); } },
        { "LoneDollars", [](size_t n) { return RepeatTo("a\\$ ", n); } },
        { "LoneBackticks", [](size_t n) { return RepeatTo("a\\` ", n); } },
        { "LoneBrackets", [](size_t n) { return RepeatTo("\\[a ", n); } },
        { "LessThans", [](size_t n) { return RepeatTo("&lt;a ", n); } },
        { "QuotesAroundItalics", [](size_t n) { return RepeatTo("\"*a*\" ", n); } },
        { "FormulasHoldingStars", [](size_t n) { return RepeatTo("\\* $a*b$ ", n); } },
        { "LinksOverLabels", [](size_t n) { return RepeatTo("[a](/u) \\[b\\]: ", n); } },
        // A paragraph of many lines, each starting with a mark that would
        // open a block.
        { "LineStartMarks", [](size_t n) { return RepeatTo("a\n\\- b\n\\# c\n\\> d\n1\\. e\n", n); } },
    };
    return inputs;
}

// The page of the benchmark running now. The library calls a benchmark's
// body again for each trial of its iteration count, and loading a large
// pathological page can take longer than saving it; the next benchmark's
// page replaces it.
const pennaro::roundtrip::RoundTripHost &LoadedPage(const std::string &name, const std::string &markdown)
{
    static std::string loadedName;
    static std::unique_ptr<pennaro::roundtrip::RoundTripHost> host;
    if (!host || loadedName != name) {
        host.reset();
        host = std::make_unique<pennaro::roundtrip::RoundTripHost>();
        pennaro::roundtrip::loadMarkdown(QString::fromStdString(markdown), host.get());
        loadedName = name;
    }
    return *host;
}

void SavePathological(benchmark::State &state, const std::string &name, const std::string &markdown)
{
    if (!pennaro::bench::EnsureGuiApplication(state))
        return;
    const auto &host = LoadedPage(name, markdown);
    for (auto _ : state) {
        QString saved = pennaro::pagebench::savePage(host.document());
        benchmark::DoNotOptimize(saved);
    }
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(markdown.size()));
}

void Register(const PathologicalInput &input)
{
    for (size_t n : { size_t(50000), size_t(500000) }) {
        const std::string name
            = std::string("BM_SavePathological/") + input.name + "/" + std::to_string(n);
        auto make = input.make;
        benchmark::RegisterBenchmark(name.c_str(), [name, make, n](benchmark::State &state) {
            SavePathological(state, name, make(n));
        })->Unit(benchmark::kMillisecond);
    }
}

const bool kRegistered = [] {
    for (const auto &input : pennaro::markdown::PathologicalInputs())
        Register(input);
    for (const auto &input : SaveInputs())
        Register(input);
    pennaro::bench::CompareGrowth("BM_SavePathological", "500000", "50000");
    return true;
}();

} // namespace
