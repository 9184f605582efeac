#pragma once

#include <QString>

#include "mathnode.h"

namespace silk::mmath {

// What a command that names one symbol stands for.
struct SymbolInfo
{
    char32_t cp = 0;
    AtomType type = AtomType::Ord;
    // Big operators only: whether limits go above and below in display style.
    bool limits = false;
};

// Letter alphabets chosen by \mathrm, \mathbf, ...; Default is TeX's math
// italic for Latin and lowercase Greek letters.
enum class Alphabet : quint8 {
    Default,
    Roman,
    Italic,
    Bold,
    DoubleStruck,
    Calligraphic,
    Fraktur,
    SansSerif,
    Monospace
};

// The symbol a command names; nullptr when it names none.
const SymbolInfo *FindSymbol(const QString &command);
// Upright operator names such as \sin and \lim; false when not one. `limits`
// tells whether its scripts go above and below in display style.
bool FindFunction(const QString &command, bool *limits);
// The combining accent a command names, or 0. `wide` is set for the
// stretching forms (\widehat).
char32_t FindAccent(const QString &command, bool *wide);

// The class and the drawn character of a plain source character ('-' is
// drawn as a minus sign, '*' as an asterisk operator).
SymbolInfo CharSymbol(char32_t c);
// The character drawn for a letter or digit in the alphabet.
char32_t MapAlphabet(char32_t c, Alphabet alphabet);

} // namespace silk::mmath
