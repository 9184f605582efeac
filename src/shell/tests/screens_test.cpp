// The embedded resource trees are registered before main and the application
// QML loads from them into a real window.
#include <QFile>
#include <QFontDatabase>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "qmltypes.h"

TEST(Screens, ResourceTreesAreRegisteredBeforeMain)
{
    EXPECT_TRUE(QFile::exists(":/qml/main.qml"));
    QFile font(":/fonts/fontawesome-4.7.0.ttf");
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    EXPECT_NE(QFontDatabase::addApplicationFontFromData(font.readAll()), -1);
}

TEST(Screens, MainQmlShowsTheLoginWindow)
{
    pennaro::RegisterQmlTypes();
    QQmlApplicationEngine engine;
    engine.load(QUrl("qrc:/qml/main.qml"));
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->objectName(), "login_window");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_FALSE(window->grabWindow().isNull());
}
