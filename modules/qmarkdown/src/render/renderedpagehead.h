#pragma once

// The top of a page being rendered, cut off as soon as it fills a screen so
// that the editor can show it while the render goes on with the rest.
//
// The render tree offers the head every place where one top-level node ends
// and the next begins. A place becomes the head's end only once nothing the
// render does later can change what lies before it: a node may delete the
// empty block the node before it left, and may give that block its own
// formats, so a place is taken only after the render has gone on past it.
// It must also be a place where a slice of the finished page may begin (see
// RenderedPageSlices): the first block of a paragraph at the top level,
// after a block end, in no list. The page's slices from end() on, put after
// the head's, then give exactly the page rendered in one piece.

#include <memory>
#include <vector>

class QTextCursor;
class QTextDocument;

namespace silk {

class RenderedPageHead
{
public:
    // The head holds at least `characters` characters of the page.
    explicit RenderedPageHead(int characters);
    ~RenderedPageHead();
    RenderedPageHead(const RenderedPageHead &) = delete;
    RenderedPageHead &operator=(const RenderedPageHead &) = delete;

    // After each top-level node of the render: `cursor` stands where the
    // next one begins. True the one time the head is cut.
    bool offer(const QTextCursor &cursor);
    bool isCut() const { return end_ > 0; }
    // Where the head ends in the page, and the rest begins; 0 until cut.
    int end() const { return end_; }
    // The head, alone in a document of its own without undo history, once;
    // null before the cut and after.
    std::unique_ptr<QTextDocument> takeDocument();

private:
    const int characters_;
    // The places offered that may still become the end, ascending.
    std::vector<int> places_;
    int end_ = 0;
    std::unique_ptr<QTextDocument> document_;
};

} // namespace silk
