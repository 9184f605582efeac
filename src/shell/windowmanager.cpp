/*
 * Keeps two tables of guarded window pointers, one keyed by type number and one by QML file path.
 * Show, hide and destroy go through the type table. Type windows come from the injected services,
 * while file windows are built directly with a QQmlComponent under the engine's first root object.
 * Because the tables hold QPointers, a window deleted elsewhere reads back as null.
 */
#include "windowmanager.h"

#include <QDebug>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlContext>

namespace {

// Only a file on this machine, given as a path or a "file:" address: a
// script must not make the engine fetch a component from the network or
// load the program's own resources. Empty when it is anything else.
QUrl LocalFileUrl(const QString &path)
{
    // A plain path has no scheme and is checked as a file path; addresses such as qrc: or http:
    // have a scheme and are refused.
    const QUrl asUrl(path);
    const bool fileUrl = asUrl.scheme() == QLatin1String("file");
    if (!fileUrl && !asUrl.scheme().isEmpty())
        return QUrl();
    const QFileInfo file(fileUrl ? asUrl.toLocalFile() : path);
    return file.isFile() ? QUrl::fromLocalFile(file.absoluteFilePath()) : QUrl();
}

} // namespace

WindowManager::WindowManager(QQmlApplicationEngine *engine, QObject *parent,
    QmlWindowServices services)
    : QObject(parent)
    , engine_(engine)
    , services_(std::move(services))
{
}

void WindowManager::show(int type)
{
    setVisible(type, true);
}

void WindowManager::hide(int type)
{
    setVisible(type, false);
}

void WindowManager::setVisible(int type, bool visible)
{
    // Nothing happens for a type with no live recorded window.
    if (QObject *window = get(type))
        window->setProperty("visible", visible);
}

QObject *WindowManager::create(int type)
{
    // While the recorded window lives, repeated calls return that same window.
    if (QObject *window = get(type))
        return window;
    if (type != kMainWindow || !services_.createStandaloneWindow || !services_.findQmlObject)
        return nullptr;
    services_.createStandaloneWindow(QUrl(QStringLiteral("qrc:/qml/app/MainWindow.qml")));
    QObject *window = services_.findQmlObject(QStringLiteral("main_window"));
    // Recorded even when the lookup finds nothing, so get gives null and the next create tries
    // again.
    windowsByType_.insert(type, window);
    return window;
}

QObject *WindowManager::create(const QString &path)
{
    // The earlier window is dropped before the path is checked, so a failed create still discards
    // it.
    if (QObject *earlier = windowsByFile_.take(path))
        earlier->deleteLater();
    const QUrl url = LocalFileUrl(path);
    if (url.isEmpty()) {
        qWarning() << "[WindowManager] create: not a local QML file:" << path;
        return nullptr;
    }
    if (!engine_ || engine_->rootObjects().isEmpty())
        return nullptr;
    QObject *root = engine_->rootObjects().first();
    // A local file loads at once, so create can run right after.
    QQmlComponent component(engine_, url, root);
    QObject *window = component.create(engine_->rootContext());
    if (!window)
        return nullptr;
    // Parenting to the root ties the window's lifetime to that root object.
    window->setParent(root);
    windowsByFile_.insert(path, window);
    return window;
}

QObject *WindowManager::get(int type) const
{
    return windowsByType_.value(type);
}

void WindowManager::destroy(int type)
{
    QObject *window = windowsByType_.take(type);
    if (!window)
        return;
    window->setProperty("visible", false);
    window->deleteLater();
}

void WindowManager::hideAll()
{
    // Entries of destroyed windows stay in the tables but are skipped here.
    for (const QPointer<QObject> &window : qAsConst(windowsByType_)) {
        if (window)
            window->setProperty("visible", false);
    }
    for (const QPointer<QObject> &window : qAsConst(windowsByFile_)) {
        if (window)
            window->setProperty("visible", false);
    }
}
