/*
 * Each transition builds a PauseAnimationJob that forwards every time update from the animation
 * driver to its FpsAnimation as frameChanged, so the animation ticks once per frame without
 * animating any property.
 */
#include "fpsanimation.h"

namespace qext {

FpsAnimation::FpsAnimation(QObject *parent)
    : QQuickAbstractAnimation(parent)
{
    setRunning(true);
}

FpsAnimation::~FpsAnimation() = default;

QAbstractAnimationJob *FpsAnimation::transition(QQuickStateActions &, QQmlProperties &, TransitionDirection, QObject *)
{
    duration_ = kRunDuration;
    return initInstance(new PauseAnimationJob(duration_, this));
}

PauseAnimationJob::PauseAnimationJob(int duration, FpsAnimation *owner)
    : duration_(duration)
    , owner_(owner)
{
}

void PauseAnimationJob::updateCurrentTime(int time)
{
    current_time_ = time;
    emit owner_->frameChanged(time);
}

} // namespace qext
