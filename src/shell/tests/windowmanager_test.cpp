// The window manager over a real QML engine with a root window: windows by
// type through the start-up's services, windows from local QML files, and
// records that forget windows destroyed elsewhere.
#include <gtest/gtest.h>

#include "windowmanager.h"

#include <QFile>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest/QTest>

#include <memory>

namespace {

class WindowManagerTest : public ::testing::Test
{
protected:
    // Each test loads a root Window from a temporary QML file. Windows the manager creates hang
    // off that root.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        engine_.load(QUrl::fromLocalFile(Write("root.qml", "Window { objectName: \"root\" }")));
        ASSERT_EQ(engine_.rootObjects().size(), 1);
    }

    // Prepends the QtQuick and QtQuick.Window imports to the body and returns the file's path. The
    // QFile destructor closes the file before it is loaded.
    QString Write(const QString &name, const QByteArray &body)
    {
        QFile file(dir_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("import QtQuick 2.15\nimport QtQuick.Window 2.15\n" + body);
        return file.fileName();
    }

    // Services that make a plain object named "main_window" per call, and
    // count the calls.
    QmlWindowServices MainWindowServices()
    {
        // The loader records each URL it is asked for and, instead of loading QML, makes a hidden
        // plain object named "main_window" under the root. The finder looks for a child of the
        // root by name.
        return { [this](const QUrl &url) {
                    urls_ << url;
                    auto *window = new QObject(engine_.rootObjects().first());
                    window->setObjectName("main_window");
                    window->setProperty("visible", false);
                },
            [this](const QString &name) {
                return engine_.rootObjects().first()->findChild<QObject *>(name);
            } };
    }

    // Objects passed to deleteLater go away only when posted DeferredDelete events are sent. This
    // flushes them and other pending events so that QPointer checks see the result.
    static void Settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir_;
    QQmlApplicationEngine engine_;
    QList<QUrl> urls_;
};

TEST_F(WindowManagerTest, OnlyTypeOneHasAWindow)
{
    WindowManager manager(&engine_, nullptr, MainWindowServices());
    // Type 2 has no window. Every call on it does nothing and loads nothing.
    EXPECT_EQ(manager.create(2), nullptr);
    EXPECT_EQ(manager.get(2), nullptr);
    manager.show(2);
    manager.hide(2);
    manager.destroy(2);
    EXPECT_TRUE(urls_.isEmpty());

    QObject *main = manager.create(WindowManager::kMainWindow);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->objectName(), QString("main_window"));
    // The main window is requested by its qrc URL. Later calls to create and get return the same
    // object without loading again.
    EXPECT_EQ(urls_, QList<QUrl>{ QUrl("qrc:/qml/app/MainWindow.qml") });
    EXPECT_EQ(manager.create(1), main);
    EXPECT_EQ(manager.get(1), main);
    EXPECT_EQ(urls_.size(), 1);
    manager.show(1);
    EXPECT_TRUE(main->property("visible").toBool());
    manager.hide(1);
    EXPECT_FALSE(main->property("visible").toBool());

    QPointer<QObject> watched(main);
    manager.show(1);
    // destroy hides the window and forgets it at once, but the object is deleted only after events
    // are processed.
    manager.destroy(1);
    EXPECT_FALSE(main->property("visible").toBool());
    EXPECT_EQ(manager.get(1), nullptr);
    Settle();
    EXPECT_TRUE(watched.isNull());
}

TEST_F(WindowManagerTest, WithoutAMainWindowEachCallTriesAgain)
{
    QmlWindowServices services = MainWindowServices();
    // When the finder finds nothing, create returns null and keeps nothing, so each call loads
    // again and two URLs are recorded. A manager built without services also returns null.
    services.findQmlObject = [](const QString &) { return nullptr; };
    WindowManager manager(&engine_, nullptr, services);
    EXPECT_EQ(manager.create(1), nullptr);
    EXPECT_EQ(manager.create(1), nullptr);
    EXPECT_EQ(urls_.size(), 2);
    WindowManager without(&engine_);
    EXPECT_EQ(without.create(1), nullptr);
}

TEST_F(WindowManagerTest, AWindowDeletedElsewhereIsForgotten)
{
    WindowManager manager(&engine_, nullptr, MainWindowServices());
    QObject *main = manager.create(1);
    ASSERT_NE(main, nullptr);
    // After the window is deleted outside the manager, get returns null and show, hide, destroy
    // and hideAll leave it alone. The next create loads anew, the second URL.
    delete main;
    EXPECT_EQ(manager.get(1), nullptr);
    manager.show(1);
    manager.hide(1);
    manager.destroy(1);
    manager.hideAll();
    QObject *again = manager.create(1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(urls_.size(), 2);

    const QString path = Write("ext.qml", "Window { objectName: \"ext\" }");
    QObject *fromFile = manager.create(path);
    ASSERT_NE(fromFile, nullptr);
    // A window loaded from a file and deleted elsewhere is forgotten the same way, and a new
    // create loads it again.
    delete fromFile;
    manager.hideAll();
    EXPECT_NE(manager.create(path), nullptr);
}

TEST_F(WindowManagerTest, AFileWindowIsParentedToTheRootAndReplacedOnTheNextCreate)
{
    WindowManager manager(&engine_);
    const QString path = Write("ext.qml", "Window { objectName: \"ext\"; visible: true }");
    QPointer<QObject> first = manager.create(path);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first->objectName(), QString("ext"));
    // A window loaded from a file becomes a child of the engine's first root object.
    EXPECT_EQ(first->parent(), engine_.rootObjects().first());
    // Creating from the same path again gives a new window, and the earlier one is deleted once
    // events run.
    QObject *second = manager.create(path);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.data());
    Settle();
    EXPECT_TRUE(first.isNull());
    manager.hideAll();
    EXPECT_FALSE(second->property("visible").toBool());

    // A file that no longer loads still removes the earlier window.
    QPointer<QObject> replaced(second);
    QObject *third = manager.create(path);
    ASSERT_NE(third, nullptr);
    // The file is broken and the component cache cleared so that the next create reads it again.
    // That create returns null, yet it still removes the third window.
    Write("ext.qml", "Window { this is not qml");
    engine_.clearComponentCache();
    QPointer<QObject> thirdWatched(third);
    EXPECT_EQ(manager.create(path), nullptr);
    Settle();
    EXPECT_TRUE(thirdWatched.isNull());
}

TEST_F(WindowManagerTest, OnlyLocalFilesAreLoaded)
{
    WindowManager manager(&engine_);
    const QString paths[] = { "qrc:/qml/app/MainWindow.qml", "http://127.0.0.1:1/ext.qml",
        dir_.filePath("missing.qml"), dir_.path(), "" };
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(manager.create(path), nullptr);
    }
    EXPECT_TRUE(engine_.rootObjects().first()->findChildren<QWindow *>().isEmpty());
    EXPECT_NE(manager.create("file://" + Write("ext.qml", "Window {}")), nullptr);
}

TEST(WindowManager, NoRootObjectCreatesNothing)
{
    QQmlApplicationEngine engine;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("ext.qml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("import QtQuick 2.15\nQtObject {}\n");
    file.close();
    WindowManager manager(&engine);
    // The engine loaded no root object, so create returns null even for a valid QML file.
    EXPECT_EQ(manager.create(file.fileName()), nullptr);
}

} // namespace
