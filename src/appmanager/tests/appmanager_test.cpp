#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QTimer>

#include <gtest/gtest.h>

#include "appmanager.h"
#include "logcapture.h"

using pennaro::AppManager;

namespace {

// Loads two root objects: the first has a descendant named "target", the
// second carries the name itself.
const char *kTwoRoots = R"(
import QtQuick 2.15
Item {
    Item {
        objectName: "outer"
        Item {
            objectName: "target"
            property int unique_id: 7
        }
    }
    Item { objectName: "no_id" }
}
)";

QObject *LoadRoot(QQmlApplicationEngine &engine, const char *qml)
{
    engine.loadData(qml);
    return engine.rootObjects().isEmpty() ? nullptr : engine.rootObjects().last();
}

} // namespace

TEST(AppManager, FindQmlObjectPrefersADescendantOfAnEarlierRoot)
{
    QQmlApplicationEngine engine;
    ASSERT_TRUE(LoadRoot(engine, kTwoRoots));
    QObject *second = LoadRoot(engine, "import QtQuick 2.15\nItem { objectName: \"target\" }");
    ASSERT_TRUE(second);
    AppManager::GetInstance()->SetEngine(&engine);

    QObject *found = AppManager::GetInstance()->FindQmlObject("target");
    ASSERT_TRUE(found);
    EXPECT_NE(found, second);
    EXPECT_EQ(found->parent()->objectName(), "outer");
    EXPECT_EQ(AppManager::GetInstance()->FindQmlObject("missing"), nullptr);

    EXPECT_EQ(AppManager::GetInstance()->FindQmlObjectByUniqueId(7), found);
    EXPECT_EQ(AppManager::GetInstance()->FindQmlObjectByUniqueId(0), nullptr);
    AppManager::GetInstance()->SetEngine(nullptr);
}

TEST(AppManager, DestroyedQmlThemeIsForgotten)
{
    pennaro::test::LogCapture log;
    auto *theme = new QObject;
    AppManager::GetInstance()->setQmlTheme(theme);
    EXPECT_EQ(AppManager::GetInstance()->getQmlTheme(), theme);
    delete theme;
    EXPECT_EQ(AppManager::GetInstance()->getQmlTheme(), nullptr);
    EXPECT_TRUE(log.contains("[AppManager] getQmlTheme null"));
}

TEST(AppManager, ExitAbnormalBeforeTheLoopStillEndsIt)
{
    pennaro::test::LogCapture log;
    auto *engine = new QQmlApplicationEngine;
    QPointer<QQmlApplicationEngine> watch(engine);
    AppManager::GetInstance()->SetEngine(engine);
    AppManager::GetInstance()->ExitAbnormal("error init language::/assets/language.txt");
    EXPECT_TRUE(
        log.contains("App exit abnormal.Reason is error init language::/assets/language.txt"));

    bool timedOut = false;
    QTimer::singleShot(5000, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());

    // Once exiting, a new theme is ignored.
    QObject theme;
    AppManager::GetInstance()->setQmlTheme(&theme);
    EXPECT_NE(AppManager::GetInstance()->getQmlTheme(), &theme);
}
