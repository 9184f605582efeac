/*
 * Turns Qt mouse events, or explicit values, into single-pointer MotionEvents, each stamped with a
 * process-wide id from an atomic counter.
 */
#include "motionevent.h"

#include <QMouseEvent>

#include <atomic>

namespace ui {

namespace {

// The counter is incremented before use, so the first event gets id 1; as an unsigned value it
// wraps after 2^32 events.
std::atomic<uint32_t> g_last_unique_event_id { 0 };

MotionEvent::Action ActionOf(const QMouseEvent &event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
        return MotionEvent::Action::kDown;
    case QEvent::MouseButtonRelease:
        return MotionEvent::Action::kUp;
    case QEvent::MouseMove:
        return MotionEvent::Action::kMove;
    default:
        return MotionEvent::Action::kNone;
    }
}

} // namespace

MotionEvent::MotionEvent(Action action, int64_t event_time_us, float x, float y)
    : unique_event_id_(++g_last_unique_event_id)
    , action_(action)
    , event_time_us_(event_time_us)
    , x_(x)
    , y_(y)
{
}

// Qt timestamps are in milliseconds, and multiplying by 1000 gives microseconds: 1234 ms becomes
// 1,234,000 us.
MotionEvent::MotionEvent(const QMouseEvent &event)
    : MotionEvent(ActionOf(event), static_cast<int64_t>(event.timestamp()) * 1000,
        static_cast<float>(event.x()), static_cast<float>(event.y()))
{
}

} // namespace ui
