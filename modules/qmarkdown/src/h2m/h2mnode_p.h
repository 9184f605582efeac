#pragma once

// Helpers the converter node classes share; not for use outside them.

#include "h2mnode.h"

#include "dom/mhtmldom.h"

#include <QString>

#include <algorithm>

namespace h2m {

inline QString utf8(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

// 1 to 6 for h1 to h6, else 0.
inline int headingLevel(const QByteArray &tag)
{
    if (tag.size() == 2 && tag.at(0) == 'h' && tag.at(1) >= '1' && tag.at(1) <= '6')
        return tag.at(1) - '0';
    return 0;
}

inline bool isList(const silk::MHtmlNode *node)
{
    return node && (node->tag() == "ol" || node->tag() == "ul");
}

inline int listIndent(const silk::MHtmlNode *list)
{
    return styleValue(utf8(list->attribute("style")), QStringLiteral("-qt-list-indent")).toInt();
}

inline int blockIndent(const silk::MHtmlNode *node)
{
    return node->tag() == "p"
        ? styleValue(utf8(node->attribute("style")), QStringLiteral("-qt-block-indent")).toInt()
        : 0;
}

// The element before `node` among its parent's children, or null.
inline const silk::MHtmlNode *previousElement(const silk::MHtmlNode *node)
{
    const silk::MHtmlNode *parent = node->parent();
    if (!parent)
        return nullptr;
    const silk::MHtmlNode *previous = nullptr;
    for (const auto &child : parent->children()) {
        if (child.get() == node)
            return previous;
        if (child->isElement())
            previous = child.get();
    }
    return nullptr;
}

// The element after `node` among its parent's children, or null.
inline const silk::MHtmlNode *nextElement(const silk::MHtmlNode *node)
{
    const silk::MHtmlNode *parent = node->parent();
    if (!parent)
        return nullptr;
    bool passed = false;
    for (const auto &child : parent->children()) {
        if (passed && child->isElement())
            return child.get();
        passed = passed || child.get() == node;
    }
    return nullptr;
}

inline bool isEmptyBlock(const silk::MHtmlNode *node)
{
    return node->tag() == "p"
        && utf8(node->attribute("style")).contains(QLatin1String("-qt-paragraph-type:empty;"));
}

// A frame, or an empty block (what loading leaves after a frame).
inline bool isFrameOrEmptyBlock(const silk::MHtmlNode *node)
{
    return node->tag() == "table" || isEmptyBlock(node);
}

// The first cell of a table or frame, in document order (its own, not one of
// a table inside it), or null.
inline const silk::MHtmlNode *firstCell(const silk::MHtmlNode *node)
{
    for (const auto &child : node->children()) {
        if (!child->isElement() || child->tag() == "table")
            continue;
        if (child->tag() == "td")
            return child.get();
        if (const silk::MHtmlNode *cell = firstCell(child.get()))
            return cell;
    }
    return nullptr;
}

// Whether the last block of a frame, empty blocks aside, is a paragraph of
// its own (not one of a list item).
inline bool endsWithPlainParagraph(const silk::MHtmlNode *frame)
{
    const silk::MHtmlNode *cell = firstCell(frame);
    if (!cell)
        return false;
    const auto &children = cell->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->isElement() && !isEmptyBlock(it->get()))
            return (*it)->tag() == "p" && blockIndent(it->get()) <= 0;
    }
    return false;
}

// The level a frame was loaded at inside a list item ("list-level"), for
// the frame itself or the empty block loading leaves after it; else 0.
inline int markedListLevel(const silk::MHtmlNode *node)
{
    while (node && isEmptyBlock(node))
        node = previousElement(node);
    return node && node->tag() == "table" ? node->attribute("list-level").toInt() : 0;
}

// The level of the item a frame (or the empty block after one) belongs to
// when it stands after a list's last item (and after later paragraphs of
// that item): the level it was loaded at, or without one, only when a list
// nested in that item follows it. 0 otherwise.
inline int frameListLevel(const silk::MHtmlNode *node)
{
    if (!isFrameOrEmptyBlock(node))
        return 0;
    const int marked = markedListLevel(node);
    const silk::MHtmlNode *before = previousElement(node);
    while (before && (isFrameOrEmptyBlock(before) || (marked > 0 && blockIndent(before) > 0)))
        before = previousElement(before);
    if (!before || !isList(before))
        return 0;
    if (marked > 0)
        return marked;
    const silk::MHtmlNode *after = nextElement(node);
    while (after && isFrameOrEmptyBlock(after))
        after = nextElement(after);
    return after && isList(after) && listIndent(after) > 1 ? listIndent(after) - 1 : 0;
}

// The nesting level of the list a block is written inside, or 0: its HTML
// parent is a list (it stands between two items of that list, or of a list
// nested in one of them: then its indent is deeper), or it is a
// paragraph indented to an item's level after the list's last item (the
// exporter closes the list before it), directly or after more such, or a
// frame of such an item (frameListLevel).
inline int enclosingListLevel(const silk::MHtmlNode *node)
{
    const silk::MHtmlNode *parent = node ? node->parent() : nullptr;
    const int indent = node ? blockIndent(node) : 0;
    // A paragraph of an item of a list nested deeper than this one says so
    // by its indent.
    if (isList(parent))
        return std::max({ 1, listIndent(parent), indent });
    if (indent <= 0)
        return node ? frameListLevel(node) : 0;
    for (const silk::MHtmlNode *before = previousElement(node); before;
         before = previousElement(before)) {
        if (isList(before))
            return indent;
        if (blockIndent(before) <= 0)
            return 0;
    }
    return 0;
}

// A block the editor showed as its markdown source when it was exported.
inline bool isSourceBlock(const silk::MHtmlNode *node)
{
    return node->attribute("source") == "true";
}

// True when nothing but white space and empty elements stands inside.
inline bool holdsNoContent(const silk::MHtmlNode *node)
{
    if (node->kind() == silk::MHtmlNode::Text)
        return node->text().trimmed().isEmpty();
    if (node->isElement() && node->tag() == "img")
        return false;
    for (const auto &child : node->children()) {
        if (!holdsNoContent(child.get()))
            return false;
    }
    return true;
}

// The converter node of a block element (paragraphs, headings, lists,
// frames, tables), or null for any other node.
H2MNode *createBlockNode(const silk::MHtmlNode *node, H2MNode *parent);

} // namespace h2m
