/*
 * Checks silk::Task and silk::TaskManager: ids come from a counter, setters signal only on a real
 * change, and the manager keeps tasks ordered by id, owns and deletes them, and removes them with
 * deferred deletion. The last two cases put the manager into a QML engine as a context property
 * and check that tasks reached from script stay C++-owned and can be removed by id from script.
 */
#include <gtest/gtest.h>

#include "task.h"
#include "taskmanager.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <cfloat>
#include <memory>

namespace {

// Delivers pending deleteLater events to every object without running an event loop, so deferred
// deletions can be observed at a chosen point.
void DeliverDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Each case runs in its own process, so this is the first task made here.
TEST(Task, IdsStartAtOneAndAreNeverReused)
{
    // Create returns a task that the caller owns until it is handed on.
    std::unique_ptr<silk::Task> first(silk::Task::Create("a", "b"));
    EXPECT_EQ(first->id(), 1);
    first.reset();
    // Deleting the first task does not free its id, so the next task gets 2.
    std::unique_ptr<silk::Task> second(silk::Task::Create("c", "d"));
    EXPECT_EQ(second->id(), 2);
    EXPECT_EQ(second->name(), "c");
    EXPECT_EQ(second->desc(), "d");
    EXPECT_EQ(second->progress(), 0.0f);
}

TEST(Task, SettersEmitOnlyOnChange)
{
    std::unique_ptr<silk::Task> task(silk::Task::Create("n", "d"));
    QSignalSpy names(task.get(), &silk::Task::nameChanged);
    QSignalSpy descs(task.get(), &silk::Task::descChanged);
    QSignalSpy progress(task.get(), &silk::Task::progressChanged);
    // Setting the current name again emits nothing, so only "m" is recorded.
    task->setName("n");
    task->setName("m");
    task->setDesc("d");
    task->setDesc("e");
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(names[0][0].toString(), "m");
    ASSERT_EQ(descs.size(), 1);
    EXPECT_EQ(descs[0][0].toString(), "e");

    // Changes up to FLT_EPSILON from the current value are ignored: from 0, both FLT_EPSILON/2 and
    // FLT_EPSILON leave progress at 0 with no signal, and 0.5 is the first change that counts.
    task->setProgress(FLT_EPSILON / 2);
    task->setProgress(FLT_EPSILON);
    EXPECT_EQ(progress.size(), 0);
    EXPECT_EQ(task->progress(), 0.0f);
    task->setProgress(0.5f);
    ASSERT_EQ(progress.size(), 1);
    EXPECT_EQ(progress[0][0].toFloat(), 0.5f);
}

TEST(TaskManager, AddGetRemoveInIdOrder)
{
    silk::TaskManager manager;
    QSignalSpy counts(&manager, &silk::TaskManager::taskCountChanged);
    silk::Task *a = silk::Task::Create("a", "");
    silk::Task *b = silk::Task::Create("b", "");
    // b is added first but a was created first, so a has the lower id and is listed first.
    manager.addTask(b);
    manager.addTask(a);
    manager.addTask(a); // held already: unchanged, still announced
    // Two additions plus the repeated one make three announcements.
    EXPECT_EQ(counts.size(), 3);
    EXPECT_EQ(manager.getTasks(), (QList<QObject *> { a, b }));
    EXPECT_EQ(manager.getTask(b->id()), b);
    EXPECT_EQ(manager.getTask(999), nullptr);

    QPointer<silk::Task> removed = a;
    manager.removeTask(a->id());
    manager.removeTask(12345);
    // Removing a held task and removing an unknown id each emit once, bringing the count from 3 to
    // 5.
    EXPECT_EQ(counts.size(), 5);
    EXPECT_EQ(manager.getTasks(), QList<QObject *> { b });
    EXPECT_FALSE(removed.isNull()) << "deleted later, not during the call";
    DeliverDeferredDeletes();
    EXPECT_TRUE(removed.isNull());
}

TEST(TaskManager, DeletesTheTasksItHoldsWhenDestroyed)
{
    QPointer<silk::Task> task = silk::Task::Create("a", "");
    {
        silk::TaskManager manager;
        // Adding the task hands it to the manager, so the manager's destruction deletes it.
        manager.addTask(task);
    }
    EXPECT_TRUE(task.isNull());
}

TEST(TaskManager, NullTaskIsRefused)
{
    silk::TaskManager manager;
    QSignalSpy counts(&manager, &silk::TaskManager::taskCountChanged);
    // Nothing is added and nothing is announced.
    manager.addTask(nullptr);
    EXPECT_EQ(counts.size(), 0);
    EXPECT_TRUE(manager.getTasks().isEmpty());
}

// The manager as the screens see it: the context property "TaskManager" of a
// real engine, holding one task.
class TaskManagerInQml : public ::testing::Test
{
protected:
    // Members are built in the order declared, so the engine is destroyed first, before the
    // manager it refers to.
    TaskManagerInQml()
        : task_(silk::Task::Create("upload", "pictures"))
        , engine_(std::make_unique<QQmlEngine>())
    {
        manager_.addTask(task_);
        engine_->rootContext()->setContextProperty("TaskManager", &manager_);
    }
    // Evaluates the script with "%1" replaced by the task's id.
    QVariant Evaluate(const QString &script)
    {
        // No scope object: names resolve only through the root context, where "TaskManager" was
        // set.
        QQmlExpression expression(engine_->rootContext(), nullptr, script.arg(task_->id()));
        const QVariant result = expression.evaluate();
        EXPECT_FALSE(expression.hasError()) << expression.error().toString().toStdString();
        return result;
    }

    silk::TaskManager manager_;
    QPointer<silk::Task> task_;
    std::unique_ptr<QQmlEngine> engine_;
};

// A task handed to QML from an invokable would otherwise belong to the
// JavaScript heap, and the garbage collector would delete it under the
// manager.
TEST_F(TaskManagerInQml, TasksHandedToQmlSurviveGarbageCollection)
{
    // Script gets the task one time through getTask and one time through the list.
    EXPECT_EQ(
        Evaluate("TaskManager.getTask(%1).name + ':' + TaskManager.getTasks().length"), "upload:1");
    // A collection followed by delivering deferred deletes gives any deletion it scheduled the
    // chance to happen before the check.
    engine_->collectGarbage();
    DeliverDeferredDeletes();
    ASSERT_FALSE(task_.isNull());
    EXPECT_EQ(QQmlEngine::objectOwnership(task_), QQmlEngine::CppOwnership);
    // Destroying the whole engine must not take the task with it either.
    engine_.reset();
    DeliverDeferredDeletes();
    ASSERT_FALSE(task_.isNull());
    EXPECT_EQ(manager_.getTask(task_->id()), task_.data());
}

TEST_F(TaskManagerInQml, QmlPassesSixtyFourBitIds)
{
    // The id goes through script as a number both times, since arg replaces each "%1": removal
    // succeeds, and looking up the removed id yields null.
    EXPECT_TRUE(Evaluate("TaskManager.removeTask(%1); TaskManager.getTask(%1)").isNull());
    EXPECT_TRUE(manager_.getTasks().isEmpty());
}
