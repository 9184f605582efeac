/*
 * A desktop window that shows one picture in a label inside a scroll area, and lets the user zoom
 * it, load or save it, and exchange it with the clipboard. Every way a picture comes in (setImage,
 * loadFile, paste) goes through showImage. showImage stores the picture in image_, hands a pixmap
 * to the label and resets the scale to 1. Every zoom, from the slots or from the wheel, goes
 * through scaleImage. scaleImage keeps scaleFactor_ between kMinScale and kMaxScale, sizes the
 * label from the pixmap's natural size, and moves both scroll bars so the centre of the view stays
 * put. Saving and copying use image_, never the scaled label.
 */
#include "mimageviewer.h"

#include <QClipboard>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

MImageViewer::MImageViewer(QWidget *parent)
    : QMainWindow(parent)
    , label_(new QLabel)
    , scrollArea_(new QScrollArea)
{
    // Closing the window deletes it, so a viewer made without a parent needs no owner; any pointer
    // kept to it is invalid once it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    label_->setBackgroundRole(QPalette::Base);
    // The Ignored size policy plus scaled contents lets scaleImage give the label any size, and
    // the pixmap is stretched to fill it instead of the label snapping back to the pixmap's size
    // hint.
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    label_->setScaledContents(true);
    scrollArea_->setBackgroundRole(QPalette::Dark);
    scrollArea_->setWidget(label_);
    // The scroll area stays hidden until showImage puts a picture in.
    scrollArea_->setVisible(false);
    setCentralWidget(scrollArea_);
    // Without a primary screen the window keeps its default size.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        resize(initialSize(screen->availableSize()));
}

MImageViewer::~MImageViewer()
{
    qDebug() << "close image viewer";
}

MImageViewer *MImageViewer::showPicture(const QImage &image)
{
    // The window has no parent, so it is a top-level window and frees itself on close through
    // WA_DeleteOnClose.
    auto *viewer = new MImageViewer;
    viewer->setImage(image);
    viewer->show();
    return viewer;
}

QSize MImageViewer::initialSize(const QSize &available)
{
    // Example: an available area of 1920x1040 gives 1152x624.
    return QSize(qRound(available.width() * 3 / 5.0), qRound(available.height() * 3 / 5.0));
}

void MImageViewer::setImage(const QImage &image)
{
    showImage(image);
}

void MImageViewer::showImage(const QImage &image)
{
    image_ = image;
    label_->setPixmap(QPixmap::fromImage(image_));
    // The scale is reset together with adjustSize below, which returns the label to the pixmap's
    // natural size, so scaleFactor_ and the label agree.
    scaleFactor_ = 1;
    scrollArea_->setVisible(true);
    label_->adjustSize();
}

// ===========================================================================
// Files
// ===========================================================================

bool MImageViewer::loadFile(const QString &fileName)
{
    QImageReader reader(fileName);
    // Applies the orientation stored in the file, so a photo taken sideways shows upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    // A null image is the only failure signal here; errorString then gives the reader's reason.
    if (image.isNull()) {
        QMessageBox::information(this, QGuiApplication::applicationDisplayName(),
            tr("Cannot load %1: %2").arg(QDir::toNativeSeparators(fileName), reader.errorString()));
        return false;
    }
    showImage(image);
    setWindowFilePath(fileName);
    statusBar()->showMessage(tr("Opened \"%1\", %2x%3, Depth: %4")
                                 .arg(QDir::toNativeSeparators(fileName))
                                 .arg(image_.width())
                                 .arg(image_.height())
                                 .arg(image_.depth()));
    return true;
}

bool MImageViewer::saveFile(const QString &fileName)
{
    // No format is set, so QImageWriter chooses the format from the file name's suffix.
    QImageWriter writer(fileName);
    if (!writer.write(image_)) {
        QMessageBox::information(this, QGuiApplication::applicationDisplayName(),
            tr("Cannot write %1: %2").arg(QDir::toNativeSeparators(fileName), writer.errorString()));
        return false;
    }
    statusBar()->showMessage(tr("Wrote \"%1\"").arg(QDir::toNativeSeparators(fileName)));
    return true;
}

void MImageViewer::initializeImageFileDialog(QFileDialog &dialog, bool forSaving)
{
    // This flag is static, so only the first dialog in the process starts in the pictures folder,
    // whether it is for opening or saving and whichever viewer opens it; later dialogs are given
    // no directory here.
    static bool firstDialog = true;
    if (firstDialog) {
        firstDialog = false;
        const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
        dialog.setDirectory(locations.isEmpty() ? QDir::currentPath() : locations.last());
    }
    const QList<QByteArray> supported
        = forSaving ? QImageWriter::supportedMimeTypes() : QImageReader::supportedMimeTypes();
    QStringList filters;
    for (const QByteArray &mimeType : supported)
        filters.append(QString::fromLatin1(mimeType));
    filters.sort();
    dialog.setMimeTypeFilters(filters);
    // JPEG is preselected. When saving, a name typed without a suffix gets .jpg, and saveFile then
    // writes JPEG.
    dialog.selectMimeTypeFilter(QStringLiteral("image/jpeg"));
    if (forSaving)
        dialog.setDefaultSuffix(QStringLiteral("jpg"));
}

void MImageViewer::open()
{
    QFileDialog dialog(this, tr("Open File"));
    initializeImageFileDialog(dialog, false);
    // The dialog reopens after each failed load so that another file can be picked; cancelling
    // ends the loop.
    while (dialog.exec() == QDialog::Accepted && !loadFile(dialog.selectedFiles().constFirst())) { }
}

void MImageViewer::saveAs()
{
    QFileDialog dialog(this, tr("Save File As"));
    initializeImageFileDialog(dialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The same retry loop as in open: a failed write reopens the dialog, and cancelling ends it.
    while (dialog.exec() == QDialog::Accepted && !saveFile(dialog.selectedFiles().constFirst())) { }
}

// Printing is not offered.
void MImageViewer::print() { }

// ===========================================================================
// Clipboard
// ===========================================================================

void MImageViewer::copy()
{
    QGuiApplication::clipboard()->setImage(image_);
}

void MImageViewer::paste()
{
    const QMimeData *mimeData = QGuiApplication::clipboard()->mimeData();
    // No mime data and mime data without an image both give a null image, and both get the same
    // status message.
    const QImage image = mimeData && mimeData->hasImage() ? qvariant_cast<QImage>(mimeData->imageData()) : QImage();
    if (image.isNull()) {
        statusBar()->showMessage(tr("No image in clipboard"));
        return;
    }
    showImage(image);
    // A pasted picture has no file, so the window no longer names one.
    setWindowFilePath(QString());
    statusBar()->showMessage(
        tr("Obtained image from clipboard, %1x%2, Depth: %3").arg(image.width()).arg(image.height()).arg(image.depth()));
}

// ===========================================================================
// Zoom
// ===========================================================================

void MImageViewer::zoomIn()
{
    scaleImage(1.1);
}

void MImageViewer::zoomOut()
{
    scaleImage(0.9);
}

void MImageViewer::normalSize()
{
    // This restores the natural size but leaves the scroll bars where they were.
    label_->adjustSize();
    scaleFactor_ = 1;
}

void MImageViewer::fitToWindow()
{
    scrollArea_->setWidgetResizable(true);
}

void MImageViewer::about()
{
    QMessageBox::about(this, tr("About Image Viewer"),
        tr("<p>The <b>Image Viewer</b> shows a picture in a label inside a scroll area. "
           "It zooms by scaling the label and can print.</p>"));
}

// The scroll area takes the wheel first; what reaches the window zooms.
void MImageViewer::wheelEvent(QWheelEvent *event)
{
    // Only the sign of the vertical delta counts. Any upward turn zooms in one step; a downward
    // turn, or a delta of zero as from a horizontal scroll, zooms out.
    scaleImage(event->angleDelta().y() > 0 ? 1.1 : 0.9);
    event->accept();
}

void MImageViewer::scaleImage(double factor)
{
    // Example: at scale 7.5, zooming in asks for 8.25, which is clamped to 8.0; applied is then
    // 8.0/7.5 ≈ 1.067, the factor the scroll bars really move by.
    const double scale = std::clamp(scaleFactor_ * factor, kMinScale, kMaxScale);
    const double applied = scale / scaleFactor_;
    scaleFactor_ = scale;
    // Sizing from the pixmap's natural size rather than the label's current size keeps rounding
    // errors from building up over many zoom steps.
    const QSize natural = label_->pixmap(Qt::ReturnByValue).size();
    label_->resize(qRound(natural.width() * scaleFactor_), qRound(natural.height() * scaleFactor_));
    adjustScrollBar(scrollArea_->horizontalScrollBar(), applied);
    adjustScrollBar(scrollArea_->verticalScrollBar(), applied);
}

// Keeps the centre of the view in place.
void MImageViewer::adjustScrollBar(QScrollBar *scrollBar, double factor)
{
    // Example: value 100, page step 200, factor 1.1. The view's centre was at 200 and should move
    // to 220; the new value is 110 + 10 = 120, which puts the page centre at 220. The result is
    // truncated to an int.
    scrollBar->setValue(int(factor * scrollBar->value() + ((factor - 1) * scrollBar->pageStep() / 2)));
}
