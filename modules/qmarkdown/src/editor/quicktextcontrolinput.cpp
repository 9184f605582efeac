// The text control's keys, mouse, hover and focus handling.
#include "quicktextcontrol_p.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHoverEvent>
#include <QInputMethod>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>

#include "quicktextwordsplitter.h"

// ===========================================================================
// Keys
// ===========================================================================

void QuickTextControlPrivate::keyPressEvent(QKeyEvent *e)
{
    // Back is ignored, so the event can travel on to other receivers.
    if (e->key() == Qt::Key_Back) {
        e->ignore();
        return;
    }
    // Select-all and copy are handled before any interaction flag is checked, so they work on
    // read-only text as well. Select-all also updates the clipboard's selection mode.
    if (e == QKeySequence::SelectAll) {
        Q_Q(QuickTextControl);
        e->accept();
        q->selectAll();
        setClipboardSelection();
        return;
    }
    if (e == QKeySequence::Copy) {
        Q_Q(QuickTextControl);
        e->accept();
        q->copy();
        return;
    }
    // Movement keys are tried only when keyboard selection is allowed; anything else goes to
    // editKeyEvent. After a handled key the cursor is switched on, so it shows at once instead of
    // waiting for the next blink, and its rectangle is recomputed.
    const bool handled = ((interactionFlags & Qt::TextSelectableByKeyboard) && cursorMoveKeyEvent(e))
        || editKeyEvent(e);
    // Both handlers have already ignored a key they did not take.
    if (!handled)
        return;
    setClipboardSelection();
    e->accept();
    cursorOn = true;
    q_func()->updateCursorRectangle(true);
    updateCurrentCharFormat();
}

// The edit steps of a key press; false when the key is not for us (the event
// is then ignored).
bool QuickTextControlPrivate::editKeyEvent(QKeyEvent *e)
{
    Q_Q(QuickTextControl);
    // Read-only text takes no edits.
    if (!(interactionFlags & Qt::TextEditable)) {
        e->ignore();
        return false;
    }
    // Direction keys merge only the layout direction into the block format and keep its other
    // properties.
    if (e->key() == Qt::Key_Direction_L || e->key() == Qt::Key_Direction_R) {
        QTextBlockFormat fmt;
        fmt.setLayoutDirection(e->key() == Qt::Key_Direction_L ? Qt::LeftToRight : Qt::RightToLeft);
        cursor.mergeBlockFormat(fmt);
        return true;
    }
    // Repainted before editing, because the edits below can remove or replace the selection.
    repaintSelection();
    // Only a bare or shifted Backspace counts here. With any other modifier the key falls through
    // to the key-sequence checks below, such as DeleteStartOfWord.
    if (e->key() == Qt::Key_Backspace && !(e->modifiers() & ~Qt::ShiftModifier)) {
        backspaceKeyEvent();
        return true;
    }
    if (e == QKeySequence::InsertParagraphSeparator) {
        cursor.insertBlock();
        e->accept();
        return true;
    }
    if (e == QKeySequence::InsertLineSeparator) {
        cursor.insertText(QString(QChar::LineSeparator));
        e->accept();
        return true;
    }
    if (e == QKeySequence::Undo) {
        q->undo();
    } else if (e == QKeySequence::Redo) {
        q->redo();
    } else if (e == QKeySequence::Cut) {
        q->cut();
    } else if (e == QKeySequence::Paste) {
        q->paste();
    } else if (e == QKeySequence::Delete) {
        // The edit goes through a copy. The main cursor still follows it, because every cursor on
        // a document tracks that document's changes.
        QTextCursor localCursor = cursor;
        localCursor.deleteChar();
    } else if (e == QKeySequence::DeleteEndOfWord) {
        // Without a selection, the text up to the next word boundary is selected first. With a
        // selection, only the selection is removed.
        if (!cursor.hasSelection())
            cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    } else if (e == QKeySequence::DeleteStartOfWord) {
        if (!cursor.hasSelection())
            cursor.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    } else if (e == QKeySequence::DeleteEndOfLine) {
        const QTextBlock block = cursor.block();
        // block.length() counts the block separator. For a block at 10 holding "abc", the length
        // is 4, and the test is true at 12, before the last character, where one Right selects it.
        // At the block's end, EndOfBlock selects nothing, so nothing is removed.
        if (cursor.position() == block.position() + block.length() - 2)
            cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor);
        else
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    } else if (q->isAcceptableInput(e)) {
        // Overwrite deletes the character ahead before inserting, except when there is a selection
        // (insertText replaces it) or the cursor is at the block's end, so the separator is kept.
        if (overwriteMode && !cursor.hasSelection() && !cursor.atBlockEnd())
            cursor.deleteChar();
        cursor.insertText(e->text());
        // Typing over a selection clears it, so listeners must hear of the change.
        selectionChanged();
    } else {
        e->ignore();
        return false;
    }
    return true;
}

// Backspace at the start of a block first takes the block out of its list, then lowers its indent
// one step per press, and only then joins the block with the previous one. For example, an
// unlisted block with indent 2 needs three presses to join.
void QuickTextControlPrivate::backspaceKeyEvent()
{
    QTextBlockFormat blockFmt = cursor.blockFormat();
    QTextList *list = cursor.currentList();
    if (list && cursor.atBlockStart() && !cursor.hasSelection()) {
        list->remove(cursor.block());
    } else if (cursor.atBlockStart() && blockFmt.indent() > 0) {
        blockFmt.setIndent(blockFmt.indent() - 1);
        cursor.setBlockFormat(blockFmt);
    } else {
        QTextCursor localCursor = cursor;
        localCursor.deletePreviousChar();
    }
}

namespace {

// One row maps a standard key to a cursor move and says whether the anchor stays (a selecting
// move) or follows.
struct CursorMove
{
    QKeySequence::StandardKey key;
    QTextCursor::MoveOperation op;
    QTextCursor::MoveMode mode;
};

// The first row whose key matches wins, so earlier rows take precedence if one press matches more
// than one sequence.
const CursorMove kCursorMoves[] = {
    { QKeySequence::MoveToNextChar, QTextCursor::Right, QTextCursor::MoveAnchor },
    { QKeySequence::MoveToPreviousChar, QTextCursor::Left, QTextCursor::MoveAnchor },
    { QKeySequence::SelectNextChar, QTextCursor::Right, QTextCursor::KeepAnchor },
    { QKeySequence::SelectPreviousChar, QTextCursor::Left, QTextCursor::KeepAnchor },
    { QKeySequence::MoveToNextWord, QTextCursor::WordRight, QTextCursor::MoveAnchor },
    { QKeySequence::MoveToPreviousWord, QTextCursor::WordLeft, QTextCursor::MoveAnchor },
    { QKeySequence::SelectNextWord, QTextCursor::WordRight, QTextCursor::KeepAnchor },
    { QKeySequence::SelectPreviousWord, QTextCursor::WordLeft, QTextCursor::KeepAnchor },
    { QKeySequence::MoveToStartOfLine, QTextCursor::StartOfLine, QTextCursor::MoveAnchor },
    { QKeySequence::MoveToEndOfLine, QTextCursor::EndOfLine, QTextCursor::MoveAnchor },
    { QKeySequence::SelectStartOfLine, QTextCursor::StartOfLine, QTextCursor::KeepAnchor },
    { QKeySequence::SelectEndOfLine, QTextCursor::EndOfLine, QTextCursor::KeepAnchor },
    { QKeySequence::MoveToStartOfBlock, QTextCursor::StartOfBlock, QTextCursor::MoveAnchor },
    { QKeySequence::MoveToEndOfBlock, QTextCursor::EndOfBlock, QTextCursor::MoveAnchor },
    { QKeySequence::SelectStartOfBlock, QTextCursor::StartOfBlock, QTextCursor::KeepAnchor },
    { QKeySequence::SelectEndOfBlock, QTextCursor::EndOfBlock, QTextCursor::KeepAnchor },
    { QKeySequence::MoveToStartOfDocument, QTextCursor::Start, QTextCursor::MoveAnchor },
    { QKeySequence::MoveToEndOfDocument, QTextCursor::End, QTextCursor::MoveAnchor },
    { QKeySequence::SelectStartOfDocument, QTextCursor::Start, QTextCursor::KeepAnchor },
    { QKeySequence::SelectEndOfDocument, QTextCursor::End, QTextCursor::KeepAnchor },
    { QKeySequence::MoveToPreviousLine, QTextCursor::Up, QTextCursor::MoveAnchor },
    { QKeySequence::MoveToNextLine, QTextCursor::Down, QTextCursor::MoveAnchor },
    { QKeySequence::SelectPreviousLine, QTextCursor::Up, QTextCursor::KeepAnchor },
    { QKeySequence::SelectNextLine, QTextCursor::Down, QTextCursor::KeepAnchor },
};

// Null when the press is not a movement key.
const CursorMove *findCursorMove(QKeyEvent *e)
{
    for (const CursorMove &move : kCursorMoves) {
        if (e == move.key)
            return &move;
    }
    return nullptr;
}

// True only on the last layout line of the last block. False when that block has no valid line
// yet.
bool isOnLastLineOfDocument(const QTextCursor &cursor)
{
    if (cursor.block().next().isValid())
        return false;
    const QTextLine line = currentTextLine(cursor);
    return line.isValid() && line.lineNumber() == cursor.block().layout()->lineCount() - 1;
}

bool isArrowKey(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

} // namespace

bool QuickTextControlPrivate::cursorMoveKeyEvent(QKeyEvent *e)
{
    Q_Q(QuickTextControl);
    const CursorMove *move = findCursorMove(e);
    if (!move)
        return false;
    QTextCursor::MoveOperation op = move->op;
    // Down cannot go past the last line, so a selecting Down there extends the selection to the
    // document's end instead.
    if (move->key == QKeySequence::SelectNextLine && isOnLastLineOfDocument(cursor))
        op = QTextCursor::End;

    const QTextCursor oldSelection = cursor;
    const int oldCursorPos = cursor.position();
    // Visual navigation is forced for the move so Left and Right follow screen order in
    // mixed-direction text. The cursor's previous setting is then put back.
    const bool visualNavigation = cursor.visualNavigation();
    cursor.setVisualNavigation(true);
    const bool moved = cursor.movePosition(op, move->mode);
    cursor.setVisualNavigation(visualNavigation);

    if (moved) {
        if (cursor.position() != oldCursorPos)
            emit q->cursorPositionChanged();
        q->updateCursorRectangle(true);
    } else if (isArrowKey(e->key()) && oldSelection.anchor() == cursor.anchor()) {
        return false;
    }
    // Selecting moves force the report, so listeners hear of it even when the selection did not
    // change.
    selectionChanged(move->mode == QTextCursor::KeepAnchor);
    repaintOldAndNewSelection(oldSelection);
    return true;
}

// ===========================================================================
// Mouse
// ===========================================================================

void QuickTextControlPrivate::setCursorPosition(int position, QTextCursor::MoveMode mode)
{
    // Any move that drops the anchor ends word-wise and block-wise extension, so the next drag
    // selects by characters.
    cursor.setPosition(position, mode);
    if (mode != QTextCursor::KeepAnchor) {
        selectedWordOnDoubleClick = QTextCursor();
        selectedBlockOnTripleClick = QTextCursor();
    }
}

// A press counts as a triple click only within the double-click interval after the last double
// click and within the drag distance (Manhattan length) of where it happened. For example, with a
// 400 ms interval and a double click at t=1000 at (10,10), a press at t=1300 at (12,11) is 3 away
// and qualifies when the drag distance is larger.
bool QuickTextControlPrivate::isTripleClick(QMouseEvent *e, const QPointF &pos) const
{
    const QStyleHints *hints = QGuiApplication::styleHints();
    return e->timestamp() < timestampAtLastDoubleClick + ulong(hints->mouseDoubleClickInterval())
        && (pos - tripleClickPoint).manhattanLength() < hints->startDragDistance();
}

// Selects the block and its separator, so a copied paragraph keeps its line break. In the last
// block NextCharacter cannot move, and the selection ends at the block's end.
void QuickTextControlPrivate::selectBlockOnTripleClick()
{
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    selectedBlockOnTripleClick = cursor;
    // Cleared so the release, which now sees a selection, does not activate a link.
    anchorOnMousePress = QString();
    // A fourth click is an ordinary press.
    timestampAtLastDoubleClick = 0;
}

void QuickTextControlPrivate::mousePressEvent(QMouseEvent *e, const QPointF &pos)
{
    Q_Q(QuickTextControl);
    // Only a left press with mouse selection allowed starts a drag. Move events check this flag,
    // and the release finishes the drag.
    mousePressed = (interactionFlags & Qt::TextSelectableByMouse) && e->button() == Qt::LeftButton;
    mousePressPos = pos.toPoint();
    // Presses inside the preedit text belong to the input method.
    if (sendMouseEventToInputContext(e, pos))
        return;
    if (interactionFlags & Qt::LinksAccessibleByMouse) {
        anchorOnMousePress = q->anchorAt(pos);
        // A selection left by link activation only marked focus. A new press drops it.
        if (cursorIsFocusIndicator) {
            cursorIsFocusIndicator = false;
            repaintSelection();
            cursor.clearSelection();
        }
    }
    // A middle press is kept but moves nothing; the paste happens on release.
    if (e->button() == Qt::MiddleButton)
        return;
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    // Text that is neither selectable nor editable keeps the press only when links are clickable.
    if (!(interactionFlags & (Qt::TextSelectableByMouse | Qt::TextEditable))) {
        if (!(interactionFlags & Qt::LinksAccessibleByMouse))
            e->ignore();
        return;
    }

    cursorIsFocusIndicator = false;
    const QTextCursor oldSelection = cursor;
    const int oldCursorPos = cursor.position();
    // Committed before the cursor moves, so the composed text stays where it was typed.
    commitPreedit();

    if (isTripleClick(e, pos)) {
        selectBlockOnTripleClick();
    } else {
        const int cursorPos = q->hitTest(pos, Qt::FuzzyHit);
        // A press that hits no text position is ignored.
        if (cursorPos == -1) {
            e->ignore();
            return;
        }
        // Shift-press extends the selection: by blocks after a triple click, by words after a
        // double click or in word mode, and by characters otherwise. In word mode with no word
        // under the cursor, nothing changes.
        if (e->modifiers() == Qt::ShiftModifier && (interactionFlags & Qt::TextSelectableByMouse)) {
            if (wordSelectionEnabled && !selectedWordOnDoubleClick.hasSelection()) {
                selectedWordOnDoubleClick = cursor;
                selectedWordOnDoubleClick.select(QTextCursor::WordUnderCursor);
            }
            if (selectedBlockOnTripleClick.hasSelection())
                extendBlockwiseSelection(cursorPos);
            else if (selectedWordOnDoubleClick.hasSelection())
                extendWordwiseSelection(cursorPos, pos.x());
            else if (!wordSelectionEnabled)
                setCursorPosition(cursorPos, QTextCursor::KeepAnchor);
        } else {
            setCursorPosition(cursorPos);
        }
    }

    if (cursor.position() != oldCursorPos) {
        q->updateCursorRectangle(true);
        emit q->cursorPositionChanged();
    }
    if (interactionFlags & Qt::TextEditable)
        updateCurrentCharFormat();
    selectionChanged();
    repaintOldAndNewSelection(oldSelection);
    // Read on release to tell a click on an already selected link from a drag that just made a
    // selection.
    hadSelectionOnMousePress = cursor.hasSelection();
}

void QuickTextControlPrivate::mouseMoveEvent(QMouseEvent *e, const QPointF &pos)
{
    Q_Q(QuickTextControl);
    // Only drags started by an accepted left press extend the selection.
    if (!(e->buttons() & Qt::LeftButton) || !mousePressed)
        return;
    const QTextCursor oldSelection = cursor;
    const int oldCursorPos = cursor.position();

    int newCursorPos = q->hitTest(pos, Qt::FuzzyHit);
    if (isPreediting()) {
        // Leaving the preedit text with the button held ends the composition.
        int selectionStartPos = q->hitTest(mousePressPos, Qt::FuzzyHit);
        if (newCursorPos != selectionStartPos) {
            commitPreedit();
            // Committing changes the layout, so both points are hit-tested again. The anchor goes
            // back to the press point.
            newCursorPos = q->hitTest(pos, Qt::FuzzyHit);
            selectionStartPos = q->hitTest(mousePressPos, Qt::FuzzyHit);
            setCursorPosition(selectionStartPos);
        }
    }
    if (newCursorPos == -1)
        return;

    if (wordSelectionEnabled && !selectedWordOnDoubleClick.hasSelection()) {
        selectedWordOnDoubleClick = cursor;
        selectedWordOnDoubleClick.select(QTextCursor::WordUnderCursor);
    }
    if (selectedBlockOnTripleClick.hasSelection())
        extendBlockwiseSelection(newCursorPos);
    else if (selectedWordOnDoubleClick.hasSelection())
        extendWordwiseSelection(newCursorPos, pos.x());
    else if (!isPreediting())
        setCursorPosition(newCursorPos, QTextCursor::KeepAnchor);

    // Editable text also refreshes the current format and tells the input method about the new
    // position.
    if (interactionFlags & Qt::TextEditable) {
        if (cursor.position() != oldCursorPos)
            emit q->cursorPositionChanged();
        _q_updateCurrentCharFormatAndSelection();
        QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
    } else if (cursor.position() != oldCursorPos) {
        emit q->cursorPositionChanged();
    }
    selectionChanged(true);
    repaintOldAndNewSelection(oldSelection);
}

// Inside the triple-clicked block, the selection stays that block. Before it, the anchor sits at
// its end and the selection runs back to the start of the block reached. After it, the anchor sits
// at its start and the selection runs through the end and separator of the block reached. For
// example, with the block 10–20 selected and a drag to 5 in a block starting at 0, the selection
// is 0–20, anchored at 20.
void QuickTextControlPrivate::extendBlockwiseSelection(int suggestedNewPosition)
{
    const int start = selectedBlockOnTripleClick.selectionStart();
    const int end = selectedBlockOnTripleClick.selectionEnd();
    if (suggestedNewPosition >= start && suggestedNewPosition <= end) {
        cursor = selectedBlockOnTripleClick;
        return;
    }
    if (suggestedNewPosition < start) {
        cursor.setPosition(end);
        cursor.setPosition(suggestedNewPosition, QTextCursor::KeepAnchor);
        cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(start);
        cursor.setPosition(suggestedNewPosition, QTextCursor::KeepAnchor);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    }
    if (interactionFlags & Qt::TextSelectableByMouse) {
        setClipboardSelection();
        selectionChanged(true);
    }
}

void QuickTextControlPrivate::extendWordwiseSelection(int suggestedNewPosition, qreal mouseXPosition)
{
    Q_Q(QuickTextControl);
    const int start = selectedWordOnDoubleClick.selectionStart();
    const int end = selectedWordOnDoubleClick.selectionEnd();
    if (suggestedNewPosition >= start && suggestedNewPosition <= end) {
        cursor = selectedWordOnDoubleClick;
        return;
    }
    // The word around the new position, by the document's own boundaries.
    QTextCursor curs = selectedWordOnDoubleClick;
    curs.setPosition(suggestedNewPosition, QTextCursor::KeepAnchor);
    if (!curs.movePosition(QTextCursor::StartOfWord))
        return;
    const int wordStartPos = curs.position();
    const int blockPos = curs.block().position();
    const QPointF blockCoordinates = q->blockBoundingRect(curs.block()).topLeft();
    const QTextLine line = currentTextLine(curs);
    if (!line.isValid())
        return;
    const qreal wordStartX = line.cursorToX(curs.position() - blockPos) + blockCoordinates.x();
    if (!curs.movePosition(QTextCursor::EndOfWord))
        return;
    const int wordEndPos = curs.position();
    const QTextLine otherLine = currentTextLine(curs);
    // Gives up when the word under the pointer wraps onto another line or is empty, as on a
    // boundary between words.
    if (otherLine.textStart() != line.textStart() || wordEndPos == wordStartPos)
        return;
    const qreal wordEndX = line.cursorToX(curs.position() - blockPos) + blockCoordinates.x();
    // Outside word mode, the selection grows to a word only once the pointer lies horizontally
    // within it; in word mode it jumps whole words.
    if (!wordSelectionEnabled && (mouseXPosition < wordStartX || mouseXPosition > wordEndX))
        return;

    // The selection grows from the far end of the double-clicked word, so that word always stays
    // selected.
    if (suggestedNewPosition < start) {
        cursor.setPosition(end);
        setCursorPosition(wordStartPos, QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(start);
        setCursorPosition(wordEndPos, QTextCursor::KeepAnchor);
    }
    if (interactionFlags & Qt::TextSelectableByMouse) {
        setClipboardSelection();
        selectionChanged(true);
    }
}

void QuickTextControlPrivate::mouseReleaseEvent(QMouseEvent *e, const QPointF &pos)
{
    Q_Q(QuickTextControl);
    if (sendMouseEventToInputContext(e, pos))
        return;
    const QTextCursor oldSelection = cursor;
    const int oldCursorPos = cursor.position();
    QClipboard *clipboard = QGuiApplication::clipboard();

    // A finished drag pushes its final selection to the clipboard's selection mode.
    if (mousePressed) {
        mousePressed = false;
        setClipboardSelection();
        selectionChanged(true);
    } else if (e->button() == Qt::MiddleButton && (interactionFlags & Qt::TextEditable)
        && clipboard->supportsSelection()) {
        const int cursorPos = q->hitTest(pos, Qt::FuzzyHit);
        if (cursorPos != -1)
            setCursorPosition(cursorPos);
        q->insertFromMimeData(clipboard->mimeData(QClipboard::Selection));
    }

    repaintOldAndNewSelection(oldSelection);
    if (cursor.position() != oldCursorPos) {
        emit q->cursorPositionChanged();
        q->updateCursorRectangle(true);
    }

    if (e->button() != Qt::LeftButton || !(interactionFlags & Qt::LinksAccessibleByMouse))
        return;
    const QString anchor = q->anchorAt(pos);
    if (anchor.isEmpty())
        return;
    // A link opens only on a plain click, or when the same link was already selected at press
    // time. A drag that selected text does not open it.
    if (cursor.hasSelection() && !(anchor == anchorOnMousePress && hadSelectionOnMousePress))
        return;
    // An exact hit puts the cursor on a character of the link before the link is activated.
    const int anchorPos = q->hitTest(pos, Qt::ExactHit);
    if (anchorPos == -1)
        return;
    cursor.setPosition(anchorPos);
    // The pressed href is taken and cleared, so it is not reused. When empty,
    // activateLinkUnderCursor reads the href at the cursor.
    const QString href = anchorOnMousePress;
    anchorOnMousePress = QString();
    activateLinkUnderCursor(href);
}

void QuickTextControlPrivate::mouseDoubleClickEvent(QMouseEvent *e, const QPointF &pos)
{
    Q_Q(QuickTextControl);
    // Other buttons, and text not selectable by mouse, go to the input method, or are ignored when
    // it does not take them.
    if (e->button() != Qt::LeftButton || !(interactionFlags & Qt::TextSelectableByMouse)) {
        if (!sendMouseEventToInputContext(e, pos))
            e->ignore();
        return;
    }
    commitPreedit();
    const QTextCursor oldSelection = cursor;
    const int cursorPos = q->hitTest(pos, Qt::FuzzyHit);
    if (cursorPos != -1)
        setCursorPosition(cursorPos);
    const QTextLine line = currentTextLine(cursor);
    // Word selection is tried only on a line that holds text. On an empty line the caret just
    // lands at the hit point.
    const bool attempted = line.isValid() && line.textLength() > 0;
    if (attempted)
        selectWordWithSegmenter();

    repaintOldAndNewSelection(oldSelection);
    cursorIsFocusIndicator = false;
    // Recorded even without a word, so later drags and a third click build on this click.
    selectedWordOnDoubleClick = cursor;
    tripleClickPoint = pos;
    timestampAtLastDoubleClick = e->timestamp();
    if (!attempted)
        return;
    // Forced: the selection is reported even when the segmenter found no word.
    selectionChanged(true);
    setClipboardSelection();
    emit q->cursorPositionChanged();
    q->updateCursorRectangle(true);
}

void QuickTextControlPrivate::selectWordWithSegmenter()
{
    const QTextBlock block = doc->findBlock(cursor.position());
    if (!block.isValid())
        return;
    // The segmenter takes UTF-8 block text. start and end come back as offsets inside the block
    // and are added to the block's position.
    const QByteArray utf8 = block.text().toUtf8();
    const std::vector<std::string> words = splitBlockWords(std::string(utf8.constData(), size_t(utf8.size())));
    // The segmenter loads only when an extension asks for it: until then the
    // document's own word boundaries choose the word.
    if (words.empty()) {
        cursor.select(QTextCursor::WordUnderCursor);
        return;
    }
    int start = 0;
    int end = 0;
    // When no word is found, the caret stays at the hit point without a selection.
    if (!segmenterWordAt(words, cursor.position() - block.position(), &start, &end))
        return;
    cursor.setPosition(block.position() + start);
    cursor.setPosition(block.position() + end, QTextCursor::KeepAnchor);
}

bool QuickTextControlPrivate::sendMouseEventToInputContext(QMouseEvent *e, const QPointF &pos)
{
    Q_Q(QuickTextControl);
    // Only while preediting. The press and move inside the preedit are swallowed, and the release
    // sends the input method a click with the offset into the preedit. For example, with the
    // cursor at 10, a preedit "abc" and a hit at 12, the offset is 2.
    if (!isPreediting())
        return false;
    const QTextLayout *layout = cursor.block().layout();
    const int cursorPos = q->hitTest(pos, Qt::FuzzyHit) - cursor.position();
    // Offsets from 0 through the preedit length, both ends included, count as inside.
    if (cursorPos < 0 || cursorPos > layout->preeditAreaText().length())
        return false;
    if (e->type() == QEvent::MouseButtonRelease)
        QGuiApplication::inputMethod()->invokeAction(QInputMethod::Click, cursorPos);
    return true;
}

// ===========================================================================
// Links and hover
// ===========================================================================

void QuickTextControlPrivate::hoverEvent(QHoverEvent *e, const QPointF &pos)
{
    Q_Q(QuickTextControl);
    // Leaving the item reports an empty link. linkHovered fires only when the link under the
    // pointer changes.
    const QString link = e->type() == QEvent::HoverLeave ? QString() : q->anchorAt(pos);
    if (link == hoveredLink)
        return;
    hoveredLink = link;
    emit q->linkHovered(link);
}

void QuickTextControlPrivate::activateLinkUnderCursor(QString href)
{
    Q_Q(QuickTextControl);
    const QTextCursor oldCursor = cursor;
    if (href.isEmpty()) {
        // charFormat() gives the format of the character before a position, so the cursor steps
        // one past the selection start to read the first selected character's link.
        QTextCursor tmp = cursor;
        tmp.setPosition(tmp.selectionStart());
        tmp.movePosition(QTextCursor::NextCharacter);
        href = tmp.charFormat().anchorHref();
    }
    if (href.isEmpty())
        return;
    if (!cursor.hasSelection())
        widenCursorToLink(href);
    // With focus, the selection stays as a focus indicator on the link. Without focus, it is
    // cleared.
    if (hasFocus) {
        cursorIsFocusIndicator = true;
    } else {
        cursorIsFocusIndicator = false;
        cursor.clearSelection();
    }
    repaintOldAndNewSelection(oldCursor);
    emit q->linkActivated(href);
}

// Selects the run of fragments around the cursor that carry the link href.
void QuickTextControlPrivate::widenCursorToLink(const QString &href)
{
    const QTextBlock block = cursor.block();
    const int cursorPos = cursor.position();
    QTextBlock::iterator linkFragment = block.end();
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        // The fragment holding the cursor satisfies start <= position < end. A cursor at the
        // block's end matches none, and nothing is selected.
        if (fragment.position() <= cursorPos && fragment.position() + fragment.length() > cursorPos) {
            linkFragment = it;
            break;
        }
    }
    if (linkFragment.atEnd())
        return;
    cursor.setPosition(linkFragment.fragment().position());
    // The anchor moves back over each earlier fragment with the same href and stops at the first
    // that differs.
    for (QTextBlock::iterator it = linkFragment; it != block.begin();) {
        --it;
        const QTextFragment fragment = it.fragment();
        if (fragment.charFormat().anchorHref() != href)
            break;
        cursor.setPosition(fragment.position());
    }
    // The end runs forward from the cursor's fragment over fragments with the same href.
    for (QTextBlock::iterator it = linkFragment; !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.charFormat().anchorHref() != href)
            break;
        cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
    }
}

// ===========================================================================
// Focus
// ===========================================================================

void QuickTextControlPrivate::focusEvent(QFocusEvent *e)
{
    Q_Q(QuickTextControl);
    // Repaints, because the cursor and selection look different with and without focus.
    emit q->updateRequest();
    hasFocus = e->gotFocus();
    if (e->gotFocus())
        setBlinkingCursorEnabled(interactionFlags & (Qt::TextEditable | Qt::TextSelectableByKeyboard));
    else
        setBlinkingCursorEnabled(false);
    // The selection stays as it is when focus goes, whatever the reason.
}
