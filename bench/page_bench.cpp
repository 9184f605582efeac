// Opening and saving a page as the editor does, side by side with Qt's own
// markdown import and export of the same text, in one run:
//   BM_OpenPage/<page>/<bytes>                render tree into a document, laid out
//   BM_ReferenceQtSetMarkdown/<page>/<bytes>  QTextDocument::setMarkdown, laid out
//   BM_SavePage/<page>/<bytes>                HTML export and HTML -> markdown
//   BM_ReferenceQtToMarkdown/<page>/<bytes>   QTextDocument::toMarkdown
//   BM_SaveAfterKey/<page>/<bytes>            the editor's markdown of the page
//                                             after a letter typed, as the
//                                             check for edits and the save ask
//                                             for it (only what the key touched
//                                             is converted again); a letter
//                                             each time at another place
// <page> is "mixed", "frames" (frame after frame) or "docs" (real-world
// documentation, third_party/corpus/docs). Open benchmarks count the heap's
// high-water mark during the open ("peak_bytes") and what the open page
// keeps ("held_bytes"); save benchmarks the high-water mark during a save
// ("peak_bytes") and the pages it touched first ("page_faults"). The ratios to the references and from 100 KB to
// 1 MB are printed after the run.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <utility>

#include "benchgui.h"
#include "export/documentmarkdowncache.h"
#include "heapcounter.h"
#include "pagebenchregister.h"
#include "pageinput.h"
#include "pagetiming.h"
#include "ratioreporter.h"
#include "roundtriphost.h"

namespace {

using namespace pennaro::bench;
using namespace pennaro::pagebench;

struct PageSource
{
    const char *name;
    std::string (*make)(size_t bytes);
};

const PageSource kPages[] = {
    { "mixed", MixedPage },
    { "frames", FrameDensePage },
    { "docs", RealWorldPage },
};

const size_t kSizes[] = { 100 * 1024, 300 * 1024, 1024 * 1024, 4 * 1024 * 1024 };

const QString &PageText(const PageSource &source, size_t bytes)
{
    static std::map<std::pair<std::string, size_t>, QString> pages;
    auto key = std::make_pair(std::string(source.name), bytes);
    auto it = pages.find(key);
    if (it == pages.end())
        it = pages.emplace(key, QString::fromStdString(source.make(bytes))).first;
    return it->second;
}

template <typename Open, typename Save>
void TimeSave(benchmark::State &state, const QString &markdown, Open open, Save save)
{
    const auto page = open(markdown);
    const long faultsBefore = MinorFaults();
    size_t peak = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        ResetHeapPeak();
        QString saved = save(page);
        benchmark::DoNotOptimize(saved);
        peak = std::max(peak, HeapPeak() - before);
    }
    // Pages the saves touched first: each costs a trap into the kernel.
    state.counters["page_faults"] = benchmark::Counter(
        static_cast<double>(MinorFaults() - faultsBefore), benchmark::Counter::kAvgIterations);
    if (HeapCounting())
        state.counters["peak_bytes"] = static_cast<double>(peak);
}

void OpenPage(benchmark::State &state, const QString &markdown)
{
    TimeOpen(state, markdown, openPage);
}

void QtOpenPage(benchmark::State &state, const QString &markdown)
{
    TimeOpen(state, markdown, qtOpenPage);
}

void SavePage(benchmark::State &state, const QString &markdown)
{
    TimeSave(
        state, markdown, openPage, [](const auto &host) { return savePage(host->document()); });
}

void QtSavePage(benchmark::State &state, const QString &markdown)
{
    TimeSave(state, markdown, qtOpenPage,
        [](const auto &document) { return qtSavePage(document.get()); });
}

void SaveAfterKey(benchmark::State &state, const QString &markdown)
{
    const auto page = openPage(markdown);
    QTextDocument *document = page->document();
    DocumentMarkdownCache *cache = DocumentMarkdownCache::of(document);
    benchmark::DoNotOptimize(cache->markdown());
    int step = 0;
    for (auto _ : state) {
        // Places spread over the page, a prime apart.
        QTextCursor cursor(document);
        cursor.setPosition(static_cast<int>((static_cast<qint64>(++step) * 104729)
            % document->characterCount()));
        cursor.insertText(QStringLiteral("x"));
        QElapsedTimer timer;
        timer.start();
        QString saved = cache->markdown();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(saved);
    }
    state.counters["parts"] = cache->partCount();
    if (cache->markdown() != savePage(document))
        state.SkipWithError("the markdown kept in parts is not the whole conversion's");
}

} // namespace

namespace pennaro::bench {

void RegisterPageBenchmark(const char *function, PageBody body, bool manualTime)
{
    for (const PageSource &source : kPages) {
        for (size_t bytes : kSizes) {
            const std::string name
                = std::string(function) + "/" + source.name + "/" + std::to_string(bytes);
            auto *benchmark = benchmark::RegisterBenchmark(
                name.c_str(), [&source, bytes, body](benchmark::State &state) {
                    if (!EnsureGuiApplication(state))
                        return;
                    const QString &markdown = PageText(source, bytes);
                    if (markdown.isEmpty()) {
                        state.SkipWithError("no page (run scripts/fetch-corpus.sh)");
                        return;
                    }
                    body(state, markdown);
                    state.SetBytesProcessed(static_cast<int64_t>(state.iterations())
                        * static_cast<int64_t>(markdown.toUtf8().size()));
                });
            // Repetitions come from the command line, interleaved with the
            // reference's there (bench_main.cpp).
            benchmark->Unit(benchmark::kMillisecond);
            if (manualTime)
                benchmark->UseManualTime();
        }
    }
}

std::string LargePageSize()
{
    return std::to_string(kSizes[2]);
}

std::string SmallPageSize()
{
    return std::to_string(kSizes[0]);
}

} // namespace pennaro::bench

namespace {

const bool kRegistered = [] {
    RegisterPageBenchmark("BM_OpenPage", OpenPage, true);
    RegisterPageBenchmark("BM_ReferenceQtSetMarkdown", QtOpenPage, true);
    RegisterPageBenchmark("BM_SavePage", SavePage, false);
    RegisterPageBenchmark("BM_ReferenceQtToMarkdown", QtSavePage, false);
    RegisterPageBenchmark("BM_SaveAfterKey", SaveAfterKey, true);
    CompareWithReference(
        "BM_OpenPage", "BM_ReferenceQtSetMarkdown", { "peak_bytes", "held_bytes" });
    CompareWithReference("BM_SavePage", "BM_ReferenceQtToMarkdown");
    CompareWithReference("BM_SaveAfterKey", "BM_ReferenceQtToMarkdown");
    for (const char *function :
        { "BM_OpenPage", "BM_ReferenceQtSetMarkdown", "BM_SavePage", "BM_ReferenceQtToMarkdown",
            "BM_SaveAfterKey" }) {
        CompareGrowth(function, LargePageSize(), SmallPageSize());
    }
    return true;
}();

} // namespace
