/*
 * Mouse events reach the signals by two routes: the child filter reports presses, moves and
 * releases from children before handing them to the base Flickable, and the item's own handlers
 * report its own events without calling the base. Both routes reset moveDelta on a press and count
 * it up on each move, and both go through emitMouse.
 */
#include "newflickable.h"

namespace qext {

NewFlickable::NewFlickable(QQuickItem *parent)
    : QQuickFlickable(parent)
{
}

void NewFlickable::setMoveDelta(int delta)
{
    if (delta == move_delta_)
        return;
    move_delta_ = delta;
    emit moveDeltaChanged(delta);
}

void NewFlickable::emitMouse(MouseSignal signal, const QMouseEvent &event)
{
    QQuickMouseEvent mouse;
    mouse.reset(event.localPos().x(), event.localPos().y(), event.button(), event.buttons(), event.modifiers());
    // The signal is chosen by member pointer, so all three handlers share one conversion from the
    // Qt event's local position, buttons and modifiers.
    emit(this->*signal)(&mouse);
}

bool NewFlickable::childMouseEventFilter(QQuickItem *item, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        emitMouse(&NewFlickable::mousePressed, *static_cast<QMouseEvent *>(event));
        // The reset comes after the press signal, so a handler connected to mousePressed still
        // reads the previous gesture's count.
        move_delta_ = 0;
        break;
    case QEvent::MouseMove:
        emitMouse(&NewFlickable::mouseMoved, *static_cast<QMouseEvent *>(event));
        ++move_delta_;
        break;
    case QEvent::MouseButtonRelease:
        emitMouse(&NewFlickable::mouseReleased, *static_cast<QMouseEvent *>(event));
        break;
    default:
        break;
    }
    // Events are only observed here; the base filter still decides whether the child keeps the
    // event.
    return QQuickFlickable::childMouseEventFilter(item, event);
}

// The flickable's own press handling is left out on purpose: the content is
// moved by the scroll item, never by dragging the flickable.
void NewFlickable::mousePressEvent(QMouseEvent *event)
{
    pressed_ = true;
    emitMouse(&NewFlickable::mousePressed, *event);
    move_delta_ = 0;
}

void NewFlickable::mouseMoveEvent(QMouseEvent *event)
{
    if (!pressed_)
        return;
    emitMouse(&NewFlickable::mouseMoved, *event);
    ++move_delta_;
}

void NewFlickable::mouseReleaseEvent(QMouseEvent *event)
{
    if (pressed_)
        emitMouse(&NewFlickable::mouseReleased, *event);
}

} // namespace qext
