/*
 * Provides picture lookup and viewing helpers and the mouse filters the block event context
 * consults. On a mouse move, MEventImageFilter checks the character at the position, and the one
 * after it, for a non-formula picture. It sizes a rectangle from that character's caret rectangle
 * and the picture's format size, shows "popup_image" over it and remembers the hovered format. A
 * popup click (clickImage) opens the decoded resource through the editor's cache delegate or the
 * picture viewer. popup_ and hovered_ tie the move, release and click handlers together.
 */
#include "meventfilter.h"

#include "basetextedit.h"
#include "mimageviewer.h"
#include "mtextcoordinates.h"
#include "render/mtexteditcachedelegate.h"
#include "textformat/mtextformatproperty.h"

#include <QDebug>
#include <QImage>
#include <QPixmap>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

constexpr int kPointingHandCursor = 13;
constexpr int kIBeamCursor = 4;

std::function<void(const QImage &)> &PictureViewerOpener()
{
    // One opener per process, created on first use; each set call replaces it.
    static std::function<void(const QImage &)> opener;
    return opener;
}

} // namespace

namespace silk {

void setPictureViewerOpener(std::function<void(const QImage &)> opener)
{
    PictureViewerOpener() = std::move(opener);
}

void openPictureViewer(const QImage &image)
{
    // With no opener installed, MImageViewer shows the picture.
    if (PictureViewerOpener())
        PictureViewerOpener()(image);
    else
        MImageViewer::showPicture(image);
}

QImage documentImage(const QTextDocument *document, const QString &name)
{
    const QVariant resource = document->resource(QTextDocument::ImageResource, QUrl(name));
    // Only the resource's type decides: images are returned, pixmaps converted, bytes decoded by
    // their detected format. Anything else, including no resource, gives a null image.
    if (resource.userType() == QMetaType::QImage)
        return resource.value<QImage>();
    if (resource.userType() == QMetaType::QPixmap)
        return resource.value<QPixmap>().toImage();
    if (resource.userType() == QMetaType::QByteArray)
        return QImage::fromData(resource.toByteArray());
    return QImage();
}

} // namespace silk

// --- MEventFilter -----------------------------------------------------------

void MEventFilter::onMouseMove(int, int, QTextBlock, int)
{
}

bool MEventFilter::onMouseRelease(int, int, int)
{
    return false;
}

QTextCursor MEventFilter::textCursor()
{
    return editor_ ? editor_->textCursor() : QTextCursor();
}

// --- MEventImageFilter ------------------------------------------------------

void MEventImageFilter::onMouseMove(int x, int y, QTextBlock block, int position)
{
    if (hoverImage(x, y, block, position))
        return;
    // The hit position can fall just before a picture. Trying position + 1, while it stays inside
    // the block (length counts the separator), still finds it.
    if (position + 1 < block.position() + block.length())
        hoverImage(x, y, block, position + 1);
}

bool MEventImageFilter::hoverImage(int x, int y, QTextBlock block, int position)
{
    QTextCursor cursor(block);
    cursor.setPosition(std::max(position, 0));
    const QTextCharFormat format = cursor.charFormat();
    if (!format.isImageFormat() || !block.layout()) {
        hideImagePopup();
        return false;
    }
    // Formula pictures return false without hiding the picture popup.
    if (format.boolProperty(silk::MathImageProperty))
        return false;
    const QTextImageFormat image = format.toImageFormat();
    // charFormat reads the character before the cursor, so the picture sits at position - 1,
    // clamped to the block start. Its caret rectangle gives the top-left, and the format's width
    // and height give the size.
    QRectF rect = editor()->positionToRectangle(std::max(block.position(), position - 1));
    rect.setSize(QSizeF(image.width(), image.height()));
    if (!rect.contains(QPointF(x, y))) {
        hideImagePopup();
        return false;
    }
    showImagePopup(rect);
    hovered_ = image;
    return true;
}

void MEventImageFilter::showImagePopup(const QRectF &rect)
{
    QObject *popup = editor()->findChild<QObject *>(QStringLiteral("popup_image"));
    if (!popup)
        return;
    popup_ = popup;
    popup->setProperty("x", rect.x());
    popup->setProperty("y", rect.y());
    popup->setProperty("width", rect.width());
    popup->setProperty("height", rect.height());
    popup->setProperty("visible", true);
    popup->setProperty("cursor_shape", kPointingHandCursor);
    // Shown again on every move over the picture: exactly one connection.
    disconnect(popup, SIGNAL(clickImage()), this, SLOT(onImageClick()));
    connect(popup, SIGNAL(clickImage()), this, SLOT(onImageClick()));
}

void MEventImageFilter::hideImagePopup()
{
    if (!popup_)
        return;
    // The cursor shape goes back to the I-beam. Clearing popup_ makes later hides no-ops, and
    // makes onMouseRelease stop claiming clicks.
    popup_->setProperty("visible", false);
    popup_->setProperty("cursor_shape", kIBeamCursor);
    popup_ = nullptr;
}

bool MEventImageFilter::onMouseRelease(int, int, int position)
{
    // A release outside any block is never claimed.
    if (!editor()->document()->findBlock(position).isValid())
        return false;
    if (!popup_ || !popup_->property("visible").toBool())
        return false;
    return !hoveredImage().isNull();
}

void MEventImageFilter::onImageClick()
{
    qDebug() << "[MEventImageFilter] image: name length" << hovered_.name().size();
    const QImage image = hoveredImage();
    if (image.isNull())
        return;
    // The cache delegate, when present, is used in place of the picture viewer.
    if (MTextEditCacheDelegate *delegate = editor()->cacheDelegate())
        delegate->showImage(image);
    else
        silk::openPictureViewer(image);
}

QImage MEventImageFilter::hoveredImage() const
{
    return silk::documentImage(editor()->document(), hovered_.name());
}
