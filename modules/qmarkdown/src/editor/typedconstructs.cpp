/*
 * Decides how typed markdown lines group into single constructs and edits the QTextDocument to
 * match. Small helpers classify source lines (formula fences, closing code fences, table and
 * delimiter rows) and look up each block's frame, table and list. onLeave and runStart decide
 * whether a line is rendered alone, kept as source, or rendered with the lines above it.
 * onTextTyped, shiftItem, takeReturn and continueAfterReturn react to keys by moving list items,
 * dropping repeated markers, adding table rows and placing the caret around frames. shiftItem
 * records an empty item in tabbed_ and tabs_, and the next takeItemMarker on that item reads these
 * as indentation and then clears them.
 */
#include "typedconstructs.h"

#include "basetextedit.h"
#include "meventcontext.h"
#include "textformat/mtextformatproperty.h"
#include "theme/mtheme.h"

#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <vector>

namespace {

QTextFrame *FrameOf(const QTextBlock &block)
{
    // The frame holding the block's start: the innermost one, such as a quote or code frame, or
    // else the root frame.
    return QTextCursor(block).currentFrame();
}

bool IsFrameOfType(const QTextFrame *frame, const char *type)
{
    // A null frame, or one with no type property, counts as no match.
    return frame && frame->frameFormat().stringProperty(silk::FrameTypeProperty) == QLatin1String(type);
}

bool InQuote(const QTextBlock &block)
{
    return IsFrameOfType(FrameOf(block), "quote");
}

bool IsFormulaFence(const QString &text)
{
    // Surrounding whitespace is ignored: "  $$ " is a fence, "$$x" is not.
    return text.trimmed() == QLatin1String("$$");
}

bool IsClosingCodeFence(const QString &text)
{
    // A fence with text after it is not closing: "```" and "~~~~" match, "```js" does not.
    static const QRegularExpression fence(QStringLiteral("^\\s*(`{3,}|~{3,})\\s*$"));
    return fence.match(text).hasMatch();
}

bool IsDelimiterRow(const QString &text)
{
    static const QRegularExpression row(
        QStringLiteral("^\\s*\\|?\\s*:?-+:?\\s*(\\|\\s*:?-+:?\\s*)*\\|?\\s*$"));
    // The bar test keeps a lone "---" from counting as a row; "| :-- | --: |" and "--|--" pass.
    return text.contains(QLatin1Char('|')) && row.match(text).hasMatch();
}

bool IsTableLine(const QString &text)
{
    return text.trimmed().startsWith(QLatin1Char('|'));
}

QTextTable *TableOf(const QTextBlock &block)
{
    // previous() and next() at the ends of the document give invalid blocks, which count as no
    // table.
    return block.isValid() ? QTextCursor(block).currentTable() : nullptr;
}

bool IsOpenSourceLine(const QTextBlock &block)
{
    // Open source lines are the still-unrendered lines outside tables and code; walks upward stop
    // at the first line that is not one.
    return block.isValid() && MEventContext::isSourceBlock(block) && !TableOf(block)
        && !MEventContext::isInCodeBlock(block);
}

// The "$$" that opens the display formula `block` stands in, or an invalid
// block: the source lines above it are walked up to the first line that is
// no source, counting the fences on the way.
QTextBlock OpeningFormulaFence(const QTextBlock &block)
{
    QTextBlock opening;
    int fences = 0;
    // Walking upward overwrites `opening`, so it ends on the topmost fence found.
    for (QTextBlock up = block.previous(); IsOpenSourceLine(up); up = up.previous()) {
        if (IsFormulaFence(up.text())) {
            ++fences;
            opening = up;
        }
    }
    // An odd count means a formula is still open. With "$$", "a" above, one fence is found and it
    // opens the formula. With "$$", "x", "$$", "y" above, the count is two, so the formula is
    // closed and the result is invalid.
    return fences % 2 == 1 ? opening : QTextBlock();
}

bool IsOrdered(const QTextList *list)
{
    const QTextListFormat::Style style = list->format().style();
    // Disc, circle and square lists, and any other style, count as unordered.
    return style == QTextListFormat::ListDecimal || style == QTextListFormat::ListLowerAlpha
        || style == QTextListFormat::ListUpperAlpha || style == QTextListFormat::ListLowerRoman
        || style == QTextListFormat::ListUpperRoman;
}

bool SameKind(const QTextList *a, const QTextList *b)
{
    // Only ordered versus unordered matters: a disc list and a square list are the same kind and
    // may join.
    return IsOrdered(a) == IsOrdered(b);
}

int Level(const QTextList *list)
{
    return list->format().indent();
}

// Every block of `from` moves into `into`.
void MoveItems(QTextList *from, QTextList *into)
{
    std::vector<QTextBlock> blocks;
    // The blocks are gathered first because adding one to `into` takes it out of `from`, which
    // would shift the indexes being walked.
    for (int i = 0; i < from->count(); ++i)
        blocks.push_back(from->item(i));
    for (const QTextBlock &block : blocks)
        into->add(block);
}

} // namespace

bool TypedConstructs::makesFrame(const QString &markdown)
{
    static const QRegularExpression opening(QStringLiteral("^ {0,3}(>|`{3,}|~{3,})"));
    // Up to three leading spaces: "   > a" and "```" open a frame, "    > a" does not.
    return opening.match(markdown).hasMatch();
}

// A frame always keeps a block after it: the block goes only when a block of
// its own frame stands next to it.
void TypedConstructs::removeEmptyBlock(const QTextBlock &block)
{
    // A length of 1 is the block separator alone, so only blocks with no text go.
    if (!block.isValid() || block.length() != 1)
        return;
    const QTextBlock before = block.previous();
    const QTextBlock after = block.next();
    // The neighbour must share the block's frame, so the block a frame needs after itself is kept.
    // Table blocks are skipped, since their separators are cell bounds.
    if (before.isValid() && FrameOf(before) == FrameOf(block) && !TableOf(before)) {
        // Removed as a selection: the cursor's own deletion refuses some
        // separators next to frames.
        QTextCursor cursor(block);
        // The selection runs back over the separator before the block, which joins the empty block
        // to the end of the previous one.
        cursor.setPosition(block.position() - 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    } else if (after.isValid() && FrameOf(after) == FrameOf(block) && !TableOf(after)) {
        pullNextBlockInto(block);
    }
}

void TypedConstructs::pullNextBlockInto(const QTextBlock &block)
{
    const QTextBlock after = block.next();
    // The same guard as in removeEmptyBlock, repeated because callers may reach this function
    // directly.
    if (block.length() != 1 || !after.isValid() || FrameOf(after) != FrameOf(block) || TableOf(after))
        return;
    // The formats are saved first: deleting the separator merges the following block into the
    // empty one, which keeps the empty block's formats, so they are reapplied afterwards.
    const QTextBlockFormat format = after.blockFormat();
    const QTextCharFormat charFormat = after.charFormat();
    QTextCursor cursor(block);
    cursor.setPosition(after.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.setBlockFormat(format);
    cursor.setBlockCharFormat(charFormat);
}

TypedConstructs::TypedConstructs(QTextDocument *document, BaseTextEdit *editor)
    : document_(document)
    , editor_(editor)
{
}

// --- Leaving a line -------------------------------------------------------

TypedConstructs::Leave TypedConstructs::onLeave(const QTextBlock &block) const
{
    // Rendered blocks, table cells, code lines and empty lines all render as usual.
    if (!IsOpenSourceLine(block) || block.text().isEmpty())
        return Leave::Render;
    const QString text = block.text();
    const bool inFormula = OpeningFormulaFence(block).isValid();
    if (IsFormulaFence(text))
        return inFormula ? Leave::RenderRun : Leave::KeepSource;
    if (inFormula)
        return Leave::KeepSource;
    if (!IsTableLine(text) && !IsDelimiterRow(text))
        return Leave::Render;
    const QTextBlock before = block.previous();
    // A delimiter row under a header line still kept as source renders both lines together as a
    // table.
    if (IsDelimiterRow(text) && IsOpenSourceLine(before) && IsTableLine(before.text()))
        return Leave::RenderRun;
    if (TableOf(before) && IsTableLine(text))
        return Leave::RenderRun;
    // A header line waits for the line under it, which was just opened.
    const QTextBlock after = block.next();
    const bool opened = after.isValid() && after.text().isEmpty() && !TableOf(after);
    // "| a | b |" left for a new empty line stays source, waiting for a delimiter row; left any
    // other way, it renders alone.
    return IsTableLine(text) && opened ? Leave::KeepSource : Leave::Render;
}

QTextBlock TypedConstructs::runStart(const QTextBlock &last) const
{
    // A table's header line, or the table a row is typed under.
    return IsFormulaFence(last.text()) ? OpeningFormulaFence(last) : last.previous();
}

// --- Lists ------------------------------------------------------------------

int TypedConstructs::typedListLevel(const QString &text)
{
    static const QRegularExpression item(QStringLiteral("^([ \\t]*)([-+*]|\\d{1,9}[.)])( |$)"));
    const QRegularExpressionMatch match = item.match(text);
    if (!match.hasMatch())
        return 0;
    const QString indent = match.captured(1);
    // Each tab counts as one level and each pair of spaces as one, with an odd space dropped. "
    // - x" gives level 2, "\t\t1. x" gives 3, "- x" gives 1, and "x" gives 0.
    return 1 + indent.count(QLatin1Char('\t')) + indent.count(QLatin1Char(' ')) / 2;
}

void TypedConstructs::joinList(const QTextBlock &block, int level) const
{
    QTextList *own = block.textList();
    // A level of 0 means the text was no item, so nothing joins.
    if (!own || level < 1)
        return;
    // The items of deeper lists between stand inside the item sought.
    QTextBlock before = block.previous();
    // Deeper lists are skipped; under "- a", "  - b", a level-1 item finds the list of a.
    while (before.textList() && Level(before.textList()) > level)
        before = before.previous();
    QTextList *into = nullptr;
    if (!before.textList()) {
        // With no list above, an item cannot nest, so it goes to level 1. Under a shallower list
        // it goes at most one level deeper: asking for level 3 under level 1 gives 2. A list of
        // the other kind at the same level is not joined.
        level = 1;
    } else if (Level(before.textList()) < level) {
        level = Level(before.textList()) + 1;
    } else if (SameKind(before.textList(), own)) {
        into = before.textList();
    }
    if (into && into != own) {
        into->add(block);
    } else if (Level(own) != level) {
        QTextListFormat format = own->format();
        format.setIndent(level);
        own->setFormat(format);
    }
    // A list below at the same level is the rest of this one (its items
    // were rendered first when the caret walked back over them).
    QTextList *list = block.textList();
    // The list is read again because the block may have just joined `into`.
    const QTextBlock after = block.next();
    QTextList *next = after.textList();
    if (next && next != list && Level(next) == Level(list) && SameKind(next, list))
        MoveItems(next, list);
}

bool TypedConstructs::takeItemMarker(const QTextBlock &block, const QString &typed)
{
    // `typed` is the text left of the caret, so this matches a marker with its space typed right
    // at the line start, such as "- " or "  2. ".
    static const QRegularExpression marker(QStringLiteral("^[ \\t]*([-+*]|\\d{1,9}[.)]) $"));
    QTextList *list = block.textList();
    const QRegularExpressionMatch match = marker.match(typed);
    if (!list || !match.hasMatch())
        return false;
    QTextCursor cursor(block);
    // The typed marker is deleted because the item already shows its bullet or number.
    cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, typed.size());
    cursor.removeSelectedText();
    // A marker that starts with a digit asks for an ordered list.
    const bool ordered = match.captured(1).at(0).isDigit();
    // Tabs pressed in the empty item stand for the indentation typed
    // before its marker.
    const int tabs = !tabbed_.isNull() && tabbed_.block() == block ? tabs_ : 0;
    tabbed_ = QTextCursor();
    // "- " typed after one Tab in an empty item gives level 1 + 1 = 2; the floor of 1 keeps
    // Shift+Tab from going below the top level.
    const int level = std::max(1, typedListLevel(typed) + tabs);
    // The item moves only when the kind or the level differs, so "- " in a bullet item at its own
    // level just loses the marker.
    if (ordered != IsOrdered(list) || level != Level(list))
        moveItem(block, level, ordered);
    return true;
}

// The item leaves its list for a list of its own, which joins its
// neighbours' list at `level` when one is there.
void TypedConstructs::moveItem(const QTextBlock &block, int level, bool ordered) const
{
    block.textList()->remove(block);
    QTextCursor cursor(block);
    QTextBlockFormat format = block.blockFormat();
    // The indent is cleared so that only the new list's indent sets the item's level.
    format.setIndent(0);
    cursor.setBlockFormat(format);
    QTextListFormat own;
    own.setStyle(ordered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
    own.setIndent(1);
    // The new list starts at indent 1; joinList then merges it into a neighbour or sets it to
    // `level`.
    cursor.createList(own);
    joinList(block, level);
}

bool TypedConstructs::shiftItem(int position, bool deeper)
{
    const QTextBlock block = document_->findBlock(position);
    const QTextList *list = block.textList();
    if (!list || MEventContext::isInCodeBlock(block))
        return false;
    const int level = Level(list);
    // An item nests under the item before it, which must stand at its
    // level or deeper; the first item of a list has none.
    const QTextList *before = block.previous().textList();
    int moved = 0;
    // With items a and b at level 1, Tab on b nests it at level 2. Tab on a first item, or
    // Shift+Tab at level 1, leaves it in place.
    if (deeper && before && Level(before) >= level)
        moved = 1;
    else if (!deeper && level > 1)
        moved = -1;
    if (moved != 0)
        moveItem(block, level + moved, IsOrdered(list));
    // Typing in the item ends the count. Repeated presses in the same empty item add up, and a
    // refused move adds 0.
    if (!block.text().isEmpty()) {
        tabbed_ = QTextCursor();
    } else if (!tabbed_.isNull() && tabbed_.block() == block) {
        tabs_ += moved;
    } else {
        // A new empty item starts a fresh count. The cursor follows the block through later edits,
        // because a QTextCursor's position adjusts as the document changes.
        tabbed_ = QTextCursor(block);
        tabs_ = moved;
    }
    return true;
}

void TypedConstructs::onTextTyped(int position)
{
    // Asked at every key: only lines of a list or a quote go on.
    const QTextBlock block = document_->findBlock(position);
    // Plain lines return before any regex runs.
    if (!MEventContext::isSourceBlock(block) || (!block.textList() && !InQuote(block)))
        return;
    const QString typed = block.text().left(position - block.position());
    // A list marker is tried first; a quote marker is tried only when none was taken.
    if (!takeItemMarker(block, typed))
        dropRepeatedQuoteMarker(block, typed);
}

bool TypedConstructs::endList(QTextBlock block) const
{
    QTextList *list = block.textList();
    // Only an empty item ends; Return in an item with text goes on to the editor.
    if (!list || !block.text().isEmpty())
        return false;
    const int level = Level(list);
    list->remove(block);
    QTextCursor cursor(block);
    QTextBlockFormat format = block.blockFormat();
    format.setIndent(0);
    cursor.setBlockFormat(format);
    // A nested item goes up one level, into the item's list there.
    if (level > 1) {
        // The block joins the nearest list one level up above it. When none is found, it stays a
        // plain block at indent 0; at level 1 it always does.
        for (QTextBlock up = block.previous(); up.isValid() && up.textList(); up = up.previous()) {
            if (Level(up.textList()) == level - 1) {
                up.textList()->add(block);
                break;
            }
        }
    }
    return true;
}

// --- Quotes -----------------------------------------------------------------

bool TypedConstructs::dropRepeatedQuoteMarker(const QTextBlock &block, const QString &typed) const
{
    static const QRegularExpression marker(QStringLiteral("^ {0,3}> $"));
    // "> " typed at the start of a line already in a quote is dropped, because the frame shows the
    // quote.
    if (!InQuote(block) || !marker.match(typed).hasMatch())
        return false;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, typed.size());
    cursor.removeSelectedText();
    return true;
}

bool TypedConstructs::leaveQuote(const QTextBlock &block) const
{
    QTextFrame *frame = FrameOf(block);
    // Only an empty, non-item last line of a quote ends it: its end, position + length - 1, must
    // be the frame's last position.
    if (!block.text().isEmpty() || !IsFrameOfType(frame, "quote") || block.textList()
        || block.position() + block.length() - 1 != frame->lastPosition())
        return false;
    removeEmptyBlock(block);
    caretAfterFrame(frame);
    return true;
}

// --- Code fences --------------------------------------------------------------

bool TypedConstructs::closeFence(const QTextBlock &block) const
{
    if (!MEventContext::isInCodeBlock(block) || !IsClosingCodeFence(block.text()))
        return false;
    // The frame is taken before the edit, while the block is still known to be inside it.
    QTextFrame *frame = FrameOf(block);
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    // The fence text is deleted from the line start to its end, leaving the block empty for
    // removeEmptyBlock.
    cursor.removeSelectedText();
    removeEmptyBlock(cursor.block());
    caretAfterFrame(frame);
    return true;
}

// --- Tables -------------------------------------------------------------------

bool TypedConstructs::nextTableRow(const QTextBlock &block) const
{
    QTextTable *table = TableOf(block);
    if (!table)
        return false;
    const int row = table->cellAt(block.position()).row();
    // Return in any row but the last is left to the editor.
    if (row != table->rows() - 1)
        return false;
    bool empty = true;
    for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCell cell = table->cellAt(row, column);
        // A cell whose first and last positions are equal holds no text.
        empty = empty && cell.firstPosition() == cell.lastPosition();
    }
    // An empty last row is removed and the caret goes under the table, unless it is the header
    // row, which gets a new row instead.
    if (empty && row > 0) {
        table->removeRows(row, 1);
        caretAfterFrame(table);
    } else {
        table->appendRows(1);
        editor_->setCursorPosition(table->cellAt(row + 1, 0).firstPosition());
    }
    return true;
}

// --- Return -------------------------------------------------------------------

bool TypedConstructs::takeReturn(int position) const
{
    const QTextBlock block = document_->findBlock(position);
    if (!block.isValid())
        return false;
    // The first handler that applies takes the Return; the rest are not tried.
    return closeFence(block) || endList(block) || leaveQuote(block) || nextTableRow(block);
}

void TypedConstructs::continueAfterReturn(int position) const
{
    const QTextBlock caret = document_->findBlock(position);
    const QTextBlock left = caret.previous();
    // Only a new empty line that is not already an item is continued.
    if (!caret.isValid() || !left.isValid() || !caret.text().isEmpty() || caret.textList())
        return;
    // A table of its header row alone was made from the delimiter row
    // just left: its first row follows.
    QTextTable *table = TableOf(left);
    // A table holding only its header, with the caret outside it, was just made from the delimiter
    // row, so its first body row is added.
    if (table && !TableOf(caret) && table->rows() == 1) {
        table->appendRows(1);
        editor_->setCursorPosition(table->cellAt(1, 0).firstPosition());
        return;
    }
    // After an item in the same frame, the new line becomes the next item of that list.
    if (left.textList() && FrameOf(caret) == FrameOf(left)) {
        left.textList()->add(caret);
        return;
    }
    if (FrameOf(caret) == FrameOf(left))
        return;
    QTextFrame *frame = FrameOf(left);
    // A code frame continues only right after its opening fence, when the first line is still
    // empty; a quote always continues.
    const bool opened = MEventContext::isInCodeBlock(left) && frame->firstPosition() == left.position()
        && left.length() == 1;
    if (opened || IsFrameOfType(frame, "quote"))
        caretIntoFrame(frame, caret);
}

// The caret's block `from` is always followed or preceded by one of its
// frame: it is the block after a frame.
void TypedConstructs::caretIntoFrame(QTextFrame *frame, const QTextBlock &from) const
{
    QTextCursor cursor(document_);
    cursor.setPosition(frame->lastPosition());
    // A last block with text gets a new empty block after it, still inside the frame.
    if (cursor.block().length() > 1)
        cursor.insertBlock();
    const int inside = cursor.position();
    // A second cursor holds the target, because removeEmptyBlock deletes text before it; the
    // cursor shifts with that deletion, while the plain int would not.
    QTextCursor mark(document_);
    mark.setPosition(inside);
    removeEmptyBlock(from);
    editor_->setCursorPosition(mark.position());
}

void TypedConstructs::caretAfterFrame(QTextFrame *frame) const
{
    QTextCursor cursor(document_);
    // One past the frame's last position is the first position after the frame.
    cursor.setPosition(frame->lastPosition() + 1);
    if (cursor.block().length() > 1) {
        cursor.insertBlock();
        // The new empty block sits before the text, and it gets the theme's markdown formats
        // instead of keeping those of the block it was split from.
        cursor.movePosition(QTextCursor::PreviousBlock);
        cursor.setBlockFormat(MTheme::markdownBlockFormat());
        cursor.setBlockCharFormat(MTheme::markdownCharFormat());
    }
    editor_->setCursorPosition(cursor.position());
}
