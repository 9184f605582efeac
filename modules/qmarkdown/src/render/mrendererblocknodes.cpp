#include "mrendererblocknodes.h"

#include "mnode.h"
#include "mrendererspannodes.h"
#include "mrenderertree.h"
#include "mtextedithost.h"
#include "mtextformatproperty.h"
#include "theme/mtheme.h"

#include "moduleoption.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QThread>
#include <QTimer>
#include <private/qtextdocument_p.h>

namespace {

constexpr int kTableWidthDelayMs = 100;

// True when the node is the last block child of a block parent: it then
// leaves no new block behind, its parent does.
bool IsLastBlockChild(const MRendererNode *node)
{
    const MRendererNode *parent = node->parentNode();
    return parent && MRendererNode::isBlockType(parent->nodeType())
        && parent->childSummary().lastBlock == node->indexInParent();
}

bool IsMainMode(const MRendererNode *node)
{
    return node->tree()->mode() == silk::MRendererTree::Main;
}

qreal EditorWidth(const MRendererNode *node)
{
    silk::MTextEditHost *editor = node->tree()->editor();
    return editor ? editor->width() : 0;
}

// True when a block node comes before this one among its siblings: that
// node has already ended with a new block (it is not its parent's last).
bool FollowsBlockSibling(const MRendererNode *node)
{
    const MRendererNode *parent = node->parentNode();
    if (!parent)
        return false;
    const int firstBlock = parent->childSummary().firstBlock;
    return firstBlock >= 0 && firstBlock < node->indexInParent();
}

// The depth of the list a list item stands in: the indent of its later
// blocks, which stand outside the list.
int ItemLevel(const MRendererNode *item)
{
    int level = 0;
    for (const MRendererNode *up = item; up; up = up->parentNode())
        level += up->nodeType() == MNodeList;
    return level;
}

// True when the node is the first block of a list item: the item's own
// block (its marker) is then still empty.
bool OpensListItem(const MRendererNode *node)
{
    const MRendererNode *parent = node->parentNode();
    return parent && parent->nodeType() == MNodeListItem && !FollowsBlockSibling(node);
}

// Removes the empty block the previous block node left, never a character
// of the page: markdown inserted in the middle of a line keeps the text
// before the cursor.
// The only item of a list stays, empty: without its last block the document
// drops the list, which its list node still holds. So does the empty block
// of an item whose first block is this frame: it is the item's marker, and
// the frame after it is the item's content.
void DeleteLeftEmptyBlock(const MRendererNode *node, QTextCursor *cursor)
{
    if (OpensListItem(node))
        return;
    const QTextList *list = cursor->currentList();
    if (cursor->atBlockStart() && cursor->position() > 0 && !(list && list->count() == 1))
        DeleteEmptyBlockBefore(cursor);
}

// The first position after a frame (or table): the block that holds what
// followed the cursor when the frame was inserted.
void MoveAfterFrame(QTextCursor *cursor, const QTextFrame *frame)
{
    if (frame)
        cursor->setPosition(frame->lastPosition() + 1);
    else
        cursor->movePosition(QTextCursor::End);
}

// Marks the frame or table of a block node that stands in a list item
// (not in a quote inside one) with the level of that item's list.
void MarkListLevel(const MRendererNode *node, QTextFormat *format)
{
    for (const MRendererNode *up = node->parentNode(); up; up = up->parentNode()) {
        if (up->nodeType() == MNodeBlockQuote || up->nodeType() == MNodeTable)
            return;
        if (up->nodeType() != MNodeListItem)
            continue;
        int level = 0;
        for (const MRendererNode *list = up->parentNode(); list; list = list->parentNode())
            level += list->nodeType() == MNodeList;
        format->setProperty(silk::ListLevelProperty, level);
        return;
    }
}

// A cell's first block, ready for its content: no line height of its own,
// and the column's alignment when the table gave one. A left alignment is
// set too, so that the save can tell it from none.
void BeginCell(const MRendererNode *cell, QTextCursor *cursor)
{
    static const QHash<QString, Qt::Alignment> alignments = {
        { QStringLiteral("left"), Qt::AlignLeft },
        { QStringLiteral("center"), Qt::AlignHCenter },
        { QStringLiteral("right"), Qt::AlignRight },
    };
    QTextBlockFormat format = cursor->blockFormat();
    format.setLineHeight(0, QTextBlockFormat::LineDistanceHeight);
    const auto alignment = alignments.constFind(cell->property("align").toString());
    if (alignment != alignments.constEnd())
        format.setAlignment(*alignment);
    cursor->setBlockFormat(format);
}

// A new table gets its width once more after layout has settled. Only a
// table of a main-thread document is touched, from the main thread, and only
// while it exists: the timer dies with the table.
void ReapplyTableWidth(QTextTable *table, qreal width)
{
    if (!QCoreApplication::instance() || table->thread() != QCoreApplication::instance()->thread())
        return;
    QTimer::singleShot(kTableWidthDelayMs, table, [table, width] {
        QTextTableFormat format = table->format();
        format.setWidth(QTextLength(QTextLength::FixedLength, width));
        table->setFormat(format);
    });
}

MRendererTableNode *OwningTable(const MRendererNode *node)
{
    return qobject_cast<MRendererTableNode *>(node->findAncestor(MNodeTable));
}

} // namespace

// --- Paragraph ---------------------------------------------------------

void MRendererParagraphNode::begin(QTextCursor *cursor)
{
    MRendererNode *item = parentNode();
    if (item && item->nodeType() == MNodeListItem) {
        if (OpensListItem(this))
            return;
        // A later paragraph of an item stands at the item's level (its
        // list's depth), outside the list, after a frame of the item too.
        QTextBlockFormat indented;
        indented.setIndent(ItemLevel(item));
        cursor->setBlockFormat(indented);
        return;
    }
    QTextBlockFormat format = cursor->blockFormat();
    format.merge(MTheme::markdownBlockFormat());
    if (cursor->currentTable())
        format.setLineHeight(0, QTextBlockFormat::LineDistanceHeight);
    cursor->setBlockFormat(format);
}

void MRendererParagraphNode::end(QTextCursor *cursor)
{
    if (!IsLastBlockChild(this))
        insertBlock(cursor);
}

// --- Header ------------------------------------------------------------

MRendererHeaderNode::MRendererHeaderNode(int level)
    : level_(level)
{
}

void MRendererHeaderNode::begin(QTextCursor *cursor)
{
    cursor->setCharFormat(MTheme::headerCharFormat(level_));
    const qreal margin = MTheme::headerMarginUnit() * (7 - level_);
    // A heading after an item's first block is no item of its own: it stands
    // at the item's level, outside the list, as a later paragraph does.
    const MRendererNode *item = parentNode();
    const bool inItem = item && item->nodeType() == MNodeListItem && FollowsBlockSibling(this);
    QTextBlockFormat format = inItem ? QTextBlockFormat() : cursor->blockFormat();
    if (inItem)
        format.setIndent(ItemLevel(item));
    format.setHeadingLevel(level_);
    format.setTopMargin(margin);
    format.setBottomMargin(margin);
    cursor->setBlockFormat(format);
}

void MRendererHeaderNode::end(QTextCursor *cursor)
{
    QTextCharFormat format = cursor->charFormat();
    format.setFontWeight(QFont::Normal);
    cursor->setCharFormat(format);
    insertBlock(cursor);
    resetFormats(cursor);
}

// --- Frames ------------------------------------------------------------

QTextFrame *MRendererFrameNode::insertFrame(QTextCursor *cursor, const QTextFrameFormat &format)
{
    QTextDocumentPrivate *document = cursor->document()->docHandle();
    const int position = cursor->position();
    document->beginEditBlock();
    frame_ = qobject_cast<QTextFrame *>(document->createObject(format));
    QTextCharFormat marker;
    marker.setObjectIndex(frame_->objectIndex());
    QTextFormatCollection *formats = document->formatCollection();
    const int blockFormat = formats->indexForFormat(QTextBlockFormat());
    const int charFormat = formats->indexForFormat(marker);
    document->insertBlock(
        QTextBeginningOfFrame, position, blockFormat, charFormat, QTextUndoCommand::MoveCursor);
    document->insertBlock(
        QTextEndOfFrame, position + 1, blockFormat, charFormat, QTextUndoCommand::KeepCursor);
    document->endEditBlock();
    return frame_;
}

void MRendererFrameNode::moveAfterFrame(QTextCursor *cursor) const
{
    MoveAfterFrame(cursor, frame_);
}

// --- Code block --------------------------------------------------------

namespace {

// True when the code of a code block node is one blank line: its frame then
// holds one empty block, as an empty fence's does.
bool HoldsOneBlankLine(const MRendererNode *code)
{
    if (code->children().size() != 1)
        return false;
    const auto *text = qobject_cast<const MRendererTextNode *>(code->children().front());
    return text && text->text() == QLatin1String("\n");
}

} // namespace

void MRendererPreNode::begin(QTextCursor *cursor)
{
    // The parser writes the class as "language-" and the name.
    QString language = QStringLiteral("C++");
    QVariant info;
    bool blankLine = false;
    if (!children().empty()) {
        const QVariant value = children().front()->property("language");
        if (value.isValid())
            language = value.toString().mid(9);
        info = children().front()->property("info");
        blankLine = HoldsOneBlankLine(children().front());
    }
    const bool frontMatter = property("frontMatter").toBool();
    const bool htmlBlock = property("htmlBlock").toBool();
    if (frontMatter)
        language = QStringLiteral("yaml");
    else if (htmlBlock)
        language = QStringLiteral("html");
    QTextFrameFormat format;
    format.setBackground(MTheme::codeBackgroundColor());
    // The same small margin all round, so that the code starts on the
    // block's first line; the gutter of the line numbers widens the left.
    format.setMargin(MTheme::pixelRelative(10));
    if (silk::GetModuleOptionBool(silk::kOptionCodeGutter))
        format.setLeftMargin(MTheme::pixelRelative(40));
    format.setWidth(EditorWidth(this));
    format.setProperty(silk::FrameTypeProperty, QStringLiteral("blockcode"));
    format.setProperty(silk::FrameLanguageProperty, language.toLower());
    if (info.isValid())
        format.setProperty(silk::CodeInfoProperty, info.toString());
    if (frontMatter)
        format.setProperty(silk::FrontMatterProperty, true);
    if (htmlBlock)
        format.setProperty(silk::HtmlBlockProperty, true);
    if (blankLine)
        format.setProperty(silk::CodeBlankLineProperty, true);
    MarkListLevel(this, &format);
    DeleteLeftEmptyBlock(this, cursor);
    QTextFrame *frame = insertFrame(cursor, format);
    if (!IsMainMode(this))
        cursor->setPosition(frame->lastPosition());
}

void MRendererPreNode::end(QTextCursor *cursor)
{
    const bool main = IsMainMode(this);
    if (main)
        moveAfterFrame(cursor);
    resetFormats(cursor);
    if (main)
        insertBlock(cursor);
}

// --- Quote -------------------------------------------------------------

void MRendererBlockQuoteNode::begin(QTextCursor *cursor)
{
    QTextFrameFormat format;
    format.setProperty(silk::FrameTypeProperty, QStringLiteral("quote"));
    format.setBackground(MTheme::quoteBackgroundColor());
    format.setTopMargin(MTheme::pixelRelative(10));
    format.setLeftMargin(MTheme::pixelRelative(22));
    format.setRightMargin(MTheme::pixelRelative(10));
    MarkListLevel(this, &format);
    DeleteLeftEmptyBlock(this, cursor);
    insertFrame(cursor, format);
    resetFormats(cursor);
}

void MRendererBlockQuoteNode::end(QTextCursor *cursor)
{
    const bool main = IsMainMode(this);
    if (main)
        moveAfterFrame(cursor);
    else
        cursor->movePosition(QTextCursor::EndOfBlock);
    resetFormats(cursor);
    if (main)
        insertBlock(cursor);
}

// --- Rule --------------------------------------------------------------

void MRendererHRuleNode::begin(QTextCursor *cursor)
{
    QTextBlockFormat block;
    block.setTopMargin(MTheme::pixelRelative(5));
    block.setBottomMargin(MTheme::pixelRelative(5));
    if (!OpensListItem(this))
        cursor->setBlockFormat(block);
    QTextFrameFormat format;
    format.setHeight(QTextLength(QTextLength::FixedLength, 1));
    format.setBackground(QColor("#999"));
    format.setMargin(0);
    MarkListLevel(this, &format);
    DeleteLeftEmptyBlock(this, cursor);
    insertFrame(cursor, format);
}

void MRendererHRuleNode::end(QTextCursor *cursor)
{
    moveAfterFrame(cursor);
    cursor->setBlockFormat(QTextBlockFormat());
    insertBlock(cursor);
}

// --- Lists -------------------------------------------------------------

void MRendererListNode::begin(QTextCursor *cursor)
{
    // A nested list starts in a new block; after a paragraph of a loose item
    // that block is already there, and a second one would be an empty item.
    if (parentNode() && parentNode()->nodeType() == MNodeListItem && !FollowsBlockSibling(this))
        insertBlock(cursor);
    cursor->setCharFormat(MTheme::markdownCharFormat());
    cursor->setBlockFormat(MTheme::markdownBlockFormat());
    int depth = 1;
    for (MRendererNode *node = parentNode(); node; node = node->parentNode()) {
        if (node->nodeType() == MNodeList)
            ++depth;
    }
    QTextListFormat format;
    format.setStyle(
        property("sort").toBool() ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
    format.setIndent(depth);
    const QVariant start = property("start");
    if (start.isValid() && start.toLongLong() != 1)
        format.setProperty(silk::ListStartProperty, start.toLongLong());
    list_ = cursor->createList(format);
}

void MRendererListNode::end(QTextCursor *cursor)
{
    // A nested list that ends its item leaves the block to the outer item's
    // next one. Any later block of the item starts in a block of its own,
    // outside this list: set on the last item's block, it took that item's
    // text (a paragraph ran into it, a heading or rule took it out).
    if (findAncestor(MNodeListItem) && IsLastBlockChild(this))
        return;
    // A last item that ends in a frame (code, quote, table) has already left
    // an empty block outside the list; a second one would be an empty line.
    const bool fresh = !cursor->currentList() && cursor->block().length() == 1;
    if (!fresh)
        insertBlock(cursor);
    resetFormats(cursor);
}

void MRendererListItemNode::end(QTextCursor *cursor)
{
    const MRendererNode *parent = parentNode();
    if (!parent || parent->childSummary().lastListItem == indexInParent())
        return;
    insertBlock(cursor);
    // After a nested list, or a later paragraph indented outside the list,
    // the new block would not be an item of this list; the next item is.
    auto *list = qobject_cast<const MRendererListNode *>(parent);
    QTextList *own = list ? list->textList() : nullptr;
    if (own && cursor->currentList() != own) {
        cursor->setBlockFormat(MTheme::markdownBlockFormat());
        own->add(cursor->block());
    }
}

// --- Tables ------------------------------------------------------------

void MRendererTableNode::begin(QTextCursor *cursor)
{
    // The empty block of an item whose first block is the table stays the
    // item's, in its list.
    if (OpensListItem(this)) {
        cursor->setCharFormat(MTheme::markdownCharFormat());
        return;
    }
    resetFormats(cursor);
}

void MRendererTableNode::end(QTextCursor *cursor)
{
    // A table made inside an edit block joins the document's frame tree only
    // when the block ends: the cursor cannot find it yet.
    MoveAfterFrame(cursor, table_ ? table_.data() : cursor->currentTable());
    resetFormats(cursor);
    insertBlock(cursor);
}

int MRendererTableNode::headerCellCount() const
{
    int count = 0;
    for (const MRendererNode *header : childrenOfType(MNodeTableHeader)) {
        for (const MRendererNode *row : header->childrenOfType(MNodeTableRow))
            count += static_cast<int>(row->childrenOfType(MNodeTableHeaderCell).size());
    }
    return count;
}

int MRendererTableNode::bodyRowCount() const
{
    int count = 0;
    for (const MRendererNode *body : childrenOfType(MNodeTableBody))
        count += static_cast<int>(body->childrenOfType(MNodeTableRow).size());
    return count;
}

void MRendererTableNode::enterHeaderCell(QTextCursor *cursor)
{
    if (table_) {
        ++headerCell_;
        if (headerCell_ < table_->columns())
            cursor->setPosition(table_->cellAt(0, headerCell_).firstPosition());
        return;
    }
    const qreal width = EditorWidth(this) - MTheme::pixelRelative(4);
    QTextTableFormat format = MTheme::markdownTableFormat();
    MarkListLevel(this, &format);
    format.setWidth(QTextLength(QTextLength::FixedLength, width));
    table_ = cursor->insertTable(1 + bodyRowCount(), std::max(1, headerCellCount()), format);
    ReapplyTableWidth(table_, width);
    headerCell_ = 0;
}

void MRendererTableNode::moveToFirstBodyCell(QTextCursor *cursor)
{
    bodyCell_ = 0;
    if (table_ && table_->rows() > 1)
        cursor->setPosition(table_->cellAt(1, 0).firstPosition());
}

void MRendererTableNode::moveToNextBodyCell(QTextCursor *cursor)
{
    if (!table_)
        return;
    const int columns = table_->columns();
    const int next = bodyCell_ + 1;
    if (1 + next / columns >= table_->rows())
        return;
    bodyCell_ = next;
    cursor->setPosition(table_->cellAt(1 + next / columns, next % columns).firstPosition());
}

void MRendererTableHeaderCellNode::begin(QTextCursor *cursor)
{
    if (MRendererTableNode *owner = OwningTable(this))
        owner->enterHeaderCell(cursor);
    resetFormats(cursor);
    BeginCell(this, cursor);
}

void MRendererTableBodyNode::begin(QTextCursor *cursor)
{
    if (MRendererTableNode *owner = OwningTable(this))
        owner->moveToFirstBodyCell(cursor);
}

void MRendererTableCellNode::begin(QTextCursor *cursor)
{
    resetFormats(cursor);
    BeginCell(this, cursor);
}

void MRendererTableCellNode::end(QTextCursor *cursor)
{
    if (MRendererTableNode *owner = OwningTable(this))
        owner->moveToNextBodyCell(cursor);
}
