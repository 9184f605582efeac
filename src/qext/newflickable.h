#pragma once

#include <QtQuick/private/qquickevents_p_p.h>
#include <QtQuick/private/qquickflickable_p.h>

namespace qext {

// A Flickable that reports the mouse: every press, move and release that it
// sees, on itself or filtered from its children, is re-emitted as a signal,
// and moveDelta counts the moves since the last press. The screens keep it
// non-interactive and scroll it with a qext::ScrollAnimation. Main thread
// only.
class NewFlickable : public QQuickFlickable
{
    Q_OBJECT
    Q_PROPERTY(int moveDelta READ moveDelta WRITE setMoveDelta NOTIFY moveDeltaChanged)

public:
    explicit NewFlickable(QQuickItem *parent = nullptr);

    int moveDelta() const { return move_delta_; }
    // Emits moveDeltaChanged when the value changes; the counting done by
    // presses and moves emits nothing.
    void setMoveDelta(int delta);

signals:
    // `mouse` lives for the duration of the signal only.
    void mousePressed(QQuickMouseEvent *mouse);
    void mouseMoved(QQuickMouseEvent *mouse);
    void mouseReleased(QQuickMouseEvent *mouse);
    void moveDeltaChanged(int d);

protected:
    bool childMouseEventFilter(QQuickItem *item, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    using MouseSignal = void (NewFlickable::*)(QQuickMouseEvent *);
    void emitMouse(MouseSignal signal, const QMouseEvent &event);

    int move_delta_ = 0;
    // Set by the first press on the flickable itself; moves and releases on
    // it are reported only from then on.
    bool pressed_ = false;
};

} // namespace qext
