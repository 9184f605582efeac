// The painted QML items and the picture viewer window: the picture item's
// geometry drawn into a real image, the frame counter on an injected clock,
// and the viewer from the program's resources in a real window, opened
// through the editor's cache delegate.
#include <gtest/gtest.h>

#include "logcapture.h"
#include "qmltypes.h"
#include "quickitems.h"
#include "textcachedelegate.h"

#include <QPainter>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <memory>

namespace {

// A 400 x 200 picture: the left half red, the right half blue.
QImage HalvesPicture()
{
    QImage image(400, 200, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(0, 0, 200, 200, Qt::red);
    return image;
}

QImage Painted(MImageItem &item)
{
    QImage canvas(int(item.width()), int(item.height()), QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    item.paint(&painter);
    return canvas;
}

} // namespace

TEST(MImageItem, ScalesToItsHeightAndKeepsTheLeftEdgeOnScreen)
{
    EXPECT_EQ(MImageItem::paintRect(QSize(400, 200), QRectF(0, 0, 400, 100)), QRect(100, 0, 200, 100));
    EXPECT_EQ(MImageItem::paintRect(QSize(400, 200), QRectF(0, 0, 150, 100)), QRect(0, 0, 200, 100));
    EXPECT_EQ(MImageItem::paintRect(QSize(100, 100), QRectF(0, 0, 300, 100.9)), QRect(100, 0, 100, 100));

    MImageItem item;
    QSignalSpy changed(&item, &MImageItem::imageChanged);
    item.setImage(HalvesPicture());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(item.size(), QSizeF(400, 200));
    item.setSize(QSizeF(150, 100));
    const QImage canvas = Painted(item);
    // Drawn 200 x 100 from x 0: red up to 100, blue after; a centred
    // position (x -25) would show blue from 75.
    EXPECT_EQ(canvas.pixelColor(90, 50), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(110, 50), QColor(Qt::blue));
    EXPECT_EQ(canvas.pixelColor(140, 99), QColor(Qt::blue));
}

TEST(MImageItem, ANullPictureChangesNothing)
{
    pennaro::test::LogCapture log;
    MImageItem item;
    QSignalSpy changed(&item, &MImageItem::imageChanged);
    const QImage empty_canvas = Painted(item);
    EXPECT_TRUE(empty_canvas.isNull());
    item.setImage(HalvesPicture());
    item.setSize(QSizeF(50, 40));
    item.setImage(QImage());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(item.size(), QSizeF(50, 40));
    EXPECT_EQ(item.image(), HalvesPicture());
    EXPECT_TRUE(log.contains("setting new image..."));
    EXPECT_TRUE(log.contains("image requested..."));
}

TEST(FPSText, CountsTheFramesOfTheLastSecond)
{
    FPSText text;
    qint64 now = 5000;
    text.setClock([&now] { return now; });
    QSignalSpy changed(&text, &FPSText::fpsChanged);
    QImage canvas(4, 4, QImage::Format_ARGB32);
    QPainter painter(&canvas);

    text.paint(&painter);
    EXPECT_EQ(text.fps(), 0); // one frame, previous count 0: integer half
    EXPECT_EQ(changed.count(), 1);

    // A frame exactly 1000 ms older than the newest still counts.
    now = 6000;
    text.paint(&painter);
    EXPECT_EQ(text.fps(), 1); // (2 + 1) / 2
    // One 1001 ms older is dropped.
    now = 7001;
    text.paint(&painter);
    EXPECT_EQ(text.fps(), 1); // (1 + 2) / 2

    // A display's steady 59.94 Hz settles at 60 and then stops announcing.
    // (At exactly 60 Hz the frame 1000 ms back is kept too, and it reads 61.)
    const auto steady = [&](int from, int to) {
        for (int frame = from; frame < to; ++frame) {
            now = 20000 + qint64(frame * 1000.0 / 59.94);
            text.paint(&painter);
        }
    };
    steady(0, 240);
    EXPECT_EQ(text.fps(), 60);
    changed.clear();
    steady(240, 360);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(text.fps(), 60);
}

TEST(FPSText, MeasuresTheFramesOfARealWindowWhileShown)
{
    pennaro::RegisterQmlTypes();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nimport QtQuick.Window 2.15\nimport com.corvane 1.0\n"
                      "Window { width: 100; height: 100; visible: true\n"
                      "  FPSText { objectName: \"fps\"; width: 10; height: 10 } }",
        QUrl());
    std::unique_ptr<QObject> window(component.create());
    ASSERT_TRUE(window) << component.errorString().toStdString();
    auto *fps = window->findChild<FPSText *>("fps");
    ASSERT_NE(fps, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([fps] { return fps->fps() > 1; }, 10000));
    auto *quick = qobject_cast<QQuickWindow *>(window.get());
    ASSERT_NE(quick, nullptr);
    // Waits for frames rather than counting them in a fixed time: a loaded
    // machine draws slowly, but a still scene draws none at all.
    QSignalSpy frames(quick, &QQuickWindow::frameSwapped);
    const auto framesKeepComing = [&] {
        frames.clear();
        return QTest::qWaitFor([&] { return frames.count() > 5; }, 10000);
    };
    const auto framesWithin = [&](int ms) {
        frames.clear();
        QTest::qWait(ms);
        return frames.count();
    };
    EXPECT_TRUE(framesKeepComing());

    // Hidden, it stops asking for frames: the scene goes quiet (after the
    // frames already on their way).
    fps->setVisible(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return framesWithin(500) <= 1; }, 10000));
    EXPECT_LE(framesWithin(500), 1);
    // Shown again, the frames come back.
    fps->setVisible(true);
    EXPECT_TRUE(framesKeepComing());
}

namespace {

// The start-up's window services over a test engine: windows made from
// the program's resources, found by object name among them.
class ViewerTest : public ::testing::Test
{
protected:
    void SetUp() override { pennaro::RegisterQmlTypes(); }

    QmlWindowServices Services()
    {
        return { [this](const QUrl &url) {
                    QQmlComponent component(&engine_, url);
                    QObject *window = component.create();
                    ASSERT_TRUE(window) << component.errorString().toStdString();
                    windows_.append(window);
                },
            [this](const QString &name) -> QObject * {
                for (const QPointer<QObject> &window : qAsConst(windows_)) {
                    if (window && window->objectName() == name)
                        return window;
                    if (QObject *child = window ? window->findChild<QObject *>(name) : nullptr)
                        return child;
                }
                return nullptr;
            } };
    }

    QList<QPointer<QObject>> live() const
    {
        QList<QPointer<QObject>> all;
        for (const QPointer<QObject> &window : windows_) {
            if (window)
                all << window;
        }
        return all;
    }

    // Opens the picture through the cache delegate; the one viewer open.
    QQuickWindow *OpenViewer()
    {
        delegate_.showImage(HalvesPicture());
        const QList<QPointer<QObject>> open = live();
        return open.size() == 1 ? qobject_cast<QQuickWindow *>(open.first()) : nullptr;
    }

    QQmlEngine engine_;
    QList<QPointer<QObject>> windows_;
    TextCacheDelegate delegate_ { nullptr, nullptr, {}, Services() };
};

void Wheel(QQuickWindow *window, int notches)
{
    const QPointF centre(window->width() / 2.0, window->height() / 2.0);
    QWheelEvent event(centre, window->mapToGlobal(centre.toPoint()), QPoint(),
        QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &event);
}

} // namespace

TEST_F(ViewerTest, ShowImageTwiceLeavesOneViewerShowingThePicture)
{
    QImage first(40, 20, QImage::Format_ARGB32);
    first.fill(Qt::green);
    delegate_.showImage(first);
    delegate_.showImage(HalvesPicture());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<QPointer<QObject>> open = live();
    ASSERT_EQ(open.size(), 1);
    auto *viewer = qobject_cast<QQuickWindow *>(open.first());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->objectName(), QString("image_viewer"));
    EXPECT_EQ(viewer->title(), QString("图片查看"));
    EXPECT_TRUE(viewer->isVisible());
    auto *item = viewer->findChild<MImageItem *>("image_viewer_image");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->image(), HalvesPicture());
    EXPECT_EQ(item->size(), QSizeF(400, 200));
}

TEST_F(ViewerTest, WheelStepsZoomByATenthAndNeverBelowOneTenth)
{
    QQuickWindow *viewer = OpenViewer();
    ASSERT_NE(viewer, nullptr);
    auto *item = viewer->findChild<MImageItem *>("image_viewer_image");
    ASSERT_NE(item, nullptr);
    EXPECT_DOUBLE_EQ(item->scale(), 1.0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
    Wheel(viewer, 2);
    EXPECT_NEAR(item->scale(), 1.2, 1e-9);
    item->setScale(0.5);
    for (int step = 0; step < 5; ++step)
        Wheel(viewer, -1);
    EXPECT_NEAR(item->scale(), 0.1, 1e-9);
}

TEST_F(ViewerTest, EscapeClosesTheViewerAndDropsThePicture)
{
    QQuickWindow *viewer = OpenViewer();
    ASSERT_NE(viewer, nullptr);
    QPointer<MImageItem> item = viewer->findChild<MImageItem *>("image_viewer_image");
    ASSERT_TRUE(QTest::qWaitForWindowActive(viewer, 30000));
    QTest::keyClick(viewer, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([viewer] { return !viewer->isVisible(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&item] { return item.isNull(); }, 5000));
}

TEST_F(ViewerTest, LeavingTheViewerClosesIt)
{
    QQuickWindow *viewer = OpenViewer();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(viewer, 30000));
    QQuickWindow other;
    other.resize(50, 50);
    other.show();
    // Focus can only move to a window the X server has mapped.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, 30000));
    other.requestActivate();
    EXPECT_TRUE(QTest::qWaitFor([viewer] { return !viewer->isVisible(); }, 5000));
}
