#pragma once

// Records a render tree's queued tasks and progress calls.

#include "render/mrenderertree.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace pennaro::test {

class FakeRendererDelegate : public silk::MRendererTreeDelegate
{
public:
    void queueTask(qint64 textId, std::function<void()> task) override;
    void beginQueueTask(qint64 textId, int index, int count) override;
    void endQueueTask(qint64 textId, int index, int count) override;

    // Runs the queued tasks in queue order and forgets them.
    void runTasks();

    std::vector<std::function<void()>> tasks;
    // "queue <id>", "begin <id> <index>/<count>", "end <id> <index>/<count>"
    QStringList calls;
};

} // namespace pennaro::test
