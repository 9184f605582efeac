// What the markdown editor item puts into its document apart from typing:
// pictures pasted through the cache delegate, the insert commands for code
// blocks, formulas and tables, and the fitting of frames and pictures to the
// item's width.
#include "basetextedit.h"

#include "meventcontext.h"
#include "render/mrendererimagenode.h"
#include "render/mrenderertree.h"
#include "render/mtexteditcachedelegate.h"
#include "textformat/mtextformatproperty.h"
#include "theme/mtheme.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFitDelayMs = 200;
constexpr qreal kFitThreshold = 10;

QImage MimeImage(const QVariant &data)
{
    if (data.userType() == QMetaType::QImage)
        return data.value<QImage>();
    if (data.canConvert<QImage>())
        return data.value<QImage>();
    if (data.userType() == QMetaType::QPixmap)
        return data.value<QPixmap>().toImage();
    return QImage();
}

// Saves, uploads and inserts one picture at the cursor. False, with nothing
// inserted, when the delegate could not save it. An upload that gives no
// address leaves the picture a local file: the page then refers to it by
// its file URL, which the editor can show, never by an empty address.
bool InsertPicture(MTextEditCacheDelegate *delegate, QTextCursor *cursor, const QImage &image)
{
    const QString path = delegate->saveImage(image);
    if (path.isEmpty()) {
        qWarning() << "[BaseTextEdit] paste: the picture could not be saved";
        return false;
    }
    const QUrl local = QUrl::fromLocalFile(path);
    QString address = delegate->uploadImage(path);
    if (address.isEmpty()) {
        qWarning() << "[BaseTextEdit] paste: the upload failed; the picture stays a local file";
        address = local.toString();
    }
    cursor->document()->addResource(QTextDocument::ImageResource, local, loadImageWithFormats(path));
    cursor->insertText(QStringLiteral("![](%1)").arg(address));
    return true;
}

bool IsPictureFile(const QString &path)
{
    static const QRegularExpression picture(
        QStringLiteral(".*\\.(png|jpg|xpm|jpeg)$"), QRegularExpression::CaseInsensitiveOption);
    return picture.match(path).hasMatch();
}

// The picture files among the URLs, in order; the first that cannot be
// read, saved or uploaded ends the paste. The pictures inserted before it
// stay, and the result is then true, so that the file paths are not pasted
// as text after them.
bool InsertPictureFiles(MTextEditCacheDelegate *delegate, QTextCursor *cursor, const QList<QUrl> &urls)
{
    int inserted = 0;
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        if (!IsPictureFile(path))
            continue;
        const QImage image = loadImageWithFormats(path);
        if (image.isNull()) {
            qWarning() << "[BaseTextEdit] paste local image error: a file of" << path.size()
                       << "characters";
            break;
        }
        if (!InsertPicture(delegate, cursor, image))
            break;
        ++inserted;
    }
    return inserted > 0;
}

} // namespace

QImage loadImageWithFormats(QString path)
{
    QImage image(path);
    for (const char *format : { "png", "jpg", "xpm", "jpeg" }) {
        if (!image.isNull())
            break;
        image = QImage(path, format);
    }
    return image;
}

bool BaseTextEdit::pasteImage()
{
    MTextEditCacheDelegate *delegate = cacheDelegate();
    if (!delegate)
        return false;
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime)
        return false;
    QTextCursor cursor = textCursor();
    if (mime->hasImage()) {
        const QVariant data = mime->imageData();
        const QImage image = MimeImage(data);
        if (image.isNull()) {
            qWarning() << "[BaseTextEdit] paste mime image error:" << data.typeName();
            return false;
        }
        return InsertPicture(delegate, &cursor, image);
    }
    if (mime->hasUrls())
        return InsertPictureFiles(delegate, &cursor, mime->urls());
    return false;
}

// --- Insert commands ----------------------------------------------------------

void BaseTextEdit::insertCode()
{
    qDebug() << "insert code";
    QTextCursor cursor = textCursor();
    insertMarkdownSnippet(currentTextId(), this, &cursor, QStringLiteral("```Cpp\n```"));
}

void BaseTextEdit::insertMath(const char *latex)
{
    QTextCursor cursor = textCursor();
    const int first = cursor.block().blockNumber();
    cursor.insertBlock();
    const QString formula = latex ? QString::fromUtf8(latex) : QString();
    MRendererTreeOptions options;
    options.deferTasks = false;
    options.deletePrevious = false;
    insertMarkdown(currentTextId(), this, &cursor, QStringLiteral("$$\n%1\n$$").arg(formula), options)
        ->destroy();
    MEventContext::clearSourceMarks(document_, first + 1, cursor.block().blockNumber());
}

void BaseTextEdit::insertTable(int rows, int columns)
{
    QTextCursor cursor = textCursor();
    const int first = cursor.block().blockNumber();
    cursor.insertBlock();
    QTextTableFormat format = MTheme::markdownTableFormat();
    format.setWidth(QTextLength(QTextLength::FixedLength, width() - MTheme::pixelRelative(4)));
    cursor.insertTable(rows, columns, format);
    MEventContext::clearSourceMarks(document_, first + 1, cursor.block().blockNumber());
}

// --- Width fitting --------------------------------------------------------------

void BaseTextEdit::geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QuickTextEdit::geometryChanged(newGeometry, oldGeometry);
    if (getLoadingObject() > 0 || isInserting()) {
        // The window grows in while the first page loads.
        fitAfterLoad_ = fitAfterLoad_ || newGeometry.width() != oldGeometry.width();
        return;
    }
    // Narrowing refits too: pictures fitted to a wide item would stick out.
    if (std::abs(newGeometry.width() - oldGeometry.width()) < kFitThreshold)
        return;
    fitWidth_ = newGeometry.width();
    // One pending fit, restarted by every change of a burst.
    fitTimer_.start(kFitDelayMs);
}

void BaseTextEdit::fitWhenLoaded()
{
    if (!fitAfterLoad_ || getLoadingObject() > 0 || isInserting())
        return;
    fitAfterLoad_ = false;
    fitWidth_ = width();
    fitTimer_.start(kFitDelayMs);
}

namespace {

// A picture is as wide as its unscaled width allows, at most the item's.
bool FitPicture(QTextCursor *cursor, const QTextFragment &fragment, double width)
{
    QTextImageFormat format = fragment.charFormat().toImageFormat();
    // Stored as reals by the render tree; intProperty() would read them as 0.
    const int originWidth = format.property(silk::ImageOriginWidthProperty).toInt();
    const int originHeight = format.property(silk::ImageOriginHeightProperty).toInt();
    if (originWidth <= 0 || width <= 0)
        return false;
    const QTextImageFormat fitted
        = silk::fittedPictureFormat(QSize(originWidth, originHeight), 1.0, width);
    if (qFuzzyCompare(format.width(), fitted.width())
        && qFuzzyCompare(format.height(), fitted.height()))
        return false;
    format.setWidth(fitted.width());
    format.setHeight(fitted.height());
    cursor->setPosition(fragment.position());
    cursor->setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
    cursor->setCharFormat(format);
    return true;
}

bool FitBlockPictures(QTextCursor *cursor, const QTextBlock &block, double width)
{
    bool changed = false;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.isValid() && fragment.charFormat().isImageFormat())
            changed = FitPicture(cursor, fragment, width) || changed;
    }
    return changed;
}

bool FitFrame(QTextFrame *frame, double width)
{
    if (qobject_cast<QTextTable *>(frame))
        return false;
    QTextFrameFormat format = frame->frameFormat();
    const QTextLength fitted(QTextLength::FixedLength, width);
    if (format.width() == fitted)
        return false;
    format.setWidth(fitted);
    frame->setFrameFormat(format);
    return true;
}

} // namespace

void BaseTextEdit::fitContentToWidth(double width)
{
    QTextCursor cursor(document_);
    bool changed = false;
    for (QTextFrame::iterator it = document_->rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *frame = it.currentFrame())
            changed = FitFrame(frame, width) || changed;
        else
            changed = FitBlockPictures(&cursor, it.currentBlock(), width) || changed;
    }
    if (changed)
        QTimer::singleShot(kFitDelayMs, this, &BaseTextEdit::refresh);
}
