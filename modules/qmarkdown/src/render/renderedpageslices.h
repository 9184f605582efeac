#pragma once

// A page rendered into a scratch document, handed out in slices for the
// editor's document to take one at a time between frames, the top of the
// page first.
//
// A slice is a run of whole top-level blocks and frames, so a frame (a
// table, a code block, a quote) is never cut, nor a list: a slice never
// begins inside a list or with a list item, since a list copied in two
// pieces would become two lists. A single frame or list larger than the
// slice size is one slice. Inserted one after another at the end of an
// emptied document, the slices give the scratch document's content exactly.

#include <QTextDocumentFragment>

#include <memory>
#include <vector>

class QTextDocument;

namespace silk {

class RenderedPageSlices
{
public:
    // The page loader's slice sizes, in characters: the first fills the
    // first screen of a wide window, the later ones keep each turn of the UI
    // thread well under a few frames.
    static constexpr int kFirstSliceCharacters = 6000;
    static constexpr int kSliceCharacters = 8000;

    explicit RenderedPageSlices(std::unique_ptr<QTextDocument> scratch);
    // The slices from `from` on, a place where one may begin (the end of a
    // RenderedPageHead); the part before it is in the editor already.
    RenderedPageSlices(std::unique_ptr<QTextDocument> scratch, int from);
    ~RenderedPageSlices();
    RenderedPageSlices(const RenderedPageSlices &) = delete;
    RenderedPageSlices &operator=(const RenderedPageSlices &) = delete;

    // The next slice: from where the last one ended, whole top-level units
    // until it holds at least `characters` characters or the page ends; at
    // least one unit. An empty fragment once atEnd().
    QTextDocumentFragment next(int characters);
    bool atEnd() const;
    // Slices handed out so far.
    int count() const { return count_; }

private:
    std::unique_ptr<QTextDocument> scratch_;
    // Where a slice may begin, ascending, and the page's end last.
    std::vector<int> starts_;
    // Where the first slice begins.
    int from_ = 0;
    size_t nextStart_ = 0;
    int count_ = 0;
};

} // namespace silk
