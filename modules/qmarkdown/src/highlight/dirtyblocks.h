#pragma once

// Blocks waiting to be highlighted again at the next timer tick. An entry is
// a text cursor at the block's start, never a QTextBlock handle (a reload
// frees the blocks and would leave the handle dangling), so it follows the
// edits made after it was added. When the block's start is deleted the
// cursor lands in another block: inside it, the entry is dropped; at its
// start (the block went whole, or the page was reloaded), that block is
// highlighted once more, which costs a little and changes nothing. A block is
// listed at most once. Main thread only.

#include <QList>
#include <QTextBlock>
#include <QTextCursor>

namespace silk {

class DirtyBlocks
{
public:
    // Lists `block` unless it is listed already or invalid.
    void add(const QTextBlock &block);
    bool isEmpty() const { return entries_.isEmpty(); }
    int size() const { return entries_.size(); }
    // Removes the first entry and returns its block; an invalid block when
    // the block it marked is gone.
    QTextBlock takeFirst();
    void clear() { entries_.clear(); }

private:
    QList<QTextCursor> entries_;
};

} // namespace silk
