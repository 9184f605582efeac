#pragma once

#include <QByteArray>
#include <QPointF>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QUrl>

#include <memory>

namespace pennaro::test {

// A key pressed and released on the object itself (an item, or a window for
// the window's own keys), not through the desktop: another window holding
// the keyboard cannot swallow it.
void SendKeyTo(QObject *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
    const QString &text = QString());

// One real window of QML for screen tests: made from QML text on an engine
// of the caller's (so context properties and registered types are the
// program's), or a window the engine already made; shown and exposed,
// driven with QTest mouse and key events on items found by object name, and
// photographed into the test output directory. Tests of single screens and
// the whole-program test share it. Main thread; needs a display (label "gui").
class ScreenWindow
{
public:
    // Whether showing the window also asks for the keyboard focus (as the
    // desktop gives a new window); tests of items that watch the focus
    // leave it.
    enum class Focus { Request, Leave };

    // `qml` is a whole document whose root is a Window; it is not shown when
    // it fails to build (errors() says why). Relative imports resolve
    // against `url`, as if the text were that file.
    ScreenWindow(QQmlEngine *engine, const QByteArray &qml, const QUrl &url = QUrl(),
        Focus focus = Focus::Request);
    // A window that lives elsewhere (a root object of the engine, or the
    // window such a root item has loaded); it is shown, not owned.
    explicit ScreenWindow(QObject *window);
    ~ScreenWindow();
    ScreenWindow(const ScreenWindow &) = delete;
    ScreenWindow &operator=(const ScreenWindow &) = delete;

    bool ok() const { return window_ != nullptr; }
    QString errors() const { return errors_; }
    QQuickWindow *window() const { return window_; }

    // The descendant with that object name (the window itself when it
    // carries the name). Rows that views make (list delegates) are found
    // in the item tree, where they hang without an object parent.
    template <typename T = QQuickItem>
    T *find(const QString &name) const
    {
        if (!window_)
            return nullptr;
        if (window_->objectName() == name)
            return qobject_cast<T *>(window_);
        if (T *found = window_->findChild<T *>(name))
            return found;
        return qobject_cast<T *>(findItem(name));
    }

    // The middle of the named item in window coordinates; false when it is
    // missing or not visible.
    bool centreOf(const QString &name, QPoint *centre) const;
    // A left click in the middle of the named item (false when it is
    // missing or not visible).
    bool click(const QString &name);
    // Moves the mouse into the middle of the named item (hover).
    bool hover(const QString &name);
    // Moves the mouse to a point of the window (away from every item, say).
    void moveTo(QPoint point);
    // Gives the named item the keyboard focus with a click, then types.
    bool type(const QString &name, const QString &text);
    void keyClick(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Saves the window's picture as "<name>.png" in ScreenshotDirectory();
    // the path, empty when it could not be saved.
    QString screenshot(const QString &name) const;
    // "<PENNARO_TEST_OUTPUT_DIR>/screenshots", the variable set per test
    // directory by the build; the build's "screenshots" without it.
    static QString ScreenshotDirectory();

private:
    void show(QObject *root, Focus focus);
    QObject *findItem(const QString &name) const;

    std::unique_ptr<QObject> owned_;
    QQuickWindow *window_ = nullptr;
    QString errors_;
};

} // namespace pennaro::test
