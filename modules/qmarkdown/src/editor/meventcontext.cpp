#include "meventcontext.h"

#include "basetextedit.h"
#include "codeeditorai.h"
#include "export/mtexthtmlexporter.h"
#include "h2m/htmltomarkdown.h"
#include "mblockdata.h"
#include "meventfilter.h"
#include "render/mnode.h"
#include "render/mrenderertree.h"
#include "textformat/mtextformatproperty.h"
#include "theme/mtheme.h"
#include "typedconstructs.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>

namespace {

const QChar kLineSeparator(0x2028);
const QChar kIdeographicSpace(0x3000);

// White space off the start and line ends off the end; the ideographic
// space, which Chinese text indents paragraphs with, stays. Spaces at the
// end stay as well: the save writes a paragraph's trailing space, and the
// source must save as the rendered block did. `offset` follows the text.
QString TrimKeepingIdeographicSpace(const QString &text, int *offset)
{
    auto blank = [](QChar c) { return c.isSpace() && c != kIdeographicSpace; };
    auto lineEnd = [](QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); };
    int from = 0;
    int to = text.size();
    while (from < to && blank(text.at(from)))
        ++from;
    while (to > from && lineEnd(text.at(to - 1)))
        --to;
    if (offset)
        *offset = std::clamp(*offset - from, 0, to - from);
    return text.mid(from, to - from);
}

int TrailingSpaces(const QString &text)
{
    int n = 0;
    while (n < text.size() && text.at(text.size() - 1 - n) == QLatin1Char(' '))
        ++n;
    return n;
}

bool IsFormula(const QString &markdown)
{
    return markdown.contains(QLatin1Char('\n')) && markdown.contains(QLatin1String("$$"));
}

// A rendered display formula: what the save writes as "$$x$$" on one line.
bool HoldsDisplayFormula(const QTextBlock &block)
{
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (format.boolProperty(silk::MathImageProperty)
            && format.stringProperty(silk::MathTypeProperty) == QLatin1String("block"))
            return true;
    }
    return false;
}

// One block; a cell's text is written as the save writes it in its cell.
int ConversionFlags(const QTextBlock &block)
{
    const QTextTable *table = QTextCursor(block).currentTable();
    if (!table)
        return 1;
    const bool header = table->cellAt(block.position()).row() == 0;
    return 1 | kH2MCellBlock | (header ? kH2MHeaderCellBlock : 0);
}

MNode *FindNode(MNode *node, int type)
{
    if (node->type() == type)
        return node;
    for (MNode *child : node->children()) {
        if (MNode *found = FindNode(child, type))
            return found;
    }
    return nullptr;
}

// A cell's text as a tree of one paragraph holding its inline content. The
// text is parsed as the only cell of a table's body, as the page's parser
// reads a cell: "# one" or "- x" there starts no block. Bars the text leaves
// unescaped would split the cell, so they are escaped first.
MNode *CellTextTree(const QString &text)
{
    const QByteArray table
        = (QStringLiteral("| |\n| --- |\n| ") + markdownCellText(text, false) + QStringLiteral(" |\n"))
              .toUtf8();
    MNode *parsed = markdownToNodeTree(table.constData(), static_cast<size_t>(table.size()));
    auto *root = new MNode;
    auto *paragraph = new MNode;
    paragraph->setType(MNodeParagraph);
    paragraph->setTag("p");
    root->appendChild(paragraph);
    if (MNode *cell = FindNode(parsed, MNodeTableCell)) {
        for (MNode *child : cell->takeChildren())
            paragraph->appendChild(child);
    }
    freeNodeTree(parsed);
    return root;
}

bool IsPlainReturn(const QKeyEvent *event)
{
    const bool key = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    return key && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The cells of a typed table row: the text between its unescaped bars,
// without the bars that open and close the line.
QStringList RowCells(const QString &line)
{
    QString text = line.trimmed();
    if (text.startsWith(QLatin1Char('|')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char('|')) && !text.endsWith(QLatin1String("\\|")))
        text.chop(1);
    QStringList cells;
    QString cell;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size()) {
            cell += text.mid(i, 2);
            ++i;
        } else if (text.at(i) == QLatin1Char('|')) {
            cells << cell.trimmed();
            cell.clear();
        } else {
            cell += text.at(i);
        }
    }
    cells << cell.trimmed();
    return cells;
}

bool LeavesSourceAlone(const QKeyEvent *event)
{
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    return event->key() == Qt::Key_Escape
        || (control && (event->key() == Qt::Key_Z || event->key() == Qt::Key_Y));
}

void MarkRendered(QTextDocument *document, int first, int last)
{
    for (QTextBlock block = document->findBlockByNumber(first); block.isValid() && block.blockNumber() <= last;
         block = block.next()) {
        if (auto *data = dynamic_cast<MBlockData *>(block.userData()))
            data->state = MBlockData::Rendered;
    }
}

// The line's text and its source mark go; a cursor in the emptied line.
QTextCursor EmptySourceLine(const QTextBlock &line)
{
    QTextCursor cursor(line);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    QTextBlockFormat format = cursor.blockFormat();
    format.clearProperty(silk::SourceBlockProperty);
    cursor.setBlockFormat(format);
    return cursor;
}

// One undo step of the context's own: an edit block on the document, with
// the editor's undo history held, since a picture answered at once from the
// cache would otherwise clear that history half-way through the step.
class EditStep
{
public:
    enum Join { NewStep, JoinPrevious };
    EditStep(QTextDocument *document, BaseTextEdit *editor, Join join = NewStep)
        : cursor_(document)
        , editor_(editor)
    {
        editor_->holdUndoHistory();
        if (join == JoinPrevious)
            cursor_.joinPreviousEditBlock();
        else
            cursor_.beginEditBlock();
    }
    ~EditStep()
    {
        cursor_.endEditBlock();
        editor_->releaseUndoHistory();
    }
    EditStep(const EditStep &) = delete;
    EditStep &operator=(const EditStep &) = delete;

private:
    QTextCursor cursor_;
    BaseTextEdit *editor_;
};

} // namespace

MEventContext::MEventContext(QTextDocument *document, BaseTextEdit *editor)
    : document_(document)
    , editor_(editor)
    , codeAids_(std::make_shared<silk::CodeEditorAI>())
    , typed_(std::make_unique<TypedConstructs>(document, editor))
{
    filters_.append(new MEventImageFilter);
    for (MEventFilter *filter : qAsConst(filters_))
        filter->setEditor(editor);
}

MEventContext::~MEventContext()
{
    qDeleteAll(filters_);
}

void MEventContext::onTextChanged(int) { }

void MEventContext::onTextInput(int position, QString)
{
    typed_->onTextTyped(position);
}

void MEventContext::onMousePress(int) { }

void MEventContext::onMouseMoveEvent(QMouseEvent *) { }

void MEventContext::onKeyRelease(int) { }

QTextCursor MEventContext::cursorAt(int position)
{
    QTextCursor cursor(document_);
    cursor.setPosition(std::clamp(position, 0, document_->characterCount() - 1));
    return cursor;
}

bool MEventContext::hasSelection() const
{
    return editor_->selectionStart() != editor_->selectionEnd();
}

QTextBlock MEventContext::sourceBlock() const
{
    return hasSourceBlock() ? sourceCursor_.block() : QTextBlock();
}

QTextBlock MEventContext::formulaBlock() const
{
    return formulaCursor_.isNull() ? QTextBlock() : formulaCursor_.block();
}

bool MEventContext::isInCodeBlock(const QTextBlock &block)
{
    if (!block.isValid())
        return false;
    const QTextFrame *frame = QTextCursor(block).currentFrame();
    return frame
        && frame->frameFormat().stringProperty(silk::FrameTypeProperty)
        == QLatin1String("blockcode");
}

bool MEventContext::isSourceBlock(const QTextBlock &block)
{
    return block.isValid() && block.blockFormat().boolProperty(silk::SourceBlockProperty);
}

// --- Switching blocks ---------------------------------------------------------

void MEventContext::onBlockEnter(int position)
{
    if (hasSelection()) {
        qDebug() << "[MEventContext] onBlockEnter has selection:" << position
                 << editor_->selectionStart() << editor_->selectionEnd();
        return;
    }
    if (editor_->getLoadingObject() > 0)
        return;
    const QTextBlock block = cursorAt(position).block();
    if (!block.isValid())
        return;
    if (hasSourceBlock() && block == sourceBlock()) {
        // Text typed at the end went in before the mark.
        sourceCursor_.movePosition(QTextCursor::EndOfBlock);
        return;
    }
    const EditStep step(document_, editor_);
    // The entered block moves by what rendering the one before changed.
    QTextCursor entered(block);
    const int offset = position - block.position();
    renderSourceBlock();
    const QTextBlock now = entered.block();
    showBlockSource(now, now.position() + offset);
    sourceEntryPosition_ = position;
    // The mark stands at the block's end and stays before what is inserted
    // there: a Return at the end (or typed into a block entered empty) would
    // carry a mark at the start into the block it opened, and a block opened
    // above would take a mark kept at the start; either way the block left
    // would never be rendered.
    sourceCursor_ = QTextCursor(now);
    sourceCursor_.movePosition(QTextCursor::EndOfBlock);
    sourceCursor_.setKeepPositionOnInsert(true);
}

void MEventContext::renderSourceBlock()
{
    if (!hasSourceBlock())
        return;
    const QTextBlock block = sourceBlock();
    sourceEntryPosition_ = -1;
    sourceCursor_ = QTextCursor();
    switch (typed_->onLeave(block)) {
    case TypedConstructs::Leave::KeepSource:
        return;
    case TypedConstructs::Leave::RenderRun:
        renderRun(block);
        return;
    case TypedConstructs::Leave::Render:
        renderBlock(block);
        return;
    }
}

void MEventContext::renderRun(const QTextBlock &last)
{
    const QTextBlock first = typed_->runStart(last);
    if (QTextTable *table = QTextCursor(first).currentTable()) {
        appendTableRow(table, last);
        return;
    }
    QString markdown;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        markdown += block.text() + QLatin1Char('\n');
        if (block == last)
            break;
    }
    QTextCursor cursor(first);
    cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    renderFrameInPlace(&cursor, markdown);
}

// Markdown that makes a frame (a quote, code, a table) or a display formula
// is rendered as a page is: the snippet path keeps to the one block it
// replaces. The empty block the frame leaves after it goes when a block
// follows it anyway.
void MEventContext::renderFrameInPlace(QTextCursor *cursor, const QString &markdown)
{
    QTextBlockFormat format = MTheme::markdownBlockFormat();
    cursor->setBlockFormat(format);
    cursor->setBlockCharFormat(MTheme::markdownCharFormat());
    const int first = cursor->blockNumber();
    insertRendered(cursor, markdown, true);
    TypedConstructs::pullNextBlockInto(cursor->block());
    // The run's first line kept the block, and with it the state of a line
    // shown as source.
    MarkRendered(document_, first, cursor->blockNumber());
}

// The row's cells are rendered as cells are; its line goes, and with it the
// empty line a Return opened under it.
void MEventContext::appendTableRow(QTextTable *table, const QTextBlock &line)
{
    const int row = table->rows();
    table->appendRows(1);
    fillTableRow(table, row, RowCells(line.text()));
    QTextCursor cursor = EmptySourceLine(line);
    const QTextBlock opened = cursor.block().next();
    if (opened.isValid() && opened.length() == 1) {
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.deleteChar();
    }
}

void MEventContext::fillTableRow(QTextTable *table, int row, const QStringList &cells)
{
    for (int column = 0; column < std::min(int(cells.size()), table->columns()); ++column) {
        if (cells.at(column).isEmpty())
            continue;
        QTextCursor cell = table->cellAt(row, column).firstCursorPosition();
        insertNodeTreeSnippet(editor_->currentTextId(), editor_, &cell, CellTextTree(cells.at(column)));
    }
}

// A row typed with its bars into the first cell of an empty row, as under
// a table, is spread over the row's cells.
bool MEventContext::spreadTypedRow(QTextTable *table, const QTextBlock &block)
{
    const QTextTableCell cell = table->cellAt(block.position());
    if (cell.column() != 0 || !block.text().trimmed().startsWith(QLatin1Char('|')))
        return false;
    for (int column = 1; column < table->columns(); ++column) {
        const QTextTableCell other = table->cellAt(cell.row(), column);
        if (other.firstPosition() != other.lastPosition())
            return false;
    }
    const QStringList cells = RowCells(block.text());
    const QTextCursor cursor = EmptySourceLine(block);
    MarkRendered(document_, cursor.blockNumber(), cursor.blockNumber());
    fillTableRow(table, cell.row(), cells);
    return true;
}

void MEventContext::showBlockSource(const QTextBlock &block, int position)
{
    if (!block.isValid() || isInCodeBlock(block))
        return;
    // Already markdown (a block split off a source block, or restored by
    // undo): only the bookkeeping changes.
    if (isSourceBlock(block) || block.text().isEmpty()) {
        if (block.text().isEmpty())
            resetBlockFormat(block, QString());
        markBlockSource(block);
        return;
    }
    // A caret at the end of the line stays at the end of its source, after
    // the closing marks of a span that ends there.
    const bool atEnd = position == block.position() + block.length() - 1;
    int mapped = position;
    const QString raw = blockToMarkdown(block, &mapped);
    int offset = mapped - block.position();
    const QString markdown = TrimKeepingIdeographicSpace(raw, &offset);
    if (atEnd)
        offset = markdown.size();
    if (IsFormula(markdown) || HoldsDisplayFormula(block)) {
        showMathPopup(block, position);
        return;
    }
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    resetBlockFormat(block, markdown);
    QString text = markdown;
    cursor.insertText(text.replace(QLatin1Char('\n'), kLineSeparator), MTheme::markdownCharFormat());
    markBlockSource(block);
    editor_->setCursorPosition(block.position() + offset);
}

QString MEventContext::blockToMarkdown(const QTextBlock &block, int *position)
{
    MTextHtmlExporter exporter(document_);
    exporter.emitBlock(block);
    int mark = position ? *position - block.position() : 0;
    const QString markdown = htmlToMarkdown(exporter.trimmedHtml(), &mark, ConversionFlags(block));
    if (position)
        *position = block.position() + mark;
    return markdown;
}

void MEventContext::resetBlockFormat(const QTextBlock &block, const QString &markdown)
{
    QTextCursor cursor(block);
    if (block.textList() || cursor.currentTable())
        return;
    const QTextBlockFormat old = block.blockFormat();
    QTextBlockFormat format = MTheme::markdownBlockFormat();
    // An empty block is a paragraph to type in, also when it was split off
    // the end of a heading.
    format.setHeadingLevel(markdown.isEmpty() ? 0 : old.headingLevel());
    // A later paragraph of a list item stands at the item's indent: losing
    // it would move the paragraph out of the list.
    format.setIndent(old.indent());
    if (!(old.headingLevel() != 0 && markdown.startsWith(QLatin1Char('#'))))
        cursor.setBlockFormat(format);
    cursor.setBlockCharFormat(MTheme::markdownCharFormat());
}

void MEventContext::markBlockSource(const QTextBlock &block)
{
    if (!block.isValid()) {
        qWarning() << "[MEventContext] block is invalid";
        return;
    }
    QTextBlock target = block;
    if (!target.userData())
        target.setUserData(new MBlockData);
    static_cast<MBlockData *>(target.userData())->state = MBlockData::Source;
    if (!isSourceBlock(block)) {
        QTextBlockFormat mark;
        mark.setProperty(silk::SourceBlockProperty, true);
        QTextCursor(block).mergeBlockFormat(mark);
    }
}

void MEventContext::renderBlock(const QTextBlock &block)
{
    if (!isSourceBlock(block) || block.text().isEmpty() || isInCodeBlock(block))
        return;
    const int listLevel = TypedConstructs::typedListLevel(block.text());
    const int start = block.position();
    QTextCursor cursor(block);
    if (QTextTable *table = cursor.currentTable(); table && spreadTypedRow(table, block))
        return;
    static const QRegularExpression headingMarker(QStringLiteral("^#+ "));
    QTextBlockFormat format = block.blockFormat();
    if (format.headingLevel() != 0 && !headingMarker.match(block.text()).hasMatch()) {
        format.setHeadingLevel(0);
        cursor.setBlockFormat(format);
    }
    int none = 0;
    const QString markdown = TrimKeepingIdeographicSpace(blockToMarkdown(block, nullptr), &none);
    if (IsFormula(markdown)) {
        if (QObject *popup = findObject("popup_math"))
            popup->setProperty("visible", false);
        formulaCursor_ = QTextCursor(block);
        return;
    }
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    if (TypedConstructs::makesFrame(markdown) && !cursor.currentTable()) {
        renderFrameInPlace(&cursor, markdown);
        return;
    }
    format = cursor.blockFormat();
    format.clearProperty(silk::SourceBlockProperty);
    cursor.setBlockFormat(format);
    if (cursor.currentTable())
        insertNodeTreeSnippet(editor_->currentTextId(), editor_, &cursor, CellTextTree(markdown));
    else
        insertMarkdownSnippet(editor_->currentTextId(), editor_, &cursor, markdown);
    // The snippet drops the spaces ending the text; the block had them.
    const int spaces = TrailingSpaces(markdown);
    if (spaces > 0)
        cursor.insertText(QString(spaces, QLatin1Char(' ')));
    // The snippet's cursor may end after the item; the item starts where
    // the block did.
    typed_->joinList(document_->findBlock(start), listLevel);
    QTextBlock rendered = cursor.block();
    if (!rendered.isValid()) {
        qWarning() << "[MEventContext] block is invalid";
        return;
    }
    if (!rendered.userData()) {
        qWarning() << "[MEventContext] block MBlockData is null";
        return;
    }
    static_cast<MBlockData *>(rendered.userData())->state = MBlockData::Rendered;
}

// --- Read mode and reset ---------------------------------------------------

void MEventContext::enterRead()
{
    editor_->setFocus(false);
    if (hasSelection()) {
        qDebug() << "[enterRead]select text length:"
                 << editor_->selectionEnd() - editor_->selectionStart();
        return;
    }
    const int loading = editor_->getLoadingObject();
    if (loading >= 1) {
        qWarning() << "[enterRead]getLoadingObject:" << loading;
        return;
    }
    const EditStep step(document_, editor_);
    renderSourceBlock();
}

void MEventContext::showSelectionSource(int start, int end)
{
    const QTextBlock block = cursorAt(start).block();
    if (start == end || !block.isValid() || cursorAt(end).block() != block || isSourceBlock(block)
        || isInCodeBlock(block))
        return;
    int sourceStart = start;
    int sourceEnd = end;
    blockToMarkdown(block, &sourceStart);
    blockToMarkdown(block, &sourceEnd);
    // Follows the selection while the block shown as source before is
    // rendered again.
    QTextCursor selection = cursorAt(start);
    selection.setPosition(end, QTextCursor::KeepAnchor);
    editor_->setCursorPosition(start);
    onBlockEnter(start);
    if (!isSourceBlock(selection.block())) {
        editor_->select(selection.selectionStart(), selection.selectionEnd());
        return;
    }
    const int caret = editor_->cursorPosition();
    editor_->select(caret, caret + sourceEnd - sourceStart);
}

void MEventContext::reset()
{
    sourceEntryPosition_ = -1;
    sourceCursor_ = QTextCursor();
    formulaCursor_ = QTextCursor();
}

// --- Keys and mouse ---------------------------------------------------------

void MEventContext::preKeyPress(QKeyEvent *event, int position)
{
    // A key in a block never entered (a new page's first, the caret set
    // from outside) enters it first: what it types is source.
    if (!hasSourceBlock() && !LeavesSourceAlone(event)) {
        onBlockEnter(position);
        position = editor_->cursorPosition();
    }
    const QTextBlock block = cursorAt(position).block();
    QTextCursor cursor(block);
    const bool tab = event->key() == Qt::Key_Tab && event->modifiers() == Qt::NoModifier;
    const bool backtab = event->key() == Qt::Key_Backtab;
    if (cursor.currentTable() && (tab || backtab)) {
        cursor.movePosition(tab ? QTextCursor::NextCell : QTextCursor::PreviousCell);
        editor_->setCursorPosition(cursor.position());
        event->accept();
        return;
    }
    if ((tab || backtab) && !hasSelection()) {
        const EditStep step(document_, editor_);
        if (typed_->shiftItem(position, tab)) {
            event->accept();
            return;
        }
    }
    if (IsPlainReturn(event) && !hasSelection()) {
        // The text before the caret stays in the block left, which is
        // rendered: the mark stays with it.
        if (hasSourceBlock() && block == sourceBlock())
            sourceCursor_.setPosition(position);
        const EditStep step(document_, editor_);
        if (typed_->takeReturn(position)) {
            event->accept();
            onBlockEnter(editor_->cursorPosition());
            return;
        }
    }
    if (isInCodeBlock(block))
        codeAids_->preKeyPress(editor_, event, document_, block, position);
}

void MEventContext::postKeyPress(QKeyEvent *event, int position)
{
    if (LeavesSourceAlone(event))
        return;
    onBlockEnter(position);
    if (IsPlainReturn(event)) {
        const EditStep step(document_, editor_);
        typed_->continueAfterReturn(editor_->cursorPosition());
        onBlockEnter(editor_->cursorPosition());
    }
    // Switching may have moved the caret's text; the editor's caret follows.
    const int caret = editor_->cursorPosition();
    const QTextBlock block = cursorAt(caret).block();
    if (isInCodeBlock(block))
        codeAids_->postKeyPress(editor_, event, document_, block, caret);
}

void MEventContext::onMouseRelease(QMouseEvent *event, int position)
{
    if (hasSelection())
        return;
    for (MEventFilter *filter : qAsConst(filters_)) {
        if (filter->onMouseRelease(event->x(), event->y(), position))
            return;
    }
    onBlockEnter(position);
}

// --- Text entry -------------------------------------------------------------

void MEventContext::insertRendered(QTextCursor *cursor, const QString &markdown, bool deletePrevious)
{
    MRendererTreeOptions options;
    options.deferTasks = false;
    options.deletePrevious = deletePrevious;
    const int first = cursor->block().blockNumber();
    silk::MRendererTree *tree
        = insertMarkdown(editor_->currentTextId(), editor_, cursor, markdown, options);
    tree->destroy();
    clearSourceMarks(document_, first + 1, cursor->block().blockNumber());
}

void MEventContext::clearSourceMarks(QTextDocument *document, int first, int last)
{
    for (QTextBlock block = document->findBlockByNumber(first);
         block.isValid() && block.blockNumber() <= last; block = block.next()) {
        if (!isSourceBlock(block))
            continue;
        QTextBlockFormat format = block.blockFormat();
        format.clearProperty(silk::SourceBlockProperty);
        QTextCursor(block).setBlockFormat(format);
    }
}

void MEventContext::insertText(int position, QString text)
{
    enterRead();
    QTextCursor cursor = cursorAt(position);
    if (isInCodeBlock(cursor.block()) || !text.contains(QLatin1Char('\n'))) {
        cursor.insertText(text);
        return;
    }
    insertRendered(&cursor, text, true);
}

void MEventContext::appendText(QString text)
{
    const QTextBlock last = document_->lastBlock();
    insertText(last.position() + last.length() - 1, std::move(text));
}

void MEventContext::setText(QString text)
{
    reset();
    document_->clear();
    insertText(0, std::move(text));
}

void MEventContext::pasteText(QString text)
{
    QTextCursor cursor = cursorAt(editor_->cursorPosition());
    if (isInCodeBlock(cursor.block())) {
        cursor.setCharFormat(MTheme::codeCharFormat());
        cursor.insertText(text);
        return;
    }
    if (!text.contains(QLatin1Char('\n'))) {
        cursor.insertText(text);
        return;
    }
    QString tail;
    {
        const EditStep step(document_, editor_);
        tail = takeSourceAround(&cursor, &text);
        insertRendered(&cursor, text, true);
        editor_->setCursorPosition(cursor.position());
    }
    // The document places the frames the paste made when its edit block
    // ends: the caret's block is entered after that, in the same undo step.
    const EditStep join(document_, editor_, EditStep::JoinPrevious);
    onBlockEnter(editor_->cursorPosition());
    // The source after the caret goes into the block the caret ended in,
    // shown as source now, so it stays markdown.
    if (!tail.isEmpty()) {
        const int caret = editor_->cursorPosition();
        QString rest = tail;
        cursorAt(caret).insertText(rest.replace(QLatin1Char('\n'), kLineSeparator), MTheme::markdownCharFormat());
        editor_->setCursorPosition(caret);
    }
}

// Lines pasted into the block shown as source join its markdown: the source
// before the cursor is put in front of the text, so that both are rendered
// as one; the block is emptied and is no source any more. Returns the
// source after the cursor. Any other block is left alone.
QString MEventContext::takeSourceAround(QTextCursor *cursor, QString *text)
{
    const QTextBlock block = cursor->block();
    if (!isSourceBlock(block))
        return QString();
    QString source = block.text();
    source.replace(kLineSeparator, QLatin1Char('\n'));
    const int offset = cursor->position() - block.position();
    text->prepend(source.left(offset));
    cursor->setPosition(block.position());
    cursor->movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor->removeSelectedText();
    clearSourceMarks(document_, block.blockNumber(), block.blockNumber());
    if (hasSourceBlock() && sourceBlock() == block) {
        sourceEntryPosition_ = -1;
        sourceCursor_ = QTextCursor();
    }
    return source.mid(offset);
}

void MEventContext::replaceMathBlock(QString latex)
{
    const QTextBlock block = formulaBlock();
    // The popup may have stayed open while the page changed: only a block
    // that still holds a formula is replaced.
    if (!block.isValid()
        || !(HoldsDisplayFormula(block) || IsFormula(blockToMarkdown(block, nullptr).trimmed()))) {
        qWarning() << "[MEventContext] the formula block is gone; nothing replaced";
        return;
    }
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    const EditStep step(document_, editor_);
    cursor.removeSelectedText();
    insertRendered(&cursor, latex, true);
}

namespace {

// Breadth first within each parent, as findChild() searches, but past the
// document: its frames and lists, thousands on a long page, are its children,
// and this runs on every caret move.
QObject *findNamedOutsideDocuments(const QObject *parent, const QString &name)
{
    const QObjectList &children = parent->children();
    for (QObject *child : children) {
        if (child->objectName() == name)
            return child;
    }
    for (QObject *child : children) {
        if (qobject_cast<QTextDocument *>(child))
            continue;
        if (QObject *found = findNamedOutsideDocuments(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

QObject *MEventContext::findObject(const char *name) const
{
    return findNamedOutsideDocuments(editor_, QLatin1String(name));
}
