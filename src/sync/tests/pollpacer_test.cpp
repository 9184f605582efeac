// When the TCP thread polls next: at the idle period while nothing moves, at
// once after a poll that moved data, then backing off to the period again.

#include <vector>

#include <gtest/gtest.h>

#include "note/pollpacer.h"

namespace {

using silk::PollPacer;
using Ms = std::chrono::milliseconds;

struct PacerCase
{
    const char *name;
    std::vector<bool> polls; // whether each poll moved anything
    std::vector<int> waits; // the wait after each poll, in ms
};

TEST(PollPacerTest, WaitsFollowWhatThePollsMoved)
{
    const PacerCase cases[] = {
        { "idle stays at the period", { false, false, false }, { 10, 10, 10 } },
        { "busy polls at once", { true, true, true }, { 0, 0, 0 } },
        { "quiet after data backs off to the period",
            { true, false, false, false, false, false, false }, { 0, 1, 2, 4, 8, 10, 10 } },
        { "data during the back-off polls at once again", { true, false, false, true, false },
            { 0, 1, 2, 0, 1 } },
    };
    for (const PacerCase &c : cases) {
        SCOPED_TRACE(c.name);
        PollPacer pacer(Ms(10));
        std::vector<int> waits;
        for (bool moved : c.polls)
            waits.push_back(int(pacer.Next(moved).count()));
        EXPECT_EQ(waits, c.waits);
    }
}

TEST(PollPacerTest, BackOffNeverPassesAShortPeriod)
{
    PollPacer pacer(Ms(3));
    std::vector<int> waits;
    for (bool moved : { true, false, false, false, false })
        waits.push_back(int(pacer.Next(moved).count()));
    EXPECT_EQ(waits, (std::vector<int> { 0, 1, 2, 3, 3 }));
}

} // namespace
