#pragma once

#include <QString>

#include <vector>

namespace silk::mmath {

// TeX's atom classes: they choose the spacing between neighbours.
enum class AtomType : quint8 { Ord, Op, Bin, Rel, Open, Close, Punct, Inner, None };

// TeX's four styles; each may also be cramped (exponents set lower).
enum class MathStyle : quint8 { Display, Text, Script, ScriptScript };

struct Node;
using NodeList = std::vector<Node>;

// One item of a parsed formula (TeX's noad): a nucleus of some kind with
// optional superscript and subscript lists.
struct Node
{
    enum Kind : quint8 {
        Symbol, // cp, drawn from the math font
        Text, // text: upright words (function names, \text), spaces kept
        Space, // amount in mu (1/18 em); negative moves back
        Group, // lists[0]
        Fraction, // lists[0] over lists[1]; hasRule; left/right delimiters
        Radical, // lists[0] under the root sign; lists[1] the index (may be empty)
        LeftRight, // lists[0] between the delimiters left and right
        Accent, // cp placed over lists[0]; wide: stretches to it
        Overline, // a rule over lists[0]
        Underline, // a rule under lists[0]
        OverUnder, // cp (a brace or an arrow) stretched over lists[0], or under when !wide
        XArrow, // arrow cp stretched under lists[0] (may be empty) and over lists[1]
        Phantom, // lists[0]'s space without ink; cp 'h' keeps only width, 'v' only height
        Boxed, // lists[0] in a ruled frame
        Array, // cells row by row in lists, `columns` per row
        StyleChange,
        Unknown, // an unknown command, drawn as its name in red
    };
    enum class Limits : quint8 { Auto, Above, Beside };

    Kind kind = Symbol;
    AtomType type = AtomType::Ord;
    char32_t cp = 0;
    QString text;
    qreal amount = 0;
    // Symbol: a \big-style size (1..4); 0 for the natural size; -1 for a
    // \middle delimiter, sized like the enclosing \left and \right.
    int bigSize = 0;
    // StyleChange: the new style. Fraction: a forced style when hasStyle.
    MathStyle style = MathStyle::Text;
    bool hasStyle = false;
    bool hasRule = true;
    bool wide = false;
    Limits limits = Limits::Auto;
    char32_t left = 0; // 0: none; '.' an empty delimiter
    char32_t right = 0;
    // Array only.
    int columns = 0;
    QString align; // one of 'l', 'c', 'r' per column
    std::vector<qreal> rowGaps; // extra space after each row, in em
    std::vector<int> columnRules; // column boundaries (0 = left edge) with a vertical rule
    std::vector<int> rowRules; // row boundaries (0 = top edge) with a horizontal rule
    qreal columnGap = 1.0; // em between columns
    bool alternateGaps = false; // aligned: no gap inside each r-l pair
    bool displayCells = false;

    std::vector<NodeList> lists;
    NodeList sup;
    NodeList sub;
    bool hasSup = false;
    bool hasSub = false;
};

} // namespace silk::mmath
