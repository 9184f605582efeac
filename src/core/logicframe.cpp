/*
 * Drives per-frame observers from a precise Qt timer: each timeout stamps the clock, then Tick
 * walks the observer list and warns when the walk ran long. A removal during a tick only nulls the
 * entry. tick_depth_ tracks the nesting, and the list is compacted when the outermost tick ends,
 * so indices stay valid while observers change the list.
 */
#include "logicframe.h"

#include <QDateTime>
#include <QDebug>
#include <QTimer>
#include <algorithm>

namespace silk {

namespace {

// Ticks come every 16 ms; observers taking this long leave too little of the
// frame for painting.
constexpr qint64 kSlowTickMs = 11;

} // namespace

LogicFrame::LogicFrame()
    : clock_([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

LogicFrame::~LogicFrame() = default;

void LogicFrame::Start()
{
    // Restarting deletes the old timer, so none of its pending timeouts fire after the restart.
    delete timer_;
    timer_ = new QTimer(this);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &LogicFrame::OnTimeout);
    timer_->start(interval_);
}

void LogicFrame::AddObserver(LogicFrameObserver *observer)
{
    observers_.push_back(observer);
}

void LogicFrame::RemoveObserver(LogicFrameObserver *observer)
{
    if (tick_depth_ > 0)
        std::replace(observers_.begin(), observers_.end(), observer,
            static_cast<LogicFrameObserver *>(nullptr));
    else
        observers_.erase(
            std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void LogicFrame::Tick(qint64 now)
{
    ++tick_depth_;
    // Index, not iterator: observers may append while we walk.
    const size_t count = observers_.size();
    for (size_t i = 0; i < count; ++i) {
        if (LogicFrameObserver *observer = observers_[i])
            observer->OnLogicFrame(now);
    }
    // Only the outermost tick compacts, so a nested Tick from an observer leaves the nulls in
    // place for the outer walk to skip.
    if (--tick_depth_ == 0)
        CompactObservers();
    // Elapsed is measured from `now`, so an early `now` inflates it: now=1000 with the clock at
    // 1012 gives 12 and a warning.
    const qint64 elapsed = clock_() - now;
    if (elapsed >= kSlowTickMs)
        qWarning() << "[LogicFrame] take too long to process logic update!" << elapsed;
}

void LogicFrame::OnTimeout()
{
    last_tick_ = clock_();
    Tick(last_tick_);
}

void LogicFrame::CompactObservers()
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), nullptr), observers_.end());
}

} // namespace silk
