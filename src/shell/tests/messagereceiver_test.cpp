// A second start's message brings back the login window, and only a
// FramelessWindow of that name.
#include <gtest/gtest.h>

#include "appmanager.h"
#include "logcapture.h"
#include "messagereceiver.h"
#include "qmltypes.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtTest/QTest>

namespace {

QQuickWindow *LoadHiddenWindow(QQmlApplicationEngine &engine, const QByteArray &type)
{
    pennaro::RegisterQmlTypes();
    engine.loadData("import QtQuick 2.15\nimport QtQuick.Window 2.15\nimport an.window 1.0\n" + type
        + " { objectName: \"login_window\"; visible: false }");
    pennaro::AppManager::GetInstance()->SetEngine(&engine);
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
    MessageReceiver receiver;
    receiver.receivedMessage(1, "alice");
    EXPECT_TRUE(log.contains("[MessageReceiver] recv second app message: \"alice\""));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    pennaro::AppManager::GetInstance()->SetEngine(nullptr);
}

TEST(MessageReceiver, LeavesOtherWindowsAloneAndIgnoresAMissingOne)
{
    QQmlApplicationEngine engine;
    QQuickWindow *window = LoadHiddenWindow(engine, "Window");
    ASSERT_TRUE(window);
    MessageReceiver receiver;
    receiver.receivedMessage(1, "alice");
    EXPECT_FALSE(window->isVisible());
    pennaro::AppManager::GetInstance()->SetEngine(nullptr);
    receiver.receivedMessage(2, "bob");
}
