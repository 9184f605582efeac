// A second start's message brings back the login window, and only a
// FramelessWindow of that name.
#include <gtest/gtest.h>

#include "logcapture.h"
#include "messagereceiver.h"
#include "qmltypes.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtTest/QTest>

namespace {

// Finds QML objects among the engine's root objects by object name, as the
// application manager's finder does.
MessageReceiver::QmlObjectFinder FinderOf(QQmlApplicationEngine *engine)
{
    // The lambda keeps a copy of the engine pointer, so the engine must outlive the receiver that
    // holds the finder. A null engine makes every lookup return null, which the second test uses.
    return [engine](const QString &name) -> QObject * {
        if (!engine)
            return nullptr;
        // Only root objects are compared, not their children, so a window is found only when it is
        // the root of a loaded document.
        for (QObject *root : engine->rootObjects()) {
            if (root->objectName() == name)
                return root;
        }
        return nullptr;
    };
}

QQuickWindow *LoadHiddenWindow(QQmlApplicationEngine &engine, const QByteArray &type)
{
    // Types are registered before loading so the "an.window" import resolves. The window starts
    // hidden so that a later show can be observed.
    pennaro::RegisterQmlTypes();
    engine.loadData("import QtQuick 2.15\nimport QtQuick.Window 2.15\nimport an.window 1.0\n" + type
        + " { objectName: \"login_window\"; visible: false }");
    // A failed load leaves no root objects, and a root that is not a QQuickWindow casts to null.
    // Either way callers get null, which their ASSERT_TRUE catches.
    return engine.rootObjects().isEmpty()
        ? nullptr
        : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
}

} // namespace

TEST(MessageReceiver, ShowsTheHiddenLoginWindow)
{
    pennaro::test::LogCapture log;
    QQmlApplicationEngine engine;
    QQuickWindow *window = LoadHiddenWindow(engine, "FramelessWindow");
    ASSERT_TRUE(window);
    ASSERT_FALSE(window->isVisible());
    MessageReceiver receiver(FinderOf(&engine));
    receiver.receivedMessage(1, "alice");
    EXPECT_TRUE(log.contains("[MessageReceiver] recv second app message: \"alice\""));
    EXPECT_TRUE(window->isVisible());
    // The visible property can be true before the platform window appears. Waiting for exposure
    // checks that the window was really shown.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
}

TEST(MessageReceiver, LeavesOtherWindowsAloneAndIgnoresAMissingOne)
{
    QQmlApplicationEngine engine;
    // A plain Window with the same object name is found by the finder, but it must stay hidden
    // because only the FramelessWindow type is acted on.
    QQuickWindow *window = LoadHiddenWindow(engine, "Window");
    ASSERT_TRUE(window);
    MessageReceiver receiver(FinderOf(&engine));
    receiver.receivedMessage(1, "alice");
    EXPECT_FALSE(window->isVisible());
    // Neither a finder without an engine nor an empty finder may crash. These cases pass by
    // reaching the end of the test.
    MessageReceiver without_screens(FinderOf(nullptr));
    without_screens.receivedMessage(2, "bob");
    MessageReceiver without_finder({});
    without_finder.receivedMessage(3, "carol");
}
