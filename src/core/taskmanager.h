#pragma once

#include "task.h"

#include <QList>
#include <QObject>
#include <map>

namespace silk {

// The background tasks that QML lists (context property "TaskManager").
// The manager owns the tasks it holds: a removed task is deleted later, and
// the rest go with the manager. Every task it hands to QML is marked as owned
// by C++, so the QML garbage collector never deletes one under it. Main thread
// only.
class TaskManager : public QObject
{
    Q_OBJECT
public:
    explicit TaskManager(QObject *parent = nullptr);
    ~TaskManager() override;

    // Takes the task unless it was added before (the manager is then
    // unchanged); emits taskCountChanged either way. A null task is refused
    // with a warning.
    Q_INVOKABLE void addTask(silk::Task *task);
    // Drops the task with that id and deletes it later; emits
    // taskCountChanged, also when the id is unknown.
    Q_INVOKABLE void removeTask(qint64 task_id);
    // The task with that id, or null.
    Q_INVOKABLE silk::Task *getTask(qint64 task_id) const;
    // Every task in ascending id order.
    Q_INVOKABLE QList<QObject *> getTasks() const;

signals:
    void taskCountChanged();
    void taskItemChanged();

private:
    std::map<qint64, Task *> tasks_;
};

} // namespace silk
