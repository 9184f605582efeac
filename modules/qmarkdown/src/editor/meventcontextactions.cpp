// The block event context's popups (code block, formula) and the position
// actions the scripts call on a point of the editor.
#include "meventcontext.h"

#include "basetextedit.h"
#include "export/mtexthtmlexporter.h"
#include "h2m/htmltomarkdown.h"
#include "meventfilter.h"
#include "mtextcoordinates.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

// --- Code-block popup ---------------------------------------------------------

void MEventContext::onMouseMove(int x, int y)
{
    // Hit-tests the item point into a document position. A miss gives a negative position and so
    // an invalid block, and the early return then leaves the code popup and every filter
    // untouched.
    const int position = silk::documentHitTest(editor_, QPointF(x, y));
    const QTextBlock block = position < 0 ? QTextBlock() : document_->findBlock(position);
    if (!block.isValid())
        return;
    updateCodeBlockPopup(block, x, y);
    // Each filter sees the move after the code popup is updated, with the same block and position.
    // The picture filter uses them to show or hide its popup.
    for (MEventFilter *filter : qAsConst(filters_))
        filter->onMouseMove(x, y, block, position);
}

void MEventContext::updateCodeBlockPopupAtCursor()
{
    const QTextBlock block = cursorAt(editor_->cursorPosition()).block();
    if (!block.isValid())
        return;
    // The caret's rectangle stands in for a mouse point, so caret moves and mouse moves share one
    // rule for showing the popup.
    const QRectF caret = editor_->positionToRectangle(editor_->cursorPosition());
    updateCodeBlockPopup(block, int(caret.x()), int(caret.y()));
}

void MEventContext::updateCodeBlockPopup(const QTextBlock &block, int x, int y)
{
    // Outside a code block the popup always hides, so leaving a code block by mouse or caret
    // removes it.
    if (!isInCodeBlock(block)) {
        hideCodeBlockPopup();
        return;
    }
    QObject *popup = findObject("popup_code");
    // While the popup is shown ("vis"), or its "combo_code" is open, nothing is changed. It keeps
    // the frame and place it was shown with.
    if (popup && popup->property("vis").toBool())
        return;
    QObject *combo = findObject("combo_code");
    if (combo && combo->property("visible").toBool()) {
        qDebug() << "updateCodeBlockPopup"
                 << " combo code is already show.";
        return;
    }
    // The cursor's current frame is the code block's frame. Its bounding rectangle is in document
    // coordinates, so the item point is mapped into them before the test. Points in the frame's
    // margins outside the text still count.
    QTextFrame *frame = QTextCursor(block).currentFrame();
    const QRectF rect = document_->documentLayout()->frameBoundingRect(frame);
    if (rect.contains(silk::itemToDocument(editor_, QPointF(x, y))))
        showCodeBlockPopup(frame->firstPosition(), rect);
    else
        hideCodeBlockPopup();
}

void MEventContext::showCodeBlockPopup(int framePosition, const QRectF &rect)
{
    QObject *popup = findObject("popup_code");
    if (!popup)
        return;
    // Only the placement is mapped back to item coordinates; the size comes from the document
    // rectangle. For example, a 600-wide frame with leftPadding 20 gives a 580-wide popup.
    // "frame_position" tells the popup which frame it was opened on.
    const QRectF placed = silk::documentToItem(editor_, rect);
    const int leftPadding = editor_->property("leftPadding").toInt();
    popup->setProperty("frame_position", framePosition);
    popup->setProperty("x", placed.x());
    popup->setProperty("y", placed.y());
    popup->setProperty("width", rect.width() - leftPadding);
    popup->setProperty("height", rect.height());
    popup->setProperty("vis", true);
}

void MEventContext::hideCodeBlockPopup()
{
    // No popup declared: nothing to hide.
    if (QObject *popup = findObject("popup_code"))
        popup->setProperty("vis", false);
}

// --- Formula popup ------------------------------------------------------------

namespace {

// The vertical scroll of the flickable the editor stands in: the nearest
// ancestor with a contentY (the editor's parent is the flickable's content
// item, which has none).
int ScrollOffset(const QQuickItem *editor)
{
    // Climbs from the parent upward and takes the first valid contentY. With no such ancestor the
    // editor is taken as unscrolled (0).
    for (const QQuickItem *item = editor->parentItem(); item; item = item->parentItem()) {
        const QVariant contentY = item->property("contentY");
        if (contentY.isValid())
            return contentY.toInt();
    }
    return 0;
}

} // namespace

void MEventContext::showMathPopup(const QTextBlock &block, int position)
{
    QObject *popup = findObject("popup_math");
    int mapped = position;
    const QString markdown = blockToMarkdown(block, &mapped);
    // The formula block is recorded before the popup check, so replaceMathBlock can still find the
    // block when no popup exists. The mapped position is not used here.
    formulaCursor_ = QTextCursor(block);
    if (!popup)
        return;
    const QRectF caret = editor_->positionToRectangle(editor_->cursorPosition());
    popup->setProperty("visible", true);
    popup->setProperty("x", 0);
    popup->setProperty("width", editor_->width());
    const int height = popup->property("height").toInt();
    // The popup sits 2 above the caret. With caret.y 300, height 120 and scroll 200, y is 178, and
    // 178 - 200 < 0, so it goes below: 300 + caret height 20 + 5 = 325.
    qreal y = caret.y() - height - 2;
    // No room above the caret in the visible part: below it.
    if (y - ScrollOffset(editor_) < 0)
        y = caret.y() + caret.height() + 5;
    popup->setProperty("y", y);
    // The block's markdown, trimmed, is handed to the popup as its formula text.
    popup->setProperty("latex", markdown.trimmed());
}

// --- Position actions ---------------------------------------------------------

QTextCursor MEventContext::cursorAtPoint(int x, int y, bool blockStart)
{
    const int position = silk::documentHitTest(editor_, QPointF(x, y));
    if (position < 0)
        return QTextCursor();
    const QTextBlock block = document_->findBlock(position);
    if (!block.isValid())
        return QTextCursor();
    QTextCursor cursor(document_);
    // At a block's start, charFormat reads the block's first character, so "image" means the block
    // opens with a picture. Table actions pass false to get the exact cell under the point.
    cursor.setPosition(blockStart ? block.position() : position);
    return cursor;
}

QString MEventContext::getPositionTextType(int x, int y)
{
    const QTextCursor cursor = cursorAtPoint(x, y, true);
    if (cursor.isNull())
        return QStringLiteral("none");
    // The checks run in order, so a picture at the start of a table cell or list item reports
    // "image", and a list inside a table reports "table".
    if (cursor.charFormat().isImageFormat())
        return QStringLiteral("image");
    if (cursor.currentTable())
        return QStringLiteral("table");
    if (cursor.block().textList())
        return QStringLiteral("list");
    return QStringLiteral("text");
}

QTextImageFormat MEventContext::imageAtPoint(int x, int y)
{
    const QTextCursor cursor = cursorAtPoint(x, y, true);
    return cursor.isNull() ? QTextImageFormat() : cursor.charFormat().toImageFormat();
}

bool MEventContext::copyImage(int x, int y)
{
    const QTextImageFormat image = imageAtPoint(x, y);
    if (!image.isValid())
        return false;
    const QImage picture = silk::documentImage(document_, image.name());
    // The result is true once a picture format is found, even when its resource does not decode.
    // In that case the clipboard is left as it was.
    if (!picture.isNull())
        QGuiApplication::clipboard()->setImage(picture, QClipboard::Clipboard);
    return true;
}

bool MEventContext::copyImageMarkdown(int x, int y)
{
    const QTextImageFormat image = imageAtPoint(x, y);
    if (!image.isValid())
        return false;
    // For example, tooltip "cat" and name "img/cat.png" give "![cat](img/cat.png)". The tooltip
    // serves as alt text and the resource name as URL.
    QGuiApplication::clipboard()->setText(
        QStringLiteral("![%1](%2)").arg(image.toolTip(), image.name()), QClipboard::Clipboard);
    return true;
}

bool MEventContext::copyImageUrl(int x, int y)
{
    const QTextImageFormat image = imageAtPoint(x, y);
    if (!image.isValid())
        return false;
    QGuiApplication::clipboard()->setText(image.name(), QClipboard::Clipboard);
    return true;
}

QTextTable *MEventContext::tableAtPoint(int x, int y, QTextCursor *cursor)
{
    *cursor = cursorAtPoint(x, y, false);
    return cursor->isNull() ? nullptr : cursor->currentTable();
}

bool MEventContext::copyTableMarkdown(int x, int y)
{
    QTextCursor cursor;
    const QTextTable *table = tableAtPoint(x, y, &cursor);
    if (!table)
        return false;
    // The table is exported as an HTML fragment, then converted to markdown, so the copy matches
    // what a save would write.
    MTextHtmlExporter exporter(document_);
    exporter.emitTable(table);
    const QString markdown = htmlFragmentToMarkdown(exporter.trimmedHtml()).trimmed();
    QGuiApplication::clipboard()->setText(markdown, QClipboard::Clipboard);
    return true;
}

// A row or column inserted or removed at the cell under the point; `after`
// inserts after the cell's instead of at it.
bool MEventContext::changeTable(int x, int y, TableChange change, int after)
{
    QTextCursor cursor;
    QTextTable *table = tableAtPoint(x, y, &cursor);
    if (!table)
        return false;
    // The cell holding the hit position; a position outside any cell returns false.
    const QTextTableCell cell = table->cellAt(cursor);
    if (!cell.isValid())
        return false;
    switch (change) {
    case TableChange::InsertRow:
        // With after 0 the new row takes the cell's row and pushes it down; with 1 it goes below.
        // For a cell in row 2, after 1 inserts at row 3. The remove cases ignore `after`.
        table->insertRows(cell.row() + after, 1);
        break;
    case TableChange::InsertColumn:
        table->insertColumns(cell.column() + after, 1);
        break;
    case TableChange::RemoveRow:
        table->removeRows(cell.row(), 1);
        break;
    case TableChange::RemoveColumn:
        table->removeColumns(cell.column(), 1);
        break;
    }
    return true;
}

bool MEventContext::insertTableColumnLeft(int x, int y)
{
    return changeTable(x, y, TableChange::InsertColumn, 0);
}

bool MEventContext::insertTableColumnRight(int x, int y)
{
    return changeTable(x, y, TableChange::InsertColumn, 1);
}

bool MEventContext::insertTableRowUp(int x, int y)
{
    return changeTable(x, y, TableChange::InsertRow, 0);
}

bool MEventContext::insertTableRowDown(int x, int y)
{
    return changeTable(x, y, TableChange::InsertRow, 1);
}

bool MEventContext::removeColumn(int x, int y)
{
    return changeTable(x, y, TableChange::RemoveColumn, 0);
}

bool MEventContext::removeRow(int x, int y)
{
    return changeTable(x, y, TableChange::RemoveRow, 0);
}

bool MEventContext::removeTable(int x, int y)
{
    QTextCursor cursor;
    const QTextTable *table = tableAtPoint(x, y, &cursor);
    if (!table)
        return false;
    // The blocks around the table go with it; at the document's edges the
    // range stops there.
    const int last = document_->characterCount() - 1;
    // For a table spanning 10..40 in a 100-character document, the range is 9..41: one position
    // before and after, taking the neighbouring block separators. A table at the very start clamps
    // `from` to 0.
    const int from = std::clamp(table->firstPosition() - 1, 0, last);
    const int to = std::clamp(table->lastPosition() + 1, 0, last);
    const int before = document_->characterCount();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // Success is judged by the character count, so a range that removes nothing reports false.
    return document_->characterCount() < before;
}
