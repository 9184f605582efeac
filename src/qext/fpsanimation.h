#pragma once

#include <QtQuick/private/qquickanimation_p.h>
#include <QtQml/private/qabstractanimationjob_p.h>

namespace qext {

// A QML animation that animates nothing: it emits frameChanged on every tick
// of the Qt Quick animation driver, so QML can run per-frame work in step
// with the display. It starts running when it is made. An item that holds
// one (qext::ScrollAnimation) may stop it while there is nothing to do and
// start it again. Main thread only.
class FpsAnimation : public QQuickAbstractAnimation
{
    Q_OBJECT
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY durationChanged)

public:
    // About 23.7 days, the length of one run.
    static constexpr int kRunDuration = 2047483647;

    explicit FpsAnimation(QObject *parent = nullptr);
    ~FpsAnimation() override;

    int duration() const { return duration_; }
    // Stores the value without a signal; every start resets it to
    // kRunDuration.
    void setDuration(int duration) { duration_ = duration; }

    QAbstractAnimationJob *transition(QQuickStateActions &actions, QQmlProperties &modified,
        TransitionDirection direction, QObject *defaultTarget = nullptr) override;

signals:
    void durationChanged(int duration);
    // `time`: milliseconds since this run started.
    void frameChanged(int time);

private:
    int duration_ = kRunDuration;
};

// The job behind an FpsAnimation run: a pause of the given length that
// reports every time update to its owner as a frame.
class PauseAnimationJob : public QAbstractAnimationJob
{
public:
    PauseAnimationJob(int duration, FpsAnimation *owner);

    int duration() const override { return duration_; }
    int frameTime() const { return current_time_; }

protected:
    void updateCurrentTime(int time) override;

private:
    int duration_;
    int current_time_ = 0;
    FpsAnimation *owner_;
};

} // namespace qext
