#include "mrendererspannodes.h"

#include "mnode.h"
#include "mrenderertree.h"
#include "mtextformatproperty.h"
#include "theme/mtheme.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QVariant>

#include <algorithm>

namespace {

void SetCharProperty(QTextCursor *cursor, int property, const QVariant &value)
{
    QTextCharFormat format = cursor->charFormat();
    format.setProperty(property, value);
    cursor->setCharFormat(format);
}

void MergeAndSet(QTextCursor *cursor, const QTextCharFormat &modifier)
{
    QTextCharFormat format = cursor->charFormat();
    format.merge(modifier);
    cursor->setCharFormat(format);
}

bool IsCodeBlockText(const MRendererNode *node)
{
    const MRendererNode *code = node->parentNode();
    return code && code->nodeType() == MNodeCode && code->parentNode()
        && code->parentNode()->nodeType() == MNodePre;
}

// True when inline content follows the node inside its block: then the
// node's trailing spaces separate words and are kept.
bool HasInlineContentAfter(const MRendererNode *node)
{
    for (const MRendererNode *current = node; current->parentNode();
         current = current->parentNode()) {
        const MRendererNode *parent = current->parentNode();
        if (parent->childSummary().lastInline > current->indexInParent())
            return true;
        if (MRendererNode::isBlockType(parent->nodeType()))
            return false;
    }
    return false;
}

bool FollowsLineBreak(const MRendererNode *node)
{
    const MRendererNode *previous = node->previousSibling();
    return previous && previous->nodeType() == MNodeLineBreak;
}

bool IsLineSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool IsLineEnd(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator
        || c == QChar::LineSeparator;
}

// The blanks and line ends that lay a page out. Other white space (a form
// feed, a no-break space) is a character the page shows and a save keeps:
// "[\f](u)" is a link.
bool IsLayoutBlank(QChar c)
{
    return IsLineSpace(c) || IsLineEnd(c);
}

// Text outside a paragraph loses the layout blanks at the edges of its block
// (the line feeds the parser writes around tight list items, cells and
// headers), but not the spaces between its words and the spans beside it.
QString TrimAtBlockEdges(const MRendererNode *node, const QTextCursor &cursor, QString text)
{
    if (cursor.atBlockStart()) {
        int start = 0;
        while (start < text.size() && IsLayoutBlank(text.at(start)))
            ++start;
        text.remove(0, start);
    }
    if (!HasInlineContentAfter(node)) {
        int end = text.size();
        while (end > 0 && IsLayoutBlank(text.at(end - 1)))
            --end;
        text.truncate(end);
    }
    return text;
}

QString WithoutLeadingSpaces(const QString &text)
{
    int start = 0;
    while (start < text.size() && IsLineSpace(text.at(start)))
        ++start;
    return text.mid(start);
}

bool HasLineEnd(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator;
    });
}

// A line feed of markdown text is a soft break: it stays inside the block as
// a line separator marked as one (the editor shows a new line, the save
// writes a line feed). The spaces around it are the page's layout, which no
// reader shows. A carriage return or paragraph separator (only a character
// reference writes one) is a soft break too: inserted as itself it would
// split the block.
void InsertWithSoftBreaks(QTextCursor *cursor, QString text)
{
    // Most texts of a page hold no line end: they go in whole, with no
    // list of lines made for them.
    if (!HasLineEnd(text)) {
        if (!text.isEmpty())
            cursor->insertText(text);
        return;
    }
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (i > 0) {
            const QTextCharFormat format = cursor->charFormat();
            QTextCharFormat soft = format;
            soft.setProperty(silk::SoftBreakProperty, true);
            cursor->insertText(QString(QChar::LineSeparator), soft);
            cursor->setCharFormat(format);
            line = WithoutLeadingSpaces(line);
        }
        if (i + 1 < lines.size()) {
            int end = line.size();
            while (end > 0 && IsLineSpace(line.at(end - 1)))
                --end;
            line.truncate(end);
        }
        if (!line.isEmpty())
            cursor->insertText(line);
    }
}

// A cursor of its own reads the format of the character before it; the
// writing cursor may hold the format set for the text to come.
bool EndsInSoftBreak(const QTextCursor &cursor)
{
    if (cursor.atBlockStart()
        || cursor.document()->characterAt(cursor.position() - 1) != QChar::LineSeparator)
        return false;
    QTextCursor before(cursor.document());
    before.setPosition(cursor.position());
    return before.charFormat().boolProperty(silk::SoftBreakProperty);
}

void DropSoftBreakBefore(QTextCursor *cursor)
{
    if (!EndsInSoftBreak(*cursor))
        return;
    const QTextCharFormat format = cursor->charFormat();
    cursor->deletePreviousChar();
    cursor->setCharFormat(format);
}

// Whether `node` is all the text of a link, and blanks alone ("&#32;"
// written so): trimmed, the block lost the link and its address with it.
bool IsALinksTextOfBlanks(const MRendererTextNode *node)
{
    const MRendererNode *link = node->parentNode();
    return link && link->nodeType() == MNodeLink && link->children().size() == 1
        && node->isBlankText();
}

} // namespace

MRendererTextNode::MRendererTextNode(const QString &text)
    : text_(text)
{
}

bool MRendererTextNode::isBlankText() const
{
    return std::all_of(text_.begin(), text_.end(), IsLayoutBlank);
}

void MRendererTextNode::render(QTextCursor *cursor)
{
    QString text = text_;
    if (IsCodeBlockText(this)) {
        // Indentation and blank lines are part of the code; only the line
        // feed that closes the last line ends no line of its own.
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        if (!text.isEmpty())
            cursor->insertText(text);
        return;
    }
    // The parser writes a line feed after a hard break, which has already
    // broken the line; the next line's indentation is layout.
    if (FollowsLineBreak(this) && text.startsWith(QLatin1Char('\n')))
        text = WithoutLeadingSpaces(text.mid(1));
    if (!findAncestor(MNodeParagraph) && !IsALinksTextOfBlanks(this))
        text = TrimAtBlockEdges(this, *cursor, text);
    InsertWithSoftBreaks(cursor, text);
}

void MRendererEmphasisNode::begin(QTextCursor *cursor)
{
    SetCharProperty(cursor, QTextFormat::FontItalic, true);
}

void MRendererEmphasisNode::end(QTextCursor *cursor)
{
    SetCharProperty(cursor, QTextFormat::FontItalic, false);
}

void MRendererDoubleEmphasisNode::begin(QTextCursor *cursor)
{
    SetCharProperty(cursor, QTextFormat::FontWeight, QFont::Bold);
}

void MRendererDoubleEmphasisNode::end(QTextCursor *cursor)
{
    SetCharProperty(cursor, QTextFormat::FontWeight, QFont::Normal);
}

void MRendererUnderlineNode::begin(QTextCursor *cursor)
{
    QTextCharFormat format = MTheme::markdownCharFormat();
    format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    format.setUnderlineColor(QColor("#cc0000"));
    cursor->mergeCharFormat(format);
}

void MRendererStrikeThroughNode::begin(QTextCursor *cursor)
{
    SetCharProperty(cursor, QTextFormat::FontStrikeOut, true);
}

void MRendererCodeNode::begin(QTextCursor *cursor)
{
    if (parentNode() && parentNode()->nodeType() == MNodePre)
        cursor->setCharFormat(MTheme::codeCharFormat());
    else
        cursor->mergeCharFormat(MTheme::inlineCodeCharFormat());
}

void MRendererQuoteNode::begin(QTextCursor *cursor)
{
    cursor->insertText(QStringLiteral("\""));
}

void MRendererQuoteNode::end(QTextCursor *cursor)
{
    cursor->insertText(QStringLiteral("\""));
}

void MRendererEscapeNode::begin(QTextCursor *cursor)
{
    QTextCharFormat background;
    background.setBackground(MTheme::escapeBackgroundColor());
    MergeAndSet(cursor, background);
}

void MRendererEscapeNode::end(QTextCursor *cursor)
{
    cursor->setCharFormat(savedCharFormat());
}

void MRendererLineBreakNode::render(QTextCursor *cursor)
{
    if (property("hard").toBool()) {
        cursor->insertText(QString(QChar::LineSeparator));
        return;
    }
    // The line feed before a break mark opening a line is layout: kept, it
    // would end the block in a soft break, which no page can write (saved,
    // it is a blank line more and reads back as nothing).
    DropSoftBreakBefore(cursor);
    // In a list item, the block after the mark is the item's next block,
    // and so is the mark's own empty block after a block of the item: they
    // stand at the item's level outside the list, as a later paragraph
    // does. Left in the list each was an item more, saved as one.
    const QTextList *list = cursor->currentList();
    const int level = list ? list->format().indent() : 0;
    if (list && cursor->block().length() == 1 && followsBlockOfItem())
        setLaterBlockOfItem(cursor, level);
    insertBlock(cursor);
    if (list)
        setLaterBlockOfItem(cursor, level);
}

bool MRendererLineBreakNode::followsBlockOfItem() const
{
    const MRendererNode *item = parentNode();
    if (!item || item->nodeType() != MNodeListItem)
        return false;
    const int firstBlock = item->childSummary().firstBlock;
    return firstBlock >= 0 && firstBlock < indexInParent();
}

void MRendererLineBreakNode::setLaterBlockOfItem(QTextCursor *cursor, int level)
{
    QTextBlockFormat later;
    later.setIndent(level);
    cursor->setBlockFormat(later);
}

void MRendererRawHtmlNode::begin(QTextCursor *cursor)
{
    SetCharProperty(cursor, silk::RawHtmlProperty, true);
}

void MRendererLinkNode::begin(QTextCursor *cursor)
{
    QTextCharFormat format = cursor->charFormat();
    format.setAnchor(true);
    const QString href = property("href").toString();
    format.setAnchorHref(href);
    const QString title = property("title").toString();
    if (!title.isEmpty())
        format.setProperty(silk::LinkTitleProperty, title);
    begunAt_ = cursor->position();
    const silk::MRendererTree::LinkEnd &last = tree()->lastLink();
    odd_ = last.position == begunAt_ && last.href == href && last.title == title && !last.odd;
    if (odd_)
        format.setProperty(silk::LinkParityProperty, true);
    if (property("spaced").toBool())
        format.setProperty(silk::LinkSpacedProperty, true);
    format.merge(MTheme::linkCharFormat());
    format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    cursor->setCharFormat(format);
}

void MRendererLinkNode::end(QTextCursor *cursor)
{
    // A link without text leaves nothing a following one could join.
    if (cursor->position() > begunAt_) {
        tree()->setLastLink({ cursor->position(), property("href").toString(),
            property("title").toString(), odd_ });
    }
}
