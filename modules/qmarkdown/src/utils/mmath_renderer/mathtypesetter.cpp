#include "mathtypesetter.h"

#include <QPainter>
#include <QThreadStorage>

#include <cmath>
#include <mutex>

#include "mathfont.h"
#include "mathlayout.h"
#include "mathpainter.h"
#include "mathparser.h"

namespace silk::mmath {

namespace {

std::mutex g_fontMutex;
std::shared_ptr<const MathFontData> g_font; // guarded by g_fontMutex

std::shared_ptr<const MathFontData> currentFont()
{
    std::lock_guard<std::mutex> lock(g_fontMutex);
    return g_font;
}

// Raw fonts may only be used on the thread that made them, and making one
// costs more than typesetting a formula: each thread keeps its own, made
// again when Init() loads another font. Qt frees a thread's entry when the
// thread ends (the main thread's with the application object).
struct ThreadFont
{
    std::shared_ptr<const MathFontData> data;
    std::shared_ptr<MathFont> font;
};
QThreadStorage<ThreadFont> g_threadFonts;

std::shared_ptr<MathFont> threadFont(const std::shared_ptr<const MathFontData> &data)
{
    ThreadFont &entry = g_threadFonts.localData();
    if (entry.data != data) {
        entry.data = data;
        entry.font = std::make_shared<MathFont>(data);
    }
    return entry.font;
}

} // namespace

MathRender::MathRender(std::shared_ptr<MathFont> font, Box box, QRgb color)
    : font_(std::move(font))
    , box_(std::move(box))
    , color_(color)
{
    // Negative space can make the box's width negative.
    const QRectF logical = QRectF(0, -box_.height, box_.width, box_.total()).normalized();
    const QRectF ink = InkBounds(box_);
    // Whole pixels, with room for the rasteriser's antialiased fringe, so that
    // the formula drawn at an integer position stays inside its size.
    const QRectF exact
        = (ink.isNull() ? logical : logical.united(ink)).adjusted(-0.5, -0.5, 0.5, 0.5);
    const qreal left = std::floor(exact.left()), top = std::floor(exact.top());
    bounds_ = QRectF(left, top, std::ceil(exact.right()) - left, std::ceil(exact.bottom()) - top);
}

MathRender::~MathRender() = default;

int MathRender::width() const
{
    return int(bounds_.width());
}

int MathRender::height() const
{
    return int(bounds_.height());
}

void MathRender::draw(QPainter &painter, int x, int y)
{
    const QPointF origin(x - bounds_.left(), y - bounds_.top());
    MathPainter(*font_).Paint(painter, box_, origin, QColor::fromRgba(color_));
}

bool MathTypesetter::Init(const QString &fontDir)
{
    auto data = MathFontData::Load(fontDir);
    if (!data)
        return false;
    std::lock_guard<std::mutex> lock(g_fontMutex);
    g_font = std::move(data);
    return true;
}

bool MathTypesetter::IsReady()
{
    return currentFont() != nullptr;
}

QString MathTypesetter::FontPath()
{
    auto data = currentFont();
    return data ? data->path() : QString();
}

void MathTypesetter::ResetForTesting()
{
    std::lock_guard<std::mutex> lock(g_fontMutex);
    g_font.reset();
}

TypesetResult MathTypesetter::Parse(
    const QString &source, float textSize, QRgb color, MathStyle style)
{
    TypesetResult result;
    auto data = currentFont();
    if (!data) {
        result.error = QStringLiteral("no math font loaded");
        return result;
    }
    if (!(textSize > 0) || textSize > 10000) {
        result.error = QStringLiteral("text size out of range");
        return result;
    }
    ParseResult parsed = MathParser::Parse(source);
    if (!parsed.ok()) {
        result.error = QStringLiteral("%1 at %2").arg(parsed.error).arg(parsed.errorPosition);
        return result;
    }
    auto font = threadFont(data);
    Box box = MathLayout(*font, textSize).Layout(parsed.nodes, style);
    result.render = std::make_unique<MathRender>(std::move(font), std::move(box), color);
    return result;
}

} // namespace silk::mmath
