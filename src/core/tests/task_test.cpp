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

namespace {

void DeliverDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Each case runs in its own process, so this is the first task made here.
TEST(Task, IdsStartAtOneAndAreNeverReused)
{
    std::unique_ptr<silk::Task> first(silk::Task::Create("a", "b"));
    EXPECT_EQ(first->id(), 1);
    first.reset();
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
    task->setName("n");
    task->setName("m");
    task->setDesc("d");
    task->setDesc("e");
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(names[0][0].toString(), "m");
    ASSERT_EQ(descs.size(), 1);
    EXPECT_EQ(descs[0][0].toString(), "e");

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
    manager.addTask(b);
    manager.addTask(a);
    manager.addTask(a); // held already: unchanged, still announced
    EXPECT_EQ(counts.size(), 3);
    EXPECT_EQ(manager.getTasks(), (QList<QObject *> { a, b }));
    EXPECT_EQ(manager.getTask(b->id()), b);
    EXPECT_EQ(manager.getTask(999), nullptr);

    QPointer<silk::Task> removed = a;
    manager.removeTask(a->id());
    manager.removeTask(12345);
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
        manager.addTask(task);
    }
    EXPECT_TRUE(task.isNull());
}

// A task handed to QML from an invokable would otherwise belong to the
// JavaScript heap, and the garbage collector would delete it under the
// manager.
TEST(TaskManager, TasksHandedToQmlSurviveGarbageCollection)
{
    silk::TaskManager manager;
    QPointer<silk::Task> task = silk::Task::Create("upload", "pictures");
    manager.addTask(task);
    {
        QQmlEngine engine;
        engine.rootContext()->setContextProperty("TaskManager", &manager);
        QQmlExpression get(engine.rootContext(), nullptr,
            QStringLiteral("TaskManager.getTask(%1).name + ':' + "
                           "TaskManager.getTasks().length")
                .arg(task->id()));
        EXPECT_EQ(get.evaluate().toString(), "upload:1");
        engine.collectGarbage();
        DeliverDeferredDeletes();
        ASSERT_FALSE(task.isNull());
        EXPECT_EQ(QQmlEngine::objectOwnership(task), QQmlEngine::CppOwnership);
    }
    DeliverDeferredDeletes();
    EXPECT_FALSE(task.isNull());
    EXPECT_EQ(manager.getTask(task->id()), task.data());
}

TEST(TaskManager, NullTaskIsRefused)
{
    silk::TaskManager manager;
    QSignalSpy counts(&manager, &silk::TaskManager::taskCountChanged);
    manager.addTask(nullptr);
    EXPECT_EQ(counts.size(), 0);
    EXPECT_TRUE(manager.getTasks().isEmpty());
}

TEST(TaskManager, QmlPassesSixtyFourBitIds)
{
    silk::TaskManager manager;
    QPointer<silk::Task> task = silk::Task::Create("a", "");
    manager.addTask(task);
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("TaskManager", &manager);
    QQmlExpression remove(engine.rootContext(), nullptr,
        QStringLiteral("TaskManager.removeTask(%1); TaskManager.getTask(%1)").arg(task->id()));
    EXPECT_TRUE(remove.evaluate().isNull());
    EXPECT_FALSE(remove.hasError()) << remove.error().toString().toStdString();
    EXPECT_TRUE(manager.getTasks().isEmpty());
}
