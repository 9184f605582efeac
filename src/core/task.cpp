/*
 * Implements Task creation with process-wide atomic ids, and property setters that store a new
 * value and emit its change signal, skipping the signal when the value has not changed.
 */
#include "task.h"

#include <atomic>
#include <cfloat>
#include <cmath>

namespace silk {

namespace {

std::atomic<qint64> g_last_task_id { 0 };

} // namespace

Task *Task::Create(const QString &name, const QString &desc)
{
    return new Task(++g_last_task_id, name, desc);
}

Task::Task(qint64 id, const QString &name, const QString &desc)
    : id_(id)
    , name_(name)
    , desc_(desc)
{
}

void Task::setName(const QString &name)
{
    if (name == name_)
        return;
    name_ = name;
    emit nameChanged(name_);
}

void Task::setDesc(const QString &desc)
{
    if (desc == desc_)
        return;
    desc_ = desc;
    emit descChanged(desc_);
}

void Task::setProgress(float progress)
{
    // A NaN on either side fails this comparison, so a NaN progress is stored and emitted every
    // time.
    if (std::fabs(progress - progress_) <= FLT_EPSILON)
        return;
    progress_ = progress;
    emit progressChanged(progress_);
}

} // namespace silk
