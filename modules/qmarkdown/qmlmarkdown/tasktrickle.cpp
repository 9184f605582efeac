/*
 * start puts the tasks into shared state and posts one share to the UI thread. Each share runs
 * tasks in order, then posts the next share carrying the same state. The rest of the tasks
 * therefore run in later turns.
 */
#include "tasktrickle.h"

#include "notethread.h"

#include <QDebug>
#include <QElapsedTimer>

#include <memory>

namespace silk {

namespace {

// Shared by the share currently posted; next indexes the first task not yet run.
struct Trickle
{
    std::vector<std::function<void()>> tasks;
    std::function<bool()> alive;
    size_t next = 0;
};

bool PostShare(std::shared_ptr<Trickle> trickle);

void RunShare(const std::shared_ptr<Trickle> &trickle)
{
    QElapsedTimer turn;
    turn.start();
    for (int ran = 0; trickle->next < trickle->tasks.size(); ++ran) {
        // Checked before each task, so a share runs at least one task. After 1024 tasks or 16 ms,
        // the rest waits for a new post; if that post is refused, the rest never runs.
        if (ran == TaskTrickle::kTasksPerTurn || turn.elapsed() >= TaskTrickle::kBudgetMs) {
            if (!PostShare(trickle))
                qWarning() << "[TaskTrickle]" << trickle->tasks.size() - trickle->next << "tasks refused";
            return;
        }
        // Once alive fails, nothing is reposted, and the state is freed with the last closure
        // holding it.
        if (!trickle->alive())
            return;
        // Taken out first: a task may hold what its closure captured.
        std::function<void()> task = std::move(trickle->tasks[trickle->next++]);
        task();
    }
}

bool PostShare(std::shared_ptr<Trickle> trickle)
{
    return NoteThread::PostTask(
        NoteThread::UI, FROM_HERE, [trickle = std::move(trickle)] { RunShare(trickle); });
}

} // namespace

bool TaskTrickle::start(std::vector<std::function<void()>> tasks, std::function<bool()> alive)
{
    auto trickle = std::make_shared<Trickle>();
    trickle->tasks = std::move(tasks);
    trickle->alive = std::move(alive);
    return PostShare(std::move(trickle));
}

} // namespace silk
