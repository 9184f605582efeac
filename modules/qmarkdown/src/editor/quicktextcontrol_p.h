/*
 * Holds the text control's private state and event helpers, which the public control reaches
 * through d_func() and outside code through the static get(). A single QTextCursor on doc is moved
 * by every key, mouse and input-method helper. The two remembered cursors,
 * selectedWordOnDoubleClick and selectedBlockOnTripleClick, keep the word or block chosen by a
 * double or triple click, so that later drags and shift-clicks grow the selection by whole words
 * or blocks. The one-bit flags carry settings and the transient states, such as mousePressed, that
 * link one event to the next.
 */
#pragma once

//
//  W A R N I N G
//  -------------
//
// This file is not part of the editor's interface: only the text control and
// the text edit item include it. It may change from version to version.
//

#include <QBasicTimer>
#include <QPointF>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextLine>
#include <private/qobject_p.h>

#include "quicktextcontrol.h"

class QFocusEvent;
class QHoverEvent;
class QInputMethodEvent;
class QKeyEvent;
class QMouseEvent;

class QuickTextControlPrivate : public QObjectPrivate
{
    Q_DECLARE_PUBLIC(QuickTextControl)
public:
    QuickTextControlPrivate();

    // Gives code that holds only the public control access to its private part.
    static QuickTextControlPrivate *get(QuickTextControl *control) { return control->d_func(); }

    // Editing services (quicktextcontrol.cpp).
    void setContent(const QString &text, bool isHtml);
    // Takes a QTextDocument member that accepts a cursor, such as undo or redo, so one body serves
    // both directions.
    void undoOrRedo(void (QTextDocument::*step)(QTextCursor *));
    // When forced, the selection is reported even if it looks unchanged.
    void selectionChanged(bool forceEmitSelectionChanged = false);
    // A null old selection means only the current selection gets repainted.
    void repaintSelection() { repaintOldAndNewSelection(QTextCursor()); }
    void repaintOldAndNewSelection(const QTextCursor &oldSelection);
    void updateCurrentCharFormat();
    void _q_updateCurrentCharFormatAndSelection();
    void _q_updateCursorPosChanged(const QTextCursor &someCursor);
    void setBlinkingCursorEnabled(bool enable);
    void updateCursorFlashTime();
    void setClipboardSelection();
    void commitPreedit();
    void cancelPreedit();
    void sendEmptyInputMethodEvent();
    bool isPreediting() const;
    QRectF rectForPosition(int position) const;
    void inputMethodEvent(QInputMethodEvent *e);
    void shortcutOverrideEvent(QKeyEvent *e);

    // Keys, mouse, hover and focus (quicktextcontrolinput.cpp).
    void keyPressEvent(QKeyEvent *e);
    bool cursorMoveKeyEvent(QKeyEvent *e);
    bool editKeyEvent(QKeyEvent *e);
    void backspaceKeyEvent();
    void mousePressEvent(QMouseEvent *e, const QPointF &pos);
    void mouseMoveEvent(QMouseEvent *e, const QPointF &pos);
    void mouseReleaseEvent(QMouseEvent *e, const QPointF &pos);
    void mouseDoubleClickEvent(QMouseEvent *e, const QPointF &pos);
    bool sendMouseEventToInputContext(QMouseEvent *e, const QPointF &pos);
    void hoverEvent(QHoverEvent *e, const QPointF &pos);
    void focusEvent(QFocusEvent *e);
    bool isTripleClick(QMouseEvent *e, const QPointF &pos) const;
    void selectBlockOnTripleClick();
    void setCursorPosition(int position, QTextCursor::MoveMode mode = QTextCursor::MoveAnchor);
    void extendBlockwiseSelection(int suggestedNewPosition);
    void extendWordwiseSelection(int suggestedNewPosition, qreal mouseXPosition);
    void selectWordWithSegmenter();
    void activateLinkUnderCursor(QString href);
    void widenCursorToLink(const QString &href);

    // Position of the last double click; isTripleClick measures the next press from here.
    QPointF tripleClickPoint;
    // Rounded to whole units; mouseMoveEvent hit-tests it to learn whether a drag has left the
    // preedit text.
    QPointF mousePressPos;
    QTextCharFormat lastCharFormat;
    QTextDocument *doc = nullptr;
    QTextCursor cursor;
    // The word a double click chose, or the word under the cursor when a shift-press or drag
    // starts in word-selection mode. A move that drops the anchor clears it.
    QTextCursor selectedWordOnDoubleClick;
    // The block and separator chosen by a triple click; drags then extend block by block until a
    // plain move clears it.
    QTextCursor selectedBlockOnTripleClick;
    // Href under the last press. The release compares against it before activating a link.
    QString anchorOnMousePress;
    QString hoveredLink;
    QBasicTimer cursorBlinkTimer;
    // Event time of the last double click. A press within the double-click interval after it may
    // be a triple click.
    unsigned long timestampAtLastDoubleClick = 0;
    int preeditCursor = 0;
    Qt::TextInteractionFlags interactionFlags = Qt::TextEditorInteraction;

    uint cursorOn : 1;
    uint cursorIsFocusIndicator : 1;
    uint mousePressed : 1;
    uint lastSelectionState : 1;
    uint overwriteMode : 1;
    uint acceptRichText : 1;
    uint cursorVisible : 1;
    uint cursorBlinkingEnabled : 1;
    uint hasFocus : 1;
    // Lets a release on a link that was already selected at press time still activate it.
    uint hadSelectionOnMousePress : 1;
    uint wordSelectionEnabled : 1;
    uint hasImState : 1;
    uint cursorRectangleChanged : 1;

    int lastSelectionStart = -1;
    int lastSelectionEnd = -1;
};

// The line of the cursor's block layout that holds its position; invalid when
// the block has no layout or no lines yet.
QTextLine currentTextLine(const QTextCursor &cursor);
