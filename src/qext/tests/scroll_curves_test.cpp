// The scroll curves and the velocity tracker against reference values that
// scroll_reference.py computes another way (bisection, closed forms in
// float32, numpy.polyfit), plus the numbers the scroll item relies on.
#include <gtest/gtest.h>

#include "scroll/cubicbezier.h"
#include "scroll/flingcurve.h"
#include "scroll/motionevent.h"
#include "scroll/scrolloffsetanimationcurve.h"
#include "scroll/timingfunction.h"
#include "scroll/velocitytracker.h"
#include "scroll_reference.h"

#include <QMouseEvent>

#include <cmath>

namespace {

using cc::CubicBezierTimingFunction;
using cc::ScrollOffset;
using cc::ScrollOffsetAnimationCurve;
using Behavior = ScrollOffsetAnimationCurve::DurationBehavior;

// Converts a microsecond count to the curve's time type. The curve tests give every time in
// microseconds, so frame-based durations such as 191666 can be compared exactly.
base::TimeDelta Us(int64_t us)
{
    return base::TimeDelta::FromMicroseconds(us);
}

// Builds the wheel-style curve the scroll item is expected to use. It has ease-in-out timing and
// an inverse-delta duration, and runs from the origin to (0, target_y). The initial value is set
// explicitly to the origin, and the clone test relies on has_set_initial_value being true
// afterwards.
std::unique_ptr<ScrollOffsetAnimationCurve> WheelCurve(double target_y)
{
    auto curve = ScrollOffsetAnimationCurve::Create({ 0, target_y },
        CubicBezierTimingFunction::CreatePreset(CubicBezierTimingFunction::EaseType::kEaseInOut),
        Behavior::kInverseDelta);
    curve->SetInitialValue({});
    return curve;
}

// Pixels per second between t - h and t (side < 0) or t and t + h.
double FiniteVelocity(const ScrollOffsetAnimationCurve &curve, int64_t t_us, int side)
{
    // A 100 µs step is short compared with segments of 100 to 200 ms, so the one-sided difference
    // approximates the derivative. Dividing by h / 1e6 seconds gives pixels per second; for
    // example, 0.075 px over 100 µs is 750 px/s.
    constexpr int64_t h = 100;
    // side < 0 samples [t - h, t], the velocity arriving at t. Otherwise it samples [t, t + h],
    // the velocity leaving t. The retarget tests compare these two across UpdateTarget.
    const double a = curve.GetValue(Us(side < 0 ? t_us - h : t_us)).y;
    const double b = curve.GetValue(Us(side < 0 ? t_us : t_us + h)).y;
    return (b - a) / (h / 1e6);
}

} // namespace

// ---------------------------------------------------------------------------
// Cubic Bezier and timing functions

TEST(CubicBezier, MatchesBisectionReference)
{
    // Each reference row gives control points, an x, the expected y and optionally a slope. Rows
    // whose slope is NaN test only Solve.
    for (const auto &row : scroll_reference::kBezier) {
        const CubicBezier bezier(row.x1, row.y1, row.x2, row.y2);
        EXPECT_NEAR(bezier.Solve(row.x), row.y, 1e-6) << row.curve << " x=" << row.x;
        if (!std::isnan(row.slope)) {
            // The slope tolerance becomes relative once |slope| exceeds 1, so a steep row such as
            // a slope of 400 is allowed 0.004 instead of an absolute 1e-5.
            EXPECT_NEAR(bezier.Slope(row.x), row.slope, 1e-5 * std::max(1.0, std::abs(row.slope)))
                << row.curve << " x=" << row.x;
        }
    }
}

TEST(CubicBezier, RangeWidensOnlyWhereTheCurveLeavesZeroToOne)
{
    for (const auto &row : scroll_reference::kRange) {
        const CubicBezier bezier(row.x1, row.y1, row.x2, row.y2);
        EXPECT_NEAR(bezier.range_min(), row.min, 1e-6) << row.curve;
        EXPECT_NEAR(bezier.range_max(), row.max, 1e-6) << row.curve;
    }
}

TEST(CubicBezier, EaseInOutEdges)
{
    // Preset 3 is ease-in-out, whose control points (0.42, 0, 0.58, 1) are listed at index 3 in
    // the preset test. Its symmetry about (0.5, 0.5) puts the midpoint at exactly 0.5.
    const auto ease_in_out = CubicBezierTimingFunction::CreatePreset(3);
    EXPECT_FLOAT_EQ(ease_in_out->GetValue(0.5), 0.5f);
    EXPECT_FLOAT_EQ(ease_in_out->GetValue(0), 0.f);
    EXPECT_FLOAT_EQ(ease_in_out->GetValue(1), 1.f);
    // Flat start: the extension below 0 stays at 0.
    EXPECT_EQ(CubicBezier(0.42, 0, 0.58, 1).Solve(-0.5), 0.0);
}

TEST(CubicBezier, SlopeAtAnEndWithoutXSpeedIsThatEndsGradient)
{
    // ease-out leaves (0, 0) with x'(0) = y'(0) = 0.
    const CubicBezier ease_out(0, 0, 0.58, 1);
    EXPECT_FALSE(std::isnan(ease_out.Slope(0)));
    // Both first derivatives are zero at t = 0, so the limit of y'/x' there is the ratio of the
    // second derivatives. For these points x''(0) = 6 * 0.58 and y''(0) = 6 * 1, giving 1 / 0.58,
    // about 1.724.
    EXPECT_DOUBLE_EQ(ease_out.Slope(0), 1 / 0.58);
}

TEST(TimingFunction, PresetsByNumberAndNothingElse)
{
    // These are the control points of presets 0 to 3 in order. The index must match the numeric
    // value of ease_type, which the loop checks.
    const double points[][4] = { { 0.25, 0.1, 0.25, 1.0 }, { 0.42, 0, 1, 1 }, { 0, 0, 0.58, 1 }, { 0.42, 0, 0.58, 1 } };
    for (int type = 0; type < 4; ++type) {
        const auto preset = CubicBezierTimingFunction::CreatePreset(type);
        ASSERT_TRUE(preset) << type;
        EXPECT_EQ(static_cast<int>(preset->ease_type()), type);
        EXPECT_EQ(preset->GetType(), cc::TimingFunction::Type::kCubicBezier);
        const CubicBezier expected(points[type][0], points[type][1], points[type][2], points[type][3]);
        // Exact equality means a preset's GetValue must return the double Solve result narrowed to
        // float, not a value computed in float throughout.
        for (double x : { 0.1, 0.3, 0.7 })
            EXPECT_EQ(preset->GetValue(x), static_cast<float>(expected.Solve(x))) << type;
    }
    // Numbers outside 0..3 give a null preset rather than any fallback curve.
    for (int type : { -1, 4, 5 })
        EXPECT_FALSE(CubicBezierTimingFunction::CreatePreset(type)) << type;
}

TEST(TimingFunction, CustomCloneAndRange)
{
    // The y control points -0.5 and 1.5 pull the curve below 0 and above 1, so Range must report
    // min < 0 and max > 1.
    const auto custom = CubicBezierTimingFunction::Create(0.25, -0.5, 0.75, 1.5);
    EXPECT_EQ(custom->ease_type(), CubicBezierTimingFunction::EaseType::kCustom);
    // The clone is checked only through the base interface: the same Range behaviour, and the same
    // value and velocity at x = 0.3 as the original.
    const auto clone = custom->Clone();
    float min = 0, max = 0;
    clone->Range(&min, &max);
    EXPECT_LT(min, 0.f);
    EXPECT_GT(max, 1.f);
    EXPECT_EQ(clone->GetValue(0.3), custom->GetValue(0.3));
    EXPECT_EQ(clone->Velocity(0.3), custom->Velocity(0.3));
}

// ---------------------------------------------------------------------------
// Scroll-offset curve

TEST(ScrollOffsetCurve, SegmentDurations)
{
    // Each case gives a scroll delta, the duration rule and the expected segment length in whole
    // microseconds, where one frame is 1/60 s (16666.67 µs).
    struct Case
    {
        ScrollOffset delta;
        Behavior behavior;
        int64_t us;
    } cases[] = {
        { { 0, 150 }, Behavior::kInverseDelta, 191666 }, // 11.5 frames
        { { 0, 0 }, Behavior::kInverseDelta, 200000 }, // capped at 12 frames
        { { 0, 480 }, Behavior::kInverseDelta, 100000 }, // 6 frames
        { { 0, -5000 }, Behavior::kInverseDelta, 100000 },
        { { -300, 150 }, Behavior::kInverseDelta, 150000 }, // the larger axis: 9 frames
        { { 0, 100 }, Behavior::kDeltaBased, 166666 }, // sqrt: 10 frames
        { { 0, 100 }, Behavior::kConstant, 150000 },
    };
    // The inverse-delta rows fit 14 - |d| / 60 frames, held between 6 and 12. So 150 px gives 11.5
    // frames, 300 px gives 9 and 480 px gives 6. A delta of 0 px would be 14 frames and is held at
    // 12, while 5000 px would be negative and is held at 6.
    for (const Case &c : cases)
        EXPECT_EQ(ScrollOffsetAnimationCurve::SegmentDuration(c.delta, c.behavior).InMicroseconds(), c.us)
            << c.delta.x << "," << c.delta.y;
}

TEST(ScrollOffsetCurve, ValueRunsFromInitialToTarget)
{
    // WheelCurve(150) gets the 11.5-frame duration from the first segment case.
    const auto curve = WheelCurve(150);
    EXPECT_EQ(curve->Duration(), Us(191666));
    EXPECT_EQ(curve->Type(), cc::AnimationCurve::CurveType::kScrollOffset);
    // Times before zero clamp to the initial value, and times past the end, up to
    // TimeDelta::Max(), clamp to the target.
    EXPECT_EQ(curve->GetValue(Us(-5)), ScrollOffset());
    EXPECT_EQ(curve->GetValue(Us(0)), ScrollOffset());
    // Half the duration lands on half the distance because ease-in-out maps 0.5 to 0.5: 150 * 0.5
    // = 75.
    EXPECT_FLOAT_EQ(curve->GetValue(Us(191666 / 2)).y, 75.f);
    EXPECT_EQ(curve->GetValue(Us(191666)), (ScrollOffset { 0, 150 }));
    EXPECT_EQ(curve->GetValue(base::TimeDelta::Max()), (ScrollOffset { 0, 150 }));
}

TEST(ScrollOffsetCurve, CloneIsIndependent)
{
    auto curve = WheelCurve(150);
    const auto clone = curve->Clone();
    // UpdateTarget takes its time in seconds (0.05 s), unlike GetValue. The clone must keep the
    // old target, duration and initial-value flag.
    curve->UpdateTarget(0.05, { 0, 400 });
    // Clone returns the base curve type, so the cast is needed to reach the scroll-offset
    // accessors.
    auto *copy = static_cast<ScrollOffsetAnimationCurve *>(clone.get());
    EXPECT_EQ(copy->target_value(), (ScrollOffset { 0, 150 }));
    EXPECT_EQ(copy->Duration(), Us(191666));
    EXPECT_TRUE(copy->has_set_initial_value());
}

TEST(ScrollOffsetCurve, TargetWithinOneHundredthOnlyReplacesTheTarget)
{
    auto curve = WheelCurve(150);
    // 150.009 differs from 150 by less than 0.01, so only the target is replaced. The segment
    // keeps its start, its duration and a last retarget time of zero.
    curve->UpdateTarget(0.1, { 0, 150.009 });
    EXPECT_EQ(curve->target_value(), (ScrollOffset { 0, 150.009 }));
    EXPECT_EQ(curve->initial_value(), ScrollOffset());
    EXPECT_EQ(curve->Duration(), Us(191666));
    EXPECT_EQ(curve->last_retarget(), Us(0));
}

TEST(ScrollOffsetCurve, RetargetKeepsPositionAndVelocity)
{
    struct Case
    {
        int64_t at_us;
        double new_target;
    } cases[] = { { 60000, 300 }, { 100000, 450 }, { 120000, 200 }, { 40000, 160 } };
    for (const Case &c : cases) {
        auto curve = WheelCurve(150);
        const ScrollOffset before = curve->GetValue(Us(c.at_us));
        // The backward difference taken before UpdateTarget is compared with the forward
        // difference taken after it, so a kink in velocity at the join shows up as a mismatch.
        const double velocity_before = FiniteVelocity(*curve, c.at_us, -1);
        // at_us / 1e6 converts to the seconds UpdateTarget takes, while last_retarget reports the
        // same instant as a TimeDelta.
        curve->UpdateTarget(c.at_us / 1e6, { 0, c.new_target });
        EXPECT_EQ(curve->last_retarget(), Us(c.at_us));
        EXPECT_NEAR(curve->GetValue(Us(c.at_us)).y, before.y, 1e-3) << c.at_us;
        const double velocity_after = FiniteVelocity(*curve, c.at_us, +1);
        // The 3 percent tolerance allows for the two differences being taken over different 100 µs
        // windows on either side of the join.
        EXPECT_NEAR(velocity_after, velocity_before, 0.03 * std::abs(velocity_before)) << c.at_us;
        // The end value must equal the new target exactly, not approximately.
        EXPECT_EQ(curve->GetValue(curve->Duration()).y, c.new_target);
    }
}

TEST(ScrollOffsetCurve, ReversalClampsTheCarriedVelocity)
{
    // A tiny step back at full speed would need a tangent far past 1000.
    auto curve = WheelCurve(1000);
    // At 50 ms the 1000 px curve is moving fast, so keeping that velocity toward a target 0.02 px
    // behind the current position would need a huge initial tangent.
    const int64_t at = 50000;
    const double velocity_before = FiniteVelocity(*curve, at, -1);
    const double position = curve->GetValue(Us(at)).y;
    curve->UpdateTarget(at / 1e6, { 0, position - 0.02 });
    // The timing function's starting velocity is held at -1000, the sign reflecting the reversal.
    EXPECT_FLOAT_EQ(curve->timing_function().Velocity(0), -1000.f);
    const double velocity_after = FiniteVelocity(*curve, at, +1);
    // After the clamp, the content leaves the join at under a tenth of its previous speed.
    EXPECT_LT(std::abs(velocity_after), 0.1 * std::abs(velocity_before));
}

TEST(ScrollOffsetCurve, TargetAtTheCurrentPositionEndsTheCurveThere)
{
    auto curve = WheelCurve(150);
    const ScrollOffset now = curve->GetValue(Us(80000));
    // The retarget time (0.08 s) becomes the new end. The segment has zero length, so Duration is
    // 80000 µs and later times return the same offset.
    curve->UpdateTarget(0.08, now);
    EXPECT_EQ(curve->Duration(), Us(80000));
    EXPECT_EQ(curve->GetValue(Us(90000)), now);
}

TEST(ScrollOffsetCurve, RetargetOfACollapsedSegmentStaysFinite)
{
    auto curve = WheelCurve(150);
    // A target equal to the initial value at time 0 gives a zero-length segment. The second
    // UpdateTarget starts from it, and every sample afterwards must still be a number.
    curve->UpdateTarget(0, { 0, 0 }); // back to the start: the segment collapses
    EXPECT_EQ(curve->Duration(), Us(0));
    curve->UpdateTarget(0, { 0, 150 });
    for (int64_t t : { 0, 50000, 100000, 200000 })
        EXPECT_FALSE(std::isnan(curve->GetValue(Us(t)).y)) << t;
    EXPECT_EQ(curve->GetValue(curve->Duration()).y, 150);
}

// ---------------------------------------------------------------------------
// Fling curve

TEST(FlingCurve, MatchesClosedForm)
{
    // Each row fixes a start velocity and an elapsed time in milliseconds. The curve starts at
    // 1000 ms, so it is evaluated at 1000 + elapsed_ms.
    for (const auto &row : scroll_reference::kFling) {
        const ui::FlingCurve curve({ row.vx, row.vy }, 1000);
        ui::Vector2dF offset, velocity;
        const bool active = curve.ComputeScrollOffset(1000 + row.elapsed_ms, &offset, &velocity);
        const auto where = testing::Message() << row.vx << "," << row.vy << " at " << row.elapsed_ms;
        EXPECT_EQ(active, row.active) << where;
        // Each tolerance combines an absolute part (1e-3 px, 1e-2 px/s) with 1e-5 relative,
        // because the float32 reference values span several orders of magnitude.
        EXPECT_NEAR(offset.x, row.offset_x, 1e-3 + 1e-5 * std::abs(row.offset_x)) << where;
        EXPECT_NEAR(offset.y, row.offset_y, 1e-3 + 1e-5 * std::abs(row.offset_y)) << where;
        EXPECT_NEAR(velocity.x, row.velocity_x, 1e-2 + 1e-5 * std::abs(row.velocity_x)) << where;
        EXPECT_NEAR(velocity.y, row.velocity_y, 1e-2 + 1e-5 * std::abs(row.velocity_y)) << where;
    }
}

TEST(FlingCurve, CapDurationAndSlowFling)
{
    // The maximum start velocity is compared as an exact double; 20946.1953125 is exactly
    // representable in float.
    EXPECT_EQ(ui::FlingCurve::MaxStartVelocity(), 20946.1953125);
    // 30000 px/s exceeds the maximum, so the curve starts at its beginning (time_offset 0) with a
    // full duration of about 1.3 s.
    const ui::FlingCurve capped({ 0, 30000 }, 0);
    EXPECT_NEAR(capped.curve_duration(), 1.3001069584, 1e-9);
    EXPECT_EQ(capped.time_offset(), 0.f);
    // A start velocity exactly at the maximum also starts at time offset 0.
    EXPECT_EQ(ui::FlingCurve({ 0, 20946.1953125f }, 0).time_offset(), 0.f);

    // A slow fling enters the curve part-way. With time_offset 1.17624 s, 1.3001070 - 1.17624 =
    // 0.12387 s remain, so the fling is active at 123 ms and finished at 124 ms.
    const ui::FlingCurve slow({ 0, 100 }, 5000);
    EXPECT_NEAR(slow.time_offset(), 1.17624, 1e-5);
    ui::Vector2dF offset, velocity;
    EXPECT_TRUE(slow.ComputeScrollOffset(5000 + 123, &offset, &velocity)); // 0.12387 s of life
    EXPECT_FALSE(slow.ComputeScrollOffset(5000 + 124, &offset, &velocity));
    // Once the fling is finished, the returned velocity is exactly zero.
    EXPECT_EQ(velocity.y, 0.f);
}

TEST(FlingCurve, BeforeTheStartNothingMovesAndZeroVelocityIsNotNan)
{
    const ui::FlingCurve curve({ 0, 800 }, 1000);
    // The outputs are preset to 1 so the test can see that they are overwritten.
    ui::Vector2dF offset { 1, 1 }, velocity { 1, 1 };
    // 990 ms is before the 1000 ms start. The call still reports the fling as active but gives
    // zero offset and velocity.
    EXPECT_TRUE(curve.ComputeScrollOffset(990, &offset, &velocity));
    EXPECT_EQ(offset, ui::Vector2dF());
    EXPECT_EQ(velocity, ui::Vector2dF());

    // A zero start velocity gives a zero displacement ratio and zero outputs, with no NaN arising
    // from the lack of a direction.
    const ui::FlingCurve still({ 0, 0 }, 0);
    EXPECT_EQ(still.displacement_ratio(), ui::Vector2dF());
    still.ComputeScrollOffset(16, &offset, &velocity);
    EXPECT_EQ(offset, ui::Vector2dF());
    EXPECT_EQ(velocity, ui::Vector2dF());
}

// ---------------------------------------------------------------------------
// Velocity tracker

namespace {

// Converts a reference sample to a MotionEvent. Milliseconds become microseconds, and any action
// other than down or up becomes a move.
ui::MotionEvent ToMotionEvent(const scroll_reference::TrackerEvent &e)
{
    using Action = ui::MotionEvent::Action;
    const Action action = e.action == scroll_reference::Action::kDown ? Action::kDown
        : e.action == scroll_reference::Action::kUp                   ? Action::kUp
                                                                      : Action::kMove;
    return ui::MotionEvent(action, e.time_ms * 1000, e.x, e.y);
}

} // namespace

TEST(VelocityTracker, MatchesPolyfitOverTheKeptSamples)
{
    // Each reference case lists its events, how many to feed and whether a velocity is expected.
    // It also gives the polyfit result over the samples the tracker keeps.
    for (const auto &c : scroll_reference::kTracker) {
        ui::VelocityTracker tracker;
        for (int i = 0; i < c.count; ++i)
            tracker.AddMovement(ToMotionEvent(c.events[i]));
        // The outputs start at -1 and are compared whatever GetVelocity returns, so the reference
        // also fixes what they hold when no velocity is available.
        float vx = -1, vy = -1;
        EXPECT_EQ(tracker.GetVelocity(0, &vx, &vy), c.has_velocity) << c.name;
        // The tolerance is 0.5 px/s plus 0.1 percent of the reference value.
        EXPECT_NEAR(vx, c.vx, 0.5 + 1e-3 * std::abs(c.vx)) << c.name;
        EXPECT_NEAR(vy, c.vy, 0.5 + 1e-3 * std::abs(c.vy)) << c.name;
    }
}

TEST(VelocityTracker, DegreeGrowsWithSamples)
{
    ui::VelocityTracker tracker;
    ui::Estimator estimator;
    // An empty tracker has no estimator.
    EXPECT_FALSE(tracker.GetEstimator(0, &estimator));
    tracker.AddMovement(ui::MotionEvent(ui::MotionEvent::Action::kDown, 0, 10, 10));
    ASSERT_TRUE(tracker.GetEstimator(0, &estimator));
    // One sample gives a degree-0 fit whose constant term is the sample's position (y = 10).
    EXPECT_EQ(estimator.degree, 0u);
    EXPECT_EQ(estimator.ycoeff[0], 10.f);
    tracker.AddMovement(ui::MotionEvent(ui::MotionEvent::Action::kMove, 10000, 10, 20));
    ASSERT_TRUE(tracker.GetEstimator(0, &estimator));
    // The degree follows the sample count: two samples give degree 1, and three give degree 2.
    EXPECT_EQ(estimator.degree, 1u);
    tracker.AddMovement(ui::MotionEvent(ui::MotionEvent::Action::kMove, 20000, 10, 30));
    ASSERT_TRUE(tracker.GetEstimator(0, &estimator));
    EXPECT_EQ(estimator.degree, 2u);
    // time_us is the newest sample's time. The positions 10, 20 and 30 lie on a line, so the fit
    // is exact and confidence is 1.
    EXPECT_EQ(estimator.time_us, 20000);
    EXPECT_NEAR(estimator.confidence, 1.f, 1e-5);
    // The down event carried pointer id 0.
    EXPECT_EQ(tracker.active_pointer_id(), 0);
    // Another pointer id has no samples.
    EXPECT_FALSE(tracker.GetEstimator(3, &estimator));
}

TEST(VelocityTracker, OtherEventsAreIgnored)
{
    ui::VelocityTracker tracker;
    tracker.AddMovement(ui::MotionEvent(ui::MotionEvent::Action::kDown, 0, 0, 0));
    tracker.AddMovement(ui::MotionEvent(ui::MotionEvent::Action::kMove, 10000, 0, 10));
    // The kNone sample at y 500 is not added. The velocity stays at 10 px per 10 ms from the two
    // real samples, which is 1000 px/s.
    tracker.AddMovement(ui::MotionEvent(ui::MotionEvent::Action::kNone, 20000, 0, 500));
    float vx = 0, vy = 0;
    ASSERT_TRUE(tracker.GetVelocity(0, &vx, &vy));
    EXPECT_NEAR(vy, 1000.f, 1e-2);
}

// ---------------------------------------------------------------------------
// Motion events from mouse events

TEST(MotionEvent, ReadsAMouseEvent)
{
    // Each Qt mouse type is paired with the action it should map to; a double-click maps to kNone.
    struct Case
    {
        QEvent::Type type;
        ui::MotionEvent::Action action;
    } cases[] = {
        { QEvent::MouseButtonPress, ui::MotionEvent::Action::kDown },
        { QEvent::MouseButtonRelease, ui::MotionEvent::Action::kUp },
        { QEvent::MouseMove, ui::MotionEvent::Action::kMove },
        { QEvent::MouseButtonDblClick, ui::MotionEvent::Action::kNone },
    };
    uint32_t last_id = 0;
    for (const Case &c : cases) {
        QMouseEvent mouse(c.type, QPointF(12, 34), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // 4,000,000,123 ms is beyond the signed 32-bit range, and its microsecond value
        // 4,000,000,123,000 needs 64 bits throughout the conversion.
        mouse.setTimestamp(4000000123ul);
        const ui::MotionEvent event(mouse);
        EXPECT_EQ(event.GetAction(), c.action);
        EXPECT_EQ(event.GetX(0), 12.f);
        EXPECT_EQ(event.GetRawY(0), 34.f);
        EXPECT_EQ(event.GetEventTimeUs(), 4000000123000ll);
        EXPECT_EQ(event.GetPointerCount(), 1u);
        EXPECT_EQ(event.GetPointerId(0), 0);
        EXPECT_EQ(event.GetHistorySize(), 0u);
        // Each event gets a larger id than the one before.
        EXPECT_GT(event.GetUniqueEventId(), last_id);
        last_id = event.GetUniqueEventId();
    }
}
