/*
 * Drives real QML windows for tests. A ScreenWindow either builds and owns a root object from QML
 * text, or wraps one made elsewhere. show finds the QQuickWindow, shows it and waits for exposure
 * before it sets window_, which every input helper uses. centreOf maps a named item's middle into
 * scene coordinates for click and hover, and type clicks first so that the item has focus. When
 * building or showing fails, ok() is false and errors() gives the reason.
 */
#include "screentest.h"

#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QtTest/QTest>

namespace pennaro::test {

void SendKeyTo(QObject *target, int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
    // The short wait lets work queued by the keys run before the caller checks results.
    QTest::qWait(10);
}

ScreenWindow::ScreenWindow(QQmlEngine *engine, const QByteArray &qml, const QUrl &url, Focus focus)
{
    QQmlComponent component(engine);
    component.setData(qml, url);
    // owned_ deletes the created root with the ScreenWindow. On failure window_ stays null, so
    // ok() is false.
    owned_.reset(component.create());
    if (!owned_) {
        errors_ = component.errorString();
        return;
    }
    show(owned_.get(), focus);
}

ScreenWindow::ScreenWindow(QObject *window)
{
    show(window, Focus::Request);
}

ScreenWindow::~ScreenWindow() = default;

void ScreenWindow::show(QObject *root, Focus focus)
{
    auto *window = qobject_cast<QQuickWindow *>(root);
    // A root item that loads its window (the program's root screen).
    if (!window && root)
        window = root->findChild<QQuickWindow *>();
    if (!window) {
        errors_ = QStringLiteral("the root is not a window");
        return;
    }
    window->show();
    if (focus == Focus::Request)
        window->requestActivate();
    // window_ is set only after exposure, so ok() is false for a window that never appeared.
    if (!QTest::qWaitForWindowExposed(window)) {
        errors_ = QStringLiteral("the window was never exposed");
        return;
    }
    window_ = window;
}

namespace {

// Depth-first through the visual children, returning the first match in childItems order; the
// starting item itself is not compared.
QQuickItem *FindInItems(QQuickItem *item, const QString &name)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = FindInItems(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

QObject *ScreenWindow::findItem(const QString &name) const
{
    return window_ ? FindInItems(window_->contentItem(), name) : nullptr;
}

bool ScreenWindow::centreOf(const QString &name, QPoint *centre) const
{
    QQuickItem *item = find(name);
    if (!item || !item->isVisible())
        return false;
    *centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    return true;
}

bool ScreenWindow::click(const QString &name)
{
    QPoint centre;
    if (!centreOf(name, &centre))
        return false;
    QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, centre);
    return true;
}

bool ScreenWindow::hover(const QString &name)
{
    QPoint centre;
    if (!centreOf(name, &centre))
        return false;
    moveTo(centre);
    return true;
}

void ScreenWindow::moveTo(QPoint point)
{
    QTest::mouseMove(window_, point);
}

bool ScreenWindow::type(const QString &name, const QString &text)
{
    if (!click(name))
        return false;
    // What QTest::keyClicks does for a widget: a key code for ASCII
    // letters and digits, the text alone for everything else.
    for (const QChar c : text) {
        // Example: 'a' sends Qt::Key_A with the text "a", while 'é' sends Key_unknown with the
        // text "é".
        const bool letter = c.unicode() < 128 && c.isLetterOrNumber();
        const Qt::Key key = letter ? static_cast<Qt::Key>(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, window_, key, QString(c), Qt::NoModifier);
    }
    return true;
}

void ScreenWindow::keyClick(int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(window_, static_cast<Qt::Key>(key), modifiers);
}

QString ScreenWindow::screenshot(const QString &name) const
{
    if (!window_)
        return QString();
    const QString dir = ScreenshotDirectory();
    // mkpath creates missing parents and succeeds when the directory already exists.
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    return window_->grabWindow().save(path) ? path : QString();
}

QString ScreenWindow::ScreenshotDirectory()
{
    const QString output = qEnvironmentVariable("PENNARO_TEST_OUTPUT_DIR");
    // An empty variable counts as unset and falls back to the compiled-in literal.
    return output.isEmpty() ? QStringLiteral(PENNARO_SCREENSHOT_DIR)
                            : output + QStringLiteral("/screenshots");
}

} // namespace pennaro::test
