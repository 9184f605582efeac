/*
 * Tests the application manager singleton against real QML engines. They cover lookups by name and
 * unique_id across root objects and parentless windows, and the lifetime of the QML theme pointer.
 * They also cover exit before the event loop, standalone window creation, the context properties
 * and settings-driven values installed by the two start-up steps, and the QML types and scroll
 * animation that are registered. All tests share the singleton, so most that set an engine set it
 * back to null at the end.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlPropertyMap>
#include <QTimer>
#include <QWheelEvent>
#include <QtQuick/private/qquickflickable_p.h>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "appmanager.h"
#include "appstaterecover.h"
#include "bridge.h"
#include "language.h"
#include "logcapture.h"
#include "logmanager.h"
#include "mainnet.h"
#include "netwatcher.h"
#include "notecontext.h"
#include "option.h"
#include "pathhelper.h"
#include "qmltypes.h"
#include "qtawesome.h"
#include "scripthost.h"
#include "scriptsystem.h"
#include "scrollanimation.h"
#include "settingstore.h"
#include "sync/syncrun.h"
#include "taskmanager.h"
#include "testhome.h"
#include "theme.h"
#include "theme/mtheme_p.h"
#include "windowmanager.h"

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

// Returns the engine's newest root object, or null only when the engine has none.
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

    // The second root is itself named target, yet the lookup must return the descendant under
    // outer in the first root. The first root's children are therefore searched before later
    // roots.
    QObject *found = AppManager::GetInstance()->FindQmlObject("target");
    ASSERT_TRUE(found);
    EXPECT_NE(found, second);
    EXPECT_EQ(found->parent()->objectName(), "outer");
    EXPECT_EQ(AppManager::GetInstance()->FindQmlObject("missing"), nullptr);

    // unique_id 7 exists only on that descendant. 0 matches nothing, since no_id does not declare
    // the property at all.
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
    // Deleting the theme must make the getter return null, not a dangling pointer, and the null
    // read is logged.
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
    // This runs before any event loop. The exit must still reach the loop started below, which
    // then returns 0 instead of waiting.
    AppManager::GetInstance()->ExitAbnormal("error init language::/assets/language.txt");
    EXPECT_TRUE(
        log.contains("App exit abnormal.Reason is error init language::/assets/language.txt"));

    bool timedOut = false;
    // If the exit never arrives, the 5-second timer ends the loop with 1, so a failure shows up as
    // a wrong code rather than a hung test.
    QTimer::singleShot(5000, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
    QCoreApplication::processEvents();
    // Deferred deletes are flushed by hand because the loop has already returned. Afterwards the
    // engine must be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());

    // Once exiting, a new theme is ignored.
    QObject theme;
    AppManager::GetInstance()->setQmlTheme(&theme);
    EXPECT_NE(AppManager::GetInstance()->getQmlTheme(), &theme);
}

TEST(AppManager, ReplacedQmlThemeIsNotClearedByTheOldOnesDestruction)
{
    auto *old_theme = new QObject;
    QObject new_theme;
    AppManager::GetInstance()->setQmlTheme(old_theme);
    AppManager::GetInstance()->setQmlTheme(&new_theme);
    // Destroying the replaced theme must leave the new pointer in place.
    delete old_theme;
    EXPECT_EQ(AppManager::GetInstance()->getQmlTheme(), &new_theme);
    // Clears the shared singleton so later tests start with no theme before new_theme goes out of
    // scope.
    AppManager::GetInstance()->setQmlTheme(nullptr);
}

TEST(AppManager, StandaloneWindowIsParentedToTheFirstRootObject)
{
    QQmlApplicationEngine engine;
    QObject *root = LoadRoot(engine, "import QtQuick 2.15\nItem { objectName: \"root\" }");
    ASSERT_TRUE(root);
    AppManager::GetInstance()->SetEngine(&engine);
    // A data: URL carries the QML inline. Since a root exists, the new item must become a child of
    // the first root.
    AppManager::GetInstance()->CreateStandaloneWindow(
        QUrl("data:text/plain,import QtQuick 2.15\nItem { objectName: \"standalone\" }"));
    QObject *made = root->findChild<QObject *>("standalone");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->parent(), root);
    AppManager::GetInstance()->SetEngine(nullptr);
}

// After a logout the engine is new: the window it makes becomes its root
// object, found by the lookups and gone with the engine.
TEST(AppManager, StandaloneWindowWithoutARootObjectBecomesTheRootObject)
{
    auto *engine = new QQmlApplicationEngine;
    AppManager::GetInstance()->SetEngine(engine);
    AppManager::GetInstance()->CreateStandaloneWindow(
        QUrl("data:text/plain,import QtQuick 2.15\nItem { Item { objectName: \"inside\"; property int unique_id: 9 } }"));
    ASSERT_EQ(engine->rootObjects().size(), 1);
    QPointer<QObject> made = engine->rootObjects().first();
    // With no earlier root, the window has no parent and is the engine's only root, so deleting
    // the engine must delete it too.
    EXPECT_EQ(made->parent(), nullptr);
    QObject *inside = AppManager::GetInstance()->FindQmlObject("inside");
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->parent(), made);
    EXPECT_EQ(AppManager::GetInstance()->FindQmlObjectByUniqueId(9), inside);
    // The manager drops the engine before it is freed, so the singleton never points at a deleted
    // engine.
    AppManager::GetInstance()->SetEngine(nullptr);
    delete engine;
    EXPECT_TRUE(made.isNull());
}

// A window that a screen made without a parent is no root object, yet its
// objects are found.
TEST(AppManager, FindQmlObjectSearchesWindowsMadeOutsideTheRootObjects)
{
    QQmlApplicationEngine engine;
    ASSERT_TRUE(LoadRoot(engine, "import QtQuick 2.15\nItem { objectName: \"root\" }"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                      "Window { Item { objectName: \"in_window\"; property int unique_id: 11 } }",
        QUrl());
    // The window is owned by the test and is not among the engine's roots, yet both lookups must
    // find its child, including by unique_id 11.
    std::unique_ptr<QObject> window(component.create());
    ASSERT_TRUE(window) << component.errorString().toStdString();
    AppManager::GetInstance()->SetEngine(&engine);
    QObject *found = AppManager::GetInstance()->FindQmlObject("in_window");
    ASSERT_TRUE(found);
    EXPECT_EQ(AppManager::GetInstance()->FindQmlObjectByUniqueId(11), found);
    AppManager::GetInstance()->SetEngine(nullptr);
}

TEST(AppManager, StandaloneWindowThatFailsIsLogged)
{
    pennaro::test::LogCapture log;
    QQmlApplicationEngine engine;
    AppManager::GetInstance()->SetEngine(&engine);
    // The unclosed brace makes creation fail; the failure must be logged under this message.
    AppManager::GetInstance()->CreateStandaloneWindow(
        QUrl("data:text/plain,import QtQuick 2.15\nItem {"));
    EXPECT_TRUE(log.contains("create standalone window failed:"));
    AppManager::GetInstance()->SetEngine(nullptr);
}

TEST(AppManager, StartUpStepsFillTheQmlContext)
{
    pennaro::test::LogCapture log;
    AppManager *manager = AppManager::GetInstance();
    EXPECT_TRUE(manager->GetMainNet());
    EXPECT_TRUE(manager->GetTaskManager());
    auto *engine = new QQmlApplicationEngine;
    // A null application object is passed; the pre-init step must still fill bridge,
    // window_manager and MTheme in the root context.
    manager->OnAppPreInit(nullptr, engine);
    QQmlContext *context = engine->rootContext();
    EXPECT_EQ(context->contextProperty("bridge").value<QObject *>(), manager->GetBridge());
    EXPECT_EQ(
        context->contextProperty("window_manager").value<QObject *>(), manager->GetWindowManager());
    EXPECT_TRUE(manager->GetBridge() && manager->GetWindowManager());
    EXPECT_TRUE(context->contextProperty("MTheme").value<QObject *>());
    // Both icon fonts are embedded and load.
    EXPECT_FALSE(log.contains("init fontawesome failed."));
    // A glyph from the icon font must render to a non-null pixmap, which shows the font really
    // loaded.
    EXPECT_FALSE(manager->GetAwesome()->icon(0xf015).pixmap(16, 16).isNull());

    SettingStore *store = manager->GetSettingStore();
    store->open();
    store->put("pennaro_language", "chinese");
    // 1500 is accepted and must come back from ReconnectDelay. -3 is rejected, so the reply
    // timeout stays at kDefaultReplyTimeoutMs.
    store->put(AppManager::kReconnectDelayKey, "1500");
    store->put(AppManager::kSyncReplyTimeoutKey, "-3");
    // An extension in the user's data directory, with QML of its own.
    const QString extension = PathHelper::GetAppDataLocation() + "/extensions/with-qml";
    // Creates the extension's folders and empty package.lua and src/extension.lua files in the
    // real app data location. OnAppInit must count it as the one extension and add its qmls folder
    // to the engine's import paths.
    ASSERT_TRUE(QDir().mkpath(extension + "/src") && QDir().mkpath(extension + "/qmls"));
    for (const char *file : { "/package.lua", "/src/extension.lua" })
        ASSERT_TRUE(QFile(extension + file).open(QIODevice::WriteOnly));
    manager->OnAppInit(nullptr, engine);
    const std::vector<std::pair<const char *, QObject *>> expected {
        { "Option", manager->GetOption() },
        { "Language", manager->GetLanguage() },
        { "Theme", manager->GetThemeProxy() },
        { "NoteContext", manager->GetNoteContext() },
        { "NetWatcher", manager->GetNetWatcher() },
        { "AppStateRecover", manager->GetAppStateRecover() },
        { "LogManager", manager->GetLogManager() },
        { "TaskManager", manager->GetTaskManager() },
    };
    // Each context property must be the very object the manager's getter returns, not a second
    // instance.
    for (const auto &[name, object] : expected) {
        EXPECT_TRUE(object) << name;
        EXPECT_EQ(context->contextProperty(name).value<QObject *>(), object) << name;
    }
    // The sync timings come from the settings store; a bad value keeps the
    // default.
    EXPECT_EQ(manager->GetNetWatcher()->ReconnectDelay(), 1500);
    EXPECT_EQ(manager->GetMainNet()->run().ReplyTimeout(), silk::SyncRun::kDefaultReplyTimeoutMs);
    silk::ScriptSystem *scripts = manager->GetScriptSystem();
    ASSERT_TRUE(scripts && scripts->isInitialized());
    EXPECT_EQ(scripts->extensions().size(), 1);
    EXPECT_TRUE(engine->importPathList().contains(extension + "/qmls"));
    // The script libraries reach the manager's objects through their host.
    const silk::ScriptHost &host = silk::GetScriptHost();
    EXPECT_EQ(host.taskManager(), manager->GetTaskManager());
    EXPECT_EQ(host.option(), manager->GetOption());
    EXPECT_EQ(host.editor(), manager->GetNoteContext()->editor());
    EXPECT_EQ(host.currentSectionId(), manager->GetNoteContext()->getCurrentSectionId());
    EXPECT_DOUBLE_EQ(host.themeScale(), manager->GetThemeProxy()->scale());
    // A window file that does not exist must give null.
    EXPECT_EQ(host.createWindow("/no/such/window.qml"), nullptr);

    // The language comes from and goes to the settings store.
    EXPECT_EQ(manager->GetLanguage()->getLanguage(), "chinese");
    manager->GetLanguage()->setLanguage("english");
    EXPECT_EQ(store->get("pennaro_language"), "english");
}

TEST(AppManager, RegisteredQmlTypesLoad)
{
    // Registration must come before the component is created, otherwise the an.window and
    // com.corvane imports cannot resolve.
    pennaro::RegisterQmlTypes();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nimport an.window 1.0\nimport com.corvane 1.0\n"
                      "Item {\n"
                      "property list<QtObject> windows: [FramelessWindow {}, NativeWindow {}]\n"
                      "MarkdownTextEdit {}\nMImageItem {}\nFPSText {}\nNewFlickable {}\n"
                      "FpsAnimation {}\nScrollAnimation {}\n}",
        QUrl());
    std::unique_ptr<QObject> object(component.create());
    EXPECT_TRUE(object) << component.errorString().toStdString();
}

TEST(AppManager, ScrollItemsStepByTheMarkdownThemesScale)
{
    pennaro::RegisterQmlTypes();
    // At scale 1.5, the one notch below must end at contentY 225. The content is 2000 high against
    // a height of 100, so 225 is well inside the scroll range and no clamping occurs.
    MThemePrivate::setScale(1.5);
    QQuickFlickable flick;
    flick.setHeight(100);
    flick.setContentHeight(2000);
    qext::ScrollAnimation scroll;
    scroll.setTarget(&flick);
    qint64 now = 1000;
    // The injected clock lets the test step time in 16 ms frames from 1016 to 1496 without real
    // waiting. The scroll is expected to have settled by the last frame.
    scroll.SetClockForTesting([&now] { return now; });
    // An angleDelta y of -120 is one wheel notch toward the end of the content, so contentY grows.
    QWheelEvent notch(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&scroll, &notch);
    for (now = 1016; now < 1500; now += 16)
        scroll.updateScroll(0);
    EXPECT_EQ(flick.contentY(), 225); // 150 design pixels at scale 1.5
}
