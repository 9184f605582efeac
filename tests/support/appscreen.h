#pragma once

#include "screentest.h"

#include <QByteArray>
#include <QList>
#include <QQmlError>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class QQmlApplicationEngine;

namespace pennaro::test {

struct ScriptEventCapture;

// The program's QML world for screen tests: a QQmlApplicationEngine that the
// application manager's start-up steps have filled (context objects, types,
// fonts, the settings store and the text table, as at a real start), the
// worker threads, and every script event recorded. Screens load into it from
// their embedded files or from a short wrapper text; each loaded window is a
// ScreenWindow for events and screenshots. One per test process (the manager
// is process-wide); main thread; needs a display (label "gui").
//
//   AppScreen app;
//   ScreenWindow *w = app.loadWrapper("import \"../base\"\nBaseWindow { objectName: \"w\" }");
//   ASSERT_TRUE(w && w->ok()) << app.errorText();
class AppScreen
{
public:
    AppScreen();
    ~AppScreen();
    AppScreen(const AppScreen &) = delete;
    AppScreen &operator=(const AppScreen &) = delete;

    // The manager's current engine (a logout replaces it).
    QQmlApplicationEngine *engine() const;

    // Signs in as the guest in the test's home and waits until the pages
    // are loaded; false when they never came.
    bool guestLogin(int timeoutMs = 10000);

    // The program's root screen with the guest signed in by its button, once
    // the main view has shown; null (errorText() may say why) when it never
    // did.
    ScreenWindow *loadMainAsGuest();

    // Loads a screen file (e.g. "qrc:/qml/main.qml") as the program does;
    // its window, or null when the file yields no window (errorText() says
    // why).
    ScreenWindow *load(const QUrl &url);
    // Loads QML text as if it were the file `url`, so that its relative
    // imports ("../base") and its directory's types resolve as in that file.
    ScreenWindow *loadWrapper(
        const QByteArray &qml, const QUrl &url = QUrl(QStringLiteral("qrc:/qml/app/ScreenTest.qml")));
    // Loads `content` (QML items of "qml/app") into a plain 1000 x 700
    // top-level window "test_main_window", as the screens' own window would
    // hold it.
    ScreenWindow *loadInTestWindow(const QByteArray &content);
    // The content panel (editor page) in that window, inside an item
    // "main_window_view" that tells the facade it is complete, as the main
    // view does.
    ScreenWindow *loadContentPanel();

    // A window that the program opened itself (through the facade's
    // openQmlWindow, say) and that carries `objectName`, once it is there
    // (up to `timeoutMs`); null when it never came.
    ScreenWindow *opened(const QString &objectName, int timeoutMs = 10000);

    // The login window of the current engine (a logout makes a new one);
    // null while there is none.
    QObject *loginView() const;

    // The page's markdown as the database file holds it now, read on a
    // connection of its own; empty when the page or the file is missing.
    static QString storedPageContent(qint64 page_id);

    // Script events broadcast since start-up, in order, as "name=payload".
    QStringList events() const;
    void clearEvents();
    // Everything the engines reported while loading and running QML.
    QList<QQmlError> warnings() const { return warnings_; }
    QString errorText() const;
    void clearWarnings() { warnings_.clear(); }

private:
    ScreenWindow *loadWith(const std::function<void(QQmlApplicationEngine *)> &load);
    void watch(QQmlApplicationEngine *engine);
    ScreenWindow *adopt(QObject *root);

    std::unique_ptr<ScriptEventCapture> events_;
    std::vector<std::unique_ptr<ScreenWindow>> windows_;
    QList<QQmlError> warnings_;
    QQmlApplicationEngine *watched_ = nullptr;
};

} // namespace pennaro::test
