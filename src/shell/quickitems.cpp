/*
 * Implements two painted QML items. MImageItem keeps one QImage and resizes itself to it in
 * setImage; paint draws the image into the rectangle that paintRect computes from the image size
 * and the item bounds. FPSText paints nothing. Each paint call stamps the clock into a one-second
 * window of frame times, derives fps from that window and asks for the next frame while it is
 * visible in a window, so paints form a steady loop. itemChange restarts the loop when the item
 * enters a scene or its visibility changes.
 */
#include "quickitems.h"

#include <QDateTime>
#include <QDebug>
#include <QPainter>
#include <QQuickWindow>

#include <climits>

MImageItem::MImageItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    qDebug() << Q_FUNC_INFO << "initializing new item, parent is: " << parent;
}

MImageItem::~MImageItem()
{
    qDebug() << Q_FUNC_INFO << "image item destroy";
}

QImage MImageItem::image() const
{
    qDebug() << Q_FUNC_INFO << "image requested...";
    return image_;
}

void MImageItem::setImage(const QImage &image)
{
    qDebug() << Q_FUNC_INFO << "setting new image...";
    if (image.isNull())
        return;
    image_ = image;
    setWidth(image.width());
    setHeight(image.height());
    emit imageChanged();
    update();
}

QRect MImageItem::paintRect(const QSize &picture, const QRectF &bounds)
{
    // Only the height limits the scale, because the width bound is unbounded. A 400x200 picture in
    // 300x50 bounds at the origin scales to 100x50 and is placed at x = (300-100)/2 = 100, y = 0.
    const QSize scaled = picture.scaled(QSize(INT_MAX, int(bounds.height())), Qt::KeepAspectRatio);
    const qreal x = bounds.x() + (bounds.width() - scaled.width()) / 2;
    const qreal y = bounds.y() + (bounds.height() - scaled.height()) / 2;
    // A picture wider than the bounds gives a negative x, which is clamped to 0, so the picture
    // starts at the left edge and runs past the right one.
    return QRect(QPoint(qMax(0, int(x)), qMax(0, int(y))), scaled);
}

void MImageItem::paint(QPainter *painter)
{
    if (image_.isNull())
        return;
    qDebug() << Q_FUNC_INFO << "paint requested...";
    const QRect target = paintRect(image_.size(), boundingRect());
    // Without smooth transformation: the fast, unfiltered scaling.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(target, image_);
}

FPSText::FPSText(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , clock_([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    setFlag(ItemHasContents, true);
}

void FPSText::paint(QPainter *)
{
    recordFrame(clock_());
    askForFrame();
}

void FPSText::recordFrame(qint64 now)
{
    frames_.push_back(now);
    // Drops stamps older than one second. The stamp just pushed equals now and is never dropped,
    // so the loop stops before the deque empties.
    while (frames_.front() < now - 1000)
        frames_.pop_front();
    const int count = int(frames_.size());
    // fps is the mean of this window's count and the previous one, with integer division: counts
    // of 58 and 61 give 59.
    fps_ = (count + previousCount_) / 2;
    // The signal follows changes in the count, so it can fire with the same fps value as before.
    if (count != previousCount_)
        emit fpsChanged(fps_);
    previousCount_ = count;
}

void FPSText::askForFrame()
{
    // update() schedules another paint and so another recordFrame. When the item is hidden or has
    // no window, nothing is scheduled and the loop stops until itemChange restarts it.
    if (isVisible() && window())
        update();
}

void FPSText::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    // Frames start again once the item is shown in a window.
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        askForFrame();
}
