#pragma once

// The items of a document's root frame, its blocks and the frames in it, in
// document order, each known by where it begins: a block by its position, a
// frame by its first position (that of its first block, which no block of
// the root shares). A key stays good while the document changes only after
// it, and is moved by what changes before it: a cache of the document's
// items keeps keys, where it could keep no iterator.
//
// A plain class over a document that must outlive it; it never changes the
// document. Main thread only.

#include <QTextBlock>

class QTextDocument;
class QTextFrame;

class DocumentRootItems
{
public:
    struct Item
    {
        int key = -1;
        // One of these: the item's block, or its frame.
        QTextBlock block;
        QTextFrame *frame = nullptr;

        bool isValid() const { return key >= 0; }
    };

    explicit DocumentRootItems(const QTextDocument *document);

    // The item that begins at `key`; none when no item of the root does.
    Item at(int key) const;
    // The item after `item`; none after the last.
    Item after(const Item &item) const;

private:
    const QTextDocument *doc_;
};
