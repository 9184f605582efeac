#pragma once

#include <QString>

namespace silk {

// The key=value text table (user-interface texts and the sync server's
// address), loaded from a UTF-8 file such as ":/assets/language.txt". Each
// line splits at its first "="; lines without one, or starting with one, are
// ignored; a later duplicate key wins. A byte-order mark is skipped.
//
// Loaded once during start-up; a second load replaces the whole table. When
// the file cannot be opened the program exits abnormally and the table stays
// empty. Lookups may come from any thread.
void LanguageInit(const QString &file);

// The value for the key (possibly empty); the key itself when the table has
// no entry for it.
QString LanguageGet(const QString &key);

} // namespace silk
