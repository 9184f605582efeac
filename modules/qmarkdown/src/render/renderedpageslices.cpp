#include "renderedpageslices.h"

#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>

#include <algorithm>

namespace {

// The positions of a list's first and last block.
struct ListSpan
{
    int first = 0;
    int last = 0;
};

// Ascending by first block; a list's blocks may have other blocks between
// them (a nested list's items), so a span may hold others.
std::vector<ListSpan> listSpans(const QTextDocument &document)
{
    QHash<QTextList *, ListSpan> spans;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextList *list = block.textList();
        if (!list)
            continue;
        const auto it = spans.find(list);
        if (it == spans.end())
            spans.insert(list, { block.position(), block.position() });
        else
            it->last = block.position();
    }
    std::vector<ListSpan> sorted(spans.begin(), spans.end());
    std::sort(sorted.begin(), sorted.end(),
        [](const ListSpan &a, const ListSpan &b) { return a.first < b.first; });
    return sorted;
}

// Where a slice may begin: at a top-level block that is no list item and
// lies inside no list; the page's end last.
std::vector<int> sliceStarts(const QTextDocument &document)
{
    const std::vector<ListSpan> lists = listSpans(document);
    const int end = document.characterCount() - 1;
    std::vector<int> starts;
    size_t nextList = 0;
    int listsReach = -1;
    for (QTextFrame::iterator it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (it.currentFrame())
            continue;
        const QTextBlock block = it.currentBlock();
        const int position = block.position();
        while (nextList < lists.size() && lists[nextList].first < position)
            listsReach = std::max(listsReach, lists[nextList++].last);
        if (position > 0 && position < end && !block.textList() && listsReach < position)
            starts.push_back(position);
    }
    starts.push_back(end);
    return starts;
}

} // namespace

namespace silk {

RenderedPageSlices::RenderedPageSlices(std::unique_ptr<QTextDocument> scratch)
    : scratch_(std::move(scratch))
    , starts_(sliceStarts(*scratch_))
{
}

RenderedPageSlices::RenderedPageSlices(std::unique_ptr<QTextDocument> scratch, int from)
    : RenderedPageSlices(std::move(scratch))
{
    from_ = std::min(from, starts_.back());
    const auto after = std::upper_bound(starts_.begin(), starts_.end() - 1, from_);
    starts_.erase(starts_.begin(), after);
}

RenderedPageSlices::~RenderedPageSlices() = default;

bool RenderedPageSlices::atEnd() const
{
    return nextStart_ >= starts_.size();
}

QTextDocumentFragment RenderedPageSlices::next(int characters)
{
    if (atEnd())
        return {};
    const int from = nextStart_ == 0 ? from_ : starts_[nextStart_ - 1];
    while (starts_[nextStart_] - from < characters && nextStart_ + 1 < starts_.size())
        ++nextStart_;
    QTextCursor cursor(scratch_.get());
    cursor.setPosition(from);
    cursor.setPosition(starts_[nextStart_], QTextCursor::KeepAnchor);
    ++nextStart_;
    ++count_;
    return QTextDocumentFragment(cursor);
}

} // namespace silk
