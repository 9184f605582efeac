// HTML to markdown (the DOM adapter and the converter) on hostile nesting and
// on ordinary exported pages, at about 100 KB and 1 MB, side by side with the
// HTML5 parser alone on the bytes the conversion hands it, after the nesting
// bound (the least a conversion that reads through the parser's tree costs).
//   BM_HtmlToMarkdown/<input>/<kilobytes>  the conversion
//   BM_GumboParse/<input>/<kilobytes>      the reference
// The counter peak_x_input is the growth of the resident set during one
// conversion divided by the input's size; the goal is at most 20.
#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include "benchgui.h"
#include "benchinput.h"
#include "dom/mhtmlnesting.h"
#include "h2m/htmltomarkdown.h"
#include "roundtrip.h"
#include "roundtriphost.h"

namespace {

// unclosed_divs: "<div>" over and over; nested_quotes: block quotes as the
// exporter writes them, nested as deep as the size allows; bold_left_open:
// paragraphs that each leave a b open, which HTML would open again in every
// later paragraph; exported_page: the exporter's HTML of an ordinary page.
enum Input { kUnclosedDivs, kClosedQuotes, kBoldLeftOpen, kExportedPage };
const char *const kInputNames[] = { "unclosed_divs", "nested_quotes", "bold_left_open",
    "exported_page" };

QByteArray Fill(const QByteArray &piece, int bytes)
{
    return piece.repeated(std::max(1, bytes / piece.size()));
}

// The exporter's HTML of the shared mixed page, repeated until it is at least
// `bytes` long.
QByteArray ExportedPage(int bytes)
{
    const QString page = QString::fromStdString(pennaro::bench::MixedMarkdown(1));
    const int copies = [&] {
        pennaro::roundtrip::RoundTripHost host;
        pennaro::roundtrip::loadMarkdown(page, &host);
        const int one = pennaro::roundtrip::exportedHtml(host.document()).toUtf8().size();
        return bytes / one + 1;
    }();
    pennaro::roundtrip::RoundTripHost host;
    pennaro::roundtrip::loadMarkdown(page.repeated(copies), &host);
    return pennaro::roundtrip::exportedHtml(host.document()).toUtf8();
}

const QByteArray &InputOf(int input, int kilobytes)
{
    static std::map<std::pair<int, int>, QByteArray> cache;
    QByteArray &html = cache[{ input, kilobytes }];
    if (!html.isEmpty())
        return html;
    const int bytes = kilobytes * 1024;
    switch (input) {
    case kUnclosedDivs:
        html = Fill("<div>", bytes);
        break;
    case kClosedQuotes: {
        // Block quotes as the exporter writes them, nested as deep as fits.
        const QByteArray open = "<table style=\"-qt-table-type: frame;\" bgcolor=\"#fafafb\"><tr><td>";
        const QByteArray close = "</td></tr></table>";
        const int depth = bytes / (open.size() + close.size() + 2);
        html = open.repeated(depth) + "q" + close.repeated(depth);
        break;
    }
    case kBoldLeftOpen:
        for (int i = 0; html.size() < bytes; ++i)
            html += "<p><b id=" + QByteArray::number(i) + ">x</p>";
        break;
    case kExportedPage:
        html = ExportedPage(bytes);
        break;
    }
    return html;
}

long StatusKilobytes(const char *field)
{
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long value = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof(line), status)) {
        if (std::strncmp(line, field, length) == 0)
            value = std::atol(line + length);
    }
    std::fclose(status);
    return value;
}

// The growth of the resident set while `work` runs, in bytes: freed memory
// goes back to the system first, then the kernel's peak is reset.
double PeakGrowth(const std::function<void()> &work)
{
    malloc_trim(0);
    if (std::FILE *clear = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", clear);
        std::fclose(clear);
    }
    const long before = StatusKilobytes("VmRSS:");
    work();
    const long peak = StatusKilobytes("VmHWM:");
    return before < 0 || peak < 0 ? -1.0 : double(peak - before) * 1024.0;
}

void SetUpCase(benchmark::State &state, const QByteArray &html)
{
    state.SetLabel(kInputNames[state.range(0)]);
    state.SetBytesProcessed(int64_t(state.iterations()) * html.size());
    state.counters["input_kb"] = html.size() / 1024.0;
}

void BM_HtmlToMarkdown(benchmark::State &state)
{
    if (!pennaro::bench::EnsureGuiApplication(state))
        return;
    const QByteArray &html = InputOf(int(state.range(0)), int(state.range(1)));
    const QString text = QString::fromUtf8(html);
    const double growth = PeakGrowth([&] { benchmark::DoNotOptimize(documentHtmlToMarkdown(text)); });
    for (auto _ : state)
        benchmark::DoNotOptimize(documentHtmlToMarkdown(text));
    SetUpCase(state, html);
    state.counters["peak_x_input"] = growth / html.size();
}

void BM_GumboParse(benchmark::State &state)
{
    if (!pennaro::bench::EnsureGuiApplication(state))
        return;
    const QByteArray &html = InputOf(int(state.range(0)), int(state.range(1)));
    // Without the nesting bound the parser is quadratic in the depth, and
    // opens every b left open again in every later paragraph (100 KB of them
    // take seconds and gigabytes).
    const QByteArray bounded = silk::limitHtmlNesting(html, silk::MHtmlNestingLimits()).html;
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    const auto parse = [&] {
        GumboOutput *output = gumbo_parse_with_options(
            &options, bounded.constData(), static_cast<size_t>(bounded.size()));
        gumbo_destroy_output(&options, output);
    };
    const double growth = PeakGrowth(parse);
    for (auto _ : state)
        parse();
    SetUpCase(state, html);
    state.counters["peak_x_input"] = growth / html.size();
}

void Cases(benchmark::internal::Benchmark *b)
{
    for (int input : { kUnclosedDivs, kClosedQuotes, kBoldLeftOpen, kExportedPage }) {
        for (int kilobytes : { 100, 1024 })
            b->Args({ input, kilobytes });
    }
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_HtmlToMarkdown)->Apply(Cases);
BENCHMARK(BM_GumboParse)->Apply(Cases);

} // namespace
