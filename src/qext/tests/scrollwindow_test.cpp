// The screens' wiring in a real window: a ScrollAnimation holding an
// FpsAnimation, under a non-interactive NewFlickable over a tall column.
// Wheel and mouse events go to the window as the platform would send them;
// frames come from the window's animation driver on the real clock.
#include <gtest/gtest.h>

#include "fpsanimation.h"
#include "newflickable.h"
#include "scrollanimation.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QtQuick/private/qquickitem_p.h>

#include <memory>
#include <vector>

namespace {

// 100 rows of 50 px make the column, and so contentHeight, 5000 px tall; in a 400 px window
// contentY can reach 4600. Each FpsAnimation frame adds to frames and hands its time to
// updateScroll, so the frame count shows whether the screen is idle.
constexpr const char *kScreen = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import com.corvane 1.0

Window {
    width: 300; height: 400
    visible: true
    property int frames: 0

    ScrollAnimation {
        id: scroll
        objectName: "scroll"
        anchors.fill: flick
        target: flick
        FpsAnimation {
            objectName: "fps"
            onFrameChanged: { frames += 1; scroll.updateScroll(time) }
        }
    }
    NewFlickable {
        id: flick
        objectName: "flick"
        anchors.fill: parent
        interactive: false
        contentHeight: column.height
        Column {
            id: column
            width: 300
            Repeater {
                model: 100
                Rectangle {
                    width: 300; height: 50
                    color: index % 2 ? "white" : "lightgrey"
                    MouseArea { anchors.fill: parent }
                }
            }
        }
    }
}
)";

class ScrollWindowTest : public testing::Test
{
protected:
    // Registration runs once for the suite and must come before any component is created, since
    // the QML imports com.corvane 1.0.
    static void SetUpTestSuite()
    {
        qmlRegisterType<qext::NewFlickable>("com.corvane", 1, 0, "NewFlickable");
        qmlRegisterType<qext::FpsAnimation>("com.corvane", 1, 0, "FpsAnimation");
        qmlRegisterType<qext::ScrollAnimation>("com.corvane", 1, 0, "ScrollAnimation");
    }

    void SetUp() override
    {
        // setData with an empty URL compiles the inline source. If create() fails or its root is
        // not a window, window_ is null and errorString explains why.
        QQmlComponent component(&engine_);
        component.setData(kScreen, QUrl());
        window_.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(window_) << component.errorString().toStdString();
        // The tests need the window exposed, so that rendering and its animation driver are
        // running before frames are measured.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        // The three objects are found by objectName; any that is not found fails SetUp.
        scroll_ = window_->findChild<qext::ScrollAnimation *>("scroll");
        fps_ = window_->findChild<qext::FpsAnimation *>("fps");
        flick_ = window_->findChild<qext::NewFlickable *>("flick");
        ASSERT_TRUE(scroll_ && fps_ && flick_);
    }

    void wheel(int delta)
    {
        const QPointF at(150, 200);
        // The global position is mapped from the window point, so the event carries consistent
        // local and screen coordinates; (150, 200) is the window's centre.
        QWheelEvent event(at, window_->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window_.get(), &event);
    }
    // Waits for the wheel animation (and its frames) to end.
    bool settle() { return QTest::qWaitFor([this] { return !fps_->isRunning(); }, 5000); }
    int frames() const { return window_->property("frames").toInt(); }
    int contentY() const { return qRound(flick_->contentY()); }

    // engine_ is declared before window_, so the window is destroyed before the engine that
    // created it.
    QQmlEngine engine_;
    std::unique_ptr<QQuickWindow> window_;
    qext::ScrollAnimation *scroll_ = nullptr;
    qext::FpsAnimation *fps_ = nullptr;
    qext::NewFlickable *flick_ = nullptr;
};

} // namespace

TEST_F(ScrollWindowTest, IdleScreenDrawsNoFrames)
{
    // The FpsAnimation runs from creation, so the test first waits for it to stop. After that, 200
    // ms must pass without a frame.
    ASSERT_TRUE(settle());
    const int idle = frames();
    QTest::qWait(200);
    EXPECT_EQ(frames(), idle);
    EXPECT_EQ(contentY(), 0);
}

// It draws nothing, so a frame gives it no node: no picture of the item's
// size in memory and no texture (the editor's fills the page).
TEST_F(ScrollWindowTest, DrawnFrameHoldsNoPictureOfTheItem)
{
    ASSERT_TRUE(settle());
    // grabWindow renders a frame, so the paint node is checked after a real render, both before
    // and after a notch.
    ASSERT_FALSE(window_->grabWindow().isNull());
    EXPECT_EQ(QQuickItemPrivate::get(scroll_)->paintNode, nullptr);
    wheel(-120);
    ASSERT_TRUE(settle());
    ASSERT_FALSE(window_->grabWindow().isNull());
    EXPECT_EQ(QQuickItemPrivate::get(scroll_)->paintNode, nullptr);
    EXPECT_EQ(contentY(), 150);
}

TEST_F(ScrollWindowTest, NotchRaisesContentYMonotonicallyByOneStep)
{
    ASSERT_TRUE(settle());
    std::vector<int> seen;
    // Records every contentY write; each must be at or above the one before.
    QObject::connect(flick_, &QQuickFlickable::contentYChanged, [&] { seen.push_back(contentY()); });
    wheel(-120);
    EXPECT_TRUE(fps_->isRunning());
    ASSERT_TRUE(settle());
    ASSERT_FALSE(seen.empty());
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i], seen[i - 1]) << i;
    EXPECT_EQ(seen.back(), 150);
    EXPECT_FALSE(scroll_->isScolling());

    // Once the animation has ended, no frames arrive for 200 ms.
    const int after = frames();
    QTest::qWait(200);
    EXPECT_EQ(frames(), after);
}

TEST_F(ScrollWindowTest, ThreeNotches40msApartScrollThreeSteps)
{
    ASSERT_TRUE(settle());
    wheel(-120);
    // The 40 ms gaps are well over the 5 ms drop limit, so all three notches count: 3 x 150.
    QTest::qWait(40);
    wheel(-120);
    QTest::qWait(40);
    wheel(-120);
    ASSERT_TRUE(settle());
    EXPECT_EQ(contentY(), 450);
    const int after = frames();
    QTest::qWait(200);
    EXPECT_EQ(frames(), after);
}

TEST_F(ScrollWindowTest, ChildMouseEventsReachTheFlickablesSignals)
{
    ASSERT_TRUE(settle());
    // With contentY at 1000, window y 310 is content y 1310.
    flick_->setContentY(1000);
    QSignalSpy pressed(flick_, &qext::NewFlickable::mousePressed);
    QSignalSpy moved(flick_, &qext::NewFlickable::mouseMoved);
    QSignalSpy released(flick_, &qext::NewFlickable::mouseReleased);
    QPointF pressed_at;
    QObject::connect(flick_, &qext::NewFlickable::mousePressed,
        [&](QQuickMouseEvent *mouse) { pressed_at = QPointF(mouse->x(), mouse->y()); });
    // Window y 310 is y 10 of row 26 (content y 1310).
    QTest::mousePress(window_.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 310));
    // Two moves of 30 px upward, 10 ms apart; each reported move adds one to moveDelta.
    QTest::mouseMove(window_.get(), QPoint(100, 280), 10);
    QTest::mouseMove(window_.get(), QPoint(100, 250), 10);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed_at, QPointF(100, 10)); // in the pressed child's coordinates
    EXPECT_EQ(moved.count(), 2);
    EXPECT_EQ(flick_->moveDelta(), 2);
    QTest::mouseRelease(window_.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 250), 10);
    EXPECT_EQ(released.count(), 1);
    EXPECT_EQ(contentY(), 1000); // a non-interactive flickable is not dragged
}
