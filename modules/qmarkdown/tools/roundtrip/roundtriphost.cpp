#include "roundtriphost.h"

#include "mtextformatproperty.h"
#include "render/mrenderermathlocalnode.h"
#include "utils/mmath_renderer/mmathrenderer.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>

#include <atomic>

namespace pennaro::roundtrip {

namespace {

QByteArray SmallPng()
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(QColor(0x33, 0x66, 0x99));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

struct Placeholder
{
    QTextBlock block;
    int offset = 0;
    QString kind;
    QString latex;
    QTextCharFormat base;
};

// A formula placeholder is U+FFFC in a plain character format that carries
// the formula marks; a typeset formula is an image format.
std::vector<Placeholder> FindPlaceholders(QTextDocument *document)
{
    std::vector<Placeholder> found;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat() || !format.property(silk::MathImageProperty).toBool())
                continue;
            const QString text = fragment.text();
            for (int i = 0; i < text.size(); ++i) {
                if (text.at(i) == QChar::ObjectReplacementCharacter)
                    found.push_back({ block, fragment.position() - block.position() + i,
                        format.property(silk::MathTypeProperty).toString(), format.toolTip(),
                        formulaBaseFormat(format) });
            }
        }
    }
    return found;
}

} // namespace

// Encoded once: a fuzz run makes two hosts per input.
RoundTripPictureCache::RoundTripPictureCache()
    : png_([] {
        static const QByteArray png = SmallPng();
        return png;
    }())
{
}

QByteArray RoundTripPictureCache::getImage(QString)
{
    return png_;
}

bool RoundTripPictureCache::setImage(QString, QByteArray)
{
    return true;
}

RoundTripHost::RoundTripHost()
{
    setProperty("text_id", 1);
}

bool StubFormulaRenderer::typesets(const QString &latex)
{
    int depth = 0;
    for (int i = 0; i < latex.size(); ++i) {
        const QChar c = latex.at(i);
        if (c == QLatin1Char('\\')) {
            ++i;
        } else if (c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char('}') && --depth < 0) {
            return false;
        }
    }
    return depth == 0;
}

int StubFormulaRenderer::completeFormulas(QTextDocument *document)
{
    static std::atomic<qint64> serial { 1 };
    QImage picture(10, 8, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    int written = 0;
    // One edit, as the editor writes the formulas that come back together:
    // each on its own would re-place the laid-out blocks below it.
    QTextCursor batch(document);
    batch.beginEditBlock();
    // Each picture replaces one character by one: the later placeholders
    // keep their blocks and offsets.
    for (const Placeholder &found : FindPlaceholders(document)) {
        if (!typesets(found.latex))
            continue;
        if (silk::MMathRenderer::writeFormulaImage(document, found.base, found.offset, found.block,
                serial++, found.kind, found.latex, picture))
            ++written;
    }
    batch.endEditBlock();
    return written;
}

} // namespace pennaro::roundtrip
