#pragma once
// A page opened into the markdown editor as the page loader opens it: the
// render tree writes it into a scratch document without undo history (on the
// loader's worker; here on the calling thread), and the editor inserts it
// slice by slice, each slice one step of the UI thread. Pictures come from
// the editor's cache delegate, formulas from the round trip's stand-in
// typesetter.
#include <QElapsedTimer>
#include <QString>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>
#include <climits>
#include <memory>

#include "basetextedit.h"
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

// The page in slices of the loader's sizes; with `onePiece`, as one slice,
// as the loader once inserted it.
inline LoaderOpenSteps OpenAsTheLoader(BaseTextEdit *edit, const QString &markdown, bool onePiece = false)
{
    QElapsedTimer open;
    open.start();
    auto scratch = std::make_unique<pennaro::roundtrip::RoundTripHost>();
    // As the loader's scratch document (EditorSnapshot::makeScratchDocument).
    scratch->document()->setUndoRedoEnabled(false);
    pennaro::roundtrip::loadMarkdown(markdown, scratch.get());
    silk::RenderedPageSlices slices(scratch->takeDocument());
    scratch.reset();
    LoaderOpenSteps steps;
    edit->setOpening(true);
    while (!slices.atEnd()) {
        QElapsedTimer step;
        step.start();
        const int characters = onePiece ? INT_MAX
            : steps.slices == 0         ? silk::RenderedPageSlices::kFirstSliceCharacters
                                        : silk::RenderedPageSlices::kSliceCharacters;
        edit->insertRenderedPage(slices.next(characters));
        const double ms = step.nsecsElapsed() / 1e6;
        steps.longestStepMs = std::max(steps.longestStepMs, ms);
        if (++steps.slices == 1)
            steps.firstScreenMs = open.nsecsElapsed() / 1e6;
    }
    QElapsedTimer end;
    end.start();
    edit->setOpening(false);
    steps.longestStepMs = std::max(steps.longestStepMs, end.nsecsElapsed() / 1e6);
    return steps;
}

} // namespace pennaro::bench
