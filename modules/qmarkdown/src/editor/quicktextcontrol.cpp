/*
 * A text-editing controller without a window of its own. It turns the key, mouse, hover, focus and
 * input-method events its item passes in into edits of a QTextDocument through one QTextCursor. It
 * answers with signals that the item uses to repaint and to move the cursor rectangle.
 * QuickTextControlPrivate holds the shared state: the cursor, the interaction flags, focus and
 * blink state, the input method's preedit cursor, and the last selection and character format,
 * which are kept so that signals fire only on real change. The constructor wires the document's
 * signals, so an edit through any cursor refreshes these reports. Most commands follow one order:
 * change the cursor, refresh format and selection, update the cursor rectangle, repaint, then emit
 * cursorPositionChanged if the position moved.
 */
#include "quicktextcontrol.h"
#include "quicktextcontrol_p.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QClipboard>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHoverEvent>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextLayout>
#include <QTransform>

// ===========================================================================
// Construction and accessors
// ===========================================================================

QuickTextControlPrivate::QuickTextControlPrivate()
    : cursorOn(false)
    , cursorIsFocusIndicator(false)
    , mousePressed(false)
    , lastSelectionState(false)
    , overwriteMode(false)
    , acceptRichText(true)
    , cursorVisible(false)
    , cursorBlinkingEnabled(false)
    , hasFocus(false)
    , hadSelectionOnMousePress(false)
    , wordSelectionEnabled(false)
    , hasImState(false)
    , cursorRectangleChanged(false)
{
}

// Returns the laid-out line holding the cursor, or an invalid line when the block is invalid or
// has no layout. The position is made relative to the block, as lineForTextPosition expects.
QTextLine currentTextLine(const QTextCursor &cursor)
{
    const QTextBlock block = cursor.block();
    if (!block.isValid())
        return QTextLine();
    const QTextLayout *layout = block.layout();
    if (!layout)
        return QTextLine();
    return layout->lineForTextPosition(cursor.position() - block.position());
}

// The private part is handed to the QInputControl base, which keeps it for the object's lifetime.
QuickTextControl::QuickTextControl(QTextDocument *doc, QObject *parent)
    : QInputControl(TextEdit, *new QuickTextControlPrivate, parent)
{
    Q_D(QuickTextControl);
    Q_ASSERT(doc);
    d->doc = doc;
    // A layout installed later (the markdown editor installs its own) must
    // ask for repaints and draw the cursor as the first one did.
    const auto connectLayout = [this, doc] {
        QAbstractTextDocumentLayout *layout = doc->documentLayout();
        connect(layout, &QAbstractTextDocumentLayout::update, this, &QuickTextControl::updateRequest);
        connect(layout, &QAbstractTextDocumentLayout::updateBlock, this, &QuickTextControl::updateRequest);
        // Sets the cursorWidth property, which the document layout reads when it draws the cursor.
        layout->setProperty("cursorWidth", 1);
    };
    connectLayout();
    // The lambda runs again for each new layout, so a replacement layout is wired the same way.
    connect(doc, &QTextDocument::documentLayoutChanged, this, connectLayout);
    connect(doc, &QTextDocument::contentsChanged, this, &QuickTextControl::textChanged);
    // After any edit, through any cursor, the format and selection are compared with the last ones
    // reported.
    connect(doc, &QTextDocument::contentsChanged, this,
        [d] { d->_q_updateCurrentCharFormatAndSelection(); });
    // Forwarded only when the cursor that moved is this control's own; see
    // _q_updateCursorPosChanged.
    connect(doc, &QTextDocument::cursorPositionChanged, this,
        [d](const QTextCursor &c) { d->_q_updateCursorPosChanged(c); });
    connect(doc, &QTextDocument::contentsChange, this, &QuickTextControl::contentsChange);
    connect(doc, &QTextDocument::undoAvailable, this, &QuickTextControl::undoAvailable);
    connect(doc, &QTextDocument::redoAvailable, this, &QuickTextControl::redoAvailable);

    d->cursor = QTextCursor(doc);
    d->lastCharFormat = d->cursor.charFormat();
    doc->setPageSize(QSizeF(0, 0));
    // A document handed in starts unmodified, with undo and redo on.
    doc->setModified(false);
    doc->setUndoRedoEnabled(true);
}

QuickTextControl::~QuickTextControl() = default;

QTextDocument *QuickTextControl::document() const
{
    Q_D(const QuickTextControl);
    return d->doc;
}

QTextCursor QuickTextControl::textCursor() const
{
    Q_D(const QuickTextControl);
    return d->cursor;
}

void QuickTextControl::setTextCursor(const QTextCursor &cursor)
{
    Q_D(QuickTextControl);
    // Commits a running preedit first, so its text lands at the old position before the cursor
    // moves.
    d->commitPreedit();
    d->cursorIsFocusIndicator = false;
    const bool posChanged = cursor.position() != d->cursor.position();
    // A copy of the old cursor, so that what it had selected can be repainted.
    const QTextCursor oldSelection = d->cursor;
    d->cursor = cursor;
    // In a focused, editable control the cursor shows at once after being set, rather than waiting
    // for the next blink.
    d->cursorOn = d->hasFocus && (d->interactionFlags & Qt::TextEditable);
    d->_q_updateCurrentCharFormatAndSelection();
    updateCursorRectangle(true);
    d->repaintOldAndNewSelection(oldSelection);
    if (posChanged)
        emit cursorPositionChanged();
}

Qt::TextInteractionFlags QuickTextControl::textInteractionFlags() const
{
    Q_D(const QuickTextControl);
    return d->interactionFlags;
}

void QuickTextControl::setTextInteractionFlags(Qt::TextInteractionFlags flags)
{
    Q_D(QuickTextControl);
    if (flags == d->interactionFlags)
        return;
    d->interactionFlags = flags;
    // Blinking is switched here only while the control has focus.
    if (d->hasFocus)
        d->setBlinkingCursorEnabled(flags & (Qt::TextEditable | Qt::TextSelectableByKeyboard));
}

QString QuickTextControl::toPlainText() const
{
    return document()->toPlainText();
}

QString QuickTextControl::toHtml() const
{
    return document()->toHtml();
}

bool QuickTextControl::overwriteMode() const
{
    Q_D(const QuickTextControl);
    return d->overwriteMode;
}

void QuickTextControl::setOverwriteMode(bool overwrite)
{
    Q_D(QuickTextControl);
    if (d->overwriteMode == overwrite)
        return;
    d->overwriteMode = overwrite;
    emit overwriteModeChanged(overwrite);
}

bool QuickTextControl::cursorVisible() const
{
    Q_D(const QuickTextControl);
    return d->cursorVisible;
}

void QuickTextControl::setCursorVisible(bool visible)
{
    Q_D(QuickTextControl);
    d->cursorVisible = visible;
    d->setBlinkingCursorEnabled(
        visible && (d->interactionFlags & (Qt::TextEditable | Qt::TextSelectableByKeyboard)));
}

bool QuickTextControl::cursorOn() const
{
    Q_D(const QuickTextControl);
    return d->cursorOn;
}

bool QuickTextControl::hasImState() const
{
    Q_D(const QuickTextControl);
    return d->hasImState;
}

QString QuickTextControl::hoveredLink() const
{
    Q_D(const QuickTextControl);
    return d->hoveredLink;
}

QString QuickTextControl::preeditText() const
{
    Q_D(const QuickTextControl);
    const QTextLayout *layout = d->cursor.block().layout();
    // The preedit lives in the layout of the cursor's block, not in the document text, so it is
    // read from there.
    return layout ? layout->preeditAreaText() : QString();
}

QString QuickTextControl::anchorAt(const QPointF &pos) const
{
    return document()->documentLayout()->anchorAt(pos);
}

bool QuickTextControl::acceptRichText() const
{
    Q_D(const QuickTextControl);
    return d->acceptRichText;
}

void QuickTextControl::setAcceptRichText(bool accept)
{
    Q_D(QuickTextControl);
    d->acceptRichText = accept;
}

bool QuickTextControl::wordSelectionEnabled() const
{
    Q_D(const QuickTextControl);
    return d->wordSelectionEnabled;
}

void QuickTextControl::setWordSelectionEnabled(bool enabled)
{
    Q_D(QuickTextControl);
    d->wordSelectionEnabled = enabled;
}

bool QuickTextControl::cursorIsFocusIndicator() const
{
    Q_D(const QuickTextControl);
    return d->cursorIsFocusIndicator;
}

void QuickTextControl::setCursorIsFocusIndicator(bool indicator)
{
    Q_D(QuickTextControl);
    d->cursorIsFocusIndicator = indicator;
    emit updateCursorRequest();
}

void QuickTextControl::moveCursor(QTextCursor::MoveOperation op, QTextCursor::MoveMode mode)
{
    Q_D(QuickTextControl);
    const QTextCursor oldSelection = d->cursor;
    const int oldCursorPos = d->cursor.position();
    d->cursor.movePosition(op, mode);
    d->_q_updateCurrentCharFormatAndSelection();
    updateCursorRectangle(true);
    d->repaintOldAndNewSelection(oldSelection);
    if (d->cursor.position() != oldCursorPos)
        emit cursorPositionChanged();
}

int QuickTextControl::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    return document()->documentLayout()->hitTest(point, accuracy);
}

QRectF QuickTextControl::blockBoundingRect(const QTextBlock &block) const
{
    return document()->documentLayout()->blockBoundingRect(block);
}

bool QuickTextControl::event(QEvent *e)
{
    return QObject::event(e);
}

void QuickTextControl::timerEvent(QTimerEvent *e)
{
    Q_D(QuickTextControl);
    // Other timers go on to QObject; only the blink timer toggles the cursor.
    if (e->timerId() != d->cursorBlinkTimer.timerId()) {
        QObject::timerEvent(e);
        return;
    }
    d->cursorOn = !d->cursorOn;
    emit updateCursorRequest();
}

// ===========================================================================
// Event dispatch
// ===========================================================================

void QuickTextControl::processEvent(QEvent *e, const QPointF &coordinateOffset)
{
    // The offset becomes a translation, which is applied to every mouse and hover position.
    processEvent(e, QTransform::fromTranslate(coordinateOffset.x(), coordinateOffset.y()));
}

void QuickTextControl::processEvent(QEvent *e, const QTransform &transform)
{
    Q_D(QuickTextControl);
    // A control with no interaction ignores every event so that others can take it.
    if (d->interactionFlags == Qt::NoTextInteraction) {
        e->ignore();
        return;
    }
    switch (e->type()) {
    case QEvent::KeyPress:
        d->keyPressEvent(static_cast<QKeyEvent *>(e));
        break;
    case QEvent::KeyRelease:
        // Only a release of the Back key is marked ignored; other key releases are left as they
        // arrived.
        if (static_cast<QKeyEvent *>(e)->key() == Qt::Key_Back)
            e->ignore();
        break;
    case QEvent::MouseButtonPress: {
        auto *ev = static_cast<QMouseEvent *>(e);
        // localPos is in the item's coordinates; the transform maps it into the document's.
        d->mousePressEvent(ev, transform.map(ev->localPos()));
        break;
    }
    case QEvent::MouseMove: {
        auto *ev = static_cast<QMouseEvent *>(e);
        d->mouseMoveEvent(ev, transform.map(ev->localPos()));
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *ev = static_cast<QMouseEvent *>(e);
        d->mouseReleaseEvent(ev, transform.map(ev->localPos()));
        break;
    }
    case QEvent::MouseButtonDblClick: {
        auto *ev = static_cast<QMouseEvent *>(e);
        d->mouseDoubleClickEvent(ev, transform.map(ev->localPos()));
        break;
    }
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave: {
        auto *ev = static_cast<QHoverEvent *>(e);
        d->hoverEvent(ev, transform.map(ev->posF()));
        break;
    }
    case QEvent::InputMethod:
        d->inputMethodEvent(static_cast<QInputMethodEvent *>(e));
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        d->focusEvent(static_cast<QFocusEvent *>(e));
        break;
    case QEvent::ShortcutOverride:
        d->shortcutOverrideEvent(static_cast<QKeyEvent *>(e));
        break;
    default:
        break;
    }
}

void QuickTextControlPrivate::shortcutOverrideEvent(QKeyEvent *e)
{
    // While editable, it accepts the common editing shortcuts so they reach the key handler
    // instead of an application shortcut.
    if ((interactionFlags & Qt::TextEditable) && QInputControl::isCommonTextEditShortcut(e))
        e->accept();
    else
        e->ignore();
}

// ===========================================================================
// Input methods
// ===========================================================================

void QuickTextControlPrivate::inputMethodEvent(QInputMethodEvent *e)
{
    Q_Q(QuickTextControl);
    // Input-method events are refused when the text is not editable or there is no cursor.
    if (!(interactionFlags & Qt::TextEditable) || cursor.isNull()) {
        e->ignore();
        return;
    }
    const int oldCursorPos = cursor.position();
    const int oldPreeditCursor = preeditCursor;
    const QTextLayout *currentLayout = cursor.block().layout();
    // Input is present when there is committed text, a preedit that differs from the one shown, or
    // text to replace. A pure cursor or format update is not input and keeps any selection.
    const bool isGettingInput = !e->commitString().isEmpty()
        || (currentLayout && e->preeditString() != currentLayout->preeditAreaText())
        || e->replacementLength() > 0;
    bool forceSelectionChanged = false;

    // One edit block, so that a commit is a single undo step.
    cursor.beginEditBlock();
    if (isGettingInput)
        cursor.removeSelectedText();

    QTextBlock block;
    if (!e->commitString().isEmpty() || e->replacementLength() > 0) {
        // When the commit ends a paragraph, this keeps the block the cursor started in, before the
        // insertion moves the cursor into the next block.
        if (e->commitString().endsWith(QLatin1Char('\n')))
            block = cursor.block();
        QTextCursor c = cursor;
        // replacementStart is relative to the cursor and may be negative. Example: start -2,
        // length 2 and commit "ab" replace the two characters before the cursor with ab.
        c.setPosition(c.position() + e->replacementStart());
        c.setPosition(c.position() + e->replacementLength(), QTextCursor::KeepAnchor);
        c.insertText(e->commitString());
    }

    for (const QInputMethodEvent::Attribute &a : e->attributes()) {
        if (a.type != QInputMethodEvent::Selection)
            continue;
        const QTextCursor oldCursor = cursor;
        // Selection attributes count from the start of the cursor's block.
        const int blockStart = a.start + cursor.block().position();
        cursor.setPosition(blockStart, QTextCursor::MoveAnchor);
        cursor.setPosition(blockStart + a.length, QTextCursor::KeepAnchor);
        repaintOldAndNewSelection(oldCursor);
        forceSelectionChanged = true;
    }

    if (!block.isValid())
        block = cursor.block();
    QTextLayout *layout = block.layout();
    if (isGettingInput) {
        // The preedit is placed at the cursor, measured from the block start, and is shown only in
        // the layout.
        layout->setPreeditArea(cursor.position() - block.position(), e->preeditString());
        emit q->preeditTextChanged();
    }
    QVector<QTextLayout::FormatRange> overrides;
    // By default the preedit cursor sits at the end of the preedit. A Cursor attribute overrides
    // it, and a length of 0 hides the cursor.
    preeditCursor = e->preeditString().length();
    hasImState = !e->preeditString().isEmpty();
    cursorVisible = true;
    for (const QInputMethodEvent::Attribute &a : e->attributes()) {
        if (a.type == QInputMethodEvent::Cursor) {
            hasImState = true;
            preeditCursor = a.start;
            cursorVisible = a.length != 0;
        } else if (a.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat f = qvariant_cast<QTextFormat>(a.value).toCharFormat();
            if (!f.isValid())
                continue;
            hasImState = true;
            QTextLayout::FormatRange o;
            // Format ranges are offsets into the preedit, made relative to the block. Example:
            // a.start 0 with the cursor 5 characters into the block gives a range starting at 5.
            o.start = a.start + cursor.position() - block.position();
            o.length = a.length;
            o.format = f;
            overrides.append(o);
        }
    }
    // Setting formats counts as a change of the block; skip it when there
    // were none and are none.
    if (!overrides.isEmpty() || !layout->formats().isEmpty())
        layout->setFormats(overrides);
    cursor.endEditBlock();
    // The layout drops its lines when its preedit or formats change; have the
    // document lay the block out again. Outside the edit block, so that a
    // preedit is not reported as a change of the text.
    doc->markContentsDirty(block.position(), block.length());

    // Only a real move of the document cursor is reported.
    if (cursor.position() != oldCursorPos)
        emit q->cursorPositionChanged();
    // A moved preedit cursor, a set selection or new input forces a cursorRectangleChanged signal.
    q->updateCursorRectangle(oldPreeditCursor != preeditCursor || forceSelectionChanged || isGettingInput);
    selectionChanged(forceSelectionChanged);
}

bool QuickTextControlPrivate::isPreediting() const
{
    const QTextLayout *layout = cursor.block().layout();
    // A non-empty preedit in the cursor's block layout means an input method is composing.
    return layout && !layout->preeditAreaText().isEmpty();
}

void QuickTextControlPrivate::sendEmptyInputMethodEvent()
{
    Q_Q(QuickTextControl);
    QInputMethodEvent event;
    // The item passes the event back to us; a control without an item takes
    // it directly.
    if (q->parent())
        QCoreApplication::sendEvent(q->parent(), &event);
    else
        q->processEvent(&event, QPointF());
}

void QuickTextControlPrivate::commitPreedit()
{
    if (!hasImState)
        return;
    // Committing may itself deliver the text through an input-method event, which clears
    // hasImState; the empty event goes out only if composition is still marked.
    QGuiApplication::inputMethod()->commit();
    if (hasImState)
        sendEmptyInputMethodEvent();
}

void QuickTextControlPrivate::cancelPreedit()
{
    QGuiApplication::inputMethod()->reset();
    // Unlike commit, reset discards the preedit, and the empty event then clears it from the
    // layout.
    sendEmptyInputMethodEvent();
}

QVariant QuickTextControl::inputMethodQuery(Qt::InputMethodQuery property) const
{
    return inputMethodQuery(property, QVariant());
}

namespace {

QString textAfterCursor(const QTextCursor &cursor, int maxLength)
{
    QTextBlock block = cursor.block();
    // Takes the rest of the cursor's block, then whole following blocks joined by newlines until
    // at least maxLength characters are gathered. The result is not cut down to maxLength.
    QString result = block.text().mid(cursor.position() - block.position());
    while (result.length() < maxLength) {
        block = block.next();
        if (!block.isValid())
            break;
        result += QLatin1Char('\n') + block.text();
    }
    return result;
}

QString textBeforeCursor(const QTextCursor &cursor, int maxLength)
{
    const QTextBlock block = cursor.block();
    const int localPos = cursor.position() - block.position();
    QTextBlock first = block;
    int length = localPos;
    // Walks back whole blocks, each counted with its separator, until the total reaches maxLength.
    // Example: cursor 3 into its block, previous block "hello" (length 6), maxLength 5 gives
    // "hello\n" followed by the block's first three characters.
    while (length < maxLength) {
        const QTextBlock previous = first.previous();
        if (!previous.isValid())
            break;
        first = previous;
        length += first.length();
    }
    QString result;
    for (QTextBlock b = first; b != block; b = b.next())
        result += b.text() + QLatin1Char('\n');
    return result + block.text().left(localPos);
}

} // namespace

QVariant QuickTextControl::inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const
{
    Q_D(const QuickTextControl);
    const QTextBlock block = d->cursor.block();
    // The limit used when the input method gives no length for the text around the cursor.
    const int defaultLength = 1024;
    switch (query) {
    case Qt::ImCursorRectangle:
        return cursorRect();
    case Qt::ImAnchorRectangle:
        return d->cursor.isNull() ? QRectF() : d->rectForPosition(d->cursor.anchor());
    case Qt::ImFont:
        return QVariant(d->cursor.charFormat().font());
    case Qt::ImCursorPosition: {
        const QPointF pt = argument.toPointF();
        // A point asks for the position under it rather than the cursor's, still relative to the
        // cursor's block.
        if (!pt.isNull())
            return QVariant(hitTest(pt, Qt::FuzzyHit) - block.position());
        return QVariant(d->cursor.position() - block.position());
    }
    case Qt::ImSurroundingText:
        return QVariant(block.text());
    case Qt::ImCurrentSelection:
        return QVariant(d->cursor.selectedText());
    case Qt::ImMaximumTextLength:
        // An empty variant means there is no length limit.
        return QVariant();
    case Qt::ImAnchorPosition:
        return QVariant(d->cursor.anchor() - block.position());
    case Qt::ImAbsolutePosition:
        return QVariant(d->cursor.position());
    case Qt::ImTextAfterCursor:
        return QVariant(textAfterCursor(d->cursor, argument.isValid() ? argument.toInt() : defaultLength));
    case Qt::ImTextBeforeCursor:
        return QVariant(textBeforeCursor(d->cursor, argument.isValid() ? argument.toInt() : defaultLength));
    default:
        return QVariant();
    }
}

// ===========================================================================
// Cursor rectangle
// ===========================================================================

QRectF QuickTextControlPrivate::rectForPosition(int position) const
{
    Q_Q(const QuickTextControl);
    const QTextBlock block = doc->findBlock(position);
    if (!block.isValid())
        return QRectF();
    // The block's rectangle first: it lays the block out when it is not yet.
    const QPointF layoutPos = q->blockBoundingRect(block).topLeft();
    const QTextLayout *layout = block.layout();
    int relativePos = position - block.position();
    // The preedit is drawn inside the layout but is not document text. A position at the preedit
    // moves to the preedit cursor, and a later position shifts past the whole preedit. Example: a
    // preedit of 3 characters at 4 with its cursor at 2 maps position 4 to 6 and position 5 to 8.
    if (preeditCursor != 0) {
        const int preeditPos = layout->preeditAreaPosition();
        if (relativePos == preeditPos)
            relativePos += preeditCursor;
        else if (relativePos > preeditPos)
            relativePos += layout->preeditAreaText().length();
    }
    const QTextLine line = layout->lineForTextPosition(relativePos);
    if (!line.isValid())
        return QRectF(layoutPos.x(), layoutPos.y(), 1, 10);

    const qreal x = line.cursorToX(relativePos);
    qreal w = 1;
    // Overwrite mode draws a block cursor one pixel wider than the next character, or than a space
    // where there is none to cover.
    if (overwriteMode) {
        if (relativePos < line.textLength() - line.textStart())
            w = line.cursorToX(relativePos + 1) - x;
        else
            w = QFontMetricsF(block.layout()->font()).horizontalAdvance(QLatin1Char(' '));
        w += 1;
    }
    return QRectF(layoutPos.x() + x, layoutPos.y() + line.y(), w, line.height());
}

QRectF QuickTextControl::cursorRect(const QTextCursor &cursor) const
{
    Q_D(const QuickTextControl);
    if (cursor.isNull())
        return QRectF();
    return d->rectForPosition(cursor.position());
}

QRectF QuickTextControl::cursorRect() const
{
    Q_D(const QuickTextControl);
    return cursorRect(d->cursor);
}

void QuickTextControl::updateCursorRectangle(bool force)
{
    Q_D(QuickTextControl);
    // updateCurrentCharFormat sets the flag; either the flag or force triggers one signal, and the
    // flag is cleared in both cases.
    const bool update = d->cursorRectangleChanged || force;
    d->cursorRectangleChanged = false;
    if (update)
        emit cursorRectangleChanged();
}

// ===========================================================================
// Selection reports and repaints
// ===========================================================================

void QuickTextControlPrivate::selectionChanged(bool forceEmitSelectionChanged)
{
    Q_Q(QuickTextControl);
    // A forced report is emitted before the comparison, so it fires even when the range is
    // unchanged. The unforced one below fires only on change, so no call emits twice.
    if (forceEmitSelectionChanged) {
        if (hasFocus)
            QGuiApplication::inputMethod()->update(Qt::ImCurrentSelection);
        emit q->selectionChanged();
    }
    const bool current = cursor.hasSelection();
    const int selectionStart = cursor.selectionStart();
    const int selectionEnd = cursor.selectionEnd();
    // Nothing more to do when neither has a selection, or both have the same range.
    if (current == bool(lastSelectionState)
        && (!current || (selectionStart == lastSelectionStart && selectionEnd == lastSelectionEnd)))
        return;
    if (bool(lastSelectionState) != current) {
        lastSelectionState = current;
        emit q->copyAvailable(current);
    }
    lastSelectionStart = selectionStart;
    lastSelectionEnd = selectionEnd;
    if (!forceEmitSelectionChanged) {
        if (hasFocus)
            QGuiApplication::inputMethod()->update(Qt::ImCurrentSelection);
        emit q->selectionChanged();
    }
    q->updateCursorRectangle(true);
}

void QuickTextControlPrivate::repaintOldAndNewSelection(const QTextCursor &oldSelection)
{
    Q_Q(QuickTextControl);
    // When both are simple selections in one frame with the same anchor, only the moving end
    // changed, and one update request covers it.
    if (cursor.hasSelection() && oldSelection.hasSelection()
        && doc->frameAt(cursor.selectionStart()) == doc->frameAt(oldSelection.selectionStart())
        && !cursor.hasComplexSelection() && !oldSelection.hasComplexSelection()
        && cursor.anchor() == oldSelection.anchor()) {
        emit q->updateRequest();
        return;
    }
    // With no selection on either side only the cursor needs redrawing; otherwise the whole item
    // does.
    const auto request = (!cursor.hasSelection() && !oldSelection.hasSelection())
        ? &QuickTextControl::updateCursorRequest
        : &QuickTextControl::updateRequest;
    emit(q->*request)();
    if (!oldSelection.isNull())
        emit(q->*request)();
}

void QuickTextControlPrivate::updateCurrentCharFormat()
{
    Q_Q(QuickTextControl);
    const QTextCharFormat fmt = cursor.charFormat();
    // Emits only on a real change of format, and marks the cursor rectangle stale, because a new
    // format may change the cursor's size.
    if (fmt == lastCharFormat)
        return;
    lastCharFormat = fmt;
    emit q->currentCharFormatChanged(fmt);
    cursorRectangleChanged = true;
}

void QuickTextControlPrivate::_q_updateCurrentCharFormatAndSelection()
{
    updateCurrentCharFormat();
    selectionChanged();
}

void QuickTextControlPrivate::_q_updateCursorPosChanged(const QTextCursor &someCursor)
{
    Q_Q(QuickTextControl);
    // Moves of other cursors on the same document are ignored.
    if (!someCursor.isCopyOf(cursor))
        return;
    emit q->cursorPositionChanged();
    q->updateCursorRectangle(true);
}

// ===========================================================================
// Cursor blinking
// ===========================================================================

void QuickTextControlPrivate::setBlinkingCursorEnabled(bool enable)
{
    Q_Q(QuickTextControl);
    // Returns early when the state is unchanged, so the style-hint connection is made at most once
    // and removed at most once.
    if (bool(cursorBlinkingEnabled) == enable)
        return;
    cursorBlinkingEnabled = enable;
    updateCursorFlashTime();
    QStyleHints *hints = QGuiApplication::styleHints();
    if (enable)
        QObject::connect(hints, &QStyleHints::cursorFlashTimeChanged, q, [this] { updateCursorFlashTime(); });
    else
        QObject::disconnect(hints, &QStyleHints::cursorFlashTimeChanged, q, nullptr);
}

void QuickTextControlPrivate::updateCursorFlashTime()
{
    Q_Q(QuickTextControl);
    cursorOn = true;
    // Flash times of 0 and 1 mean "do not blink".
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (cursorBlinkingEnabled && flashTime >= 2)
        cursorBlinkTimer.start(flashTime / 2, q);
    else
        cursorBlinkTimer.stop();
    emit q->updateCursorRequest();
}

// ===========================================================================
// Content replacement, undo, selection commands
// ===========================================================================

void QuickTextControlPrivate::setContent(const QString &text, bool isHtml)
{
    Q_Q(QuickTextControl);
    // An input-method event is an edit block of its own, which the document
    // reports as a change even when empty: send one only to end a preedit.
    if (hasImState || isPreediting())
        cancelPreedit();
    // Kept so that the new text gets the format the cursor had.
    const QTextCharFormat charFormatForInsertion = cursor.charFormat();
    const bool previousUndoRedoState = doc->isUndoRedoEnabled();
    // Loading content is not recorded for undo.
    doc->setUndoRedoEnabled(false);
    const int oldCursorPos = cursor.position();
    // Disconnected so that the load reports exactly one textChanged below, not one per internal
    // change.
    QObject::disconnect(doc, &QTextDocument::contentsChanged, q, &QuickTextControl::textChanged);

    if (!text.isEmpty()) {
        // The cursor is dropped so it is not carried through the replacement; a new one at the
        // start of the document is made afterwards.
        cursor = QTextCursor();
        if (isHtml) {
            doc->setHtml(text);
            doc->setUndoRedoEnabled(false);
        } else {
            QTextCursor formatCursor(doc);
            formatCursor.beginEditBlock();
            doc->setPlainText(text);
            doc->setUndoRedoEnabled(false);
            // The whole new text gets the saved format inside one edit block.
            formatCursor.select(QTextCursor::Document);
            formatCursor.setCharFormat(charFormatForInsertion);
            formatCursor.endEditBlock();
        }
        cursor = QTextCursor(doc);
    } else {
        doc->clear();
    }
    cursor.setCharFormat(charFormatForInsertion);

    QObject::connect(doc, &QTextDocument::contentsChanged, q, &QuickTextControl::textChanged);
    emit q->textChanged();
    // Undo is restored only after the load, so the load itself cannot be undone.
    doc->setUndoRedoEnabled(previousUndoRedoState);
    _q_updateCurrentCharFormatAndSelection();
    // New content starts unmodified.
    doc->setModified(false);

    q->updateCursorRectangle(true);
    if (cursor.position() != oldCursorPos)
        emit q->cursorPositionChanged();
}

void QuickTextControl::setPlainText(const QString &text)
{
    Q_D(QuickTextControl);
    d->setContent(text, false);
}

void QuickTextControl::setHtml(const QString &text)
{
    Q_D(QuickTextControl);
    d->setContent(text, true);
}

void QuickTextControlPrivate::undoOrRedo(void (QTextDocument::*step)(QTextCursor *))
{
    Q_Q(QuickTextControl);
    repaintSelection();
    const int oldCursorPos = cursor.position();
    (doc->*step)(&cursor);
    if (cursor.position() != oldCursorPos)
        emit q->cursorPositionChanged();
    q->updateCursorRectangle(true);
}

void QuickTextControl::undo()
{
    Q_D(QuickTextControl);
    d->undoOrRedo(&QTextDocument::undo);
}

void QuickTextControl::redo()
{
    Q_D(QuickTextControl);
    d->undoOrRedo(&QTextDocument::redo);
}

void QuickTextControl::selectAll()
{
    Q_D(QuickTextControl);
    // Selection lengths before and after are compared; only a change forces the selectionChanged
    // signal.
    const int selectionLength = qAbs(d->cursor.position() - d->cursor.anchor());
    d->cursor.select(QTextCursor::Document);
    d->selectionChanged(selectionLength != qAbs(d->cursor.position() - d->cursor.anchor()));
    d->cursorIsFocusIndicator = false;
    emit updateRequest();
}

void QuickTextControl::clear()
{
    Q_D(QuickTextControl);
    d->cursor.select(QTextCursor::Document);
    // Removing through the cursor makes clearing an undoable edit.
    d->cursor.removeSelectedText();
}

// ===========================================================================
// Clipboard
// ===========================================================================

void QuickTextControl::copy()
{
    Q_D(QuickTextControl);
    if (!d->cursor.hasSelection())
        return;
    // The clipboard takes ownership of the new mime data.
    QGuiApplication::clipboard()->setMimeData(createMimeDataFromSelection());
}

void QuickTextControl::cut()
{
    Q_D(QuickTextControl);
    if (!(d->interactionFlags & Qt::TextEditable) || !d->cursor.hasSelection())
        return;
    copy();
    // Copy goes first, so the removed text is already on the clipboard.
    d->cursor.removeSelectedText();
}

void QuickTextControl::paste(QClipboard::Mode mode)
{
    const QMimeData *md = QGuiApplication::clipboard()->mimeData(mode);
    if (md)
        insertFromMimeData(md);
}

void QuickTextControl::paste()
{
    paste(QClipboard::Clipboard);
}

void QuickTextControlPrivate::setClipboardSelection()
{
    Q_Q(QuickTextControl);
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Only platforms with a selection clipboard get the selected text there.
    if (!cursor.hasSelection() || !clipboard->supportsSelection())
        return;
    clipboard->setMimeData(q->createMimeDataFromSelection(), QClipboard::Selection);
}

bool QuickTextControl::canPaste() const
{
    Q_D(const QuickTextControl);
    if (!(d->interactionFlags & Qt::TextEditable))
        return false;
    const QMimeData *md = QGuiApplication::clipboard()->mimeData();
    return md && canInsertFromMimeData(md);
}

QMimeData *QuickTextControl::createMimeDataFromSelection() const
{
    Q_D(const QuickTextControl);
    // The fragment is captured now; its formats are encoded only when data is first retrieved.
    return new QuickTextEditMimeData(QTextDocumentFragment(d->cursor));
}

bool QuickTextControl::canInsertFromMimeData(const QMimeData *source) const
{
    Q_D(const QuickTextControl);
    // With rich text accepted, HTML and both Qt rich-text formats count; otherwise only plain text
    // does.
    if (d->acceptRichText)
        return source->hasText() || source->hasHtml()
            || source->hasFormat(QStringLiteral("application/x-qrichtext"))
            || source->hasFormat(QStringLiteral("application/x-qt-richtext"));
    return source->hasText();
}

void QuickTextControl::insertFromMimeData(const QMimeData *source)
{
    Q_D(QuickTextControl);
    if (!(d->interactionFlags & Qt::TextEditable) || !source)
        return;
    bool hasData = false;
    QTextDocumentFragment fragment;
    // Sources are tried in order: Qt rich text, then HTML, then plain text.
    if (d->acceptRichText && source->hasFormat(QStringLiteral("application/x-qrichtext"))) {
        QString richtext = QString::fromUtf8(source->data(QStringLiteral("application/x-qrichtext")));
        // The meta tag tells the HTML importer that the markup is Qt's own rich text.
        richtext.prepend(QLatin1String("<meta name=\"qrichtext\" content=\"1\" />"));
        fragment = QTextDocumentFragment::fromHtml(richtext, d->doc);
        hasData = true;
    } else if (d->acceptRichText && source->hasHtml()) {
        fragment = QTextDocumentFragment::fromHtml(source->html(), d->doc);
        hasData = true;
    } else {
        const QString text = source->text();
        // A null text means the source had no text, and then nothing is inserted.
        if (!text.isNull()) {
            fragment = QTextDocumentFragment::fromPlainText(text);
            hasData = true;
        }
    }
    if (hasData)
        d->cursor.insertFragment(fragment);
    updateCursorRectangle(true);
}

// ===========================================================================
// Copied selection
// ===========================================================================

QuickTextEditMimeData::QuickTextEditMimeData(const QTextDocumentFragment &fragment)
    : fragment(fragment)
{
}

QStringList QuickTextEditMimeData::formats() const
{
    // While the fragment is not yet encoded, the three formats setup will produce are advertised;
    // afterwards the base class lists what was stored.
    if (!fragment.isEmpty())
        return QStringList() << QStringLiteral("text/plain") << QStringLiteral("text/html")
                             << QStringLiteral("application/vnd.oasis.opendocument.text");
    return QMimeData::formats();
}

QVariant QuickTextEditMimeData::retrieveData(const QString &mimeType, QVariant::Type type) const
{
    if (!fragment.isEmpty())
        setup();
    return QMimeData::retrieveData(mimeType, type);
}

void QuickTextEditMimeData::setup() const
{
    auto *that = const_cast<QuickTextEditMimeData *>(this);
    // setData is not const, so the const method casts the const away to store the encodings.
    that->setData(QStringLiteral("text/html"), fragment.toHtml("utf-8").toUtf8());
    {
        QBuffer buffer;
        QTextDocumentWriter writer(&buffer, "ODF");
        writer.write(fragment);
        buffer.close();
        that->setData(QStringLiteral("application/vnd.oasis.opendocument.text"), buffer.data());
    }
    that->setText(fragment.toPlainText());
    // Clearing the fragment marks the encoding as done, so later calls answer from the stored
    // data.
    fragment = QTextDocumentFragment();
}

#include "moc_quicktextcontrol.cpp"
