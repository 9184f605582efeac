// Hostile pages opened into the markdown editor and typed in, beside Qt
// Quick's TextEdit given the same markdown (QTextDocument::setMarkdown):
//   BM_HostileOpen_MarkdownTextEdit/<page>  as the page loader opens a page
//       (render tree into a scratch document, copied into a fragment that
//       the editor inserts), then the window grabbed: laid out and painted
//   BM_HostileOpen_QtTextEdit/<page>        setMarkdown, then the window grabbed
//   BM_HostileKeystroke_<item>/<page>       one key pressed in the middle of
//       the open page, then the window grabbed
// Counters of an open: `longest_step_ms`, the longest single step on the UI
// thread (a slice, or Qt's whole import), and `first_paint_ms`, the grab
// after it: the layout left to do and the first paint of the page's middle.
// The pages: one paragraph of 700 KB (longline), 50,000 links, a table of
// 2,000 rows and 50 columns, 10,000 inline formulas. A keystroke or a paint
// that costs in proportion to the page shows as seconds here. The item is
// 800 wide in a Flickable scrolled to the middle of the page, as in the
// typing benchmarks (typingwindow.h). Needs a display (xvfb-run -a).
#include <QElapsedTimer>
#include <QQuickTextDocument>
#include <QString>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>

#include "basetextedit.h"
#include "benchgui.h"
#include "loaderopen.h"
#include "ratioreporter.h"
#include "typingwindow.h"

namespace {

using pennaro::bench::TypingWindow;

QString repeated(int count, const std::function<QString(int)> &piece, const QString &separator)
{
    QStringList pieces;
    pieces.reserve(count);
    for (int i = 0; i < count; ++i)
        pieces << piece(i);
    return pieces.join(separator);
}

QString longLine()
{
    return repeated(
        100000, [](int i) { return QStringLiteral("word%1").arg(i % 1000, 3, 10, QChar('0')); },
        QStringLiteral(" "));
}

// Ten links to a paragraph.
QString links()
{
    return repeated(
        5000,
        [](int p) {
            return repeated(
                10,
                [p](int i) { return QStringLiteral("[link %1](https://example.com/%1)").arg(p * 10 + i); },
                QStringLiteral(" "));
        },
        QStringLiteral("\n\n"));
}

QString table()
{
    const int columns = 50;
    const QString header = "|" + repeated(columns, [](int c) { return QStringLiteral(" h%1 ").arg(c); }, "|") + "|";
    const QString rule = "|" + repeated(columns, [](int) { return QStringLiteral("---"); }, "|") + "|";
    const QString rows = repeated(
        2000,
        [columns](int r) {
            return "|"
                + repeated(columns, [r](int c) { return QStringLiteral(" r%1c%2 ").arg(r).arg(c); }, "|")
                + "|";
        },
        QStringLiteral("\n"));
    return header + "\n" + rule + "\n" + rows + "\n";
}

// A hundred formulas to a paragraph.
QString formulas()
{
    return repeated(
        100, [](int) { return repeated(100, [](int) { return QStringLiteral("$x$"); }, " "); },
        QStringLiteral("\n\n"));
}

const std::vector<std::pair<std::string, QString (*)()>> &pages()
{
    static const std::vector<std::pair<std::string, QString (*)()>> all
        = { { "longline", longLine }, { "links", links }, { "table", table }, { "formulas", formulas } };
    return all;
}

const QString &pageMarkdown(const std::string &name, QString (*make)())
{
    static QHash<QString, QString> made;
    const QString key = QString::fromStdString(name);
    if (!made.contains(key))
        made.insert(key, make());
    return made[key];
}

// One way of opening a page into an item of one QML type.
struct Item
{
    const char *name;
    const char *type;
    double (*open)(QQuickItem *edit, const QString &markdown);
};

// Returns the longest single step of the open on the UI thread, in
// milliseconds.
double openAsTheLoader(QQuickItem *edit, const QString &markdown)
{
    return pennaro::bench::OpenAsTheLoader(static_cast<BaseTextEdit *>(edit), markdown).longestStepMs;
}

// One step: Qt's import is one call.
double setMarkdown(QQuickItem *edit, const QString &markdown)
{
    QElapsedTimer step;
    step.start();
    edit->property("textDocument").value<QQuickTextDocument *>()->textDocument()->setMarkdown(markdown);
    return step.nsecsElapsed() / 1e6;
}

const Item kItems[] = { { "MarkdownTextEdit", "MarkdownTextEdit", openAsTheLoader },
    { "QtTextEdit", "TextEdit", setMarkdown } };

std::unique_ptr<TypingWindow> shownWindow(benchmark::State &state, const Item &item)
{
    if (!pennaro::bench::EnsureGuiApplication(state))
        return nullptr;
    if (!pennaro::bench::HasWindowingPlatform()) {
        state.SkipWithError("needs a display (run under xvfb-run -a)");
        return nullptr;
    }
    auto window = std::make_unique<TypingWindow>(item.type);
    if (!window->ok()) {
        state.SkipWithError("no window");
        return nullptr;
    }
    return window;
}

void hostileOpen(benchmark::State &state, const Item &item, const QString &markdown)
{
    double longestStep = 0;
    double firstPaint = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TypingWindow> window = shownWindow(state, item);
        state.ResumeTiming();
        if (!window)
            return;
        longestStep = std::max(longestStep, item.open(window->edit(), markdown));
        QElapsedTimer paint;
        paint.start();
        benchmark::DoNotOptimize(window->window()->grabWindow());
        firstPaint = std::max(firstPaint, paint.nsecsElapsed() / 1e6);
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["longest_step_ms"] = longestStep;
    state.counters["first_paint_ms"] = firstPaint;
}

void hostileKeystroke(benchmark::State &state, const Item &item, const QString &markdown)
{
    std::unique_ptr<TypingWindow> window = shownWindow(state, item);
    if (!window)
        return;
    item.open(window->edit(), markdown);
    window->window()->grabWindow();
    window->placeCursorInTheMiddle();
    for (auto _ : state)
        window->typeAndRender();
}

const bool kRegistered = [] {
    using Body = void (*)(benchmark::State &, const Item &, const QString &);
    for (const auto &[function, body] : { std::pair<std::string, Body>("BM_HostileOpen_", hostileOpen),
             std::pair<std::string, Body>("BM_HostileKeystroke_", hostileKeystroke) }) {
        for (const Item &item : kItems) {
            for (const auto &[name, make] : pages()) {
                benchmark::RegisterBenchmark((function + item.name + "/" + name).c_str(),
                    [body = body, &item, name = name, make = make](benchmark::State &state) {
                        body(state, item, pageMarkdown(name, make));
                    })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
        }
        pennaro::bench::CompareWithReference(function + "MarkdownTextEdit", function + "QtTextEdit");
    }
    return true;
}();

} // namespace
