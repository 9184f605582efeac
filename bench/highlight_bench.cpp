// The markdown highlighter side by side with Qt's QSyntaxHighlighter running
// the least rule there is (the first character of each block), on the same
// 1 MiB page in one run (highlight_page.py: package documentation and real
// source files as code blocks, loaded through the render tree):
//   BM_HighlightPass/*       a whole-document pass; goal: ours <= 4x one-rule
//                            without layout, laid out at 800 px <= 1.5x ours
//                            without layout. QtRehighlight100K shows Qt's own
//                            pass on a laid-out 100 KB cut: the cost avoided.
//   BM_HighlightKeystroke/*  a character typed and removed in a paragraph and
//                            in a code line, and "/*" in a cpp block, on the
//                            laid-out page; counter: blocks highlighted.
//                            Goal: ours <= 1.5x one-rule.
//   BM_HighlightPathological/<input>/<n>  slow-by-design lines at n and 10n
//                            characters; a time ratio near 10 means linear.
//   BM_PartOfSpeech/*        the page with paragraphs of Chinese messages
//                            (highlight_page_zh.md): colouring the
//                            root-frame blocks by part of speech against the
//                            bare segmenter calls on the same blocks (goal:
//                            <= 1.5x), and a whole pass with the Chinese
//                            switch on and off.
#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <benchmark/benchmark.h>
#include <cppjieba/Jieba.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "benchgui.h"
#include "highlightline.h"
#include "highlighttesting.h"
#include "jiebaholder.h"
#include "jiebaloader.h"
#include "markdownhighlighter.h"
#include "pathologicalinputs.h"
#include "roundtrip.h"
#include "roundtriphost.h"
#include "theme/mtheme_p.h"

namespace {

bool EnsureGuiApplication(benchmark::State &state)
{
    if (!pennaro::bench::EnsureGuiApplication(state))
        return false;
    MThemePrivate::setScale(1);
    return true;
}

// The reference: one format on the first character of every non-empty block.
class OneRuleHighlighter : public QSyntaxHighlighter
{
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;
    int highlighted = 0;

protected:
    void highlightBlock(const QString &text) override
    {
        ++highlighted;
        if (!text.isEmpty())
            setFormat(0, 1, format_);
    }

private:
    QTextCharFormat format_ = [] {
        QTextCharFormat f;
        f.setForeground(QColor(249, 38, 114));
        return f;
    }();
};

using CountingMarkdownHighlighter = pennaro::test::CountingHighlighter;

QString PageMarkdown(const char *path)
{
    QString markdown;
    if (std::FILE *f = std::fopen(path, "rb")) {
        QByteArray bytes;
        char chunk[1 << 16];
        size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0)
            bytes.append(chunk, static_cast<int>(n));
        std::fclose(f);
        markdown = QString::fromUtf8(bytes);
    }
    return markdown;
}

std::unique_ptr<pennaro::roundtrip::RoundTripHost> LoadPage(const char *path)
{
    const QString markdown = PageMarkdown(path);
    if (markdown.isEmpty())
        return nullptr;
    auto loaded = std::make_unique<pennaro::roundtrip::RoundTripHost>();
    pennaro::roundtrip::loadMarkdown(markdown, loaded.get());
    return loaded;
}

// The page loaded once; every benchmark works on a copy. Null when the page
// is missing.
const QTextDocument *Page()
{
    static std::unique_ptr<pennaro::roundtrip::RoundTripHost> host = LoadPage(PENNARO_HIGHLIGHT_PAGE);
    return host ? host->document() : nullptr;
}

std::unique_ptr<QTextDocument> PageCopy(bool laidOut, int cut = 0)
{
    std::unique_ptr<QTextDocument> copy(Page()->clone());
    if (cut > 0) {
        QTextCursor cursor(copy.get());
        cursor.setPosition(cut);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    if (laidOut) {
        copy->setTextWidth(800);
        copy->documentLayout()->documentSize();
    }
    return copy;
}

// Back to no formats and no states (laid out again when it was), untimed.
void Reset(QTextDocument *document, bool laidOut)
{
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
        b.layout()->clearFormats();
        b.setUserState(-1);
    }
    if (laidOut) {
        document->markContentsDirty(0, document->characterCount());
        document->documentLayout()->documentSize();
    }
}

// `finishLayout`: also wait for the layout to reach the end of the page
// (which the window does in steps while it stays responsive).
template <typename Highlighter>
void RunPass(benchmark::State &state, bool laidOut, int cut = 0, bool finishLayout = false)
{
    if (!EnsureGuiApplication(state))
        return;
    if (!Page()) {
        state.SkipWithError("no page (run highlight_page.py)");
        return;
    }
    std::unique_ptr<QTextDocument> document = PageCopy(laidOut, cut);
    Highlighter highlighter(document.get());
    for (auto _ : state) {
        state.PauseTiming();
        Reset(document.get(), laidOut);
        state.ResumeTiming();
        highlighter.rehighlight();
        if (finishLayout)
            document->documentLayout()->documentSize();
    }
    state.SetBytesProcessed(state.iterations() * document->characterCount() * 2);
}

struct OursForPass : CountingMarkdownHighlighter
{
    using CountingMarkdownHighlighter::CountingMarkdownHighlighter;
};

void BM_HighlightPass_OneRule(benchmark::State &state)
{
    RunPass<OneRuleHighlighter>(state, false);
}
BENCHMARK(BM_HighlightPass_OneRule)->Unit(benchmark::kMillisecond);

void BM_HighlightPass_Ours(benchmark::State &state)
{
    RunPass<OursForPass>(state, false);
}
BENCHMARK(BM_HighlightPass_Ours)->Unit(benchmark::kMillisecond);

void BM_HighlightPass_OursLaidOut(benchmark::State &state)
{
    RunPass<OursForPass>(state, true);
}
BENCHMARK(BM_HighlightPass_OursLaidOut)->Unit(benchmark::kMillisecond);

void BM_HighlightPass_OursLaidOutToTheEnd(benchmark::State &state)
{
    RunPass<OursForPass>(state, true, 0, true);
}
BENCHMARK(BM_HighlightPass_OursLaidOutToTheEnd)->Unit(benchmark::kMillisecond);

void BM_HighlightPass_QtRehighlight100K(benchmark::State &state)
{
    RunPass<OneRuleHighlighter>(state, true, 100 * 1024, true);
}
BENCHMARK(BM_HighlightPass_QtRehighlight100K)->Unit(benchmark::kMillisecond)->Iterations(1);

// --- Keystrokes -------------------------------------------------------------

// A block of the kind wanted, from the middle of the page on (the page ends
// in code, so paragraphs are looked for from the start).
QTextBlock FindBlock(QTextDocument *document, bool wantCode, const char *language = nullptr)
{
    const int from = wantCode ? document->blockCount() / 2 : 0;
    for (QTextBlock b = document->findBlockByNumber(from); b.isValid(); b = b.next()) {
        const QTextFrame *frame = document->frameAt(b.position());
        const bool code = frame != document->rootFrame()
            && frame->frameFormat().property(QTextFormat::UserProperty + 4).toString()
                == QLatin1String("blockcode");
        if (code != wantCode || b.text().size() < 8)
            continue;
        if (language
            && frame->frameFormat().property(QTextFormat::UserProperty + 5).toString()
                != QLatin1String(language))
            continue;
        return b;
    }
    return QTextBlock();
}

struct NoHighlighter
{
    explicit NoHighlighter(QTextDocument *) { }
    void rehighlight() { }
    int highlighted = 0;
};

template <typename Highlighter>
void RunKeystroke(benchmark::State &state)
{
    if (!EnsureGuiApplication(state))
        return;
    if (!Page()) {
        state.SkipWithError("no page (run highlight_page.py)");
        return;
    }
    // The first pass before the layout: Qt's own on a laid-out page would
    // take minutes.
    std::unique_ptr<QTextDocument> document = PageCopy(false);
    Highlighter highlighter(document.get());
    highlighter.rehighlight();
    document->setTextWidth(800);
    document->documentLayout()->documentSize();
    const int kind = static_cast<int>(state.range(0));
    const QTextBlock block = kind == 0 ? FindBlock(document.get(), false)
                                       : FindBlock(document.get(), true, kind == 2 ? "c" : nullptr);
    if (!block.isValid()) {
        state.SkipWithError("no such block on the page");
        return;
    }
    const QString typed = kind == 2 ? QStringLiteral("/*") : QStringLiteral("x");
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, kind == 2 ? 0 : 3);
    // One keystroke first: Qt's pass without a layout leaves the whole page
    // marked changed, and the first edit hands that on.
    cursor.insertText(typed);
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, typed.size());
    cursor.removeSelectedText();
    document->documentLayout()->documentSize();
    highlighter.highlighted = 0;
    for (auto _ : state) {
        cursor.insertText(typed);
        document->documentLayout()->documentSize();
        cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, typed.size());
        cursor.removeSelectedText();
        document->documentLayout()->documentSize();
    }
    state.counters["blocks"] = benchmark::Counter(
        static_cast<double>(highlighter.highlighted), benchmark::Counter::kAvgIterations);
}

void BM_HighlightKeystroke_None(benchmark::State &state)
{
    RunKeystroke<NoHighlighter>(state);
}
void BM_HighlightKeystroke_OneRule(benchmark::State &state)
{
    RunKeystroke<OneRuleHighlighter>(state);
}
void BM_HighlightKeystroke_Ours(benchmark::State &state)
{
    RunKeystroke<CountingMarkdownHighlighter>(state);
}
// 0: paragraph, 1: code line, 2: "/*" in a C block.
BENCHMARK(BM_HighlightKeystroke_None)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HighlightKeystroke_OneRule)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HighlightKeystroke_Ours)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// --- Pathological lines -----------------------------------------------------

const bool kPathologicalRegistered = [] {
    for (const auto &input : pennaro::markdown::PathologicalInputs()) {
        for (size_t n : { size_t(20000), size_t(200000) }) {
            const std::string name
                = std::string("BM_HighlightPathological/") + input.name + "/" + std::to_string(n);
            auto make = input.make;
            benchmark::RegisterBenchmark(name.c_str(), [make, n](benchmark::State &state) {
                if (!EnsureGuiApplication(state))
                    return;
                QTextDocument document(QString::fromStdString(make(n)));
                MarkdownHighlighter highlighter(&document, 0, nullptr);
                for (auto _ : state) {
                    state.PauseTiming();
                    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
                        b.layout()->clearFormats();
                    state.ResumeTiming();
                    highlighter.rehighlight();
                }
            })->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

// --- Part-of-speech colouring -----------------------------------------------

bool EnsureSegmenter(benchmark::State &state)
{
    // Loaded once, on a thread of its own as the extension thread loads it.
    static const bool loaded = [] {
        const QString directory = QFileInfo(QStringLiteral(PENNARO_JIEBA_DICT_DIR)).absolutePath();
        std::thread loader([directory] { silk::LoadJieba(directory, {}); });
        loader.join();
        return GetJieba().get() != nullptr;
    }();
    if (!loaded)
        state.SkipWithError("the segmenter did not load");
    return loaded;
}

const QTextDocument *ChinesePage(benchmark::State &state)
{
    static std::unique_ptr<pennaro::roundtrip::RoundTripHost> host
        = LoadPage(PENNARO_HIGHLIGHT_PAGE_ZH);
    if (!host)
        state.SkipWithError("no page (run highlight_page.py)");
    return host ? host->document() : nullptr;
}

// The non-empty blocks of the root frame: the ones coloured.
std::vector<QTextBlock> RootFrameBlocks(const QTextDocument *document)
{
    std::vector<QTextBlock> blocks;
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
        if (!b.text().isEmpty() && document->frameAt(b.position()) == document->rootFrame())
            blocks.push_back(b);
    }
    return blocks;
}

class ColouringOnly : public silk::SpeechHighlighter
{
public:
    using silk::SpeechHighlighter::SpeechHighlighter;
    void colour(silk::HighlightLine &line) { highlightBlock(line); }
};

void BM_PartOfSpeech_BareTag(benchmark::State &state)
{
    if (!EnsureGuiApplication(state) || !EnsureSegmenter(state) || !ChinesePage(state))
        return;
    std::vector<std::string> texts;
    for (const QTextBlock &b : RootFrameBlocks(ChinesePage(state)))
        texts.push_back(b.text().toStdString());
    const cppjieba::Jieba *jieba = GetJieba().get();
    for (auto _ : state) {
        for (const std::string &text : texts) {
            std::vector<std::pair<std::string, std::string>> words;
            jieba->Tag(text, words);
            benchmark::DoNotOptimize(words.data());
        }
    }
    state.counters["blocks"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_PartOfSpeech_BareTag)->Unit(benchmark::kMillisecond);

void BM_PartOfSpeech_Colouring(benchmark::State &state)
{
    if (!EnsureGuiApplication(state) || !EnsureSegmenter(state) || !ChinesePage(state))
        return;
    std::unique_ptr<QTextDocument> document(ChinesePage(state)->clone());
    ColouringOnly highlighter(document.get());
    const std::vector<QTextBlock> blocks = RootFrameBlocks(document.get());
    for (auto _ : state) {
        for (const QTextBlock &b : blocks) {
            silk::HighlightLine line(b, b.text());
            highlighter.colour(line);
            benchmark::DoNotOptimize(line.formatRanges());
        }
    }
    state.counters["blocks"] = static_cast<double>(blocks.size());
}
BENCHMARK(BM_PartOfSpeech_Colouring)->Unit(benchmark::kMillisecond);

// A whole pass of the markdown highlighter over the page, without layout.
void RunChinesePass(benchmark::State &state, bool chinese)
{
    if (!EnsureGuiApplication(state) || !EnsureSegmenter(state) || !ChinesePage(state))
        return;
    std::unique_ptr<QTextDocument> document(ChinesePage(state)->clone());
    MarkdownHighlighter highlighter(document.get(), 0, nullptr);
    highlighter.setChineseHighlight(chinese);
    for (auto _ : state) {
        state.PauseTiming();
        Reset(document.get(), false);
        state.ResumeTiming();
        highlighter.rehighlight();
    }
}

void BM_PartOfSpeech_PassChineseOff(benchmark::State &state)
{
    RunChinesePass(state, false);
}
BENCHMARK(BM_PartOfSpeech_PassChineseOff)->Unit(benchmark::kMillisecond);

void BM_PartOfSpeech_PassChineseOn(benchmark::State &state)
{
    RunChinesePass(state, true);
}
BENCHMARK(BM_PartOfSpeech_PassChineseOn)->Unit(benchmark::kMillisecond);

} // namespace
