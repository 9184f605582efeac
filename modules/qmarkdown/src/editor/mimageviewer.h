#pragma once

#include <QImage>
#include <QMainWindow>

class QFileDialog;
class QLabel;
class QScrollArea;

// A picture of a page in its own desktop window: a scroll area holding a
// label that shows the picture scaled. The mouse wheel zooms (by 1.1 up, 0.9
// down) once the scroll area has no more use for it; the zoom stays between
// kMinScale and kMaxScale, as a large picture zoomed without limit would ask
// for gigabytes. Open, save, copy, paste and the fixed zoom steps are slots
// with no menu of their own.
//
// Made without parent; it deletes itself when closed. GUI thread.
class MImageViewer : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr double kMinScale = 0.1;
    static constexpr double kMaxScale = 8.0;

    // Hidden with no picture, sized to three fifths of the primary screen's
    // available area.
    explicit MImageViewer(QWidget *parent = nullptr);
    ~MImageViewer() override;

    // A new viewer showing the picture, shown.
    static MImageViewer *showPicture(const QImage &image);
    // Three fifths of each side, rounded.
    static QSize initialSize(const QSize &available);

    // Shows the picture at its natural size (scale 1).
    void setImage(const QImage &image);
    // Reads the file (honouring its orientation); a message box tells why
    // when it cannot be read, and false is returned.
    bool loadFile(const QString &fileName);
    // Writes the picture; a message box tells why when it cannot.
    bool saveFile(const QString &fileName);

    QImage image() const { return image_; }
    double scaleFactor() const { return scaleFactor_; }
    QLabel *imageLabel() const { return label_; }
    QScrollArea *scrollArea() const { return scrollArea_; }

public Q_SLOTS:
    void open();
    void saveAs();
    void print();
    void copy();
    void paste();
    void zoomIn();
    void zoomOut();
    void normalSize();
    void fitToWindow();
    void about();

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    // Multiplies the scale by factor, within the limits, keeping the centre
    // of the view in place.
    void scaleImage(double factor);
    void showImage(const QImage &image);
    static void adjustScrollBar(class QScrollBar *scrollBar, double factor);
    static void initializeImageFileDialog(QFileDialog &dialog, bool forSaving);

    QImage image_;
    QLabel *label_;
    QScrollArea *scrollArea_;
    double scaleFactor_ = 1;
};
