/*
 * Renders TeX formulas to pictures off the UI thread and writes them into a QTextDocument in place
 * of placeholder characters. queueTask posts the job to the CACHE thread. There processLatexImage
 * typesets it with MathTypesetter into a padded transparent image, and deliver posts the callback
 * with that image (null on failure) to the UI thread. The caller then uses insertFormulaImage,
 * which checks that the editor still shows the same text and that the placeholder is still in
 * place. It then swaps the placeholder for an image resource carrying the same math properties as
 * placeholderFormat. errorImage draws the source in red for formulas that fail.
 */
#include "mmathrenderer.h"

#include <QDebug>
#include <QFontMetrics>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <mutex>

#include "mathtypesetter.h"
#include "moduleoption.h"
#include "notethread.h"

namespace silk {

namespace {

// This is the same object replacement character Qt uses for images, which is why isPlaceholder
// must also check the format.
constexpr QChar kPlaceholder(0xFFFC);

// The callback is moved out of info, so each info may be delivered only once.
void deliver(const std::shared_ptr<MathRendererInfo> &info, const QImage &image)
{
    // The callback and what it holds move to the UI thread, so that they are
    // also destroyed there; the image crosses as a copy.
    NoteThread::PostTask(NoteThread::UI, FROM_HERE,
        [callback = std::move(info->callback), image] { callback(image); });
}

// Whether the character is a formula's placeholder: U+FFFC, as every
// picture is, but without a picture behind it.
bool isPlaceholder(QTextDocument *document, const QTextBlock &block, int offset)
{
    // length() counts the block separator, so valid offsets run up to length() - 2. In a block
    // holding "a" and U+FFFC, length() is 3 and only offsets 0 and 1 pass.
    if (!document || !block.isValid() || block.document() != document || offset < 0
        || offset >= block.length() - 1
        // One character, not the block's text: a paragraph of many formulas
        // would copy its text once per formula written.
        || document->characterAt(block.position() + offset) != kPlaceholder)
        return false;
    // A cursor's charFormat is that of the character before its position, so the cursor goes one
    // past the placeholder to read the placeholder's own format.
    QTextCursor cursor(document);
    cursor.setPosition(block.position() + offset + 1);
    return !cursor.charFormat().isImageFormat();
}

} // namespace

void MMathRenderer::init(const QString &resourceDir)
{
    // An empty directory falls back to the relative path "res".
    const QString dir = resourceDir.isEmpty() ? QStringLiteral("res") : resourceDir;
    if (!mmath::MathTypesetter::Init(dir))
        qWarning() << "[MMathRenderer] no math font; formulas will not typeset";
}

void MMathRenderer::initOnce()
{
    // Concurrent first calls run init exactly once; later calls do nothing, even if the option has
    // changed since.
    static std::once_flag once;
    std::call_once(once, [] { init(GetModuleOptionString(kOptionFormulaResourceDir)); });
}

void MMathRenderer::queueTask(const QString &latex, int size, qreal scale, const QString &kind,
    std::function<void(QImage)> callback)
{
    auto info = std::make_shared<MathRendererInfo>();
    info->latex = latex;
    info->size = size;
    info->scale = scale;
    info->kind = kind;
    info->callback = std::move(callback);
    // When PostTask returns false the task never runs, so a null image is delivered here to still
    // answer the callback.
    if (!NoteThread::PostTask(NoteThread::CACHE, FROM_HERE, [info] { processLatexImage(info); })) {
        // The caller holds the page read-only until its callback runs.
        deliver(info, QImage());
    }
}

QImage MMathRenderer::renderLatexImage(
    const QString &latex, int size, qreal scale, const QString &kind, QString *error)
{
    // Only the kind "span" is set in text style; every other kind is set as display.
    const mmath::MathStyle style
        = kind == QLatin1String("span") ? mmath::MathStyle::Text : mmath::MathStyle::Display;
    auto result = mmath::MathTypesetter::Parse(latex, float(size), 0xFF000000, style);
    if (!result.ok()) {
        *error = result.error;
        return QImage();
    }
    // The padding is 2 × scale on each side. A 100 × 30 render at scale 1.5 gives a 106 × 36 image
    // drawn at (3, 3); a fractional pad is truncated.
    const qreal pad = 2 * scale;
    QImage image(int(result.render->width() + 2 * pad), int(result.render->height() + 2 * pad),
        QImage::Format_ARGB32_Premultiplied);
    // QImage is null when its pixels cannot be allocated.
    if (image.isNull()) {
        *error = QStringLiteral("picture of %1 x %2 pixels cannot be made")
                     .arg(result.render->width())
                     .arg(result.render->height());
        return QImage();
    }
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    result.render->draw(painter, int(pad), int(pad));
    return image;
}

QImage MMathRenderer::errorImage(const QString &latex, int size, qreal scale)
{
    QFont font;
    // A size of 0 or less becomes one pixel.
    font.setPixelSize(std::max(1, size));
    const QFontMetrics metrics(font);
    // One line: a source with line breaks shows them as spaces.
    const QString text = latex.simplified();
    const qreal pad = 2 * scale;
    QImage image(int(metrics.horizontalAdvance(text) + 2 * pad), int(metrics.height() + 2 * pad),
        QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(QColor(0xE0, 0, 0));
    // Placing the baseline at pad plus the ascent puts the top of the line at pad.
    painter.drawText(QPointF(int(pad), int(pad) + metrics.ascent()), text);
    return image;
}

void MMathRenderer::processLatexImage(const std::shared_ptr<MathRendererInfo> &info)
{
    QString error;
    const QImage image = renderLatexImage(info->latex, info->size, info->scale, info->kind, &error);
    // The source is page content and stays out of the log; the reason and
    // its position are enough to find it.
    if (image.isNull())
        qWarning().noquote() << "[processLatexImage] failed:" << error;
    deliver(info, image);
}

QTextCharFormat MMathRenderer::placeholderFormat(
    const QTextCharFormat &baseFormat, const QString &kind, const QString &latex)
{
    QTextCharFormat format = baseFormat;
    // These are the same marks the final image format sets, so the formula carries them both
    // before and after its picture arrives.
    format.setProperty(MathImageProperty, true);
    format.setProperty(MathTypeProperty, kind);
    format.setToolTip(latex);
    return format;
}

MMathRenderer::Insertion MMathRenderer::insertFormulaImage(const QObject *editor,
    QTextDocument *document, const QTextCharFormat &baseFormat, int offset, const QTextBlock &block,
    int textId, qint64 serial, const QString &kind, const QString &latex, const QImage &image)
{
    // A missing editor yields -1. Any mismatch returns TextChanged without touching the document.
    const int editorTextId = editor ? editor->property("text_id").toInt() : -1;
    if (textId != editorTextId) {
        qDebug() << "math text id changed" << textId << editorTextId;
        return Insertion::TextChanged;
    }
    return writeFormulaImage(document, baseFormat, offset, block, serial, kind, latex, image)
        ? Insertion::Written
        : Insertion::PlaceholderGone;
}

bool MMathRenderer::writeFormulaImage(QTextDocument *document, const QTextCharFormat &baseFormat,
    int offset, const QTextBlock &block, qint64 serial, const QString &kind, const QString &latex,
    const QImage &image)
{
    if (!isPlaceholder(document, block, offset)) {
        qWarning() << "[MMathRenderer] formula placeholder is gone; picture dropped";
        return false;
    }
    QTextCursor cursor(document);
    cursor.setCharFormat(baseFormat);
    // The placeholder alone: deleteChar() takes a whole grapheme, so a
    // combining mark after the formula would go with it.
    cursor.setPosition(block.position() + offset);
    cursor.setPosition(block.position() + offset + 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();

    // Each serial gives the picture its own resource URL in the document.
    const QString name = QStringLiteral("img_mathjax_%1").arg(serial);
    const QUrl url(QStringLiteral("file://%1").arg(name));
    document->addResource(QTextDocument::ImageResource, url, image);

    QTextImageFormat format;
    // baseFormat is merged first so the size and math properties set next override anything it
    // carries; the width and height equal the image's pixel size.
    format.merge(baseFormat);
    format.setWidth(image.width());
    format.setHeight(image.height());
    format.setName(url.toString());
    format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    format.setProperty(MathImageProperty, true);
    format.setToolTip(latex);
    format.setProperty(MathTypeProperty, kind);

    // The vertical centring applies to the whole block that holds the formula, not only to the
    // image.
    QTextBlockFormat blockFormat;
    blockFormat.setAlignment(Qt::AlignVCenter);
    cursor.mergeBlockFormat(blockFormat);
    cursor.insertImage(format);
    return true;
}

} // namespace silk
