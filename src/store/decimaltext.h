#pragma once

#include <QtGlobal>

#include <optional>
#include <string_view>

namespace pennaro {

// Decimal integers as the key-value stores keep them.

// C atoi meaning: leading blanks, an optional sign, then digits up to the
// first other character; 0 when there are none. Unlike atoi a value beyond
// the int range saturates instead of being undefined.
int AtoiText(std::string_view text);

// A whole text that is exactly an optional "-" and decimal digits within the
// signed 64-bit range; empty for anything else (blanks, a "+", trailing
// characters, overflow). Used for ids and times, which must not be guessed.
std::optional<qint64> ParseInt64(std::string_view text);

} // namespace pennaro
