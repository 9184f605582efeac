#pragma once

#include <QString>

// Where a wrap shortcut puts its markers in one block of markdown source.
//
// Emphasis markers count only when they touch the text they enclose, so the
// white space at the ends of a selection stays outside them. Markers inside
// a code span, a formula, an autolink, a bare address or a link's
// destination would change what that construct holds (the address, the
// code, the formula source) instead of emphasising it, so a range that ends
// inside one grows to take the whole construct.
struct WrapRange
{
    int start = 0;
    int end = 0;
};

// `start` and `end` are offsets in `text`, one block's source, start <= end.
WrapRange wrapRangeInBlock(const QString &text, int start, int end);
