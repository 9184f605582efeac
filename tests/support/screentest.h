#pragma once

#include <QByteArray>
#include <QPointF>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <memory>

namespace pennaro::test {

// One real window of QML for screen tests: made from QML text on an engine
// of the caller's (so context properties and registered types are the
// program's), shown and exposed, driven with QTest mouse and key events and
// photographed into the build directory. Tests of single screens and the
// whole-program test share it. Main thread; needs a display (label "gui").
class ScreenWindow
{
public:
    // `qml` is a whole document whose root is a Window; it is not shown when
    // it fails to build (errors() says why).
    ScreenWindow(QQmlEngine *engine, const QByteArray &qml);
    ~ScreenWindow();
    ScreenWindow(const ScreenWindow &) = delete;
    ScreenWindow &operator=(const ScreenWindow &) = delete;

    bool ok() const { return window_ != nullptr; }
    QString errors() const { return errors_; }
    QQuickWindow *window() const { return window_; }

    // The descendant with that object name.
    template <typename T = QQuickItem>
    T *find(const QString &name) const
    {
        return window_ ? window_->findChild<T *>(name) : nullptr;
    }

    // A left click in the middle of the named item (false when it is
    // missing or not visible).
    bool click(const QString &name);
    // Gives the named item the keyboard focus with a click, then types.
    bool type(const QString &name, const QString &text);
    void keyClick(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Saves the window's picture as "<name>.png" in ScreenshotDirectory();
    // the path, empty when it could not be saved.
    QString screenshot(const QString &name) const;
    static QString ScreenshotDirectory();

private:
    std::unique_ptr<QObject> root_;
    QQuickWindow *window_ = nullptr;
    QString errors_;
};

} // namespace pennaro::test
