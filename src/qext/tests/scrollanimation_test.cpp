// The scroll item's logic on a real Flickable, with the item's clock injected
// and frames run by hand: what a screen's FpsAnimation would do on each
// display tick.
#include <gtest/gtest.h>

#include "fpsanimation.h"
#include "logcapture.h"
#include "newflickable.h"
#include "scrollanimation.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtQuick/private/qquickflickable_p.h>

#include <algorithm>
#include <vector>

namespace {

// Reaches the protected Qt handlers that Qt Quick would call.
class ScrollItem : public qext::ScrollAnimation
{
public:
    using qext::ScrollAnimation::hoverEnterEvent;
    using qext::ScrollAnimation::hoverLeaveEvent;
    using qext::ScrollAnimation::hoverMoveEvent;
};

// The fixture is a 300 x 400 QQuickFlickable with 10000 px of content, so contentY can range from
// 0 to 9600. A ScrollAnimation drives it, with a clock that reads now_ in milliseconds. wheel,
// frame and mouse set now_ before each call.
class ScrollAnimationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Fixing the display scale at 1.0 makes a 120 notch a 150 px step, the number most
        // expectations below are built on.
        qext::SetDisplayScaleSource([] { return 1.0; });
        flick_.setWidth(300);
        flick_.setHeight(400);
        flick_.setContentHeight(10000);
        item_.setTarget(&flick_);
        item_.SetClockForTesting([this] { return now_; });
        // The FpsAnimation is built with item_ as its argument. The tests then watch it start and
        // stop as the item begins or ends movement.
        fps_ = new qext::FpsAnimation(&item_);
    }
    // The scale source is cleared so a scale such as 1.25 set by one test does not reach the next.
    void TearDown() override { qext::SetDisplayScaleSource(nullptr); }

    int contentY() const { return qRound(flick_.contentY()); }
    void setContentY(int y) { flick_.setContentY(y); }

    void wheel(int delta, qint64 at)
    {
        now_ = at;
        // angleDelta is (0, delta), and a negative delta scrolls the content down: -120 raises
        // contentY by 150 in the notch tests. sendEvent delivers synchronously, so the item has
        // handled the event when wheel returns.
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&item_, &event);
    }
    void frame(qint64 at)
    {
        now_ = at;
        // Each call is one display tick as FpsAnimation would make it. The timing the tests check
        // follows now_, which is set here; the argument stays 0.
        item_.updateScroll(0);
    }
    // Frames every 16 ms from `from` until the wheel animation ends; returns
    // the contentY of each frame.
    std::vector<int> runWheel(qint64 from)
    {
        std::vector<int> seen;
        // Frames run for at most 2000 ms. The first frame is recorded but cannot end the loop,
        // because a notch's first frame only starts the clock and isScolling is still false then.
        for (qint64 t = from; t < from + 2000; t += 16) {
            frame(t);
            seen.push_back(contentY());
            if (!item_.isScolling() && t > from)
                break;
        }
        return seen;
    }
    // wrap points to one of the item's public ...Wrap handlers. The event sits at x 50 with the
    // left button held; only y and the time vary.
    void mouse(void (qext::ScrollAnimation::*wrap)(QQuickMouseEvent *), int y, qint64 at)
    {
        now_ = at;
        QQuickMouseEvent event;
        event.reset(50, y, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        (item_.*wrap)(&event);
    }
    // A drag down at 1000 px/s: press at y 100, eight moves 10 px and 10 ms
    // apart, released `release_after` ms after the last move, then ungrabbed.
    qint64 dragDown(qint64 start, qint64 release_after)
    {
        // Eight moves of 10 px over 80 ms make 1000 px/s downward, which drags the content up:
        // from 3000 it ends at 2920.
        mouse(&qext::ScrollAnimation::mousePressEventWrap, 100, start);
        for (int k = 1; k <= 8; ++k)
            mouse(&qext::ScrollAnimation::mouseMoveEventWrap, 100 + 10 * k, start + 10 * k);
        // release_after decides whether a fling follows: 5 ms gives one, while 120 ms in a later
        // test does not.
        const qint64 release = start + 80 + release_after;
        mouse(&qext::ScrollAnimation::mouseReleaseEventWrap, 180, release);
        item_.mouseUngrabEventWrap();
        return release;
    }

    // flick_ is declared before item_, so item_ is destroyed first and never outlives the
    // flickable it targets.
    QQuickFlickable flick_;
    ScrollItem item_;
    qext::FpsAnimation *fps_ = nullptr;
    qint64 now_ = 100000;
};

// The check is non-strict, so equal neighbours pass; frames often write the same whole pixel.
bool IsMonotonic(const std::vector<int> &values, bool increasing)
{
    for (size_t i = 1; i < values.size(); ++i) {
        if (increasing ? values[i] < values[i - 1] : values[i] > values[i - 1])
            return false;
    }
    return true;
}

// Returns true for an empty vector as well.
bool AllAre(const std::vector<int> &values, int value)
{
    return std::all_of(values.begin(), values.end(), [value](int v) { return v == value; });
}

} // namespace

// ---------------------------------------------------------------------------
// Wheel

TEST_F(ScrollAnimationTest, NotchScrollsOneStepInItsSegmentDuration)
{
    // Scrolling starts from 1000 so the content has room in both directions.
    setContentY(1000);
    QSignalSpy scrolling(&item_, &qext::ScrollAnimation::isScollingChanged);
    wheel(-120, 100000);
    frame(100016); // the first frame starts the clock and moves nothing
    EXPECT_EQ(contentY(), 1000);
    EXPECT_FALSE(item_.isScolling());
    // This frame is 100 ms into the 191.666 ms segment.
    frame(100016 + 100);
    EXPECT_GT(contentY(), 1000);
    EXPECT_TRUE(item_.isScolling());
    frame(100016 + 191); // 191,666 µs
    EXPECT_LT(contentY(), 1150);
    // 192 ms is past 191.666 ms, the curve's end, so contentY sits exactly at 1000 + 150.
    frame(100016 + 192);
    EXPECT_EQ(contentY(), 1150);
    EXPECT_FALSE(item_.isScolling());
    // isScollingChanged fires once, going true on the first moving frame, and once, going false at
    // the end. It does not fire for the first frame, which moves nothing.
    ASSERT_EQ(scrolling.count(), 2);
    EXPECT_TRUE(scrolling.at(0).at(0).toBool());
    EXPECT_FALSE(scrolling.at(1).at(0).toBool());
}

TEST_F(ScrollAnimationTest, NotchUpScrollsBackMonotonically)
{
    setContentY(1000);
    // +120 scrolls the other way: 1000 - 150 = 850, with every frame at or below the one before.
    wheel(120, 100000);
    const std::vector<int> seen = runWheel(100016);
    EXPECT_TRUE(IsMonotonic(seen, false));
    EXPECT_EQ(seen.back(), 850);
}

TEST_F(ScrollAnimationTest, WheelWithin5msOfTheLastIsDropped)
{
    wheel(-120, 100000);
    // This notch comes 3 ms after the first, under the 5 ms limit, so only one 150 px step is
    // taken.
    wheel(-120, 100003);
    EXPECT_EQ(runWheel(100016).back(), 150);

    // Here the second notch arrives 40 ms after the first, while the first is still animating.
    // contentY continues from 150, so two more steps end at 450.
    wheel(-120, 200000);
    frame(200016);
    frame(200032);
    wheel(-120, 200040); // 40 ms later: one more step
    EXPECT_EQ(runWheel(200048).back(), 450);
}

TEST_F(ScrollAnimationTest, NotchesDuringTheAnimationAddUpWithoutJumps)
{
    wheel(-120, 100000);
    std::vector<int> seen;
    // Frames come every 16 ms, and notches are injected 4 ms after the frames at 100048 and
    // 100080, so each lands mid-animation.
    for (qint64 t = 100016; t <= 100016 + 16 * 5; t += 16) {
        frame(t);
        seen.push_back(contentY());
        if (t == 100048 || t == 100080)
            wheel(-120, t + 4);
    }
    const std::vector<int> rest = runWheel(100112);
    seen.insert(seen.end(), rest.begin(), rest.end());
    EXPECT_TRUE(IsMonotonic(seen, true));
    // Three notches of 150 px from 0 end at 450.
    EXPECT_EQ(seen.back(), 450);
    // Each notch restarts the eased curve from where the content is: no frame
    // leaps ahead by most of the new distance.
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_LE(seen[i] - seen[i - 1], 150) << i;
}

TEST_F(ScrollAnimationTest, TwoNotchesBeforeTheFirstFrameScrollTwoSteps)
{
    wheel(-120, 100000);
    // The notches are 10 ms apart, over the 5 ms limit, so both count and the first frame already
    // sees a 300 px target.
    wheel(-120, 100010);
    EXPECT_EQ(runWheel(100016).back(), 300);
    EXPECT_FALSE(item_.isScolling());
}

TEST_F(ScrollAnimationTest, NotchAndReverseNotchBeforeTheFirstFrameCancel)
{
    setContentY(500);
    wheel(-120, 100000);
    // +120 after -120 brings the pending target back to 500. No frame moves, isScolling never
    // turns on and the FpsAnimation ends up stopped.
    wheel(120, 100010);
    const std::vector<int> seen = runWheel(100016);
    EXPECT_TRUE(AllAre(seen, 500));
    EXPECT_FALSE(item_.isScolling());
    EXPECT_FALSE(fps_->isRunning());
}

TEST_F(ScrollAnimationTest, ZeroDeltaDoesNothingAndFractionsScrollTheirShare)
{
    frame(99000); // stops the idle FpsAnimation
    // A zero delta must neither start the FpsAnimation nor move the content.
    wheel(0, 100000);
    EXPECT_FALSE(fps_->isRunning());
    frame(100016);
    frame(100032);
    EXPECT_EQ(contentY(), 0);

    wheel(-30, 200000); // a quarter notch: 37.5 px
    // 37.5 px ends as 37.
    EXPECT_EQ(runWheel(200016).back(), 37);
    setContentY(0);
    // Four quarter notches 40 ms apart add 4 x 37.5 = 150. Truncating each notch on its own would
    // total 148, so the fractions are carried between notches.
    for (int i = 0; i < 4; ++i) {
        wheel(-30, 300000 + 40 * i);
        frame(300000 + 40 * i + 16);
        frame(300000 + 40 * i + 32);
    }
    EXPECT_EQ(runWheel(300200).back(), 150);
}

TEST_F(ScrollAnimationTest, StepFollowsTheDisplayScale)
{
    // Each notch becomes 150 x 1.25 = 187.5 px.
    qext::SetDisplayScaleSource([] { return 1.25; });
    wheel(-120, 100000);
    EXPECT_EQ(runWheel(100016).back(), 187); // 187.5 truncated
}

TEST_F(ScrollAnimationTest, BoundsClampTheTarget)
{
    flick_.setContentHeight(1000); // bound 600
    setContentY(550);
    // 550 + 150 = 700 lies past the 600 bound, so the target is clamped to 600.
    wheel(-120, 100000);
    EXPECT_EQ(runWheel(100016).back(), 600);

    // Content shorter than the 400 px view leaves no room to scroll, so every frame stays at 0.
    flick_.setContentHeight(300); // shorter than the view
    setContentY(0);
    wheel(-120, 200000);
    const std::vector<int> seen = runWheel(200016);
    EXPECT_TRUE(AllAre(seen, 0));
}

TEST_F(ScrollAnimationTest, WithoutTargetTheParentScrolls)
{
    // No target is set, so the item scrolls the Flickable it is parented to. It has no
    // FpsAnimation, so updateScroll is called directly; 384 ms of frames cover the 191.7 ms notch.
    qext::ScrollAnimation orphan;
    orphan.SetClockForTesting([this] { return now_; });
    orphan.setParentItem(&flick_);
    now_ = 100000;
    QWheelEvent event(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&orphan, &event);
    for (qint64 t = 100016; t < 100400; t += 16) {
        now_ = t;
        orphan.updateScroll(0);
    }
    EXPECT_EQ(contentY(), 150);
}

TEST_F(ScrollAnimationTest, WritingTargetAlwaysEmits)
{
    QSignalSpy changed(&item_, &qext::ScrollAnimation::targetChanged);
    // Writing the same target twice gives two signals, because the setter does not compare with
    // the current value.
    item_.setTarget(&flick_);
    item_.setTarget(&flick_);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(item_.target(), &flick_);
}

TEST_F(ScrollAnimationTest, HeldFpsAnimationRunsOnlyWhileSomethingMoves)
{
    // A new FpsAnimation is running before anything moves, and the first idle frame stops it.
    EXPECT_TRUE(fps_->isRunning()); // an animation runs from its creation
    frame(99000);
    EXPECT_FALSE(fps_->isRunning());
    wheel(-120, 100000);
    EXPECT_TRUE(fps_->isRunning());
    runWheel(100016);
    EXPECT_FALSE(fps_->isRunning());
    // A fast drag released after 5 ms starts a fling, which keeps the animation running. Frames
    // continue until the fling ends, well under 3 s later.
    dragDown(200000, 5);
    EXPECT_TRUE(fps_->isRunning());
    for (qint64 t = 200100; fps_->isRunning() && t < 203000; t += 16)
        frame(t);
    EXPECT_FALSE(fps_->isRunning());
}

// ---------------------------------------------------------------------------
// Drag and fling

TEST_F(ScrollAnimationTest, DragMovesTheContentWithThePointer)
{
    // contentY follows the pointer's distance from the press point in the opposite direction. 60
    // px below the press gives 3000 - 60, and 60 px above it gives 3000 + 60.
    setContentY(3000);
    mouse(&qext::ScrollAnimation::mousePressEventWrap, 100, 100000);
    mouse(&qext::ScrollAnimation::mouseMoveEventWrap, 160, 100010);
    EXPECT_EQ(contentY(), 2940);
    mouse(&qext::ScrollAnimation::mouseMoveEventWrap, 40, 100020);
    EXPECT_EQ(contentY(), 3060);
}

TEST_F(ScrollAnimationTest, FlingAfterADragEndsAbout519msAfterTheUngrab)
{
    setContentY(3000);
    // LogCapture collects the item's log lines; the fling's end is detected by its "[end] speed:"
    // line.
    pennaro::test::LogCapture log;
    const qint64 ungrab = dragDown(100000, 5);
    // The drag itself moved the content 80 px: 3000 - 80.
    EXPECT_EQ(contentY(), 2920);
    std::vector<int> seen;
    qint64 ended_at = 0;
    // Frames run every 16 ms from 16 ms after the release until the end line appears or 1500 ms
    // pass.
    for (qint64 t = ungrab + 16; t < ungrab + 1500 && !ended_at; t += 16) {
        frame(t);
        seen.push_back(contentY());
        if (log.contains("[end] speed:"))
            ended_at = t - ungrab;
    }
    // 0.5186 s of curve left at 1000 px/s; the first frame past it ends it.
    EXPECT_EQ(ended_at, 528);
    // 33 frames of 16 ms give 528 ms, the first multiple past 518.6 ms. Throughout, contentY only
    // decreases.
    EXPECT_TRUE(IsMonotonic(seen, false));
    // The curve covers about 181 px; each of the 33 steps writes a truncated
    // contentY, which may cost up to a pixel more.
    EXPECT_GE(2920 - contentY(), 181);
    EXPECT_LE(2920 - contentY(), 181 + 33);
    // The update line shows 16 ms between frames, an x offset of 0 and a negative y offset while
    // contentY decreases.
    EXPECT_TRUE(log.contains("[update]delta time:16 offset:[0.000000 -"));
    EXPECT_TRUE(log.contains("[end] speed:[0.000000 0.000000] offset:[0.000000 -"));
}

TEST_F(ScrollAnimationTest, FlingStopsAtTheTop)
{
    // From 100 the drag leaves contentY at 20, while a free fling covers about 181 px. The top
    // bound stops it at 0 and ends it before 528 ms.
    setContentY(100);
    pennaro::test::LogCapture log;
    const qint64 ungrab = dragDown(100000, 5);
    qint64 ended_at = 0;
    for (qint64 t = ungrab + 16; t < ungrab + 1500 && !ended_at; t += 16) {
        frame(t);
        if (log.contains("[end] speed:"))
            ended_at = t - ungrab;
    }
    EXPECT_GT(ended_at, 0);
    EXPECT_LT(ended_at, 528);
    EXPECT_EQ(contentY(), 0);
}

TEST_F(ScrollAnimationTest, ReleaseAfterHoldingStillDoesNotFling)
{
    setContentY(3000);
    // A release 120 ms after the last move gives no fling. The content stays where the drag left
    // it, and no frames keep running.
    const qint64 ungrab = dragDown(100000, 120);
    for (qint64 t = ungrab + 16; t < ungrab + 1500; t += 16)
        frame(t);
    EXPECT_EQ(contentY(), 2920);
    EXPECT_FALSE(fps_->isRunning());
}

TEST_F(ScrollAnimationTest, PressStopsAFling)
{
    setContentY(3000);
    const qint64 ungrab = dragDown(100000, 5);
    // Two fling frames move the content. The press 8 ms later stops the fling, and the next two
    // frames leave contentY unchanged.
    frame(ungrab + 16);
    frame(ungrab + 32);
    const int stopped = contentY();
    mouse(&qext::ScrollAnimation::mousePressEventWrap, 100, ungrab + 40);
    frame(ungrab + 48);
    frame(ungrab + 64);
    EXPECT_EQ(contentY(), stopped);
}

TEST_F(ScrollAnimationTest, HoverIsLogged)
{
    pennaro::test::LogCapture log;
    // One HoverEnter event object is passed to all three handlers; only the log lines are checked.
    QHoverEvent hover(QEvent::HoverEnter, QPointF(1, 1), QPointF(0, 0));
    item_.hoverEnterEvent(&hover);
    item_.hoverMoveEvent(&hover);
    item_.hoverLeaveEvent(&hover);
    EXPECT_TRUE(log.contains("mouse hoverEnterEvent"));
    EXPECT_TRUE(log.contains("mouse hoverMoveEvent"));
    EXPECT_TRUE(log.contains("mouse hoverLeaveEvent"));
}

// ---------------------------------------------------------------------------
// NewFlickable

TEST(NewFlickable, MoveDeltaEmitsOnlyWhenWrittenWithANewValue)
{
    // Writing 0 over the initial 0 emits nothing. Two writes of 3 emit once, carrying the new
    // value.
    qext::NewFlickable flick;
    QSignalSpy changed(&flick, &qext::NewFlickable::moveDeltaChanged);
    flick.setMoveDelta(0);
    EXPECT_EQ(changed.count(), 0);
    flick.setMoveDelta(3);
    flick.setMoveDelta(3);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 3);
    EXPECT_EQ(flick.moveDelta(), 3);
}

TEST(NewFlickable, OwnMouseEventsAreReportedFromTheFirstPressOn)
{
    qext::NewFlickable flick;
    flick.setSize(QSizeF(200, 200));
    // A nonzero moveDelta before the press shows that the press resets it to 0.
    flick.setMoveDelta(7);
    QSignalSpy pressed(&flick, &qext::NewFlickable::mousePressed);
    QSignalSpy moved(&flick, &qext::NewFlickable::mouseMoved);
    QSignalSpy released(&flick, &qext::NewFlickable::mouseReleased);
    QSignalSpy changed(&flick, &qext::NewFlickable::moveDeltaChanged);
    std::vector<QPointF> positions;
    // Records where each press is reported and checks the event the signal carries: accepted, not
    // a click, not held, left button.
    QObject::connect(&flick, &qext::NewFlickable::mousePressed, [&](QQuickMouseEvent *mouse) {
        positions.emplace_back(mouse->x(), mouse->y());
        EXPECT_TRUE(mouse->isAccepted());
        EXPECT_FALSE(mouse->isClick());
        EXPECT_FALSE(mouse->wasHeld());
        EXPECT_EQ(mouse->button(), Qt::LeftButton);
    });

    auto send = [&](QEvent::Type type, QPointF at) {
        QMouseEvent event(type, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&flick, &event);
    };
    send(QEvent::MouseMove, { 5, 5 }); // not pressed yet
    EXPECT_EQ(moved.count(), 0);
    send(QEvent::MouseButtonPress, { 10, 20 });
    // The press reset moveDelta from 7 to 0 without emitting moveDeltaChanged.
    EXPECT_EQ(flick.moveDelta(), 0);
    send(QEvent::MouseMove, { 10, 30 });
    send(QEvent::MouseMove, { 10, 40 });
    send(QEvent::MouseButtonRelease, { 10, 40 });
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(moved.count(), 2);
    EXPECT_EQ(released.count(), 1);
    // Each reported move adds one, giving 2 after two moves. Like the reset, this counting emits
    // no change signal.
    EXPECT_EQ(flick.moveDelta(), 2);
    EXPECT_EQ(changed.count(), 0); // counting is silent
    EXPECT_EQ(positions, std::vector<QPointF> { QPointF(10, 20) });
}

// ---------------------------------------------------------------------------
// FpsAnimation

TEST(FpsAnimation, RunsFromCreationForTheFullDuration)
{
    // kRunDuration applies from construction and is restored by every start, so a shortened
    // duration lasts only for the current run.
    qext::FpsAnimation animation;
    EXPECT_TRUE(animation.isRunning());
    EXPECT_EQ(animation.duration(), qext::FpsAnimation::kRunDuration);
    animation.setDuration(5);
    EXPECT_EQ(animation.duration(), 5);
    QSignalSpy frames(&animation, &qext::FpsAnimation::frameChanged);
    // Waiting runs the event loop, which is what delivers frameChanged.
    ASSERT_TRUE(frames.wait(1000));
    EXPECT_GE(frames.last().at(0).toInt(), 0);
    animation.stop();
    animation.start();
    EXPECT_EQ(animation.duration(), qext::FpsAnimation::kRunDuration); // every run resets it
    // qtAnimation() is expected to be a PauseAnimationJob carrying the same run duration.
    auto *job = static_cast<qext::PauseAnimationJob *>(animation.qtAnimation());
    ASSERT_TRUE(job);
    EXPECT_EQ(job->duration(), qext::FpsAnimation::kRunDuration);
}
