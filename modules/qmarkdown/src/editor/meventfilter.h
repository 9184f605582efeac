#pragma once

// Filters the block event context hands mouse moves and clicks to before it
// treats them itself. MEventImageFilter shows the picture popup
// ("popup_image") over the picture under the mouse and opens the picture
// when the popup is clicked.
//
// GUI thread only; owned by the context.

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextImageFormat>

#include <functional>

class BaseTextEdit;
class QImage;
class QTextDocument;

class MEventFilter : public QObject
{
    Q_OBJECT

public:
    MEventFilter() = default;

    void setEditor(BaseTextEdit *editor) { editor_ = editor; }
    BaseTextEdit *editor() const { return editor_; }

    // The mouse at (x, y) in item coordinates, over `position` of `block`.
    virtual void onMouseMove(int x, int y, QTextBlock block, int position);
    // A click without selection; true when the filter took it.
    virtual bool onMouseRelease(int x, int y, int position);
    // The editor's caret.
    virtual QTextCursor textCursor();

private:
    BaseTextEdit *editor_ = nullptr;
};

class MEventImageFilter : public MEventFilter
{
    Q_OBJECT

public:
    void onMouseMove(int x, int y, QTextBlock block, int position) override;
    // True when the picture popup is shown over a picture that can be
    // opened: the click then opens it (through clickImage) instead of
    // entering the block.
    bool onMouseRelease(int x, int y, int position) override;

    // Shows the popup over the picture at `position` when (x, y) lies on it.
    bool hoverImage(int x, int y, QTextBlock block, int position);
    void showImagePopup(const QRectF &rect);
    void hideImagePopup();
    // The popup while it is shown, else null.
    QObject *popup() const { return popup_; }

public Q_SLOTS:
    // Opens the hovered picture: the cache delegate's viewer, else the
    // desktop picture viewer.
    void onImageClick();

private:
    QImage hoveredImage() const;

    QPointer<QObject> popup_;
    QTextImageFormat hovered_;
};

namespace silk {

// Opens a picture in the desktop picture viewer, for editors without a
// cache delegate. The viewer window installs it; until then a click only
// logs.
void setPictureViewerOpener(std::function<void(const QImage &)> opener);
void openPictureViewer(const QImage &image);

// The picture the document holds as image resource `name` (an image, a
// pixmap, or encoded bytes), or a null image. Never read from a file: a
// synced page must not choose what is read from disk.
QImage documentImage(const QTextDocument *document, const QString &name);

} // namespace silk
