#include "dirtyblocks.h"

namespace silk {

void DirtyBlocks::add(const QTextBlock &block)
{
    if (!block.isValid())
        return;
    for (const QTextCursor &entry : qAsConst(entries_)) {
        if (entry.block() == block)
            return;
    }
    QTextCursor entry(block);
    // Text typed at the block's start must not carry the mark into the block.
    entry.setKeepPositionOnInsert(true);
    entries_.append(entry);
}

QTextBlock DirtyBlocks::takeFirst()
{
    const QTextCursor entry = entries_.takeFirst();
    // A cursor whose block start was deleted lands inside another block; a
    // cursor whose document went away is null.
    if (entry.isNull() || entry.positionInBlock() != 0)
        return QTextBlock();
    return entry.block();
}

} // namespace silk
