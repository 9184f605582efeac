#pragma once

#include <QObject>
#include <functional>
#include <vector>

class QTimer;

namespace silk {

// Something that runs once per frame of a LogicFrame.
class LogicFrameObserver
{
public:
    virtual ~LogicFrameObserver() = default;
    // `now` is the tick time in milliseconds since the epoch.
    virtual void OnLogicFrame(qint64 now) = 0;
};

// A 16 ms frame ticker: once started, it calls its observers in order on
// every tick with the tick time. It has no QObject parent; its owner holds it
// through a shared pointer. Main thread only (the thread that owns it).
//
// Observers are not owned and must remove themselves before they are
// destroyed. An observer may add or remove observers, itself included, from
// inside a tick: a removed observer is not called again, not even later in
// the same tick, and one added during a tick is first called on the next.
class LogicFrame : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;

    LogicFrame();
    ~LogicFrame() override;

    // Starts ticking every `interval` ms; restarts the timer when called again.
    virtual void Start();
    // Appends the observer; one added twice is called twice per tick.
    virtual void AddObserver(LogicFrameObserver *observer);
    // Removes every occurrence of the observer; the others keep their order.
    virtual void RemoveObserver(LogicFrameObserver *observer);
    // Calls every observer with `now`, then logs the warning "[LogicFrame]
    // take too long to process logic update!" with the elapsed milliseconds
    // when the observers took 11 ms or more.
    virtual void Tick(qint64 now);

    int interval() const { return interval_; }
    // The time of the latest timer tick; 0 before the first.
    qint64 lastTick() const { return last_tick_; }

    // Milliseconds since the epoch; tests replace it to control the time.
    void SetClockForTesting(Clock clock) { clock_ = std::move(clock); }

private:
    void OnTimeout();
    void CompactObservers();

    QTimer *timer_ = nullptr;
    std::vector<LogicFrameObserver *> observers_;
    int interval_ = 16;
    qint64 last_tick_ = 0;
    // Removal during a tick leaves a null in place, compacted afterwards.
    int tick_depth_ = 0;
    Clock clock_;
};

} // namespace silk
