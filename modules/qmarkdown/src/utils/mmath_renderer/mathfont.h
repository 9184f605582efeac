#pragma once

#include <QByteArray>
#include <QRawFont>
#include <QRectF>
#include <QString>

#include <map>
#include <memory>

#include "mathtable.h"

namespace silk::mmath {

// The math font file and its MATH table, loaded once and shared by every
// formula. Immutable after Load(): safe to share between threads.
class MathFontData
{
public:
    // Loads the first usable math font (an OpenType font with a MATH table)
    // from the directory, preferring "latinmodern-math.otf". When the
    // directory holds none, falls back to the font the set-up installs.
    // Returns nullptr, after logging why, when no math font can be loaded.
    static std::shared_ptr<const MathFontData> Load(const QString &dir);
    // Loads one font file; nullptr when it is not a math font.
    static std::shared_ptr<const MathFontData> LoadFile(const QString &path);

    const QString &path() const { return path_; }
    const QByteArray &bytes() const { return bytes_; }
    const MathTable &table() const { return table_; }
    qreal unitsPerEm() const { return unitsPerEm_; }

private:
    QString path_;
    QByteArray bytes_;
    MathTable table_;
    qreal unitsPerEm_ = 1000;
};

// Which font a glyph comes from: the math font, or a system font for
// characters it lacks (text in other scripts).
enum class FontSlot : quint8 { Math, Fallback, FallbackCjk };

// A glyph found for a character: its font and index. glyph 0 means none.
struct GlyphRef
{
    FontSlot slot = FontSlot::Math;
    quint32 glyph = 0;
    bool isValid() const { return glyph != 0; }
    bool operator==(const GlyphRef &o) const { return slot == o.slot && glyph == o.glyph; }
    bool operator!=(const GlyphRef &o) const { return !(*this == o); }
};

// Metrics of one glyph at one pixel size: the advance and the ink rectangle
// (y grows downwards, the baseline at y = 0).
struct GlyphMetrics
{
    qreal advance = 0;
    QRectF ink;
};

// The fonts of one formula, bound to the thread that made it: Qt's raw
// fonts may only be used on the thread that created them, so a formula is
// laid out and painted on one thread.
class MathFont
{
public:
    explicit MathFont(std::shared_ptr<const MathFontData> data);

    const MathTable &table() const { return data_->table(); }
    // Design units to pixels at the pixel size.
    qreal scale(qreal pixelSize) const { return pixelSize / data_->unitsPerEm(); }
    qreal constant(MathTable::Constant c, qreal pixelSize) const
    {
        return table().constant(c) * scale(pixelSize);
    }

    // The math font's glyph for the character; none when it lacks it.
    GlyphRef mathGlyph(char32_t cp);
    // The math font's glyph, else a system font's; none when no font has it.
    GlyphRef glyph(char32_t cp);
    GlyphMetrics metrics(GlyphRef g, qreal pixelSize);
    // The font to draw with at the pixel size.
    const QRawFont &rawFont(FontSlot slot, qreal pixelSize);

private:
    QRawFont &designFont(FontSlot slot);

    std::shared_ptr<const MathFontData> data_;
    // Fonts at the design size (pixel size == units per em) for metrics.
    std::map<FontSlot, QRawFont> design_;
    std::map<std::pair<FontSlot, int>, QRawFont> sized_;
};

} // namespace silk::mmath
