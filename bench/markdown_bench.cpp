// Our markdown parser side by side with the reference renderers, on the same
// bytes in one run:
//   BM_Corpus/*        a generated corpus of about 6 MB (markdown_corpus.py)
//   BM_RealWorld/*     5 MB of real-world documentation (third_party/corpus/docs)
//   BM_InstalledDocs/* the documentation installed on this machine, outside
//                      the project's corpus: every *.md under /usr/share/doc
//                      (about 14 MB on a Debian 12 with the build set-up),
//                      each page rendered on its own, as a page is opened
//   BM_Mixed*          the shared mixed page of benchinput.h
//   BM_Pathological/*  inputs that are quadratic for naive parsers, at
//                      100,000 and 1,000,000 bytes; a time ratio near 10
//                      means linear; peak_x_input is the heap a render
//                      takes at its peak over the input's size.
// Repetitions come from the command line; on a shared machine run
// --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true and
// read the median ratios printed after the run.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#ifdef PENNARO_HAVE_REFERENCE_MARKDOWN
#include <cmark.h>
#include <md4c-html.h>
#endif

#include "benchinput.h"
#include "heapcounter.h"
#include "pageinput.h"
#include "parser/mdhtmlrenderer.h"
#include "parser/mdparser.h"
#include "pathologicalinputs.h"
#include "ratioreporter.h"

namespace {

const std::string &Corpus()
{
    static const std::string corpus = [] {
        std::string s;
        if (std::FILE *f = std::fopen(PENNARO_MARKDOWN_CORPUS, "rb")) {
            char chunk[1 << 16];
            size_t n = 0;
            while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0)
                s.append(chunk, n);
            std::fclose(f);
        }
        return s;
    }();
    return corpus;
}

void RenderOurs(const std::string &input)
{
    MdRenderer *renderer = createHtmlRenderer(MdHtmlFlags::Xhtml, 0);
    MdParser *parser = createMdParser(renderer, MdExtensions::PageDialect, 16);
    MdBuffer *out = newBuffer(64);
    parser->render(out, reinterpret_cast<const uint8_t *>(input.data()), input.size());
    benchmark::DoNotOptimize(out->data);
    freeBuffer(out);
    freeMdParser(parser);
    freeHtmlRenderer(renderer);
}

#ifdef PENNARO_HAVE_REFERENCE_MARKDOWN
// The output has room for the XHTML from the start, as our renderer gives
// itself (one and a half times the input): growing a string by doubling
// would charge the reference with copies that are no part of its parsing.
void RenderMd4c(const std::string &input)
{
    std::string out;
    out.reserve(input.size() + input.size() / 2);
    md_html(
        input.data(), static_cast<MD_SIZE>(input.size()),
        [](const MD_CHAR *text, MD_SIZE size, void *user) {
            static_cast<std::string *>(user)->append(text, size);
        },
        &out, MD_DIALECT_GITHUB, 0);
    benchmark::DoNotOptimize(out);
}

void RenderCmark(const std::string &input)
{
    char *html = cmark_markdown_to_html(input.data(), input.size(), CMARK_OPT_DEFAULT);
    benchmark::DoNotOptimize(html);
    std::free(html);
}
#endif

void InMilliseconds(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond);
}

template <void (*Render)(const std::string &)>
void Run(benchmark::State &state, const std::string &input)
{
    if (input.empty()) {
        state.SkipWithError("no input (markdown_corpus.py, scripts/fetch-corpus.sh)");
        return;
    }
    for (auto _ : state)
        Render(input);
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
}

void BM_Corpus_Pennaro(benchmark::State &state)
{
    Run<RenderOurs>(state, Corpus());
}
BENCHMARK(BM_Corpus_Pennaro)->Apply(InMilliseconds);

const std::string &RealWorld()
{
    static const std::string text = pennaro::bench::RealWorldPage(5 * 1024 * 1024);
    return text;
}

void BM_RealWorld_Pennaro(benchmark::State &state)
{
    Run<RenderOurs>(state, RealWorld());
}
BENCHMARK(BM_RealWorld_Pennaro)->Apply(InMilliseconds);

const std::vector<std::string> &InstalledDocs()
{
    static const std::vector<std::string> pages
        = pennaro::bench::MarkdownFilesUnder("/usr/share/doc");
    return pages;
}

template <void (*Render)(const std::string &)>
void RunPages(benchmark::State &state, const std::vector<std::string> &pages)
{
    if (pages.empty()) {
        state.SkipWithError("no markdown pages under /usr/share/doc");
        return;
    }
    int64_t bytes = 0;
    for (const std::string &page : pages)
        bytes += static_cast<int64_t>(page.size());
    for (auto _ : state) {
        for (const std::string &page : pages)
            Render(page);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

void BM_InstalledDocs_Pennaro(benchmark::State &state)
{
    RunPages<RenderOurs>(state, InstalledDocs());
}
BENCHMARK(BM_InstalledDocs_Pennaro)->Apply(InMilliseconds);

void BM_Mixed_Pennaro(benchmark::State &state)
{
    Run<RenderOurs>(state, pennaro::bench::MixedMarkdown(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_Mixed_Pennaro)->Arg(1)->Arg(100);

#ifdef PENNARO_HAVE_REFERENCE_MARKDOWN
void BM_Corpus_Md4c(benchmark::State &state)
{
    Run<RenderMd4c>(state, Corpus());
}
BENCHMARK(BM_Corpus_Md4c)->Apply(InMilliseconds);

void BM_Corpus_Cmark(benchmark::State &state)
{
    Run<RenderCmark>(state, Corpus());
}
BENCHMARK(BM_Corpus_Cmark)->Apply(InMilliseconds);

void BM_RealWorld_Md4c(benchmark::State &state)
{
    Run<RenderMd4c>(state, RealWorld());
}
BENCHMARK(BM_RealWorld_Md4c)->Apply(InMilliseconds);

void BM_RealWorld_Cmark(benchmark::State &state)
{
    Run<RenderCmark>(state, RealWorld());
}
BENCHMARK(BM_RealWorld_Cmark)->Apply(InMilliseconds);

void BM_InstalledDocs_Md4c(benchmark::State &state)
{
    RunPages<RenderMd4c>(state, InstalledDocs());
}
BENCHMARK(BM_InstalledDocs_Md4c)->Apply(InMilliseconds);

void BM_InstalledDocs_Cmark(benchmark::State &state)
{
    RunPages<RenderCmark>(state, InstalledDocs());
}
BENCHMARK(BM_InstalledDocs_Cmark)->Apply(InMilliseconds);

const bool kComparisons = [] {
    using pennaro::bench::CompareWithReference;
    for (const char *input : { "Corpus", "RealWorld", "InstalledDocs", "Mixed" }) {
        const std::string prefix = std::string("BM_") + input + "_";
        CompareWithReference(prefix + "Pennaro", prefix + "Md4c");
        CompareWithReference(prefix + "Pennaro", prefix + "Cmark");
    }
    return true;
}();

void BM_Mixed_Md4c(benchmark::State &state)
{
    Run<RenderMd4c>(state, pennaro::bench::MixedMarkdown(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_Mixed_Md4c)->Arg(1)->Arg(100);

void BM_Mixed_Cmark(benchmark::State &state)
{
    Run<RenderCmark>(state, pennaro::bench::MixedMarkdown(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_Mixed_Cmark)->Arg(1)->Arg(100);
#endif

// One benchmark per pathological input and size, named after the input.
const bool kPathologicalRegistered = [] {
    for (const auto &input : pennaro::markdown::PathologicalInputs()) {
        for (size_t n : { size_t(100000), size_t(1000000) }) {
            const std::string name
                = std::string("BM_Pathological/") + input.name + "/" + std::to_string(n);
            auto make = input.make;
            benchmark::RegisterBenchmark(name.c_str(), [make, n](benchmark::State &state) {
                const std::string input = make(n);
                const size_t before = pennaro::bench::HeapInUse();
                pennaro::bench::ResetHeapPeak();
                Run<RenderOurs>(state, input);
                // The heap a render takes at its peak, over the input's size:
                // memory that grows faster than the input is time too (first
                // touches, cache misses) once it outgrows the caches.
                if (pennaro::bench::HeapCounting())
                    state.counters["peak_x_input"]
                        = double(pennaro::bench::HeapPeak() - before) / double(input.size());
            })->Unit(benchmark::kMillisecond);
        }
    }
    pennaro::bench::CompareGrowth("BM_Pathological", "1000000", "100000");
    return true;
}();

} // namespace
