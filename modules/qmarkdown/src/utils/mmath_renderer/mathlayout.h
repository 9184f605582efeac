#pragma once

#include "mathbox.h"
#include "mathfont.h"
#include "mathnode.h"

namespace silk::mmath {

// Turns a parsed formula into boxes, following TeX's rules for math lists
// with the parameters of the font's MATH table: atom spacing, scripts,
// fractions, radicals, big operators with limits, stretchy delimiters,
// accents and arrays. Bound to the thread of its font.
class MathLayout
{
public:
    MathLayout(MathFont &font, qreal pixelSize);

    Box Layout(const NodeList &nodes, MathStyle style);

    // TeX's \nulldelimiterspace (1.2pt at 10pt), in em: the room an empty
    // delimiter takes.
    static constexpr qreal kNullDelimiterSpace = 0.12;

    // A style and whether it is cramped (exponents set lower).
    struct Style
    {
        MathStyle style = MathStyle::Display;
        bool cramped = false;
        bool isDisplay() const { return style == MathStyle::Display; }
        bool isScript() const { return style >= MathStyle::Script; }
    };

private:
    // A laid-out atom, with what its neighbours and scripts need to know.
    struct Laid
    {
        Box box;
        AtomType type = AtomType::Ord;
        qreal italic = 0;
        bool isCharacter = false;
    };

    Box list(const NodeList &nodes, Style st);
    Laid atom(const Node &node, Style st);
    Laid nucleus(const Node &node, Style st);
    Laid symbol(const Node &node, Style st);
    Box text(const QString &text, Style st, QRgb color);
    Box scripts(Laid base, const Node &node, Style st);
    Box limits(const Laid &base, const Node &node, Style st);
    Box fraction(const Node &node, Style st);
    Box radical(const Node &node, Style st);
    Box leftRight(const Node &node, Style st);
    Box accent(const Node &node, Style st);
    Box overUnderline(const Node &node, Style st);
    Box phantom(const Node &node, Style st);
    Box boxed(const Node &node, Style st);
    Box overUnder(const Node &node, Style st);
    Box extensibleArrow(const Node &node, Style st);
    Box array(const Node &node, Style st);

    // Stretchy glyphs (mathlayout_stretch.cpp).
    Box delimiter(char32_t cp, qreal height, qreal depth, Style st);
    Box sizedDelimiter(char32_t cp, qreal total, Style st);
    Box stretchVertical(char32_t cp, qreal target, qreal size);
    Box stretchHorizontal(char32_t cp, qreal target, qreal size);
    Box stretch(char32_t cp, qreal target, qreal size, bool vertical);
    Box assemble(const QVector<MathTable::Part> &parts, qreal target, qreal size, bool vertical);
    Box centerOnAxis(Box b, Style st);

    Box glyphBox(GlyphRef g, qreal size, QRgb color = 0);
    Box charBox(char32_t cp, qreal size, QRgb color = 0);
    qreal size(Style st) const;
    qreal c(MathTable::Constant k, Style st) const;
    qreal mu(Style st) const { return size(st) / 18; }

    MathFont &font_;
    const qreal pixelSize_;
    // The size \middle delimiters take inside the \left ... \right being laid out.
    struct Middle
    {
        bool active = false;
        qreal height = 0;
        qreal depth = 0;
    };
    Middle middle_;
    bool measuring_ = false; // a first pass that only measures \middle's content
};

} // namespace silk::mmath
