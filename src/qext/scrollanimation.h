#pragma once

#include "scroll/flingcurve.h"
#include "scroll/scrolloffsetanimationcurve.h"
#include "scroll/velocitytracker.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQuick/private/qquickevents_p_p.h>

#include <functional>
#include <memory>
#include <optional>

namespace qext {

// Sets where the wheel step's display scale comes from; until it is set the
// scale is 1. The application passes the markdown theme's scale at start-up.
void SetDisplayScaleSource(std::function<double()> source);

// Kinetic scrolling for a non-interactive Flickable. It lies under the
// flickable (which lets wheel events through) and moves the target's
// "contentY": a wheel notch becomes a short eased animation of 150 pixels
// times the display scale, and a drag fed through the mouse invokables moves
// the content with the pointer and ends in an exponential fling.
//
// Frames come from a child qext::FpsAnimation whose frameChanged handler
// calls updateScroll. The item starts its child FpsAnimations when a wheel
// event or a fling begins and stops them on the frame that leaves nothing to
// animate, so an idle screen draws no frames.
//
// The target is read and written through its "contentY", "contentHeight"
// and "height" properties; when `target` is unset the parent item is
// scrolled. Main thread only.
class ScrollAnimation : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool isScolling READ isScolling WRITE setIsScolling NOTIFY isScollingChanged)

public:
    // Milliseconds on a monotonic clock.
    using Clock = std::function<qint64()>;

    explicit ScrollAnimation(QQuickItem *parent = nullptr);
    ~ScrollAnimation() override;

    QQuickItem *target() const { return target_; }
    // Emits targetChanged on every write, the same item included.
    void setTarget(QQuickItem *target);
    bool isScolling() const { return is_scrolling_; }
    void setIsScolling(bool scrolling);

    void paint(QPainter *painter) override;

    // One frame: the fling step, then the wheel step, at the clock's time.
    // `t` (the animation's frame time) is not used.
    Q_INVOKABLE void updateScroll(qlonglong t);
    Q_INVOKABLE void mousePressEventWrap(QQuickMouseEvent *event);
    Q_INVOKABLE void mouseMoveEventWrap(QQuickMouseEvent *event);
    Q_INVOKABLE void mouseReleaseEventWrap(QQuickMouseEvent *event);
    Q_INVOKABLE void mouseUngrabEventWrap();

    // Feeds the drag's velocity tracker (made on first use after a press).
    virtual void addMovement(QMouseEvent *event);
    // Writes contentY = y clamped to [0, contentHeight - height]; returns
    // whether y touched or passed either bound. Without a target nothing is
    // written and the answer is true.
    virtual bool setTargetContentY(qint64 y);
    // The target's contentY; 0 without a target.
    virtual int targetContentY() const;

    void SetClockForTesting(Clock clock) { clock_ = std::move(clock); }

public slots:
    // The fling step, at most once per 10 ms.
    void updateAnimation(qint64 time);
    // The wheel step.
    void updateWheelAnimation(qint64 time);

signals:
    void targetChanged();
    void isScollingChanged(bool d);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void hoverEnterEvent(QHoverEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;

private:
    QObject *scrolledObject() const;
    void setFramesRunning(bool running);

    void handleWheelDelta(int delta);
    void startWheelCurve(qint64 now, double step);
    void retargetWheelCurve(qint64 now, double step);
    double wheelOriginForRetarget() const;
    void endFling(const ui::Vector2dF &offset, const ui::Vector2dF &velocity);

    void handlePress(QMouseEvent *event);
    void handleMove(QMouseEvent *event);
    void handleRelease(QMouseEvent *event);
    void handleUngrab();
    QMouseEvent makeMouseEvent(QEvent::Type type, const QQuickMouseEvent &event) const;

    QPointer<QQuickItem> target_;
    bool is_scrolling_ = false;
    Clock clock_;

    // Drag.
    qint64 press_y_ = 0;
    int press_content_y_ = 0;
    qint64 drag_velocity_ = 0;
    float tracked_velocity_y_ = 0;
    std::unique_ptr<ui::VelocityTracker> velocity_tracker_;

    // Fling.
    std::unique_ptr<ui::FlingCurve> fling_curve_;
    qint64 last_fling_time_ = 0;
    qint64 last_fling_offset_ = 0;

    // Wheel. The curve's offsets count from wheel_origin_; target_offset_ is
    // where it ends, (0, 0) when no wheel animation runs.
    std::unique_ptr<cc::ScrollOffsetAnimationCurve> wheel_curve_;
    std::optional<qint64> wheel_clock_start_;
    cc::ScrollOffset target_offset_;
    cc::ScrollOffset remaining_;
    double wheel_origin_ = 0;
    // The unrounded content y of the last wheel frame, so that a retarget
    // does not lose the fraction that writing contentY truncated.
    double wheel_position_ = 0;
    qint64 last_wheel_time_ = 0;
};

} // namespace qext
