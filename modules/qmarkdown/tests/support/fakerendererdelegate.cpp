/*
 * Logs each delegate call as one line in calls and holds queued tasks until runTasks runs them in
 * queue order.
 */
#include "fakerendererdelegate.h"

namespace pennaro::test {

void FakeRendererDelegate::queueTask(qint64 textId, std::function<void()> task)
{
    calls.append(QStringLiteral("queue %1").arg(textId));
    tasks.push_back(std::move(task));
}

void FakeRendererDelegate::beginQueueTask(qint64 textId, int index, int count)
{
    calls.append(QStringLiteral("begin %1 %2/%3").arg(textId).arg(index).arg(count));
}

void FakeRendererDelegate::endQueueTask(qint64 textId, int index, int count)
{
    calls.append(QStringLiteral("end %1 %2/%3").arg(textId).arg(index).arg(count));
}

void FakeRendererDelegate::runTasks()
{
    // Moving the list out first means a task that queues new tasks adds them to an empty list, so
    // they wait for the next runTasks.
    auto pending = std::move(tasks);
    tasks.clear();
    for (auto &task : pending)
        task();
}

} // namespace pennaro::test
