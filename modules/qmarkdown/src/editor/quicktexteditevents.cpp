// The text edit item's events: everything goes to the text control in the
// document's coordinates; the item adds focus, the input panel and hover.
#include "quicktextedit.h"
#include "quicktextedit_p.h"

#include "quicktextcontrol.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>

namespace {

// Shifts a point from item coordinates into the control's document coordinates. The document is
// drawn at (xoff, yoff) inside the item, so an item point at (xoff + 5, yoff) reaches the control
// as (5, 0).
QPointF documentOffset(const QuickTextEditPrivate *d)
{
    return QPointF(-d->xoff, -d->yoff);
}

} // namespace

bool QuickTextEdit::event(QEvent *event)
{
    Q_D(QuickTextEdit);
    // If the control accepts a shortcut override for a key it edits with, handling stops here. The
    // key then arrives in keyPressEvent instead of triggering an application shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        d->control->processEvent(event, documentOffset(d));
        if (event->isAccepted())
            return true;
    }
    return QQuickImplicitSizeItem::event(event);
}

void QuickTextEdit::keyPressEvent(QKeyEvent *event)
{
    Q_D(QuickTextEdit);
    d->control->processEvent(event, documentOffset(d));
    // Keys the control leaves unaccepted go to the base item, which lets them propagate further.
    if (!event->isAccepted())
        QQuickImplicitSizeItem::keyPressEvent(event);
}

void QuickTextEdit::keyReleaseEvent(QKeyEvent *event)
{
    Q_D(QuickTextEdit);
    d->control->processEvent(event, documentOffset(d));
    if (!event->isAccepted())
        QQuickImplicitSizeItem::keyReleaseEvent(event);
}

void QuickTextEdit::inputMethodEvent(QInputMethodEvent *event)
{
    Q_D(QuickTextEdit);
    // The composing state is read before and after the control handles the event, so the signal
    // fires only when the state actually changes.
    const bool wasComposing = isInputMethodComposing();
    d->control->processEvent(event, documentOffset(d));
    // The control decides whether the cursor shows during composition; the item copies that
    // decision.
    setCursorVisible(d->control->cursorVisible());
    if (wasComposing != isInputMethodComposing())
        emit inputMethodComposingChanged();
}

QVariant QuickTextEdit::inputMethodQuery(Qt::InputMethodQuery property) const
{
    return inputMethodQuery(property, QVariant());
}

QVariant QuickTextEdit::inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const
{
    Q_D(const QuickTextEdit);
    switch (query) {
    case Qt::ImEnabled:
        return QVariant(bool(flags() & ItemAcceptsInputMethod));
    case Qt::ImHints:
        // Multi-line is always added to the user's hints, whatever they contain.
        return QVariant(int(d->inputMethodHints | Qt::ImhMultiLine));
    case Qt::ImInputItemClipRectangle:
        // The base item answers the clip rectangle in item coordinates; the control is never asked
        // for it.
        return QQuickItem::inputMethodQuery(query);
    default:
        break;
    }
    // A position query that carries a point gets that point moved into document coordinates, the
    // same as mouse events.
    if (query == Qt::ImCursorPosition && !argument.isNull())
        argument = QVariant(argument.toPointF() - QPointF(d->xoff, d->yoff));
    const QVariant answer = d->control->inputMethodQuery(query, argument);
    // The control returns rectangles in document coordinates, so they are shifted back into item
    // coordinates. With yoff 10, a cursor at document y 0 is reported at y 10.
    if (query == Qt::ImCursorRectangle || query == Qt::ImAnchorRectangle)
        return QVariant(answer.toRectF().translated(d->xoff, d->yoff));
    return answer;
}

// ===========================================================================
// Focus
// ===========================================================================

void QuickTextEdit::focusInEvent(QFocusEvent *event)
{
    handleFocusEvent(event);
    QQuickImplicitSizeItem::focusInEvent(event);
}

void QuickTextEdit::focusOutEvent(QFocusEvent *event)
{
    handleFocusEvent(event);
    QQuickImplicitSizeItem::focusOutEvent(event);
}

void QuickTextEdit::handleFocusEvent(QFocusEvent *event)
{
    Q_D(QuickTextEdit);
    const bool focus = event->type() == QEvent::FocusIn;
    // In a read-only editor, focus changes leave the cursor's visibility alone.
    if (!isReadOnly())
        setCursorVisible(focus);
    d->control->processEvent(event, documentOffset(d));
    if (focus) {
        // On focus in, the implicit alignment is recomputed, because the input direction may
        // differ. The connection keeps the alignment following direction changes only while
        // focused; focus out removes it.
        q_updateAlignment();
        if (d->focusOnPress && !isReadOnly())
            QGuiApplication::inputMethod()->show();
        connect(QGuiApplication::inputMethod(), &QInputMethod::inputDirectionChanged, this,
            &QuickTextEdit::q_updateAlignment);
    } else {
        disconnect(QGuiApplication::inputMethod(), &QInputMethod::inputDirectionChanged, this,
            &QuickTextEdit::q_updateAlignment);
        // The selection stays whatever the reason and whatever
        // persistentSelection says: the find bar and the popups take focus
        // while working on it.
        emit editingFinished();
    }
}

// ===========================================================================
// Mouse and hover
// ===========================================================================

void QuickTextEdit::mousePressEvent(QMouseEvent *event)
{
    Q_D(QuickTextEdit);
    d->control->processEvent(event, documentOffset(d));
    if (d->focusOnPress) {
        // Focus is read before forceActiveFocus so a first press can be told apart from a press on
        // an editor that was already focused.
        const bool hadActiveFocus = hasActiveFocus();
        forceActiveFocus(Qt::MouseFocusReason);
        // A press on an editor that already had focus brings the input
        // panel back if it was dismissed.
        if (hasActiveFocus() && hadActiveFocus && !isReadOnly())
            QGuiApplication::inputMethod()->show();
    }
    // The control decides whether the press is consumed. It gets the event before focus is taken.
    if (!event->isAccepted())
        QQuickImplicitSizeItem::mousePressEvent(event);
}

void QuickTextEdit::mouseMoveEvent(QMouseEvent *event)
{
    Q_D(QuickTextEdit);
    d->control->processEvent(event, documentOffset(d));
    if (!event->isAccepted())
        QQuickImplicitSizeItem::mouseMoveEvent(event);
}

void QuickTextEdit::mouseReleaseEvent(QMouseEvent *event)
{
    Q_D(QuickTextEdit);
    d->control->processEvent(event, documentOffset(d));
    if (!event->isAccepted())
        QQuickImplicitSizeItem::mouseReleaseEvent(event);
}

void QuickTextEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    Q_D(QuickTextEdit);
    d->control->processEvent(event, documentOffset(d));
    if (!event->isAccepted())
        QQuickImplicitSizeItem::mouseDoubleClickEvent(event);
}

void QuickTextEdit::hoverEnterEvent(QHoverEvent *event)
{
    handleHoverEvent(event);
}

void QuickTextEdit::hoverMoveEvent(QHoverEvent *event)
{
    handleHoverEvent(event);
}

void QuickTextEdit::hoverLeaveEvent(QHoverEvent *event)
{
    handleHoverEvent(event);
}

void QuickTextEdit::handleHoverEvent(QHoverEvent *event)
{
    Q_D(QuickTextEdit);
    // Hovering only matters to whoever listens for hovered links.
    static const QMetaMethod hovered = QMetaMethod::fromSignal(&QuickTextEdit::linkHovered);
    // With no listener, hover events skip the control's link lookup entirely. The meta method is
    // built once, on first use.
    if (isSignalConnected(hovered))
        d->control->processEvent(event, documentOffset(d));
}
