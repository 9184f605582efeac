#include "scrollanimation.h"

#include "fpsanimation.h"
#include "scroll/motionevent.h"

#include <QDebug>
#include <QWheelEvent>

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace qext {

namespace {

// One wheel notch scrolls this many design pixels.
constexpr double kWheelStep = 100 * 1.5;
constexpr int kNotchDelta = 120;
constexpr qint64 kWheelDebounceMs = 5;
constexpr qint64 kFlingIntervalMs = 10;

std::function<double()> &DisplayScaleSource()
{
    static std::function<double()> source;
    return source;
}

double DisplayScale()
{
    const auto &source = DisplayScaleSource();
    return source ? source() : 1.0;
}

qint64 MonotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The delta of the axis that moved more; vertical on a tie.
int WheelDelta(const QWheelEvent &event)
{
    const QPoint angle = event.angleDelta();
    return std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y();
}

// Truncates toward zero, but a value within a millionth of a whole pixel is
// that pixel: the sums of curve offsets that make up a wheel animation's end
// must land on the pixel they add up to, not one short of it.
qint64 TruncatePixel(double y)
{
    const double nearest = std::round(y);
    if (std::abs(y - nearest) < 1e-6)
        return static_cast<qint64>(nearest);
    return static_cast<qint64>(std::trunc(y));
}

QString VectorText(const ui::Vector2dF &v)
{
    return QString::asprintf("[%f %f]", v.x, v.y);
}

} // namespace

void SetDisplayScaleSource(std::function<double()> source)
{
    DisplayScaleSource() = std::move(source);
}

ScrollAnimation::ScrollAnimation(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , clock_(MonotonicMs)
{
    // It paints nothing; with contents every frame would hold a picture of
    // its whole area and a texture of it (the editor's fills the page).
    setFlag(ItemHasContents, false);
}

ScrollAnimation::~ScrollAnimation() = default;

// ---------------------------------------------------------------------------
// Properties and the target

void ScrollAnimation::setTarget(QQuickItem *target)
{
    target_ = target;
    emit targetChanged();
}

void ScrollAnimation::setIsScolling(bool scrolling)
{
    if (scrolling == is_scrolling_)
        return;
    is_scrolling_ = scrolling;
    emit isScollingChanged(scrolling);
}

void ScrollAnimation::paint(QPainter *)
{
}

QObject *ScrollAnimation::scrolledObject() const
{
    if (target_)
        return target_;
    return parentItem();
}

int ScrollAnimation::targetContentY() const
{
    const QObject *target = scrolledObject();
    return target ? target->property("contentY").toInt() : 0;
}

bool ScrollAnimation::setTargetContentY(qint64 y)
{
    QObject *target = scrolledObject();
    if (!target)
        return true;
    const qint64 bound = target->property("contentHeight").toInt() - target->property("height").toInt();
    qint64 value = std::min(y, bound);
    if (value < 0)
        value = 0;
    target->setProperty("contentY", static_cast<double>(value));
    return y >= bound || y < 0;
}

// Runs or stops the FpsAnimations declared inside this item; other
// animations that call updateScroll are left alone.
void ScrollAnimation::setFramesRunning(bool running)
{
    const auto animations = findChildren<FpsAnimation *>(QString(), Qt::FindDirectChildrenOnly);
    for (FpsAnimation *animation : animations) {
        if (animation->isRunning() == running)
            continue;
        if (running)
            animation->start();
        else
            animation->stop();
    }
}

// ---------------------------------------------------------------------------
// Frames

void ScrollAnimation::updateScroll(qlonglong)
{
    const qint64 now = clock_();
    updateAnimation(now);
    updateWheelAnimation(now);
    if (!fling_curve_ && !wheel_curve_)
        setFramesRunning(false);
}

void ScrollAnimation::updateAnimation(qint64 time)
{
    if (!fling_curve_ || time - last_fling_time_ < kFlingIntervalMs)
        return;
    ui::Vector2dF offset;
    ui::Vector2dF velocity;
    if (!fling_curve_->ComputeScrollOffset(time, &offset, &velocity)) {
        endFling(offset, velocity);
        return;
    }
    const float delta_y = offset.y - static_cast<float>(last_fling_offset_);
    if (setTargetContentY(static_cast<qint64>(targetContentY() + delta_y))) {
        endFling(offset, velocity);
        return;
    }
    qDebug().noquote() << QStringLiteral("[update]delta time:%1 offset:%2 delta_y:%3 last_y:%4")
                              .arg(time - last_fling_time_)
                              .arg(VectorText(offset))
                              .arg(delta_y)
                              .arg(last_fling_offset_);
    last_fling_offset_ = static_cast<qint64>(offset.y);
    last_fling_time_ = time;
}

void ScrollAnimation::endFling(const ui::Vector2dF &offset, const ui::Vector2dF &velocity)
{
    fling_curve_.reset();
    last_fling_offset_ = 0;
    qDebug().noquote() << QStringLiteral("[end] speed:%1 offset:%2").arg(VectorText(velocity), VectorText(offset));
}

void ScrollAnimation::updateWheelAnimation(qint64 time)
{
    if (!wheel_curve_)
        return;
    if (!wheel_clock_start_) {
        wheel_clock_start_ = time;
        return;
    }
    const cc::ScrollOffset value
        = wheel_curve_->GetValue(base::TimeDelta::FromMilliseconds(time - *wheel_clock_start_));
    remaining_ = target_offset_ - value;
    wheel_position_ = wheel_origin_ + value.y;
    setTargetContentY(TruncatePixel(wheel_position_));
    setIsScolling(true);
    if (remaining_ == cc::ScrollOffset()) {
        wheel_clock_start_.reset();
        wheel_curve_.reset();
        target_offset_ = cc::ScrollOffset();
        setIsScolling(false);
    }
}

// ---------------------------------------------------------------------------
// Wheel

void ScrollAnimation::wheelEvent(QWheelEvent *event)
{
    handleWheelDelta(WheelDelta(*event));
}

void ScrollAnimation::handleWheelDelta(int delta)
{
    // Touchpads end a gesture with an event that moves nothing.
    if (delta == 0)
        return;
    double step = kWheelStep * DisplayScale();
    if (delta > 0)
        step = -step;
    // Touchpads and high-resolution wheels send fractions of a notch; each
    // scrolls its fraction of a step.
    if (std::abs(delta) < kNotchDelta)
        step = step * std::abs(delta) / kNotchDelta;

    const qint64 now = clock_();
    if (target_offset_ == cc::ScrollOffset()) {
        startWheelCurve(now, step);
    } else {
        if (now - last_wheel_time_ < kWheelDebounceMs)
            return;
        retargetWheelCurve(now, step);
    }
    setFramesRunning(true);
}

void ScrollAnimation::startWheelCurve(qint64 now, double step)
{
    last_wheel_time_ = now;
    target_offset_ = { 0, step };
    wheel_curve_ = cc::ScrollOffsetAnimationCurve::Create(target_offset_,
        cc::CubicBezierTimingFunction::CreatePreset(cc::CubicBezierTimingFunction::EaseType::kEaseInOut),
        cc::ScrollOffsetAnimationCurve::DurationBehavior::kInverseDelta);
    wheel_curve_->SetInitialValue(cc::ScrollOffset());
    // A new curve starts on its own first frame, whatever an earlier one did.
    wheel_clock_start_.reset();
    wheel_origin_ = targetContentY();
    wheel_position_ = wheel_origin_;
}

// Each further notch restarts the curve from where the content is now toward
// the old end plus one step: the curve's offsets start again from zero at
// curve time 0, counted from the current position, and the frame clock
// restarts with them. Before the first frame nothing has moved yet, so the
// whole target offset remains.
void ScrollAnimation::retargetWheelCurve(qint64 now, double step)
{
    last_wheel_time_ = now;
    if (!wheel_clock_start_)
        remaining_ = target_offset_;
    target_offset_ = { remaining_.x, remaining_.y + step };
    wheel_curve_->UpdateTarget(0.0, target_offset_);
    wheel_origin_ = wheelOriginForRetarget();
    wheel_position_ = wheel_origin_;
    if (wheel_clock_start_)
        wheel_clock_start_ = now;
}

// The exact position of the last frame while the content is still where
// that frame put it; the content's own y once something else moved it or a
// bound clamped it.
double ScrollAnimation::wheelOriginForRetarget() const
{
    const int content_y = targetContentY();
    return content_y == TruncatePixel(wheel_position_) ? wheel_position_ : content_y;
}

// ---------------------------------------------------------------------------
// Drag and fling

void ScrollAnimation::addMovement(QMouseEvent *event)
{
    if (!velocity_tracker_)
        velocity_tracker_ = std::make_unique<ui::VelocityTracker>(ui::VelocityTracker::Strategy::kLeastSquares2);
    velocity_tracker_->AddMovement(ui::MotionEvent(*event));
    float velocity_x = 0;
    velocity_tracker_->GetVelocity(0, &velocity_x, &tracked_velocity_y_);
}

void ScrollAnimation::handlePress(QMouseEvent *event)
{
    press_y_ = event->y();
    press_content_y_ = targetContentY();
    last_fling_offset_ = 0;
    fling_curve_.reset();
    velocity_tracker_.reset();
    drag_velocity_ = 0;
    addMovement(event);
}

void ScrollAnimation::handleMove(QMouseEvent *event)
{
    setTargetContentY(press_content_y_ - (event->y() - press_y_));
    addMovement(event);
    drag_velocity_ = static_cast<qint64>(tracked_velocity_y_);
}

// The release also takes the tracker's reading: a pointer held still before
// it was let go reads zero, and must not fling at the speed of its last move.
void ScrollAnimation::handleRelease(QMouseEvent *event)
{
    addMovement(event);
    drag_velocity_ = static_cast<qint64>(tracked_velocity_y_);
    last_fling_offset_ = 0;
}

void ScrollAnimation::handleUngrab()
{
    fling_curve_ = std::make_unique<ui::FlingCurve>(
        ui::Vector2dF { 0, -static_cast<float>(drag_velocity_) }, clock_());
    setFramesRunning(true);
}

QMouseEvent ScrollAnimation::makeMouseEvent(QEvent::Type type, const QQuickMouseEvent &event) const
{
    QMouseEvent mouse(type, QPointF(event.x(), event.y()), static_cast<Qt::MouseButton>(event.button()),
        static_cast<Qt::MouseButtons>(event.buttons()), static_cast<Qt::KeyboardModifiers>(event.modifiers()));
    mouse.setTimestamp(static_cast<ulong>(clock_()));
    return mouse;
}

void ScrollAnimation::mousePressEventWrap(QQuickMouseEvent *event)
{
    if (!event)
        return;
    QMouseEvent mouse = makeMouseEvent(QEvent::MouseButtonPress, *event);
    handlePress(&mouse);
}

void ScrollAnimation::mouseMoveEventWrap(QQuickMouseEvent *event)
{
    if (!event)
        return;
    QMouseEvent mouse = makeMouseEvent(QEvent::MouseMove, *event);
    handleMove(&mouse);
}

void ScrollAnimation::mouseReleaseEventWrap(QQuickMouseEvent *event)
{
    if (!event)
        return;
    QMouseEvent mouse = makeMouseEvent(QEvent::MouseButtonRelease, *event);
    handleRelease(&mouse);
}

void ScrollAnimation::mouseUngrabEventWrap()
{
    handleUngrab();
}

// ---------------------------------------------------------------------------
// Qt's event handlers. The item accepts no mouse buttons and no hover, so Qt
// delivers it wheel events only; the drag arrives through the invokables.

void ScrollAnimation::mousePressEvent(QMouseEvent *event)
{
    handlePress(event);
}

void ScrollAnimation::mouseMoveEvent(QMouseEvent *event)
{
    handleMove(event);
}

void ScrollAnimation::mouseReleaseEvent(QMouseEvent *event)
{
    handleRelease(event);
}

void ScrollAnimation::mouseUngrabEvent()
{
    handleUngrab();
}

void ScrollAnimation::mouseDoubleClickEvent(QMouseEvent *)
{
}

void ScrollAnimation::hoverEnterEvent(QHoverEvent *)
{
    qDebug() << "mouse hoverEnterEvent";
}

void ScrollAnimation::hoverMoveEvent(QHoverEvent *)
{
    qDebug() << "mouse hoverMoveEvent";
}

void ScrollAnimation::hoverLeaveEvent(QHoverEvent *)
{
    qDebug() << "mouse hoverLeaveEvent";
}

} // namespace qext
