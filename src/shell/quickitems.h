#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QRect>

#include <deque>
#include <functional>

// The small painted QML types of the shell, registered in module
// "com.corvane" 1.0. The kinetic-scroll types of the same module live in
// the Qt Quick extensions (src/qext). Main (GUI) thread.

// One picture, scaled to the item's height and centred (the picture viewer
// window's "image_viewer_image").
class MImageItem : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
public:
    explicit MImageItem(QQuickItem *parent = nullptr);
    ~MImageItem() override;

    QImage image() const;
    // A null picture is ignored. Otherwise the item takes the picture's
    // width and height, announces the change and repaints.
    void setImage(const QImage &image);

    void paint(QPainter *painter) override;

    // Where a picture of `picture` size is drawn in `bounds`: scaled to the
    // integer part of the bounds' height keeping its aspect ratio, centred,
    // with a negative x or y set to 0.
    static QRect paintRect(const QSize &picture, const QRectF &bounds);

signals:
    void imageChanged();

private:
    QImage image_;
};

// The frame rate of the scene it sits in: every frame it paints (nothing)
// records the time and asks for the next frame. It asks only while it is
// visible in a window, so a hidden one costs no frames.
class FPSText : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(int fps READ fps NOTIFY fpsChanged)
public:
    // Milliseconds since the Unix epoch.
    using Clock = std::function<qint64()>;

    explicit FPSText(QQuickItem *parent = nullptr);

    Q_INVOKABLE int fps() const { return fps_; }
    void paint(QPainter *painter) override;
    // The time source of the frames; the system clock by default.
    void setClock(Clock clock) { clock_ = std::move(clock); }

signals:
    void fpsChanged(int fps);

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void recordFrame(qint64 now);
    void askForFrame();

    Clock clock_;
    int fps_ = 0;
    int previousCount_ = 0;
    std::deque<qint64> frames_;
};
