#include "screentest.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QtTest/QTest>

namespace pennaro::test {

ScreenWindow::ScreenWindow(QQmlEngine *engine, const QByteArray &qml)
{
    QQmlComponent component(engine);
    component.setData(qml, QUrl());
    root_.reset(component.create());
    if (!root_) {
        errors_ = component.errorString();
        return;
    }
    window_ = qobject_cast<QQuickWindow *>(root_.get());
    if (!window_) {
        errors_ = QStringLiteral("the root is not a window");
        return;
    }
    window_->show();
    window_->requestActivate();
    if (!QTest::qWaitForWindowExposed(window_)) {
        errors_ = QStringLiteral("the window was never exposed");
        window_ = nullptr;
    }
}

ScreenWindow::~ScreenWindow() = default;

bool ScreenWindow::click(const QString &name)
{
    QQuickItem *item = find(name);
    if (!item || !item->isVisible())
        return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

bool ScreenWindow::type(const QString &name, const QString &text)
{
    if (!click(name))
        return false;
    for (const QChar c : text) {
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
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    return window_->grabWindow().save(path) ? path : QString();
}

QString ScreenWindow::ScreenshotDirectory()
{
    return QStringLiteral(PENNARO_SCREENSHOT_DIR);
}

} // namespace pennaro::test
