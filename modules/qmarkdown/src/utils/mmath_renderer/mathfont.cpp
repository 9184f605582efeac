/*
 * Loads an OpenType math font, with its MATH table and any script forms from GSUB, into shared
 * read-only data, then answers glyph, metric and sized-font queries for one formula.
 * MathFontData::Load builds an ordered list of candidate files and keeps the first one LoadFile
 * accepts. MathFont creates one design-size font per slot on first use in designFont and caches
 * it; rawFont copies that font and resizes it. glyph tries the math font first, then a system font
 * whose slot isCjk picks.
 */
#include "mathfont.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>

namespace silk::mmath {

namespace {

const char kPreferredFont[] = "latinmodern-math.otf";
// Math fonts are a few megabytes; a larger file is not read.
constexpr qint64 kMaxFontBytes = 64 << 20;

// The pixel size equals units per em, so advances and bounding boxes come back in design units.
QRawFont designRawFont(const QByteArray &bytes, qreal unitsPerEm)
{
    return QRawFont(bytes, unitsPerEm, QFont::PreferNoHinting);
}

bool isCjk(char32_t cp)
{
    // Code points inside any of these five fixed ranges use the FallbackCjk slot.
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF)
        || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF)
        || (cp >= 0x20000 && cp <= 0x2FFFF);
}

quint32 glyphIn(const QRawFont &font, char32_t cp)
{
    // Returns 0, meaning no glyph, for an invalid font, or when the character does not map to
    // exactly one glyph.
    if (!font.isValid())
        return 0;
    const uint ucs4 = cp;
    // fromUcs4 writes a code point above 0xFFFF as a surrogate pair, so s.size() can be 2; that is
    // why the buffer has room for two glyphs.
    const QString s = QString::fromUcs4(&ucs4, 1);
    quint32 glyphs[2] = { 0, 0 };
    int count = 2;
    if (!font.glyphIndexesForChars(s.constData(), s.size(), glyphs, &count) || count != 1)
        return 0;
    return glyphs[0];
}

} // namespace

std::shared_ptr<const MathFontData> MathFontData::LoadFile(const QString &path)
{
    QFile file(path);
    // The size is checked before opening; a missing file reports size 0 and then fails at open.
    if (file.size() > kMaxFontBytes || !file.open(QIODevice::ReadOnly))
        return nullptr;
    auto data = std::make_shared<MathFontData>();
    data->bytes_ = file.readAll();
    // The 16-pixel font is only used to read the font tables and units per em; MathFont makes its
    // own fonts later.
    const QRawFont raw(data->bytes_, 16, QFont::PreferNoHinting);
    // A valid font without a parsable MATH table returns nullptr, so Load goes on to the next
    // candidate.
    if (!raw.isValid() || !data->table_.Parse(raw.fontTable("MATH")))
        return nullptr;
    // Without script forms, scripts use the plain glyphs scaled down.
    const QByteArray gsub = raw.fontTable("GSUB");
    if (!gsub.isEmpty() && !data->table_.ParseScriptForms(gsub))
        qWarning() << "[MathTypesetter] ignoring the damaged GSUB table of" << path;
    data->path_ = path;
    data->unitsPerEm_ = raw.unitsPerEm();
    return data;
}

std::shared_ptr<const MathFontData> MathFontData::Load(const QString &dir)
{
    QStringList candidates;
    const QDir d(dir);
    // Candidate order: the preferred file, then every .otf and .ttf file sorted by name, then the
    // compiled-in path.
    if (!dir.isEmpty() && d.exists()) {
        if (d.exists(kPreferredFont))
            candidates << d.filePath(kPreferredFont);
        for (const QString &name : d.entryList({ "*.otf", "*.ttf" }, QDir::Files, QDir::Name))
            candidates << d.filePath(name);
    }
#ifdef PENNARO_MATH_FONT
    candidates << QStringLiteral(PENNARO_MATH_FONT);
#endif
    for (const QString &path : candidates) {
        if (auto data = LoadFile(path))
            return data;
    }
    // Reached when there are no candidates or every candidate failed.
    qWarning() << "[MathTypesetter] no math font in" << dir;
    return nullptr;
}

MathFont::MathFont(std::shared_ptr<const MathFontData> data)
    : data_(std::move(data))
{
}

QRawFont &MathFont::designFont(FontSlot slot)
{
    // std::map nodes never move on insert, so the returned reference stays valid while more slots
    // are added.
    auto it = design_.find(slot);
    if (it != design_.end())
        return it->second;
    QRawFont font;
    if (slot == FontSlot::Math) {
        font = designRawFont(data_->bytes(), data_->unitsPerEm());
    } else {
        // A fallback slot resolves a default QFont at units per em rounded to whole pixels, asking
        // for the SimplifiedChinese writing system in the CJK slot.
        QFont f;
        f.setPixelSize(qRound(data_->unitsPerEm()));
        f.setHintingPreference(QFont::PreferNoHinting);
        font = QRawFont::fromFont(f,
            slot == FontSlot::FallbackCjk ? QFontDatabase::SimplifiedChinese : QFontDatabase::Any);
    }
    return design_.emplace(slot, font).first->second;
}

GlyphRef MathFont::mathGlyph(char32_t cp)
{
    return { FontSlot::Math, glyphIn(designFont(FontSlot::Math), cp) };
}

GlyphRef MathFont::glyph(char32_t cp)
{
    GlyphRef g = mathGlyph(cp);
    if (g.isValid())
        return g;
    const FontSlot slot = isCjk(cp) ? FontSlot::FallbackCjk : FontSlot::Fallback;
    return { slot, glyphIn(designFont(slot), cp) };
}

GlyphMetrics MathFont::metrics(GlyphRef g, qreal pixelSize)
{
    QRawFont &font = designFont(g.slot);
    if (!font.isValid() || !g.isValid())
        return {};
    // k rescales design-size metrics; with 1000 units per em and pixelSize 20, k is 0.02, so an
    // advance of 500 becomes 10 px.
    const qreal k = pixelSize / font.pixelSize();
    const quint32 index = g.glyph;
    QPointF advance;
    font.advancesForGlyphIndexes(&index, &advance, 1);
    const QRectF r = font.boundingRect(index);
    return { advance.x() * k, QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k) };
}

const QRawFont &MathFont::rawFont(FontSlot slot, qreal pixelSize)
{
    // Sizes are keyed in 1/64 pixel so that nearly equal sizes share a font.
    const std::pair<FontSlot, int> key(slot, qRound(pixelSize * 64));
    auto it = sized_.find(key);
    if (it != sized_.end())
        return it->second;
    // The design font is copied, so resizing the copy leaves the design cache unchanged.
    QRawFont font = designFont(slot);
    font.setPixelSize(pixelSize);
    return sized_.emplace(key, font).first->second;
}

} // namespace silk::mmath
