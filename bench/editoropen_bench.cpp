// Opening a page into the markdown editor item MarkdownTextEdit, 800 wide in
// a Flickable of a shown window, beside the page benchmarks of
// page_bench.cpp on the same pages and sizes in the same run:
//   BM_EditorOpenPage/<page>/<bytes>        as the page loader opens a page:
//       the render tree into a scratch document (not laid out, no undo
//       history), the top of the page handed to the editor as soon as the
//       render has cut it, the rest once the render has ended, in slices of
//       the loader's sizes, each inserted by the editor (insertRenderedPage),
//       then the editor document's laid-out size
//   BM_EditorOpenPageInOnePiece/<page>/<bytes>  the same with the whole
//       page as one slice, as the loader inserted it before it sliced
//   BM_EditorInsertMarkdown/<page>/<bytes>  the render tree straight into
//       the editor's document, then its laid-out size
// Counters of the two loader opens: `longest_step_ms`, the longest single
// insert (the longest the open keeps the UI thread from painting and
// answering input), `first_screen_ms`, from the start of the open until the
// first slice is in (the parse of the whole page and the render of its top;
// the one-piece open renders the whole page first), and `slices`.
// The editor's document has the item's text width, so Qt lays the page out
// as it goes in, as in the application; the size then finishes whatever is
// left. Setting the width again, as the page benchmarks do for their
// documents without one, would lay the whole page out a second time, which
// no open in the application does.
// Pictures come from a cache delegate, formulas from the round trip's stand-
// in typesetter, as in BM_OpenPage. The editor is emptied (resetEditor)
// before each open, untimed. The ratios to BM_ReferenceQtSetMarkdown, to
// BM_OpenPage and of the sliced open to the one-piece open, and from 100 KB
// to 1 MB, are printed after the run. Needs a display (xvfb-run -a).
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QtQml>

#include <memory>

#include <benchmark/benchmark.h>

#include "basetextedit.h"
#include "benchgui.h"
#include "loaderopen.h"
#include "pagebenchregister.h"
#include "pagetiming.h"
#include "ratioreporter.h"
#include "render/mrenderertree.h"
#include "roundtrip.h"
#include "roundtriphost.h"

namespace {

using namespace pennaro::bench;

// One shown window with one completed editor for the whole run.
class EditorWindow
{
public:
    static EditorWindow *instance()
    {
        static EditorWindow window;
        return window.edit_ ? &window : nullptr;
    }

    BaseTextEdit *edit() const { return edit_; }

private:
    EditorWindow()
    {
        qmlRegisterType<BaseTextEdit>("com.corvane", 1, 0, "MarkdownTextEdit");
        QQmlComponent component(&engine_);
        component.setData("import QtQuick 2.15\nimport QtQuick.Window 2.15\nimport com.corvane 1.0\n"
                          "Window { width: 800; height: 600; visible: true\n"
                          "  Flickable { anchors.fill: parent; contentWidth: 800; contentHeight: edit.height\n"
                          "    MarkdownTextEdit { id: edit; objectName: 'edit'; width: 800;"
                          " wrapMode: TextEdit.Wrap } } }",
            QUrl());
        root_.reset(component.create());
        auto *window = qobject_cast<QQuickWindow *>(root_.get());
        if (!window)
            return;
        QElapsedTimer waited;
        waited.start();
        while (!window->isExposed() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        edit_ = window->isExposed() ? window->findChild<BaseTextEdit *>("edit") : nullptr;
        if (edit_)
            edit_->setCacheDelegate(new pennaro::roundtrip::RoundTripPictureCache);
    }

    QQmlEngine engine_;
    std::unique_ptr<QObject> root_;
    BaseTextEdit *edit_ = nullptr;
};

// What the editor queued for the main thread runs between opens, untimed.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// Opens the page with `open`, which gives the document's laid-out height.
template <typename Open> void runEditorOpen(benchmark::State &state, const QString &markdown, Open open)
{
    if (!HasWindowingPlatform()) {
        state.SkipWithError("needs a display (run under xvfb-run -a)");
        return;
    }
    EditorWindow *window = EditorWindow::instance();
    if (!window) {
        state.SkipWithError("no editor window");
        return;
    }
    BaseTextEdit *edit = window->edit();
    if (edit->document()->textWidth() != pennaro::pagebench::kPageWidth) {
        state.SkipWithError("the editor's text width is not the page width");
        return;
    }
    TimeOpen(
        state, markdown, [edit, open](const QString &page) { return open(edit, page); },
        [edit] {
            edit->resetEditor();
            settle();
        });
    settle();
    edit->resetEditor();
}

// As the loader opens a page, in slices or as one.
void runLoaderOpen(benchmark::State &state, const QString &markdown, bool onePiece)
{
    LoaderOpenSteps longest;
    double firstScreenMs = 0;
    int runs = 0;
    runEditorOpen(state, markdown, [&](BaseTextEdit *edit, const QString &page) {
        const LoaderOpenSteps steps = OpenAsTheLoader(edit, page, onePiece);
        longest.longestStepMs = std::max(longest.longestStepMs, steps.longestStepMs);
        longest.slices = steps.slices;
        firstScreenMs += steps.firstScreenMs;
        ++runs;
        return pennaro::pagebench::finishLayout(edit->document());
    });
    if (runs == 0)
        return;
    // The worst step of all the iterations: a stall is what the user sees.
    state.counters["longest_step_ms"] = longest.longestStepMs;
    state.counters["first_screen_ms"] = firstScreenMs / runs;
    state.counters["slices"] = longest.slices;
}

qreal insertIntoTheEditor(BaseTextEdit *edit, const QString &markdown)
{
    QTextCursor cursor(edit->document());
    MRendererTreeOptions options;
    options.deletePrevious = true;
    options.typesetFormulas = false;
    insertMarkdown(edit->currentTextId(), edit, &cursor, markdown, options)->destroy();
    pennaro::roundtrip::StubFormulaRenderer::completeFormulas(edit->document());
    return pennaro::pagebench::finishLayout(edit->document());
}

void EditorOpenPage(benchmark::State &state, const QString &markdown)
{
    runLoaderOpen(state, markdown, false);
}

void EditorOpenPageInOnePiece(benchmark::State &state, const QString &markdown)
{
    runLoaderOpen(state, markdown, true);
}

void EditorInsertMarkdown(benchmark::State &state, const QString &markdown)
{
    runEditorOpen(state, markdown, insertIntoTheEditor);
}

const bool kRegistered = [] {
    RegisterPageBenchmark("BM_EditorOpenPage", EditorOpenPage, true);
    RegisterPageBenchmark("BM_EditorOpenPageInOnePiece", EditorOpenPageInOnePiece, true);
    RegisterPageBenchmark("BM_EditorInsertMarkdown", EditorInsertMarkdown, true);
    for (const char *function : { "BM_EditorOpenPage", "BM_EditorOpenPageInOnePiece", "BM_EditorInsertMarkdown" }) {
        CompareWithReference(function, "BM_ReferenceQtSetMarkdown", { "peak_bytes", "held_bytes" });
        CompareWithReference(function, "BM_OpenPage");
        CompareGrowth(function, LargePageSize(), SmallPageSize());
    }
    CompareWithReference("BM_EditorOpenPage", "BM_EditorOpenPageInOnePiece",
        { "longest_step_ms", "first_screen_ms", "peak_bytes" });
    return true;
}();

} // namespace
