// Typing latency in the text edit item on a large page, side by side with Qt
// Quick's own TextEdit on the same document and keys:
//   BM_Typing_Pennaro/<KB>   our item, 800 wide in a Flickable scrolled to
//                            the middle of the page
//   BM_Typing_MarkdownTextEdit/<KB> the markdown editor on it, with its
//                            code-line numbers and per-edit hooks
//   BM_Typing_QtTextEdit/<KB> Qt's TextEdit in the same place
//   BM_Typing_DocumentOnly/<KB> the same insertion into a bare document laid
//                            out at the same width: the text layout's own
//                            share, which both items pay
// An iteration is one key press sent to the window, then grabWindow(), which
// makes the scene graph sync and render the change. The page is the
// generated corpus (markdown_corpus.py) at 100 KB and 1 MB, rendered by the
// render tree into a plain document and inserted into the item's document
// as one fragment, as the page loader does. Only blocks in view are painted,
// so the page's size should not show. The same items, Qt's TextEdit among
// them, on the page benchmarks' frame-dense and real-world pages (pageinput.h):
//   BM_Typing_<item>/frames/<KB>, BM_Typing_<item>/docs/<KB>
// Runs under a display (xvfb-run -a).
#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <memory>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>

#include "basetextedit.h"
#include "benchgui.h"
#include "benchtextedit.h"
#include "typingwindow.h"
#include "fakeeditorhost.h"
#include "pageinput.h"
#include "quicktextdocument.h"
#include "ratioreporter.h"
#include "renderhelpers.h"

namespace {

using pennaro::bench::TypingWindow;

enum class TypingPage { Corpus, Frames, Docs };

QString pageMarkdown(TypingPage page, int kilobytes)
{
    const size_t bytes = kilobytes >= 1000 ? 1048576 : 102400;
    switch (page) {
    case TypingPage::Frames:
        return QString::fromStdString(pennaro::bench::FrameDensePage(bytes));
    case TypingPage::Docs:
        return QString::fromStdString(pennaro::bench::RealWorldPage(bytes));
    case TypingPage::Corpus:
        break;
    }
    QFile file(kilobytes >= 1000 ? QStringLiteral(PENNARO_TYPING_PAGE_1M)
                                 : QStringLiteral(PENNARO_TYPING_PAGE_100K));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The page as the render tree writes it, once per page and size.
QTextDocumentFragment renderedPage(TypingPage page, int kilobytes)
{
    static QHash<QPair<int, int>, QTextDocumentFragment> pages;
    const QPair<int, int> key(int(page), kilobytes);
    if (!pages.contains(key)) {
        const QString markdown = pageMarkdown(page, kilobytes);
        if (markdown.isEmpty())
            return QTextDocumentFragment();
        pennaro::test::FakeEditorHost host;
        host.setWidth(800);
        pennaro::test::RenderMarkdownPage(&host, markdown);
        pages.insert(key, QTextDocumentFragment(host.document()));
    }
    return pages.value(key);
}

QTextDocument *ourDocument(QQuickItem *edit)
{
    return static_cast<QuickTextDocument *>(edit->property("textDocument").value<QObject *>())
        ->textDocument();
}

QTextDocument *qtDocument(QQuickItem *edit)
{
    return edit->property("textDocument").value<QQuickTextDocument *>()->textDocument();
}

void runTyping(benchmark::State &state, const char *type,
    QTextDocument *(*documentOf)(QQuickItem *), TypingPage kind, int kilobytes)
{
    if (!pennaro::bench::EnsureGuiApplication(state))
        return;
    if (!pennaro::bench::HasWindowingPlatform()) {
        state.SkipWithError("needs a display (run under xvfb-run -a)");
        return;
    }
    const QTextDocumentFragment page = renderedPage(kind, kilobytes);
    TypingWindow window(type);
    if (!window.ok() || page.isEmpty()) {
        state.SkipWithError("no window or no page");
        return;
    }
    window.load(documentOf(window.edit()), page);
    for (auto _ : state)
        window.typeAndRender();
    state.SetLabel(QStringLiteral("%1 characters")
                       .arg(documentOf(window.edit())->characterCount())
                       .toStdString());
}

void typeIntoDocument(benchmark::State &state, TypingPage kind, int kilobytes)
{
    if (!pennaro::bench::EnsureGuiApplication(state))
        return;
    const QTextDocumentFragment page = renderedPage(kind, kilobytes);
    if (page.isEmpty()) {
        state.SkipWithError("no page");
        return;
    }
    QTextDocument document;
    document.setTextWidth(800);
    QTextCursor(&document).insertFragment(page);
    document.documentLayout()->documentSize();
    QTextCursor cursor(&document);
    cursor.setPosition(document.characterCount() / 2);
    for (auto _ : state) {
        cursor.insertText(QStringLiteral("a"));
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    }
}

void BM_Typing_DocumentOnly(benchmark::State &state)
{
    typeIntoDocument(state, TypingPage::Corpus, int(state.range(0)));
}
BENCHMARK(BM_Typing_DocumentOnly)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_Typing_Pennaro(benchmark::State &state)
{
    runTyping(state, "BenchTextEdit", &ourDocument, TypingPage::Corpus, int(state.range(0)));
}
BENCHMARK(BM_Typing_Pennaro)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_Typing_MarkdownTextEdit(benchmark::State &state)
{
    runTyping(state, "MarkdownTextEdit", &ourDocument, TypingPage::Corpus, int(state.range(0)));
}
BENCHMARK(BM_Typing_MarkdownTextEdit)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_Typing_QtTextEdit(benchmark::State &state)
{
    runTyping(state, "TextEdit", &qtDocument, TypingPage::Corpus, int(state.range(0)));
}
BENCHMARK(BM_Typing_QtTextEdit)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The frame-dense and real-world pages, in our items, Qt's TextEdit and the
// bare document.
void registerPageTyping()
{
    const std::pair<const char *, TypingPage> pages[]
        = { { "frames", TypingPage::Frames }, { "docs", TypingPage::Docs } };
    for (const auto &page : pages) {
        for (const int kilobytes : { 100, 1000 }) {
            const std::string input
                = std::string("/") + page.first + "/" + std::to_string(kilobytes);
            const TypingPage kind = page.second;
            benchmark::RegisterBenchmark(("BM_Typing_DocumentOnly" + input).c_str(),
                [kind, kilobytes](
                    benchmark::State &state) { typeIntoDocument(state, kind, kilobytes); })
                ->Unit(benchmark::kMillisecond);
            struct Item
            {
                const char *name;
                const char *type;
                QTextDocument *(*documentOf)(QQuickItem *);
            };
            const Item items[] = { { "Pennaro", "BenchTextEdit", &ourDocument },
                { "MarkdownTextEdit", "MarkdownTextEdit", &ourDocument },
                { "QtTextEdit", "TextEdit", &qtDocument } };
            for (const Item &item : items) {
                benchmark::RegisterBenchmark(
                    (std::string("BM_Typing_") + item.name + input).c_str(),
                    [item, kind, kilobytes](benchmark::State &state) {
                        runTyping(state, item.type, item.documentOf, kind, kilobytes);
                    })
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
}

const bool kRegistered = [] {
    registerPageTyping();
    pennaro::bench::CompareWithReference("BM_Typing_MarkdownTextEdit", "BM_Typing_DocumentOnly");
    pennaro::bench::CompareWithReference("BM_Typing_MarkdownTextEdit", "BM_Typing_QtTextEdit");
    pennaro::bench::CompareWithReference("BM_Typing_MarkdownTextEdit", "BM_Typing_Pennaro");
    pennaro::bench::CompareGrowth("BM_Typing_MarkdownTextEdit", "1000", "100");
    return true;
}();

} // namespace
