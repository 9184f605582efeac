#pragma once

// Internal helpers of the diff library; included only inside src/store/diff/.

#include "diffmatchpatch.h"

namespace pennaro::dmp_detail {

// True when a cut of text before index i would separate a high surrogate
// from the low surrogate that follows it.
inline bool SplitsPair(const QString &text, int i)
{
    return i > 0 && i < text.size() && text.at(i - 1).isHighSurrogate()
        && text.at(i).isLowSurrogate();
}

// Puts any surrogate half that a diff boundary cut off back together with
// its partner, moving it into the neighbouring edits. Returns true when the
// list changed (the caller merges again).
bool RejoinSurrogates(DiffList &diffs);

} // namespace pennaro::dmp_detail
