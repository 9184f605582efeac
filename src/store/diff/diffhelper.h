#pragma once

#include <QString>

namespace pennaro {

// The three patch operations the page history needs, each with a fresh
// DiffMatchPatch in its standard settings so that every client makes the
// same patch text for the same pair of texts. Stateless; any thread.
class DiffHelper
{
public:
    // Patch text that turns oldText into newText.
    static QString makePatch(const QString &oldText, const QString &newText);
    // text with the patch applied; hunks that do not apply are left out.
    // A patch text that does not parse leaves the text as it is and logs a
    // warning. When ok is given it tells whether the patch parsed and every
    // hunk applied, that is whether the result is the text the patch meant.
    static QString applyPatch(const QString &text, const QString &patchText, bool *ok = nullptr);
    // The patch text with its percent escapes decoded, for showing it.
    static QString readableDiff(const QString &patchText);
};

} // namespace pennaro
