// Our diff library on markdown pages, with the diff template library (dtl,
// Wu's O(NP) algorithm) on the same pair as the reference for the raw diff.
#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include <string>

#include "benchinput.h"
#include "diffhelper.h"
#include "diffmatchpatch.h"

#ifdef PENNARO_HAVE_DTL
#include <dtl/dtl.hpp>
#endif

namespace {

QString Page(int copies)
{
    return QString::fromStdString(pennaro::bench::MixedMarkdown(copies));
}

// The page with a word changed, a line added and a paragraph removed in
// every tenth block, as after a few minutes of typing.
QString Edited(const QString &page)
{
    QStringList blocks = page.split(QStringLiteral("\n\n"));
    for (int i = 0; i < blocks.size(); i += 10) {
        blocks[i].replace(QStringLiteral("emphasis"), QStringLiteral("stress"));
        blocks[i] += QStringLiteral("\nan added line 中文 😀");
        if (i + 3 < blocks.size())
            blocks.removeAt(i + 3);
    }
    return blocks.join(QStringLiteral("\n\n"));
}

void BM_DiffMainChars(benchmark::State &state)
{
    const QString a = Page(int(state.range(0)));
    const QString b = Edited(a);
    pennaro::DiffMatchPatch dmp;
    dmp.Diff_Timeout = 0; // measure the whole diff, never a cut-off one
    for (auto _ : state)
        benchmark::DoNotOptimize(dmp.diff_main(a, b, false));
    state.SetBytesProcessed(state.iterations() * int64_t(a.size() + b.size()) * 2);
}
BENCHMARK(BM_DiffMainChars)->Arg(1)->Arg(10)->Arg(50);

#ifdef PENNARO_HAVE_DTL
void BM_ReferenceDtlChars(benchmark::State &state)
{
    const QString a = Page(int(state.range(0)));
    const QString b = Edited(a);
    const std::u16string sa(reinterpret_cast<const char16_t *>(a.utf16()), size_t(a.size()));
    const std::u16string sb(reinterpret_cast<const char16_t *>(b.utf16()), size_t(b.size()));
    for (auto _ : state) {
        dtl::Diff<char16_t, std::u16string> diff(sa, sb);
        diff.compose();
        benchmark::DoNotOptimize(diff.getEditDistance());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(a.size() + b.size()) * 2);
}
BENCHMARK(BM_ReferenceDtlChars)->Arg(1)->Arg(10)->Arg(50);
#endif

// What a page upload costs: patch from the old text, then the verification.
void BM_MakeAndVerifyPatch(benchmark::State &state)
{
    const QString a = Page(int(state.range(0)));
    const QString b = Edited(a);
    for (auto _ : state) {
        const QString patch = pennaro::DiffHelper::makePatch(a, b);
        benchmark::DoNotOptimize(pennaro::DiffHelper::applyPatch(a, patch));
    }
    state.SetBytesProcessed(state.iterations() * int64_t(a.size() + b.size()) * 2);
}
BENCHMARK(BM_MakeAndVerifyPatch)->Arg(1)->Arg(10)->Arg(50);

// Rebuilding a page from a history of `range` links from the empty text.
void BM_RebuildChain(benchmark::State &state)
{
    QStringList chain;
    QString text;
    QString next = Page(5);
    for (int i = 0; i < state.range(0); ++i) {
        chain << pennaro::DiffHelper::makePatch(text, next);
        text = next;
        next = Edited(next);
    }
    for (auto _ : state) {
        QString rebuilt;
        for (const QString &patch : chain)
            rebuilt = pennaro::DiffHelper::applyPatch(rebuilt, patch);
        benchmark::DoNotOptimize(rebuilt);
    }
}
BENCHMARK(BM_RebuildChain)->Arg(10)->Arg(100);

} // namespace
