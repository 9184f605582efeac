#pragma once
// A page opened into the markdown editor as the page loader opens it: the
// render tree writes it into a scratch document without undo history (on the
// loader's worker; here on the calling thread), cutting off the top of the
// page as soon as it fills a screen, and the editor inserts the top, then
// the rest, slice by slice, each slice one step of the UI thread. Pictures come from
// the editor's cache delegate, formulas from the round trip's stand-in
// typesetter.
#include <QElapsedTimer>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>

#include "basetextedit.h"
#include "render/renderedpagehead.h"
#include "render/renderedpageslices.h"
#include "roundtrip.h"
#include "roundtriphost.h"

namespace pennaro::bench {

// The steps of one open, in milliseconds.
struct LoaderOpenSteps
{
    // From the start of the open until the first slice is in: the first
    // screen of text, but for the frame that shows it.
    double firstScreenMs = 0;
    // The longest single step, a slice or the end of the open: the longest
    // the open keeps the UI thread from painting and answering input.
    double longestStepMs = 0;
    int slices = 0;
};

// Times the steps of one open.
class LoaderOpenTimer
{
public:
    LoaderOpenTimer() { open_.start(); }

    // Every slice of `slices` into the editor, each one step; with
    // `onePiece`, all of them as one slice.
    void insert(BaseTextEdit *edit, silk::RenderedPageSlices *slices, bool onePiece)
    {
        while (!slices->atEnd()) {
            QElapsedTimer step;
            step.start();
            const int characters = onePiece ? INT_MAX
                : slices->count() == 0      ? silk::RenderedPageSlices::kFirstSliceCharacters
                                            : silk::RenderedPageSlices::kSliceCharacters;
            edit->insertRenderedPage(slices->next(characters));
            const double ms = step.nsecsElapsed() / 1e6;
            steps_.longestStepMs = std::max(steps_.longestStepMs, ms);
            if (++steps_.slices == 1)
                steps_.firstScreenMs = open_.nsecsElapsed() / 1e6;
        }
    }
    void step(double ms) { steps_.longestStepMs = std::max(steps_.longestStepMs, ms); }
    const LoaderOpenSteps &steps() const { return steps_; }

private:
    QElapsedTimer open_;
    LoaderOpenSteps steps_;
};

// The page in slices of the loader's sizes, its head as soon as the render
// has cut it; with `onePiece`, as one slice once the whole page has
// rendered, as the loader once inserted it.
inline LoaderOpenSteps OpenAsTheLoader(BaseTextEdit *edit, const QString &markdown, bool onePiece = false)
{
    LoaderOpenTimer timer;
    auto scratch = std::make_unique<pennaro::roundtrip::RoundTripHost>();
    // As the loader's scratch document (EditorSnapshot::makeScratchDocument).
    scratch->document()->setUndoRedoEnabled(false);
    edit->setOpening(true);
    silk::RenderedPageHead head(silk::RenderedPageSlices::kFirstSliceCharacters);
    // The loader's worker renders on while the UI thread inserts the head;
    // here the head goes in between two top-level nodes of the render.
    auto insertHead = [&](const QTextCursor &at) {
        if (!head.offer(at))
            return;
        auto top = head.takeDocument();
        pennaro::roundtrip::StubFormulaRenderer::completeFormulas(top.get());
        silk::RenderedPageSlices slices(std::move(top));
        timer.insert(edit, &slices, false);
    };
    pennaro::roundtrip::renderMarkdown(markdown, scratch.get(),
        onePiece ? std::function<void(const QTextCursor &)>() : insertHead);
    pennaro::roundtrip::StubFormulaRenderer::completeFormulas(scratch->document());
    silk::RenderedPageSlices slices(scratch->takeDocument(), head.end());
    scratch.reset();
    timer.insert(edit, &slices, onePiece);
    QElapsedTimer end;
    end.start();
    edit->setOpening(false);
    timer.step(end.nsecsElapsed() / 1e6);
    return timer.steps();
}

} // namespace pennaro::bench
