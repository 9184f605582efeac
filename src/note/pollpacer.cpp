/*
 * Returns zero after a poll that moved, then doubles 1, 2, 4, 8 ms up to the period.
 */
#include "pollpacer.h"

#include <algorithm>

namespace silk {

PollPacer::PollPacer(Delay period)
    : period_(period)
    , last_(period)
{
}

PollPacer::Delay PollPacer::Next(bool moved)
{
    if (moved)
        last_ = Delay(0);
    else if (last_ < period_)
        last_ = std::min(period_, std::max(Delay(1), last_ * 2));
    return last_;
}

} // namespace silk
