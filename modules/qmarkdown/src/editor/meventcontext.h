#pragma once

// The markdown editor's block event context. The editor shows a page as
// formatted text, but the block under the caret is edited as markdown: when
// the caret enters a block, its content is replaced by its markdown source
// (marked SourceBlockProperty, so that a save writes it as typed); when the
// caret leaves it, or the editor enters read mode, the source is rendered
// again. Formula blocks are edited in the formula popup instead, code blocks
// as they are (with the code aids of silk::CodeEditorAI), and tables get
// cell navigation and row and column commands. The context also places the
// code, formula and picture popups the page declares ("popup_code",
// "popup_math", "popup_image"); missing popups are skipped.
//
// Markdown typed line by line becomes the construct it spells: the lines of
// a list, a quote, a code fence, a display formula or a table are tied
// together by TypedConstructs as they are left or ended with Return.
//
// Showing a block as source and rendering it again leaves the page's
// markdown as it was, and each switch is one undo step. Blocks are not
// switched while text is selected or the page's pictures are loading.
//
// GUI thread only; owned by its editor, which forwards its key, mouse and
// text events here.

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFormat>

#include <memory>

class BaseTextEdit;
class MEventFilter;
class TypedConstructs;
class QKeyEvent;
class QMouseEvent;
class QTextDocument;
class QTextTable;

namespace silk {
class CodeEditorAI;
}

class MEventContext
{
public:
    MEventContext(QTextDocument *document, BaseTextEdit *editor);
    virtual ~MEventContext();
    MEventContext(const MEventContext &) = delete;
    MEventContext &operator=(const MEventContext &) = delete;

    // After every text change, with the caret position; nothing to do.
    virtual void onTextChanged(int position);
    // After committed text input: a list or quote marker typed where one
    // is shown already goes.
    virtual void onTextInput(int position, QString text);
    // Before the editor's key handling: Tab and Backtab move between table
    // cells (and accept the event); in a code block the code aids run.
    virtual void preKeyPress(QKeyEvent *event, int position);
    // After it, with the caret: a caret that moved into another block
    // switches blocks (not for Ctrl+Z, Ctrl+Y, Escape); then the code aids.
    virtual void postKeyPress(QKeyEvent *event, int position);
    virtual void onMousePress(int position);
    virtual void onMouseMoveEvent(QMouseEvent *event);
    // A click: the filters first (a picture click opens the picture), else
    // the caret's block is entered.
    virtual void onMouseRelease(QMouseEvent *event, int position);
    // The caret entered the block at position: the block shown as source
    // before is rendered again and this one shown as source, as one undo
    // step. Nothing happens with a selection or while pictures load.
    virtual void onBlockEnter(int position);
    virtual void onKeyRelease(int position);
    // A cursor on the document at position, clamped to the document.
    virtual QTextCursor cursorAt(int position);

    // Read mode: drops the focus and renders the source block again.
    void enterRead();
    // Forgets the source block (the page loader, around a load).
    void reset();
    // A selection [start, end) made in one rendered block (a mouse drag
    // does not switch blocks): the block is shown as source with the same
    // text selected there, so that an edit of the selection edits markdown.
    // Any other selection is left as it is.
    void showSelectionSource(int start, int end);

    // Text entry for the page loader and scripts: one line (or any text in a
    // code block) as plain text, several lines rendered as markdown.
    void insertText(int position, QString text);
    void appendText(QString text);
    // Replaces the whole page.
    void setText(QString text);
    // The clipboard text of a paste, at the caret; several lines outside
    // code are rendered, then the caret's block is shown as source.
    void pasteText(QString text);
    // The formula popup's confirmed text replaces the formula it was opened
    // on, when that block still holds a formula.
    void replaceMathBlock(QString latex);

    // True when the block stands in a fenced code block's frame.
    static bool isInCodeBlock(const QTextBlock &block);
    // The mouse at (x, y) in item coordinates (the shell forwards global
    // moves): code popup and picture popup.
    void onMouseMove(int x, int y);
    // On every caret move.
    void updateCodeBlockPopupAtCursor();
    // (x, y) in item coordinates.
    void updateCodeBlockPopup(const QTextBlock &block, int x, int y);
    // `rect` in document coordinates.
    void showCodeBlockPopup(int framePosition, const QRectF &rect);
    void hideCodeBlockPopup();
    void showMathPopup(const QTextBlock &block, int position);

    // Position actions for scripts, each at a point in item coordinates.
    // "image", "table", "list", "text", or "none" for no block.
    QString getPositionTextType(int x, int y);
    bool copyImage(int x, int y);
    bool copyImageMarkdown(int x, int y);
    bool copyImageUrl(int x, int y);
    bool copyTableMarkdown(int x, int y);
    bool insertTableColumnLeft(int x, int y);
    bool insertTableColumnRight(int x, int y);
    bool insertTableRowUp(int x, int y);
    bool insertTableRowDown(int x, int y);
    bool removeColumn(int x, int y);
    bool removeRow(int x, int y);
    // Removes the table with the block before and after it; true only when
    // something was removed.
    bool removeTable(int x, int y);

    // The block shown as source, when one is.
    bool hasSourceBlock() const { return sourceEntryPosition_ != -1; }
    QTextBlock sourceBlock() const;
    // The block the formula popup was opened on (invalid when none).
    QTextBlock formulaBlock() const;

    void showBlockSource(const QTextBlock &block, int position);
    void renderBlock(const QTextBlock &block);
    // The block's markdown; `position` (may be null) is moved from the
    // document into the markdown.
    QString blockToMarkdown(const QTextBlock &block, int *position);
    void resetBlockFormat(const QTextBlock &block, const QString &markdown);
    void markBlockSource(const QTextBlock &block);
    // True when the block carries the source mark.
    static bool isSourceBlock(const QTextBlock &block);
    // Clears the source mark of blocks first..last (block numbers) that a
    // markdown insertion made: a block inherits the format of the one it
    // was split from, but rendered content is no source.
    static void clearSourceMarks(QTextDocument *document, int first, int last);

private:
    bool hasSelection() const;
    void renderSourceBlock();
    // Renders the source lines that `last` ends as one construct.
    void renderRun(const QTextBlock &last);
    void appendTableRow(QTextTable *table, const QTextBlock &line);
    // Each cell's text rendered into its cell of the row.
    void fillTableRow(QTextTable *table, int row, const QStringList &cells);
    bool spreadTypedRow(QTextTable *table, const QTextBlock &block);
    void renderFrameInPlace(QTextCursor *cursor, const QString &markdown);
    void insertRendered(QTextCursor *cursor, const QString &markdown, bool deletePrevious);
    QString takeSourceAround(QTextCursor *cursor, QString *text);
    QObject *findObject(const char *name) const;
    QTextCursor cursorAtPoint(int x, int y, bool blockStart);
    QTextImageFormat imageAtPoint(int x, int y);
    QTextTable *tableAtPoint(int x, int y, QTextCursor *cursor);
    enum class TableChange { InsertRow, InsertColumn, RemoveRow, RemoveColumn };
    bool changeTable(int x, int y, TableChange change, int after);

    int sourceEntryPosition_ = -1;
    // In the block shown as source (at its end) and at the start of the
    // formula's block: cursors follow edits where stored positions and
    // blocks go stale.
    QTextCursor sourceCursor_;
    QTextCursor formulaCursor_;
    QTextDocument *document_;
    BaseTextEdit *editor_;
    QList<MEventFilter *> filters_;
    std::shared_ptr<silk::CodeEditorAI> codeAids_;
    std::unique_ptr<TypedConstructs> typed_;
};
