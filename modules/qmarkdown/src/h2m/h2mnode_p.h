#pragma once

// Helpers the converter node classes share; not for use outside them.

#include "h2mnode.h"

#include "dom/mhtmldom.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

namespace h2m {

inline QString utf8(const QByteArray &bytes)
{
    return silk::utf8Text(bytes);
}

// Whether `text` holds `part`: the converters ask it of the long style of
// every block, which a plain search scans at a few instructions a byte
// rather than the dozen of QByteArray::contains().
inline bool holds(const QByteArray &text, std::string_view part)
{
    return std::string_view(text.constData(), static_cast<std::size_t>(text.size())).find(part)
        != std::string_view::npos;
}

// Whether an element's name is `name`: told by its length first, in place,
// as the converters ask it of every node they meet.
template <std::size_t N> inline bool isTag(const QByteArray &tag, const char (&name)[N])
{
    return tag.size() == static_cast<int>(N - 1) && std::memcmp(tag.constData(), name, N - 1) == 0;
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
    return node && (isTag(node->tag(), "ol") || isTag(node->tag(), "ul"));
}

// A number in an element's style, as styleValue() reads it, remembered for
// the styles last read: the lists and blocks of a page share a few styles,
// and the indents are asked of every block.
class StyleNumber
{
public:
    explicit StyleNumber(QString key)
        : key_(std::move(key))
    {
    }

    int of(const QByteArray &style)
    {
        for (const Known &known : known_) {
            if (known.read && known.style == style)
                return known.value;
        }
        Known &oldest = known_[next_];
        next_ = (next_ + 1) % known_.size();
        oldest = { style, styleValue(utf8(style), key_).toInt(), true };
        return oldest.value;
    }

private:
    struct Known
    {
        QByteArray style;
        int value = 0;
        bool read = false;
    };
    const QString key_;
    std::array<Known, 4> known_;
    std::size_t next_ = 0;
};

inline int listIndent(const silk::MHtmlNode *list)
{
    static thread_local StyleNumber indent(QStringLiteral("-qt-list-indent"));
    return indent.of(list->attribute("style"));
}

// The indent of a paragraph or heading (a later block of a list item stands
// at its item's level), else 0.
inline int blockIndent(const silk::MHtmlNode *node)
{
    static thread_local StyleNumber indent(QStringLiteral("-qt-block-indent"));
    return isTag(node->tag(), "p") || headingLevel(node->tag()) > 0
        ? indent.of(node->attribute("style"))
        : 0;
}

// The element before `node` among its parent's children, or null.
inline const silk::MHtmlNode *previousElement(const silk::MHtmlNode *node)
{
    const silk::MHtmlNode *before = node->previousSibling();
    while (before && !before->isElement())
        before = before->previousSibling();
    return before;
}

// The element after `node` among its parent's children, or null.
inline const silk::MHtmlNode *nextElement(const silk::MHtmlNode *node)
{
    const silk::MHtmlNode *after = node->nextSibling();
    while (after && !after->isElement())
        after = after->nextSibling();
    return after;
}

inline bool isEmptyBlock(const silk::MHtmlNode *node)
{
    return isTag(node->tag(), "p")
        && holds(node->attribute("style"), "-qt-paragraph-type:empty;");
}

// A frame, or an empty block (what loading leaves after a frame).
inline bool isFrameOrEmptyBlock(const silk::MHtmlNode *node)
{
    return isTag(node->tag(), "table") || isEmptyBlock(node);
}

// The first cell of a table or frame, in document order (its own, not one of
// a table inside it), or null.
inline const silk::MHtmlNode *firstCell(const silk::MHtmlNode *node)
{
    for (const auto &child : node->children()) {
        if (!child->isElement() || isTag(child->tag(), "table"))
            continue;
        if (isTag(child->tag(), "td"))
            return child;
        if (const silk::MHtmlNode *cell = firstCell(child))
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
    const silk::MHtmlNodeList children = cell->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->isElement() && !isEmptyBlock(*it))
            return isTag((*it)->tag(), "p") && blockIndent(*it) <= 0;
    }
    return false;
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
    if (node->isElement() && isTag(node->tag(), "img"))
        return false;
    for (const auto &child : node->children()) {
        if (!holdsNoContent(child))
            return false;
    }
    return true;
}

// True when a picture or formula inside `node` has an alt text or a source
// over lines, or a link an address or title over lines: its markdown is
// more than one line.
inline bool holdsAltOverLines(const silk::MHtmlNode *node)
{
    for (const auto &child : node->children()) {
        if (!child->isElement())
            continue;
        if (isTag(child->tag(), "img") ? child->attribute("alt").contains('\n')
                    || child->attribute("src").contains('\n')
                                       : holdsAltOverLines(child))
            return true;
        if (isTag(child->tag(), "a")
            && (child->attribute("href").contains('\n') || child->attribute("title").contains('\n')))
            return true;
    }
    return false;
}

// Whether the item written last before `node` is an empty one of a list at
// `level`: a block of that item must follow its marker line directly, as a
// blank line would end an item that has nothing on its first line.
inline bool followsEmptyItem(const silk::MHtmlNode *node, int level)
{
    const silk::MHtmlNode *list = node->parent();
    const silk::MHtmlNode *last = previousElement(node);
    while (last && isList(last)) {
        list = last;
        const silk::MHtmlNodeList children = last->children();
        const auto element = std::find_if(children.rbegin(), children.rend(),
            [](const silk::MHtmlNode *child) { return child->isElement(); });
        last = element == children.rend() ? nullptr : *element;
    }
    return last && isTag(last->tag(), "li") && isList(list) && listIndent(list) == level
        && holdsNoContent(last);
}

// The converter node of a block element (paragraphs, headings, lists,
// frames, tables), or null for any other node.
H2MNode *createBlockNode(const silk::MHtmlNode *node, H2MNode *parent);

} // namespace h2m
