#pragma once

#include <cstddef>
#include <cstdint>

class QMouseEvent;

namespace ui {

// One pointer event as the velocity tracker reads it: a single pointer with
// id 0 at the event's position, timed in microseconds. Built from a mouse
// event, or directly where no Qt event exists. A plain value; any thread,
// but the mouse-event constructor reads a Qt event on its own thread.
class MotionEvent
{
public:
    enum class Action { kNone, kDown, kUp, kMove };

    // press gives kDown, release kUp, move kMove, any other type kNone; the
    // time is the event's timestamp (milliseconds) in microseconds.
    explicit MotionEvent(const QMouseEvent &event);
    MotionEvent(Action action, int64_t event_time_us, float x, float y);

    // Unique within the process, taken when the event is made.
    uint32_t GetUniqueEventId() const { return unique_event_id_; }
    Action GetAction() const { return action_; }
    int GetActionIndex() const { return 0; }
    size_t GetPointerCount() const { return 1; }
    int GetPointerId(size_t) const { return 0; }
    float GetX(size_t) const { return x_; }
    float GetY(size_t) const { return y_; }
    float GetRawX(size_t) const { return x_; }
    float GetRawY(size_t) const { return y_; }
    int64_t GetEventTimeUs() const { return event_time_us_; }
    // Mouse events carry no coalesced samples, no contact size, no
    // orientation, no pressure and no tool; all of these read as zero.
    size_t GetHistorySize() const { return 0; }
    float GetTouchMajor(size_t) const { return 0; }
    float GetTouchMinor(size_t) const { return 0; }
    float GetOrientation(size_t) const { return 0; }
    float GetPressure(size_t) const { return 0; }
    int GetToolType(size_t) const { return 0; }
    int GetButtonState() const { return 0; }
    int GetFlags() const { return 0; }

private:
    uint32_t unique_event_id_;
    Action action_;
    int64_t event_time_us_;
    float x_;
    float y_;
};

} // namespace ui
