#pragma once

// Runs a list of tasks on the UI thread a share at a time, each share in a
// turn of its own event loop. Posted one by one, the tasks of a page of
// thousands of formulas all ran in one turn (Qt delivers every event posted
// before a turn within it), and the window neither painted nor answered
// until the last had started. A share ends after kTasksPerTurn tasks or
// kBudgetMs, whichever comes first.
//
// UI thread only.

#include <QtGlobal>

#include <functional>
#include <vector>

namespace silk {

class TaskTrickle
{
public:
    static constexpr int kTasksPerTurn = 1024;
    static constexpr qint64 kBudgetMs = 16;

    // Runs the tasks in order, from a later turn on, while `alive` holds;
    // once it fails, the rest never run. False when the UI thread takes no
    // posts.
    static bool start(std::vector<std::function<void()>> tasks, std::function<bool()> alive);
};

} // namespace silk
