/*
 * Turns TeX command names and source characters into code points with atom classes for the parser.
 * Static tables list the symbols, the function names and the accents. FindSymbol and FindFunction
 * build hashes from their tables once, on first use, while FindAccent scans its short table.
 * CharSymbol classes characters typed directly in the source. MapAlphabet shifts Latin letters,
 * digits and Greek into the styled runs of the Mathematical Alphanumeric Symbols block and patches
 * the letters that block leaves out.
 */
#include "mathsymbols.h"

#include <QHash>

namespace silk::mmath {

namespace {

using T = AtomType;

// One row of the command table: the name without its backslash, the code point drawn, the atom
// class that sets spacing, and limits, which FindSymbol passes on and which is true only for the
// sum-like big operators, not for the integrals.
struct Entry
{
    const char *name;
    char32_t cp;
    AtomType type;
    bool limits;
};

// Several names share a code point (le and leq, neg and lnot, to and rightarrow) and differ only
// in spelling; a name listed twice would keep its later entry, because the table is built with
// QHash::insert, which replaces.
const Entry kSymbols[] = {
    // Greek, lower case (drawn in italic) and upper case (drawn upright).
    { "alpha", 0x3B1, T::Ord, false },
    { "beta", 0x3B2, T::Ord, false },
    { "gamma", 0x3B3, T::Ord, false },
    { "delta", 0x3B4, T::Ord, false },
    { "epsilon", 0x3F5, T::Ord, false },
    { "varepsilon", 0x3B5, T::Ord, false },
    { "zeta", 0x3B6, T::Ord, false },
    { "eta", 0x3B7, T::Ord, false },
    { "theta", 0x3B8, T::Ord, false },
    { "vartheta", 0x3D1, T::Ord, false },
    { "iota", 0x3B9, T::Ord, false },
    { "kappa", 0x3BA, T::Ord, false },
    { "lambda", 0x3BB, T::Ord, false },
    { "mu", 0x3BC, T::Ord, false },
    { "nu", 0x3BD, T::Ord, false },
    { "xi", 0x3BE, T::Ord, false },
    { "omicron", 0x3BF, T::Ord, false },
    { "pi", 0x3C0, T::Ord, false },
    { "varpi", 0x3D6, T::Ord, false },
    { "rho", 0x3C1, T::Ord, false },
    { "varrho", 0x3F1, T::Ord, false },
    { "sigma", 0x3C3, T::Ord, false },
    { "varsigma", 0x3C2, T::Ord, false },
    { "tau", 0x3C4, T::Ord, false },
    { "upsilon", 0x3C5, T::Ord, false },
    { "phi", 0x3D5, T::Ord, false },
    { "varphi", 0x3C6, T::Ord, false },
    { "chi", 0x3C7, T::Ord, false },
    { "psi", 0x3C8, T::Ord, false },
    { "omega", 0x3C9, T::Ord, false },
    { "Gamma", 0x393, T::Ord, false },
    { "Delta", 0x394, T::Ord, false },
    { "Theta", 0x398, T::Ord, false },
    { "Lambda", 0x39B, T::Ord, false },
    { "Xi", 0x39E, T::Ord, false },
    { "Pi", 0x3A0, T::Ord, false },
    { "Sigma", 0x3A3, T::Ord, false },
    { "Upsilon", 0x3A5, T::Ord, false },
    { "Phi", 0x3A6, T::Ord, false },
    { "Psi", 0x3A8, T::Ord, false },
    { "Omega", 0x3A9, T::Ord, false },
    // Ordinary symbols.
    { "infty", 0x221E, T::Ord, false },
    { "partial", 0x2202, T::Ord, false },
    { "nabla", 0x2207, T::Ord, false },
    { "forall", 0x2200, T::Ord, false },
    { "exists", 0x2203, T::Ord, false },
    { "nexists", 0x2204, T::Ord, false },
    { "emptyset", 0x2205, T::Ord, false },
    { "varnothing", 0x2300, T::Ord, false },
    { "neg", 0xAC, T::Ord, false },
    { "lnot", 0xAC, T::Ord, false },
    { "aleph", 0x2135, T::Ord, false },
    { "beth", 0x2136, T::Ord, false },
    { "hbar", 0x210F, T::Ord, false },
    { "ell", 0x2113, T::Ord, false },
    { "wp", 0x2118, T::Ord, false },
    { "Re", 0x211C, T::Ord, false },
    { "Im", 0x2111, T::Ord, false },
    { "prime", 0x2032, T::Ord, false },
    { "angle", 0x2220, T::Ord, false },
    { "triangle", 0x25B3, T::Ord, false },
    { "top", 0x22A4, T::Ord, false },
    { "bot", 0x22A5, T::Ord, false },
    { "flat", 0x266D, T::Ord, false },
    { "natural", 0x266E, T::Ord, false },
    { "sharp", 0x266F, T::Ord, false },
    { "clubsuit", 0x2663, T::Ord, false },
    { "diamondsuit", 0x2662, T::Ord, false },
    { "heartsuit", 0x2661, T::Ord, false },
    { "spadesuit", 0x2660, T::Ord, false },
    { "surd", 0x221A, T::Ord, false },
    { "backslash", '\\', T::Ord, false },
    { "imath", 0x1D6A4, T::Ord, false },
    { "jmath", 0x1D6A5, T::Ord, false },
    { "degree", 0xB0, T::Ord, false },
    { "checkmark", 0x2713, T::Ord, false },
    { "square", 0x25A1, T::Ord, false },
    { "Box", 0x25A1, T::Ord, false },
    { "#", '#', T::Ord, false },
    { "$", '$', T::Ord, false },
    { "%", '%', T::Ord, false },
    { "&", '&', T::Ord, false },
    { "_", '_', T::Ord, false },
    { "ldots", 0x2026, T::Inner, false },
    { "dots", 0x2026, T::Inner, false },
    { "cdots", 0x22EF, T::Inner, false },
    { "vdots", 0x22EE, T::Ord, false },
    { "ddots", 0x22F1, T::Inner, false },
    { "dotsc", 0x2026, T::Inner, false },
    { "dotsb", 0x22EF, T::Inner, false },
    // Delimiters.
    { "{", '{', T::Open, false },
    { "}", '}', T::Close, false },
    { "lbrace", '{', T::Open, false },
    { "rbrace", '}', T::Close, false },
    { "langle", 0x27E8, T::Open, false },
    { "rangle", 0x27E9, T::Close, false },
    { "lfloor", 0x230A, T::Open, false },
    { "rfloor", 0x230B, T::Close, false },
    { "lceil", 0x2308, T::Open, false },
    { "rceil", 0x2309, T::Close, false },
    { "lvert", '|', T::Open, false },
    { "rvert", '|', T::Close, false },
    { "lVert", 0x2016, T::Open, false },
    { "rVert", 0x2016, T::Close, false },
    { "vert", '|', T::Ord, false },
    { "Vert", 0x2016, T::Ord, false },
    { "|", 0x2016, T::Ord, false },
    { "lbrack", '[', T::Open, false },
    { "rbrack", ']', T::Close, false },
    // Binary operators.
    { "pm", 0xB1, T::Bin, false },
    { "mp", 0x2213, T::Bin, false },
    { "times", 0xD7, T::Bin, false },
    { "div", 0xF7, T::Bin, false },
    { "cdot", 0x22C5, T::Bin, false },
    { "ast", 0x2217, T::Bin, false },
    { "star", 0x22C6, T::Bin, false },
    { "circ", 0x2218, T::Bin, false },
    { "bullet", 0x2219, T::Bin, false },
    { "cap", 0x2229, T::Bin, false },
    { "cup", 0x222A, T::Bin, false },
    { "wedge", 0x2227, T::Bin, false },
    { "land", 0x2227, T::Bin, false },
    { "vee", 0x2228, T::Bin, false },
    { "lor", 0x2228, T::Bin, false },
    { "setminus", 0x2216, T::Bin, false },
    { "oplus", 0x2295, T::Bin, false },
    { "ominus", 0x2296, T::Bin, false },
    { "otimes", 0x2297, T::Bin, false },
    { "oslash", 0x2298, T::Bin, false },
    { "odot", 0x2299, T::Bin, false },
    { "dagger", 0x2020, T::Bin, false },
    { "ddagger", 0x2021, T::Bin, false },
    { "amalg", 0x2A3F, T::Bin, false },
    { "sqcap", 0x2293, T::Bin, false },
    { "sqcup", 0x2294, T::Bin, false },
    { "uplus", 0x228E, T::Bin, false },
    { "wr", 0x2240, T::Bin, false },
    { "diamond", 0x22C4, T::Bin, false },
    { "bigtriangleup", 0x25B3, T::Bin, false },
    { "bigtriangledown", 0x25BD, T::Bin, false },
    { "triangleleft", 0x25C1, T::Bin, false },
    { "triangleright", 0x25B7, T::Bin, false },
    { "bigcirc", 0x25EF, T::Bin, false },
    // Relations.
    { "le", 0x2264, T::Rel, false },
    { "leq", 0x2264, T::Rel, false },
    { "ge", 0x2265, T::Rel, false },
    { "geq", 0x2265, T::Rel, false },
    { "ne", 0x2260, T::Rel, false },
    { "neq", 0x2260, T::Rel, false },
    { "equiv", 0x2261, T::Rel, false },
    { "approx", 0x2248, T::Rel, false },
    { "sim", 0x223C, T::Rel, false },
    { "simeq", 0x2243, T::Rel, false },
    { "cong", 0x2245, T::Rel, false },
    { "propto", 0x221D, T::Rel, false },
    { "subset", 0x2282, T::Rel, false },
    { "supset", 0x2283, T::Rel, false },
    { "subseteq", 0x2286, T::Rel, false },
    { "supseteq", 0x2287, T::Rel, false },
    { "subsetneq", 0x228A, T::Rel, false },
    { "supsetneq", 0x228B, T::Rel, false },
    { "in", 0x2208, T::Rel, false },
    { "notin", 0x2209, T::Rel, false },
    { "ni", 0x220B, T::Rel, false },
    { "perp", 0x22A5, T::Rel, false },
    { "parallel", 0x2225, T::Rel, false },
    { "mid", 0x2223, T::Rel, false },
    { "ll", 0x226A, T::Rel, false },
    { "gg", 0x226B, T::Rel, false },
    { "prec", 0x227A, T::Rel, false },
    { "succ", 0x227B, T::Rel, false },
    { "preceq", 0x2AAF, T::Rel, false },
    { "succeq", 0x2AB0, T::Rel, false },
    { "models", 0x22A7, T::Rel, false },
    { "vdash", 0x22A2, T::Rel, false },
    { "dashv", 0x22A3, T::Rel, false },
    { "asymp", 0x224D, T::Rel, false },
    { "doteq", 0x2250, T::Rel, false },
    { "leqslant", 0x2A7D, T::Rel, false },
    { "geqslant", 0x2A7E, T::Rel, false },
    { "lesssim", 0x2272, T::Rel, false },
    { "gtrsim", 0x2273, T::Rel, false },
    { "triangleq", 0x225C, T::Rel, false },
    { "coloneqq", 0x2254, T::Rel, false },
    // Arrows.
    { "to", 0x2192, T::Rel, false },
    { "rightarrow", 0x2192, T::Rel, false },
    { "leftarrow", 0x2190, T::Rel, false },
    { "gets", 0x2190, T::Rel, false },
    { "leftrightarrow", 0x2194, T::Rel, false },
    { "Rightarrow", 0x21D2, T::Rel, false },
    { "Leftarrow", 0x21D0, T::Rel, false },
    { "Leftrightarrow", 0x21D4, T::Rel, false },
    { "implies", 0x27F9, T::Rel, false },
    { "impliedby", 0x27F8, T::Rel, false },
    { "iff", 0x27FA, T::Rel, false },
    { "mapsto", 0x21A6, T::Rel, false },
    { "longrightarrow", 0x27F6, T::Rel, false },
    { "longleftarrow", 0x27F5, T::Rel, false },
    { "longleftrightarrow", 0x27F7, T::Rel, false },
    { "Longrightarrow", 0x27F9, T::Rel, false },
    { "Longleftarrow", 0x27F8, T::Rel, false },
    { "Longleftrightarrow", 0x27FA, T::Rel, false },
    { "longmapsto", 0x27FC, T::Rel, false },
    { "uparrow", 0x2191, T::Rel, false },
    { "downarrow", 0x2193, T::Rel, false },
    { "updownarrow", 0x2195, T::Rel, false },
    { "Uparrow", 0x21D1, T::Rel, false },
    { "Downarrow", 0x21D3, T::Rel, false },
    { "Updownarrow", 0x21D5, T::Rel, false },
    { "nearrow", 0x2197, T::Rel, false },
    { "searrow", 0x2198, T::Rel, false },
    { "swarrow", 0x2199, T::Rel, false },
    { "nwarrow", 0x2196, T::Rel, false },
    { "hookrightarrow", 0x21AA, T::Rel, false },
    { "hookleftarrow", 0x21A9, T::Rel, false },
    { "rightharpoonup", 0x21C0, T::Rel, false },
    { "leftharpoonup", 0x21BC, T::Rel, false },
    { "rightleftharpoons", 0x21CC, T::Rel, false },
    { "leadsto", 0x21DD, T::Rel, false },
    // Punctuation.
    { "colon", ':', T::Punct, false },
    // Big operators.
    { "sum", 0x2211, T::Op, true },
    { "prod", 0x220F, T::Op, true },
    { "coprod", 0x2210, T::Op, true },
    { "bigcup", 0x22C3, T::Op, true },
    { "bigcap", 0x22C2, T::Op, true },
    { "bigvee", 0x22C1, T::Op, true },
    { "bigwedge", 0x22C0, T::Op, true },
    { "bigoplus", 0x2A01, T::Op, true },
    { "bigotimes", 0x2A02, T::Op, true },
    { "bigodot", 0x2A00, T::Op, true },
    { "biguplus", 0x2A04, T::Op, true },
    { "bigsqcup", 0x2A06, T::Op, true },
    { "int", 0x222B, T::Op, false },
    { "iint", 0x222C, T::Op, false },
    { "iiint", 0x222D, T::Op, false },
    { "oint", 0x222E, T::Op, false },
    { "oiint", 0x222F, T::Op, false },
};

// FindFunction reports limits as false for these names and true for the next list; the two lists
// share no name, so neither overwrites the other.
const char *const kFunctions[]
    = { "arccos", "arcsin", "arctan", "arg", "cos", "cosh", "cot", "coth", "csc", "deg", "dim",
          "exp", "hom", "ker", "lg", "ln", "log", "sec", "sin", "sinh", "tan", "tanh" };
const char *const kLimitFunctions[]
    = { "det", "gcd", "inf", "lim", "liminf", "limsup", "max", "min", "Pr", "sup" };

// An accent: the combining mark placed over the argument, and wide, which is true only for widehat
// and widetilde; these share their marks with hat and tilde and differ only in stretching.
struct AccentEntry
{
    const char *name;
    char32_t cp;
    bool wide;
};
// Searched linearly by FindAccent, in this order; the first matching name wins.
const AccentEntry kAccents[] = {
    { "hat", 0x302, false },
    { "widehat", 0x302, true },
    { "check", 0x30C, false },
    { "tilde", 0x303, false },
    { "widetilde", 0x303, true },
    { "acute", 0x301, false },
    { "grave", 0x300, false },
    { "dot", 0x307, false },
    { "ddot", 0x308, false },
    { "breve", 0x306, false },
    { "bar", 0x304, false },
    { "vec", 0x20D7, false },
    { "mathring", 0x30A, false },
};

// Fills a hash through a lambda, so that a function-local static const table can be initialised in
// one expression; C++ runs that initialisation once, on the first call, even when several threads
// call at once.
template <typename V, typename F> QHash<QString, V> buildTable(F fill)
{
    QHash<QString, V> table;
    fill(table);
    return table;
}

} // namespace

// Takes a command name without its backslash. Returns a pointer into the static table, which lives
// for the rest of the program, or nullptr for an unknown name; for example, "alpha" gives 0x3B1,
// Ord, limits false.
const SymbolInfo *FindSymbol(const QString &command)
{
    static const QHash<QString, SymbolInfo> table = buildTable<SymbolInfo>([](auto &t) {
        for (const Entry &e : kSymbols)
            t.insert(QLatin1String(e.name), { e.cp, e.type, e.limits });
    });
    auto it = table.constFind(command);
    return it == table.constEnd() ? nullptr : &it.value();
}

// Writes *limits only on a hit. On a miss it returns false and leaves *limits untouched, so
// callers must not read it then; "lim" gives true with *limits true, and "sin" gives true with
// *limits false.
bool FindFunction(const QString &command, bool *limits)
{
    static const QHash<QString, bool> table = buildTable<bool>([](auto &t) {
        for (const char *name : kFunctions)
            t.insert(QLatin1String(name), false);
        for (const char *name : kLimitFunctions)
            t.insert(QLatin1String(name), true);
    });
    auto it = table.constFind(command);
    if (it == table.constEnd())
        return false;
    *limits = it.value();
    return true;
}

// Returns the accent's code point and sets *wide. For a name that is no accent it returns 0, which
// serves as the not-found value, and leaves *wide unchanged.
char32_t FindAccent(const QString &command, bool *wide)
{
    for (const AccentEntry &e : kAccents) {
        if (command == QLatin1String(e.name)) {
            *wide = e.wide;
            return e.cp;
        }
    }
    return 0;
}

// Classes a character typed directly in the source, and the result's limits is false in every
// case. ASCII signs are handled first, then a few non-ASCII operators and two relation ranges;
// anything else, letters included, is Ord.
SymbolInfo CharSymbol(char32_t c)
{
    switch (c) {
    case '+':
        return { c, T::Bin, false };
    // '-' is drawn as 0x2212, the code point the check after the switch also classes as Bin, so
    // both spellings get the same glyph and class.
    case '-':
        return { 0x2212, T::Bin, false };
    case '*':
        return { 0x2217, T::Bin, false };
    case '=':
    case '<':
    case '>':
    case ':':
        return { c, T::Rel, false };
    case ',':
    case ';':
        return { c, T::Punct, false };
    case '(':
    case '[':
        return { c, T::Open, false };
    // '!' and '?' are classed with the closing brackets.
    case ')':
    case ']':
    case '!':
    case '?':
        return { c, T::Close, false };
    default:
        break;
    }
    if (c == 0x2212 || c == 0xB1 || c == 0xD7 || c == 0xF7 || c == 0x22C5)
        return { c, T::Bin, false };
    // Relations are 0x2190–0x21FF, 0x2260–0x22A5 and 0x2208 on its own. For example, 0x2264 lies
    // in the second range and gives Rel, while 0x2211 lies in neither range and falls through to
    // Ord.
    if ((c >= 0x2190 && c <= 0x21FF) || (c >= 0x2260 && c <= 0x22A5) || c == 0x2208)
        return { c, T::Rel, false };
    return { c, T::Ord, false };
}

namespace {

// Starts of the capital, small and digit runs of one styled alphabet. MapAlphabet adds the
// character's offset from 'A', 'a' or '0' to the matching start.
struct Range
{
    char32_t upper, lower, digit; // 0: the alphabet has none
};

// Letters the Mathematical Alphanumeric Symbols block leaves out because
// older blocks already hold them.
char32_t holeFor(char32_t mapped)
{
    // Keys are computed code points that land on holes, and values are the letters that stand in
    // for them. For example, italic 'h' computes 0x1D44E + 7 = 0x1D455, which is found here and
    // replaced by 0x210E; any code point not listed comes back unchanged.
    static const QHash<uint, uint> holes = {
        { 0x1D455, 0x210E },
        { 0x1D49D, 0x212C },
        { 0x1D4A0, 0x2130 },
        { 0x1D4A1, 0x2131 },
        { 0x1D4A3, 0x210B },
        { 0x1D4A4, 0x2110 },
        { 0x1D4A7, 0x2112 },
        { 0x1D4A8, 0x2133 },
        { 0x1D4AD, 0x211B },
        { 0x1D4BA, 0x212F },
        { 0x1D4BC, 0x210A },
        { 0x1D4C4, 0x2134 },
        { 0x1D506, 0x212D },
        { 0x1D50B, 0x210C },
        { 0x1D50C, 0x2111 },
        { 0x1D515, 0x211C },
        { 0x1D51D, 0x2128 },
        { 0x1D53A, 0x2102 },
        { 0x1D53F, 0x210D },
        { 0x1D545, 0x2115 },
        { 0x1D547, 0x2119 },
        { 0x1D548, 0x211A },
        { 0x1D549, 0x211D },
        { 0x1D551, 0x2124 },
    };
    return holes.value(mapped, mapped);
}

// Italic, Calligraphic and Fraktur have no digit run (0), so their digits pass through MapAlphabet
// unchanged. Any alphabet not listed here returns all zeros and so leaves every Latin character as
// it is.
Range rangeFor(Alphabet a)
{
    switch (a) {
    case Alphabet::Italic:
        return { 0x1D434, 0x1D44E, 0 };
    case Alphabet::Bold:
        return { 0x1D400, 0x1D41A, 0x1D7CE };
    case Alphabet::DoubleStruck:
        return { 0x1D538, 0x1D552, 0x1D7D8 };
    case Alphabet::Calligraphic:
        return { 0x1D49C, 0x1D4B6, 0 };
    case Alphabet::Fraktur:
        return { 0x1D504, 0x1D51E, 0 };
    case Alphabet::SansSerif:
        return { 0x1D5A0, 0x1D5BA, 0x1D7E2 };
    case Alphabet::Monospace:
        return { 0x1D670, 0x1D68A, 0x1D7F6 };
    default:
        return { 0, 0, 0 };
    }
}

char32_t mapGreek(char32_t c, Alphabet a)
{
    // Final sigma and the variant letters sit between and after the main run.
    const bool lower = c >= 0x3B1 && c <= 0x3C9;
    const bool upper = c >= 0x391 && c <= 0x3A9;
    // Default and Italic both map small Greek by its offset from 0x3B1, so 0x3B2 becomes 0x1D6FC +
    // 1 = 0x1D6FD. Capitals are mapped only under Italic; under Default they stay upright.
    if (a == Alphabet::Default || a == Alphabet::Italic) {
        if (lower)
            return 0x1D6FC + (c - 0x3B1);
        if (upper && a == Alphabet::Italic)
            return 0x1D6E2 + (c - 0x391);
        // Only the five variant letters listed change here; under Default this also leaves
        // capitals and every other Greek code point as they are.
        static const QHash<uint, uint> variants = { { 0x3F5, 0x1D716 }, { 0x3D1, 0x1D717 },
            { 0x3D5, 0x1D719 }, { 0x3F1, 0x1D71A }, { 0x3D6, 0x1D71B } };
        return variants.value(c, c);
    }
    // Bold maps both cases by offset, so capital 0x393 becomes 0x1D6A8 + 2 = 0x1D6AA. Variant
    // letters, and Greek under every other alphabet, keep the plain code point.
    if (a == Alphabet::Bold && (lower || upper))
        return (lower ? 0x1D6C2 + (c - 0x3B1) : 0x1D6A8 + (c - 0x391));
    return c;
}

} // namespace

// Greek (0x391–0x3FF) goes to mapGreek before Default is turned into Italic, because mapGreek
// treats capitals differently under the two. Example: MapAlphabet('7', Bold) gives 0x1D7CE + 7 =
// 0x1D7D5, and '+' comes back unchanged.
char32_t MapAlphabet(char32_t c, Alphabet alphabet)
{
    if (c >= 0x391 && c <= 0x3FF)
        return mapGreek(c, alphabet);
    // Default letters are set italic. Default digits are not changed, since Italic has no digit
    // run, and parseCharacter passes Roman for digits under Default anyway.
    const Alphabet a = alphabet == Alphabet::Default ? Alphabet::Italic : alphabet;
    const Range r = rangeFor(a);
    if (c >= 'A' && c <= 'Z' && r.upper)
        return holeFor(r.upper + (c - 'A'));
    if (c >= 'a' && c <= 'z' && r.lower)
        return holeFor(r.lower + (c - 'a'));
    // Digits skip holeFor, which only Latin letters pass through.
    if (c >= '0' && c <= '9' && r.digit)
        return r.digit + (c - '0');
    return c;
}

} // namespace silk::mmath
