#include "renderedpagehead.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

// How far the render must have gone past a place before it is settled: the
// next node may delete the character before the place and reformat the
// block at it, but none after that reaches back before the place.
constexpr int kSettledDistance = 2;

// True at the first block of a paragraph at the top level that follows a
// block end and stands in no list, on either side of the place.
bool SlicesMayBeginAt(const QTextDocument &document, int place)
{
    if (place <= 0 || document.characterAt(place - 1) != QChar::ParagraphSeparator)
        return false;
    const QTextBlock block = document.findBlock(place);
    return block.isValid() && block.position() == place && !block.textList()
        && !block.previous().textList();
}

} // namespace

namespace silk {

RenderedPageHead::RenderedPageHead(int characters)
    : characters_(characters)
{
}

RenderedPageHead::~RenderedPageHead() = default;

bool RenderedPageHead::offer(const QTextCursor &cursor)
{
    if (isCut())
        return false;
    const QTextDocument &document = *cursor.document();
    const int position = cursor.position();
    size_t settled = 0;
    for (; settled < places_.size() && places_[settled] + kSettledDistance <= position; ++settled) {
        const int place = places_[settled];
        if (place >= characters_ && SlicesMayBeginAt(document, place)) {
            end_ = place;
            break;
        }
    }
    places_.erase(places_.begin(), places_.begin() + static_cast<std::ptrdiff_t>(settled));
    if (!isCut()) {
        if (places_.empty() || places_.back() < position)
            places_.push_back(position);
        return false;
    }
    places_.clear();
    QTextCursor head(cursor);
    head.setPosition(0);
    head.setPosition(end_, QTextCursor::KeepAnchor);
    document_ = std::make_unique<QTextDocument>();
    document_->setUndoRedoEnabled(false);
    QTextCursor(document_.get()).insertFragment(QTextDocumentFragment(head));
    return true;
}

std::unique_ptr<QTextDocument> RenderedPageHead::takeDocument()
{
    return std::move(document_);
}

} // namespace silk
