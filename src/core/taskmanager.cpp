#include "taskmanager.h"

#include <QDebug>
#include <QQmlEngine>

namespace silk {

namespace {

Task *KeptByCpp(Task *task)
{
    if (task)
        QQmlEngine::setObjectOwnership(task, QQmlEngine::CppOwnership);
    return task;
}

} // namespace

TaskManager::TaskManager(QObject *parent)
    : QObject(parent)
{
    // QML needs the type to pass tasks through the invokables.
    qRegisterMetaType<silk::Task *>("silk::Task*");
}

TaskManager::~TaskManager()
{
    for (const auto &entry : tasks_)
        delete entry.second;
}

void TaskManager::addTask(Task *task)
{
    if (!task) {
        qWarning() << "[TaskManager] addTask: null task";
        return;
    }
    // Ids are unique, so a held id means this very task was added before.
    if (tasks_.emplace(task->id(), task).second)
        KeptByCpp(task);
    emit taskCountChanged();
}

void TaskManager::removeTask(qint64 task_id)
{
    const auto it = tasks_.find(task_id);
    if (it != tasks_.end()) {
        it->second->deleteLater();
        tasks_.erase(it);
    }
    emit taskCountChanged();
}

Task *TaskManager::getTask(qint64 task_id) const
{
    const auto it = tasks_.find(task_id);
    return it == tasks_.end() ? nullptr : KeptByCpp(it->second);
}

QList<QObject *> TaskManager::getTasks() const
{
    QList<QObject *> tasks;
    for (const auto &entry : tasks_)
        tasks.append(KeptByCpp(entry.second));
    return tasks;
}

} // namespace silk
