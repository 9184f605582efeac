#pragma once

// A picture of a page. The render leaves a placeholder (U+FFFC marked with
// the node's serial) and a task; the task takes the picture's bytes from the
// editor's cache or downloads them, and replaces exactly that placeholder by
// the picture fitted to the editor's width, or by the picture's markdown
// text when the bytes are not a picture. A placeholder deleted meanwhile, an
// editor closed meanwhile or a page switched meanwhile leave the document
// untouched.

#include "mrenderernode.h"

#include <QSize>
#include <QTextImageFormat>

class QImage;

class MRendererImageNode : public MRendererNode
{
    Q_OBJECT
public:
    void render(QTextCursor *cursor) override;
};

namespace silk {

constexpr int kMaxPictureSide = 32768;
constexpr qint64 kMaxPicturePixels = 64LL * 1024 * 1024;

// The picture in `bytes`, or a null image when they are not one or its
// stated dimensions are absurd (checked before decoding).
QImage decodePicture(const QByteArray &bytes);

// Displayed size of a picture of `pixels` on a screen of `ratio`, fitted to
// an editor `editorWidth` wide, with the size before fitting in the
// origin-size properties.
QTextImageFormat fittedPictureFormat(QSize pixels, qreal ratio, qreal editorWidth);

} // namespace silk
