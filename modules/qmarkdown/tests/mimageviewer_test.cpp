// The picture viewer window on the test display: zoom by wheel and its
// limits, the window's size, the clipboard, files, and closing.
#include "mimageviewer.h"
#include "meventfilter.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The picture is one color throughout, so label sizes follow from width and height alone, and
// CopiedPictureCanBePastedBack can read the default color back.
QImage picture(int width, int height, QColor color = Qt::darkGreen)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// sendEvent is synchronous, so the zoom is done by the time this returns; 120 is one notch, and a
// positive delta zooms in.
void wheel(QWidget *target, int delta)
{
    QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

class Viewer : public testing::Test
{
protected:
    // Waiting for the window to be exposed lets its sizes settle before any test checks them.
    void SetUp() override
    {
        viewer_ = new MImageViewer;
        viewer_->setImage(picture(40, 30));
        viewer_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer_));
    }
    // If a test closed the window and it deleted itself, the QPointer is null and this deletes
    // nothing.
    void TearDown() override { delete viewer_.data(); }

    QPointer<MImageViewer> viewer_;
};

TEST_F(Viewer, WheelZoomsByATenthAndResizesTheLabel)
{
    // Each case resets to normal size first, so scales never carry over. One step turns 40x30 into
    // 44x33; two steps give 1.21, and 48.4x36.3 comes out as 48x36; one step down gives 36x27.
    const struct
    {
        std::vector<int> deltas;
        double scale;
        QSize label;
    } cases[] = {
        { { 120 }, 1.1, QSize(44, 33) },
        { { 120, 120 }, 1.21, QSize(48, 36) },
        { { -120 }, 0.9, QSize(36, 27) },
    };
    for (const auto &c : cases) {
        viewer_->normalSize();
        for (int delta : c.deltas)
            wheel(viewer_, delta);
        EXPECT_DOUBLE_EQ(viewer_->scaleFactor(), c.scale);
        EXPECT_EQ(viewer_->imageLabel()->size(), c.label);
    }
}

// Without a limit forty steps up would ask for a label some 45 times the
// picture's size.
TEST_F(Viewer, ZoomStaysWithinItsLimits)
{
    // The scale stops at kMaxScale and the label at the picture times that scale; one zoomOut from
    // there multiplies by 0.9 as usual.
    for (int i = 0; i < 40; ++i)
        viewer_->zoomIn();
    EXPECT_DOUBLE_EQ(viewer_->scaleFactor(), MImageViewer::kMaxScale);
    EXPECT_EQ(viewer_->imageLabel()->size(), QSize(320, 240));
    viewer_->zoomOut();
    EXPECT_DOUBLE_EQ(viewer_->scaleFactor(), MImageViewer::kMaxScale * 0.9);
    // Eighty steps down stop at kMinScale, which gives a 4x3 label.
    for (int i = 0; i < 80; ++i)
        wheel(viewer_, -120);
    EXPECT_DOUBLE_EQ(viewer_->scaleFactor(), MImageViewer::kMinScale);
    EXPECT_EQ(viewer_->imageLabel()->size(), QSize(4, 3));
}

TEST(ViewerSize, WindowTakesThreeFifthsOfTheAvailableScreen)
{
    // Sizes are rounded to the nearest pixel: 1366 x 0.6 = 819.6 gives 820, and 728 x 0.6 = 436.8
    // gives 437.
    EXPECT_EQ(MImageViewer::initialSize(QSize(1920, 1040)), QSize(1152, 624));
    EXPECT_EQ(MImageViewer::initialSize(QSize(1366, 728)), QSize(820, 437));
    std::unique_ptr<MImageViewer> viewer(new MImageViewer);
    // Closing deletes a viewer, so the attribute is cleared to leave deletion to the unique_ptr
    // alone; the size must come from the screen before any show.
    viewer->setAttribute(Qt::WA_DeleteOnClose, false);
    const QSize available = QGuiApplication::primaryScreen()->availableSize();
    EXPECT_EQ(viewer->size(), MImageViewer::initialSize(available));
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_FALSE(viewer->scrollArea()->isVisible());
}

TEST_F(Viewer, PastingTextKeepsThePicture)
{
    // A clipboard holding only text must leave the 40x30 picture in place.
    QGuiApplication::clipboard()->setText(QStringLiteral("just words"));
    viewer_->paste();
    EXPECT_EQ(viewer_->statusBar()->currentMessage(), "No image in clipboard");
    EXPECT_EQ(viewer_->image().size(), QSize(40, 30));
}

TEST_F(Viewer, CopiedPictureCanBePastedBack)
{
    // Zooming first shows that the copy is the picture, not its scaled view: what comes back is
    // 40x30 in the default color, at scale 1, with no file path.
    viewer_->zoomIn();
    viewer_->copy();
    viewer_->setImage(picture(10, 10, Qt::red));
    viewer_->paste();
    EXPECT_EQ(viewer_->statusBar()->currentMessage(), "Obtained image from clipboard, 40x30, Depth: 32");
    EXPECT_EQ(viewer_->image().size(), QSize(40, 30));
    EXPECT_EQ(viewer_->image().pixelColor(5, 5), QColor(Qt::darkGreen));
    EXPECT_DOUBLE_EQ(viewer_->scaleFactor(), 1);
    EXPECT_TRUE(viewer_->windowFilePath().isEmpty());
}

TEST_F(Viewer, SavedPictureLoadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("shot.png");
    ASSERT_TRUE(viewer_->saveFile(path));
    EXPECT_EQ(viewer_->statusBar()->currentMessage(), QString("Wrote \"%1\"").arg(QDir::toNativeSeparators(path)));

    // The picture and scale are changed first, so loadFile is seen to replace both and to set the
    // file path.
    viewer_->setImage(picture(5, 5));
    viewer_->zoomIn();
    ASSERT_TRUE(viewer_->loadFile(path));
    EXPECT_EQ(viewer_->image().size(), QSize(40, 30));
    EXPECT_DOUBLE_EQ(viewer_->scaleFactor(), 1);
    EXPECT_EQ(viewer_->windowFilePath(), path);
    EXPECT_EQ(viewer_->statusBar()->currentMessage(),
        QString("Opened \"%1\", 40x30, Depth: 32").arg(QDir::toNativeSeparators(path)));
}

TEST_F(Viewer, ClosingDeletesTheWindow)
{
    ASSERT_TRUE(viewer_);
    viewer_->close();
    // close only schedules the deletion; running the deferred deletes now is what turns the
    // QPointer null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewer_.isNull());
}

TEST(ViewerOpen, ShowsTheGivenPictureInANewWindow)
{
    // The returned window must already be shown and laid out at scale 1.
    QPointer<MImageViewer> viewer = MImageViewer::showPicture(picture(12, 7));
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->imageLabel()->size(), QSize(12, 7));
    EXPECT_TRUE(viewer->scrollArea()->isVisible());
    viewer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewer.isNull());
}

// What the editor calls for a clicked picture opens the viewer when nothing
// else was set to open it.
TEST(ViewerOpen, AClickedPictureOpensInTheViewerByDefault)
{
    // openPictureViewer returns nothing, so the viewer is found among the visible top-level
    // widgets; if there are several, the last one found is kept.
    silk::setPictureViewerOpener(nullptr);
    silk::openPictureViewer(picture(9, 5));
    QPointer<MImageViewer> viewer;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *candidate = qobject_cast<MImageViewer *>(widget); candidate && candidate->isVisible())
            viewer = candidate;
    }
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->imageLabel()->size(), QSize(9, 5));
    viewer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewer.isNull());
}

} // namespace
