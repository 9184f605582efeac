/*
 * Maps a document position to the item of the root frame that begins there, and steps from item to
 * item. at() climbs from the innermost frame at the key to the frame just below the root, or takes
 * the root's block at the key, and after() calls at() with the position just past the given item.
 */
#include "documentrootitems.h"

#include <QTextDocument>
#include <QTextFrame>

DocumentRootItems::DocumentRootItems(const QTextDocument *document)
    : doc_(document)
{
}

DocumentRootItems::Item DocumentRootItems::at(int key) const
{
    Item item;
    if (key < 0 || key >= doc_->characterCount())
        return item;
    // The frame of the root that holds `key` (the document looks frames up
    // by position in its sorted lists).
    QTextFrame *root = doc_->rootFrame();
    QTextFrame *frame = doc_->frameAt(key);
    while (frame && frame != root && frame->parentFrame() != root)
        frame = frame->parentFrame();
    if (!frame)
        return item;
    if (frame != root) {
        // A key inside a child frame, but not at its first position, names no item.
        if (frame->firstPosition() != key)
            return item;
        item.frame = frame;
    } else {
        item.block = doc_->findBlock(key);
        if (!item.block.isValid() || item.block.position() != key)
            return item;
    }
    item.key = key;
    return item;
}

DocumentRootItems::Item DocumentRootItems::after(const Item &item) const
{
    if (item.frame)
        return at(item.frame->lastPosition() + 1);
    // For a block, position plus length is the position of whatever follows it. For example, a
    // block at 10 of length 5 is followed by whatever begins at 15.
    if (item.block.isValid())
        return at(item.block.position() + item.block.length());
    return Item();
}
