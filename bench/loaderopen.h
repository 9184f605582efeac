#pragma once
// A page opened into the markdown editor as the page loader opens it: the
// render tree writes it into a scratch document without undo history, the
// scratch is copied into a fragment and dropped, and the editor inserts the
// fragment. Pictures come from the editor's cache delegate, formulas from
// the round trip's stand-in typesetter.
#include <QString>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <memory>

#include "basetextedit.h"
#include "roundtrip.h"
#include "roundtriphost.h"

namespace pennaro::bench {

inline void OpenAsTheLoader(BaseTextEdit *edit, const QString &markdown)
{
    auto scratch = std::make_unique<pennaro::roundtrip::RoundTripHost>();
    // As the loader's scratch document (EditorSnapshot::makeScratchDocument).
    scratch->document()->setUndoRedoEnabled(false);
    pennaro::roundtrip::loadMarkdown(markdown, scratch.get());
    const QTextDocumentFragment page(scratch->document());
    scratch.reset();
    edit->insertRenderedPage(page);
}

} // namespace pennaro::bench
