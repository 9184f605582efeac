// Where a wrap shortcut's markers go in one block of markdown source.
#include "wrapspans.h"

#include <gtest/gtest.h>

namespace {

TEST(WrapRangeInBlock, BlanksStayOutsideAndNoConstructIsSplit)
{
    const struct
    {
        const char *text;
        int start;
        int end;
        int wrapStart;
        int wrapEnd;
    } cases[] = {
        // Blanks at either end of the selection, an empty caret.
        { "alpha beta gamma", 6, 11, 6, 10 },
        { "alpha beta gamma", 5, 10, 6, 10 },
        { "alpha beta gamma", 5, 6, 6, 6 },
        { "alpha beta gamma", 3, 3, 3, 3 },
        // A code span, a formula of either delimiter, an autolink.
        { "run `make all` now", 8, 8, 4, 14 },
        { "run `make all` now", 4, 4, 4, 4 },
        { "run ``a ` b`` now", 9, 9, 4, 13 },
        { "an `unclosed span", 5, 5, 5, 5 },
        { "area $a^2$ here", 7, 7, 5, 10 },
        { "a $$x+y$$ b", 2, 6, 2, 9 },
        { "price \\$5 and \\$6", 10, 10, 10, 10 },
        { "go <https://a.b/c> now", 8, 8, 3, 18 },
        // A bare address, and a link's or a picture's destination; the link
        // text itself takes markers, its code span does not.
        { "see https://example.com now", 15, 15, 4, 23 },
        { "[site](https://example.com) x", 14, 14, 0, 27 },
        { "[site](https://example.com) x", 1, 3, 1, 3 },
        { "[a `b c` d](u) x", 5, 5, 3, 8 },
        { "x ![alt](p.png) y", 5, 5, 2, 15 },
        // Both ends inside different constructs.
        { "`a b` and $c d$", 2, 12, 0, 15 },
    };
    for (const auto &c : cases) {
        const WrapRange range = wrapRangeInBlock(QString::fromUtf8(c.text), c.start, c.end);
        EXPECT_EQ(range.start, c.wrapStart) << c.text << " " << c.start << "-" << c.end;
        EXPECT_EQ(range.end, c.wrapEnd) << c.text << " " << c.start << "-" << c.end;
    }
}

} // namespace
