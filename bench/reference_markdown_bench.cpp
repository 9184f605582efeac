// Reference markdown renderers on the shared input, so that our parser's
// numbers can be read side by side with them in one run.
#ifdef PENNARO_HAVE_REFERENCE_MARKDOWN
#include <cstdlib>
#include <string>

#include <cmark.h>
#include <md4c-html.h>

#include <benchmark/benchmark.h>

#include "benchinput.h"

namespace {

// md4c hands the HTML over in chunks through the callback, which appends each to `out` (passed as
// the user pointer), so the whole page is built in one string as cmark's is.
void BM_ReferenceMd4c(benchmark::State &state)
{
    // The input is built once, outside the timed loop; range(0) is the argument given at
    // registration.
    const std::string input = pennaro::bench::MixedMarkdown(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string out;
        md_html(
            input.data(), static_cast<MD_SIZE>(input.size()),
            [](const MD_CHAR *text, MD_SIZE size, void *user) {
                static_cast<std::string *>(user)->append(text, size);
            },
            &out, MD_DIALECT_GITHUB, 0);
        benchmark::DoNotOptimize(out);
    }
    // Bytes per second over the same input as our parser's benchmark, so the throughputs can be
    // read side by side.
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
}
BENCHMARK(BM_ReferenceMd4c)->Arg(1)->Arg(100);

void BM_ReferenceCmark(benchmark::State &state)
{
    const std::string input = pennaro::bench::MixedMarkdown(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        char *html = cmark_markdown_to_html(input.data(), input.size(), CMARK_OPT_DEFAULT);
        benchmark::DoNotOptimize(html);
        // cmark returns a malloc'd string, freed every iteration, so the free is inside the
        // timing.
        std::free(html);
    }
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
}
BENCHMARK(BM_ReferenceCmark)->Arg(1)->Arg(100);

} // namespace
#endif
