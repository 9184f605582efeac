// The program's top-level windows in real Qt Quick windows: where a point of
// a frameless window moves or resizes it, the caption band and shadow
// properties, the activity signals, the developer keys and the tray.
#include <gtest/gtest.h>

#include "framelesswindow.h"
#include "languagetable.h"
#include "qmltypes.h"
#include "screentest.h"
#include "scripteventcapture.h"
#include "windowtray.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QtTest/QTest>

#include <memory>

namespace pennaro {

namespace {

// The window size the hit-test table is built on: the right and bottom borders start at 400 - B
// and 300 - B.
constexpr int kWidth = 400;
constexpr int kHeight = 300;

// One row of the hit-test table: border width, whether the window resizes, the point tested and
// the region it must give.
struct HitCase
{
    int border;
    bool resizable;
    QPoint point;
    WindowRegion expected;
};

// Records what the windows ask of the application manager.
struct RecordedServices
{
    QList<QUrl> opened;
    int reloads = 0;
    int exits = 0;
    // The object handed out for "black_hole_view_loader"; every other name gives null.
    QObject *loader = nullptr;

    RecordedServices()
    {
        // Installs four callbacks in order: open a URL, look up an object by name, reload and
        // exit; the destructor installs an empty set.
        SetWindowServices({ [this](const QUrl &url) { opened << url; },
            [this](const QString &name) {
                return name == QLatin1String("black_hole_view_loader") ? loader : nullptr;
            },
            [this] { ++reloads; }, [this] { ++exits; } });
    }
    ~RecordedServices() { SetWindowServices({}); }
};

std::unique_ptr<FramelessWindow> ShownWindow()
{
    auto window = std::make_unique<FramelessWindow>();
    window->resize(kWidth, kHeight);
    window->show();
    // Waits until the window is exposed, so the mouse and key events below reach it.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
}

} // namespace

TEST(FramelessHitTest, TableOfBordersCornersAndCaption)
{
    using R = WindowRegion;
    // Worked from the rows: with B = 8 the corners take 0..8 inclusive on both axes, the right
    // band starts at 392 = 400 - 8 and the bottom at 292 = 300 - 8, and the caption runs to y 48 =
    // 8 + 40 inclusive.
    const HitCase cases[] = {
        // B = 8: the border is 8 pixels wide on every side.
        { 8, true, { 0, 0 }, R::TopLeft },
        { 8, true, { 8, 8 }, R::TopLeft },
        { 8, true, { 392, 0 }, R::TopRight },
        { 8, true, { 391, 8 }, R::Top },
        { 8, true, { 0, 291 }, R::Left },
        { 8, true, { 0, 292 }, R::BottomLeft },
        { 8, true, { 392, 292 }, R::BottomRight },
        { 8, true, { 392, 291 }, R::Right },
        { 8, true, { 391, 292 }, R::Bottom },
        { 8, true, { 9, 9 }, R::Caption },
        { 8, true, { 200, 48 }, R::Caption },
        { 8, true, { 200, 49 }, R::Client },
        { 8, true, { 391, 291 }, R::Client },
        // B = 0: only the top row and the left column resize; W and H lie
        // outside the window.
        { 0, true, { 0, 0 }, R::TopLeft },
        { 0, true, { 5, 0 }, R::Top },
        { 0, true, { 399, 0 }, R::Top },
        { 0, true, { 0, 299 }, R::Left },
        { 0, true, { 399, 299 }, R::Client },
        { 0, true, { 399, 150 }, R::Client },
        { 0, true, { 200, 40 }, R::Caption },
        { 0, true, { 200, 41 }, R::Client },
        // Not resizable: the border is client area, the caption still moves.
        { 8, false, { 0, 0 }, R::Client },
        { 8, false, { 392, 292 }, R::Client },
        { 8, false, { 4, 20 }, R::Client },
        { 8, false, { 200, 20 }, R::Caption },
    };
    for (const HitCase &c : cases) {
        WindowHitTest input;
        input.size = QSize(kWidth, kHeight);
        input.border = c.border;
        input.move_height = 40;
        input.resizable = c.resizable;
        // Every row uses a 40-pixel move band, so only the border and resizable flag vary.
        EXPECT_EQ(HitTestWindow(input, c.point), c.expected)
            << "B=" << c.border << " resizable=" << c.resizable << " at " << c.point.x() << ","
            << c.point.y();
    }
}

// With an 8-pixel border and 40-pixel band, client rectangles count on both edges: 300..340 by
// 10..40 is client, and x 341 falls back to caption.
TEST(FramelessHitTest, ClientRectanglesIncludeTheirEdges)
{
    WindowHitTest input;
    input.size = QSize(kWidth, kHeight);
    input.border = 8;
    input.move_height = 40;
    input.client_rects = { QRectF(300, 10, 40, 30), QRectF(0, 0, 20, 20) };
    EXPECT_EQ(HitTestWindow(input, { 300, 10 }), WindowRegion::Client);
    EXPECT_EQ(HitTestWindow(input, { 340, 40 }), WindowRegion::Client);
    EXPECT_EQ(HitTestWindow(input, { 341, 40 }), WindowRegion::Caption);
    // A client item over the corner takes the point from the border.
    EXPECT_EQ(HitTestWindow(input, { 2, 2 }), WindowRegion::Client);
}

// Only the border regions map to edges; caption and client give none, so they never start a
// resize.
TEST(FramelessHitTest, ResizeEdgesOfEachRegion)
{
    EXPECT_EQ(ResizeEdges(WindowRegion::TopLeft), Qt::TopEdge | Qt::LeftEdge);
    EXPECT_EQ(ResizeEdges(WindowRegion::BottomRight), Qt::BottomEdge | Qt::RightEdge);
    EXPECT_EQ(ResizeEdges(WindowRegion::Right), Qt::Edges(Qt::RightEdge));
    EXPECT_EQ(ResizeEdges(WindowRegion::Caption), Qt::Edges());
    EXPECT_EQ(ResizeEdges(WindowRegion::Client), Qt::Edges());
}

// With a shadow offset of 8, only a visible, living Qt Quick item registered as client area turns
// caption points into client; hidden and deleted items no longer count.
TEST(FramelessWindowTest, VisibleHiddenAndDestroyedClientItems)
{
    auto window = ShownWindow();
    window->setShadowOffset(8);
    auto item_at = [&window](qreal x) {
        auto *item = new QQuickItem(window->contentItem());
        item->setPosition(QPointF(x, 10));
        item->setSize(QSizeF(30, 20));
        window->addWindowClientItem(item);
        return item;
    };
    item_at(100);
    QQuickItem *hidden = item_at(200);
    QQuickItem *destroyed = item_at(300);
    hidden->setVisible(false);
    delete destroyed;
    EXPECT_EQ(window->hitTest({ 110, 20 }), WindowRegion::Client);
    EXPECT_EQ(window->hitTest({ 210, 20 }), WindowRegion::Caption);
    EXPECT_EQ(window->hitTest({ 310, 20 }), WindowRegion::Caption);
    // Something not a Qt Quick item is never client area.
    QObject plain;
    // A plain QObject is accepted without error and changes nothing.
    window->addWindowClientItem(&plain);
    EXPECT_EQ(window->hitTest({ 210, 20 }), WindowRegion::Caption);
}

// The stored value is kept as set and clamped only when read.
TEST(FramelessWindowTest, MoveHeightIsClampedToTheWindowWhenRead)
{
    FramelessWindow window;
    QSignalSpy changed(&window, &FramelessWindow::moveHeightChanged);
    // Set before the window has a height: kept as given.
    window.setMoveHeight(60);
    EXPECT_EQ(window.moveHeight(), 60);
    window.resize(kWidth, 400);
    EXPECT_EQ(window.moveHeight(), 60);
    window.setMoveHeight(1000);
    // With height 400 the 1000 reads back as 384; with height 10 it reads 0.
    EXPECT_EQ(window.moveHeight(), 384);
    EXPECT_EQ(changed.count(), 2);
    window.setMoveHeight(1000);
    // The signal compares the stored value, so setting 1000 again emits nothing even though the
    // clamped value is unchanged.
    EXPECT_EQ(changed.count(), 2);
    window.resize(kWidth, 10);
    EXPECT_EQ(window.moveHeight(), 0);
    // The hit test uses the clamped band.
    window.resize(kWidth, 100);
    // At height 100 the clamped band ends at y 84 inclusive.
    EXPECT_EQ(window.hitTest({ 200, 84 }), WindowRegion::Caption);
    EXPECT_EQ(window.hitTest({ 200, 85 }), WindowRegion::Client);
}

TEST(FramelessWindowTest, PropertiesAndTheirSignals)
{
    FramelessWindow window;
    QSignalSpy shadow(&window, &FramelessWindow::shadowOffsetChanged);
    QSignalSpy resizable(&window, &FramelessWindow::resizableChanged);
    QSignalSpy movable(&window, &FramelessWindow::movableChanged);
    window.setShadowOffset(0);
    window.setShadowOffset(0);
    // shadowOffsetChanged fires on every set, even with an unchanged value.
    EXPECT_EQ(shadow.count(), 2);
    window.setResizable(true);
    window.setMovable(true);
    // Both flags start true, so setting true emits nothing; only the change to false does.
    EXPECT_EQ(resizable.count() + movable.count(), 0);
    window.setResizable(false);
    window.setMovable(false);
    EXPECT_EQ(resizable.count(), 1);
    EXPECT_EQ(movable.count(), 1);
    window.setShowButtonClose(false);
    // Setting showButtonClose to false leaves it reading true.
    EXPECT_TRUE(window.showButtonClose());
    EXPECT_TRUE(window.flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.flags().testFlag(Qt::WindowMinimizeButtonHint));
    // NativeWindow keeps the system frame but has the same minimise hint.
    NativeWindow native;
    EXPECT_FALSE(native.flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(native.flags().testFlag(Qt::WindowMinimizeButtonHint));
}

TEST(FramelessWindowTest, MouseMovesAndKeyPressesAreActivity)
{
    auto window = ShownWindow();
    QSignalSpy moved(window.get(), &ShellWindow::mouseMoved);
    QSignalSpy pressed(window.get(), &ShellWindow::keyboardPressed);
    QTest::mouseMove(window.get(), QPoint(100, 100));
    QTest::mouseMove(window.get(), QPoint(120, 110));
    QTest::keyPress(window.get(), Qt::Key_A);
    // Moves may be merged into one event, so at least one signal is enough; the key press gives
    // exactly one.
    EXPECT_GE(moved.count(), 1);
    EXPECT_EQ(pressed.count(), 1);
}

TEST(FramelessWindowTest, BorderCursorsFollowTheHitTest)
{
    auto window = ShownWindow();
    window->setShadowOffset(8);
    // The pointer starts in the middle, so each later move is a change of region.
    QTest::mouseMove(window.get(), QPoint(200, 150));
    // With an 8-pixel shadow offset, (396, 296) lies in the bottom-right corner and (396, 150) on
    // the right edge.
    QTest::mouseMove(window.get(), QPoint(396, 296));
    EXPECT_EQ(window->cursor().shape(), Qt::SizeFDiagCursor);
    QTest::mouseMove(window.get(), QPoint(396, 150));
    EXPECT_EQ(window->cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(window.get(), QPoint(200, 150));
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

TEST(FramelessWindowTest, DoubleClickOnTheCaptionTogglesMaximise)
{
    auto window = ShownWindow();
    // y 20 lies inside the caption band of a shown window.
    QTest::mouseDClick(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
    EXPECT_TRUE(window->windowStates().testFlag(Qt::WindowMaximized));
    QTest::mouseDClick(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
    EXPECT_FALSE(window->windowStates().testFlag(Qt::WindowMaximized));
    // A double click below the caption is the screens' own.
    QTest::mouseDClick(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    EXPECT_FALSE(window->windowStates().testFlag(Qt::WindowMaximized));
}

TEST(FramelessWindowTest, DeveloperKeys)
{
    // services must outlive the window, since its destructor clears the callbacks the window uses.
    RecordedServices services;
    test::ScriptEventCapture events;
    QObject loader;
    loader.setProperty("visible", false);
    services.loader = &loader;
    auto window = ShownWindow();
    const QString theme_reload = QStringLiteral("theme.reload=");

    // F2 reloads the extensions, and the theme event follows later.
    QTest::keyRelease(window.get(), Qt::Key_F2);
    EXPECT_EQ(services.reloads, 1);
    EXPECT_TRUE(events.events.isEmpty());
    // QTRY_COMPARE keeps processing events until the delayed theme event arrives.
    QTRY_COMPARE(events.events, QStringList { theme_reload });

    // Ctrl+F2 and Ctrl+Shift+F2 broadcast at once, Shift+F2 does nothing.
    events.events.clear();
    QTest::keyRelease(window.get(), Qt::Key_F2, Qt::ControlModifier);
    EXPECT_EQ(events.events, QStringList { theme_reload });
    QTest::keyRelease(window.get(), Qt::Key_F2, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(events.events, QStringList({ theme_reload, theme_reload }));
    QTest::keyRelease(window.get(), Qt::Key_F2, Qt::ShiftModifier);
    // Waits long enough for a delayed event to show up, to prove Shift+F2 sends none.
    QTest::qWait(700);
    EXPECT_EQ(events.events.size(), 2);
    EXPECT_EQ(services.reloads, 1);

    // F3 and Ctrl+P show the quick-input loader; P alone does not.
    QTest::keyRelease(window.get(), Qt::Key_P);
    EXPECT_FALSE(loader.property("visible").toBool());
    // F3 shows the loader even with Alt held.
    QTest::keyRelease(window.get(), Qt::Key_F3, Qt::AltModifier);
    EXPECT_TRUE(loader.property("visible").toBool());
    // The loader is hidden again by hand, so Ctrl+P is seen to show it on its own.
    loader.setProperty("visible", false);
    QTest::keyRelease(window.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(loader.property("visible").toBool());

    // Ctrl+F12 asks for the log viewer; F12 alone does not.
    QTest::keyRelease(window.get(), Qt::Key_F12);
    EXPECT_TRUE(services.opened.isEmpty());
    QTest::keyRelease(window.get(), Qt::Key_F12, Qt::ControlModifier);
    EXPECT_EQ(services.opened, QList<QUrl> { QUrl("qrc:/qml/log/ClientLogViewer.qml") });
    // Control let go before F12 still makes Ctrl+F12.
    QTest::keyPress(window.get(), Qt::Key_F12, Qt::ControlModifier);
    QTest::keyRelease(window.get(), Qt::Key_F12);
    EXPECT_EQ(services.opened.size(), 2);
    // The modifiers of one press do not carry over to the next.
    QTest::keyPress(window.get(), Qt::Key_F12);
    QTest::keyRelease(window.get(), Qt::Key_F12);
    EXPECT_EQ(services.opened.size(), 2);

    // The back key is the screens' "back".
    QSignalSpy back(window.get(), &ShellWindow::androidBackClicked);
    QTest::keyRelease(window.get(), Qt::Key_Back);
    EXPECT_EQ(back.count(), 1);
}

TEST(FramelessWindowTest, ProgramIconHoldsSeveralSizes)
{
    const QIcon logo(QStringLiteral(":/logo.ico"));
    ASSERT_FALSE(logo.isNull());
    EXPECT_TRUE(logo.availableSizes().contains(QSize(16, 16)));
    EXPECT_TRUE(logo.availableSizes().contains(QSize(32, 32)));
    // The 32-pixel image is checked at a corner pixel and at its centre.
    const QImage image = logo.pixmap(32, 32).toImage();
    // Transparent outside the rounded square, opaque in its middle.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(16, 16)), 255);
}

TEST(FramelessWindowTest, TrayIsMadeOnceAndQuitHidesItBeforeTheExit)
{
    RecordedServices services;
    NativeWindow window;
    window.createTrayIcon();
    WindowTray *tray = window.tray();
    ASSERT_NE(tray, nullptr);
    // A second call keeps the same tray instead of making another.
    window.createTrayIcon();
    EXPECT_EQ(window.tray(), tray);
    EXPECT_FALSE(tray->icon()->icon().isNull());
    EXPECT_EQ(tray->icon()->toolTip(), QStringLiteral("title"));
    // Three menu actions: among them the show and quit actions used below.
    EXPECT_EQ(tray->menu()->actions().size(), 3);
    EXPECT_TRUE(tray->icon()->isVisible());

    tray->showAction()->trigger();
    EXPECT_TRUE(window.isVisible());

    // A guarded pointer, because quitting deletes the icon.
    QPointer<QSystemTrayIcon> icon = tray->icon();
    bool visible_at_exit = true;
    // Replaces the exit callback so the icon's visibility is read at the moment of exit; the other
    // three callbacks are left empty.
    SetWindowServices({ {}, {}, {}, [&] {
                           visible_at_exit = icon && icon->isVisible();
                           ++services.exits;
                       } });
    tray->quitAction()->trigger();
    EXPECT_EQ(services.exits, 1);
    // The icon was already hidden when exit ran, and the window no longer has a tray.
    EXPECT_FALSE(visible_at_exit);
    EXPECT_EQ(window.tray(), nullptr);
    // The icon is deleted later, so the check retries while events run.
    QTRY_VERIFY(icon.isNull());
}

// The test display runs no compositing manager; where one runs, both window
// types say so to the screens, which then draw their shadow margin.
TEST(FramelessWindowTest, WindowsTellWhetherTheDesktopComposesThem)
{
    EXPECT_FALSE(CompositingManagerRunning());
    for (bool composes : { false, true }) {
        SCOPED_TRACE(composes);
        // The probe overrides detection; each window reads it when constructed, so both are made
        // after it is set.
        SetCompositingProbeForTesting([composes] { return composes; });
        FramelessWindow frameless;
        NativeWindow native;
        EXPECT_EQ(frameless.property("compositing").toBool(), composes);
        EXPECT_EQ(native.property("compositing").toBool(), composes);
    }
    // An empty probe restores real detection, which gives false on this display.
    SetCompositingProbeForTesting({});
    EXPECT_FALSE(FramelessWindow().compositing());
}

TEST(FramelessWindowTest, ScreenshotsOfACaptionAndTheTrayMenu)
{
    // Registers the types behind the "an.window" import the QML uses.
    RegisterQmlTypes();
    QQmlEngine engine;
    test::ScreenWindow screen(&engine, R"(
import QtQuick 2.15
import an.window 1.0
FramelessWindow {
    id: win
    width: 480; height: 300; visible: true; color: "transparent"
    shadowOffset: 8; moveHeight: 36
    Rectangle {
        anchors.fill: parent; anchors.margins: win.shadowOffset
        color: "#fafafa"; border.color: "#c8c8c8"
        Rectangle {
            objectName: "caption"; width: parent.width; height: win.moveHeight
            color: "#2f6fd6"
            Image { x: 8; anchors.verticalCenter: parent.verticalCenter
                    width: 20; height: 20; source: "qrc:/logo.ico" }
            Text { x: 36; anchors.verticalCenter: parent.verticalCenter
                   text: "Work / Plans / Week 12"; color: "white"; font.pixelSize: 14 }
            Rectangle { id: closeButton; objectName: "close_button"; width: 36; height: parent.height
                        anchors.right: parent.right; color: "#e04848"
                        Text { anchors.centerIn: parent; text: "×"; color: "white"
                               font.pixelSize: 18 } }
        }
        Text { x: 16; y: 56; text: "A frameless window: the caption moves it,\nthe border resizes it."
               font.pixelSize: 14 }
    }
    Component.onCompleted: addWindowClientItem(closeButton)
}
)");
    ASSERT_TRUE(screen.ok()) << screen.errors().toStdString();
    auto *window = qobject_cast<FramelessWindow *>(screen.window());
    ASSERT_NE(window, nullptr);
    // The close button is client area inside the caption band.
    EXPECT_EQ(window->hitTest({ 460, 20 }), WindowRegion::Client);
    EXPECT_EQ(window->hitTest({ 200, 20 }), WindowRegion::Caption);
    EXPECT_FALSE(screen.screenshot("frameless_window").isEmpty());

    // The menu in the program's own texts.
    silk::LanguageInit(QStringLiteral(":/assets/language.txt"));
    window->createTrayIcon();
    QMenu *menu = window->tray()->menu();
    // The menu opens 120 by 80 pixels inside the window's top-left corner, so the grab of the
    // window's screen rectangle below includes it.
    menu->popup(window->position() + QPoint(120, 80));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
        0, window->x(), window->y(), window->width(), window->height());
    EXPECT_TRUE(shot.save(test::ScreenWindow::ScreenshotDirectory() + "/tray_menu.png"));
    // Hides the menu before the window and engine go away.
    menu->hide();
}

} // namespace pennaro
