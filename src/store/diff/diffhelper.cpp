/*
 * Wraps DiffMatchPatch for the page history: each call builds its own default-configured matcher,
 * so making, parsing, applying and decoding patch text share no state between calls.
 */
#include "diffhelper.h"

#include "diffmatchpatch.h"

#include <QDebug>
#include <QUrl>

namespace pennaro {

QString DiffHelper::makePatch(const QString &oldText, const QString &newText)
{
    const DiffMatchPatch dmp;
    return dmp.patch_toText(dmp.patch_make(oldText, newText));
}

QString DiffHelper::applyPatch(const QString &text, const QString &patchText, bool *ok)
{
    const DiffMatchPatch dmp;
    PatchList patches;
    QString error;
    const bool parsed = dmp.patch_fromText(patchText, patches, &error);
    if (ok)
        *ok = parsed;
    if (!parsed) {
        qWarning().noquote() << "[DiffHelper] patch does not parse:" << error;
        return text;
    }
    const PatchApplyResult result = dmp.patch_apply(patches, text);
    // ok is overwritten here, so a parsed patch counts as good only when no hunk's flag is false,
    // including each piece split from a larger hunk.
    if (ok)
        *ok = !result.applied.contains(false);
    return result.text;
}

QString DiffHelper::readableDiff(const QString &patchText)
{
    return QUrl::fromPercentEncoding(patchText.toUtf8());
}

} // namespace pennaro
