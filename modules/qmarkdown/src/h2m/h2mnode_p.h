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

// The nesting level of the list a block is written inside, or 0: its HTML
// parent is a list (it stands between two items of that list), or it is a
// paragraph indented to an item's level after the list's last item (the
// exporter closes the list before it), directly or after more such.
inline int enclosingListLevel(const silk::MHtmlNode *node)
{
    const silk::MHtmlNode *parent = node ? node->parent() : nullptr;
    if (isList(parent))
        return std::max(1, listIndent(parent));
    const int indent = node ? blockIndent(node) : 0;
    if (indent <= 0)
        return 0;
    for (const silk::MHtmlNode *before = previousElement(node); before;
         before = previousElement(before)) {
        if (isList(before))
            return indent;
        if (blockIndent(before) <= 0)
            return 0;
    }
    return 0;
}

// The converter node of a block element (paragraphs, headings, lists,
// frames, tables), or null for any other node.
H2MNode *createBlockNode(const silk::MHtmlNode *node, H2MNode *parent);

} // namespace h2m
