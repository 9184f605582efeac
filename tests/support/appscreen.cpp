/*
 * Builds the program's QML engine through the application manager's own start-up steps, then wraps
 * each loaded or opened root object as a ScreenWindow held in windows_. Every load goes through
 * loadWith, which takes the new window as the root that appeared past the earlier count. adopt
 * keeps the wrapper and turns its errors into warnings when it is not usable. watch hooks each
 * engine's warnings signal once, so errorText() reports what any engine said. The destructor
 * releases windows and the event capture before it stops scripts, threads and finally the engine.
 */
#include "appscreen.h"

#include "appmanager.h"
#include "languagetable.h"
#include "note/browsermainloop.h"
#include "option.h"
#include "pathhelper.h"
#include "scripteventcapture.h"
#include "storedpage.h"
#include "scriptsystem.h"
#include "settingstore.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QWindow>
#include <QtTest/QTest>

namespace pennaro::test {

AppScreen::AppScreen()
{
    AppManager *app = AppManager::GetInstance();
    // The manager keeps this engine (GetEngine) and the destructor deletes it; nothing here owns
    // it directly.
    auto *engine = new QQmlApplicationEngine;
    // Watched before start-up so that warnings raised during the init steps are collected too.
    watch(engine);
    // The start sequence of the program, without its main screen.
    app->OnAppPreInit(nullptr, engine);
    app->GetSettingStore()->open();
    silk::LanguageInit(QStringLiteral(":/assets/language.txt"));
    app->OnAppInit(nullptr, engine);
    BrowserMainLoop::GetInstance()->CreateThreads();
    // After the script system hooked itself in: the capture takes its place.
    events_ = std::make_unique<ScriptEventCapture>();
}

AppScreen::~AppScreen()
{
    AppManager *app = AppManager::GetInstance();
    // Wrappers go first, while the windows they point at still exist; those windows are destroyed
    // with the engine below.
    windows_.clear();
    events_.reset();
    if (app->GetScriptSystem())
        app->GetScriptSystem()->shutdown();
    BrowserMainLoop::GetInstance()->ShutdownThreads();
    // The engine's singletons and windows go with it, while the manager
    // still answers them.
    QQmlApplicationEngine *engine = app->GetEngine();
    // The manager's pointer is cleared after the delete, so later lookups through GetEngine() get
    // null instead of the freed engine.
    delete engine;
    app->SetEngine(nullptr);
}

QQmlApplicationEngine *AppScreen::engine() const
{
    // Asked of the manager each time rather than cached, since the engine in use can change
    // between calls.
    return AppManager::GetInstance()->GetEngine();
}

bool AppScreen::guestLogin(int timeoutMs)
{
    AppManager *app = AppManager::GetInstance();
    app->GuestLogin();
    // Success means the option object reports a page; the guest call alone does not wait for that.
    return QTest::qWaitFor(
        [app] { return app->GetOption() && app->GetOption()->page() != nullptr; }, timeoutMs);
}

QString AppScreen::storedPageContent(qint64 page_id)
{
    return StoredPageContent(PathHelper::GetWritePath("data/db_0.sqlite"), page_id);
}

ScreenWindow *AppScreen::load(const QUrl &url)
{
    // The lambda refers to `url` only during loadWith's synchronous call.
    return loadWith([&url](QQmlApplicationEngine *engine) { engine->load(url); });
}

ScreenWindow *AppScreen::loadWrapper(const QByteArray &qml, const QUrl &url)
{
    return loadWith([&](QQmlApplicationEngine *engine) { engine->loadData(qml, url); });
}

ScreenWindow *AppScreen::loadInTestWindow(const QByteArray &content)
{
    return loadWrapper("import QtQuick 2.15\n"
                       "import an.window 1.0\n"
                       "FramelessWindow {\n"
                       "    objectName: \"test_main_window\"\n"
                       "    width: 1000; height: 700\n"
                       "    visible: true\n"
        + content + "\n}\n");
}

ScreenWindow *AppScreen::loadMainAsGuest()
{
    ScreenWindow *main = load(QUrl(QStringLiteral("qrc:/qml/main.qml")));
    // The click is retried until the button exists and accepts it, for up to 10 s; the main view
    // then has 15 s to report its completion event.
    if (!main || !QTest::qWaitFor([main] { return main->click(QStringLiteral("login_guest_button")); }, 10000))
        return nullptr;
    const bool shown = QTest::qWaitFor(
        [this] { return events().contains(QStringLiteral("main_window.load.completed=")); }, 15000);
    return shown ? main : nullptr;
}

ScreenWindow *AppScreen::loadContentPanel()
{
    return loadInTestWindow(R"(
Item {
    id: view
    objectName: "main_window_view"
    anchors.fill: parent
    Content { anchors.fill: parent }
    Component.onCompleted: bridge.onMainWindowCompleted(view)
}
)");
}

QObject *AppScreen::loginView() const
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        // The engine check skips a login window that belongs to an engine other than the current
        // one.
        if (window->objectName() == QLatin1String("login_window") && qmlEngine(window) == engine())
            return window;
    }
    return nullptr;
}

ScreenWindow *AppScreen::opened(const QString &objectName, int timeoutMs)
{
    QObject *found = nullptr;
    const bool there = QTest::qWaitFor(
        [&] { return (found = AppManager::GetInstance()->FindQmlObject(objectName)) != nullptr; },
        timeoutMs);
    // A found object is adopted only once, on success; a timeout leaves windows_ unchanged.
    return there ? adopt(found) : nullptr;
}

ScreenWindow *AppScreen::loadWith(const std::function<void(QQmlApplicationEngine *)> &load)
{
    QQmlApplicationEngine *current = engine();
    // Re-watched on each load because the current engine may be new since the last one.
    watch(current);
    const int before = current->rootObjects().size();
    load(current);
    // A new window is recognised by the root count growing, e.g. 1 root before and 2 after gives
    // the last root; a file that fails to load adds none and yields null, its errors already
    // collected through the warnings signal.
    return current->rootObjects().size() > before ? adopt(current->rootObjects().last()) : nullptr;
}

ScreenWindow *AppScreen::adopt(QObject *root)
{
    // The wrapper is kept even when unusable, so a returned pointer always stays valid for the
    // AppScreen's life.
    windows_.push_back(std::make_unique<ScreenWindow>(root));
    ScreenWindow *window = windows_.back().get();
    if (window->ok())
        return window;
    QQmlError error;
    // The window's own error text becomes a QQmlError so errorText() shows it alongside engine
    // warnings.
    error.setDescription(window->errors());
    warnings_ << error;
    return nullptr;
}

void AppScreen::watch(QQmlApplicationEngine *engine)
{
    // Connecting the same engine twice would record each warning twice.
    if (engine == watched_)
        return;
    watched_ = engine;
    // The engine is the connection's context, so the connection ends when that engine is deleted.
    QObject::connect(engine, &QQmlEngine::warnings, engine,
        [this](const QList<QQmlError> &warnings) { warnings_ += warnings; });
}

QStringList AppScreen::events() const
{
    // events_ is set in the constructor and reset only in the destructor.
    return events_->events;
}

void AppScreen::clearEvents()
{
    events_->events.clear();
}

QString AppScreen::errorText() const
{
    QStringList lines;
    for (const QQmlError &warning : warnings_)
        lines << warning.toString();
    return lines.join('\n');
}

} // namespace pennaro::test
