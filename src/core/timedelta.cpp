/*
 * TimeDelta conversions and arithmetic that clamp to Max() or Min() instead of overflowing.
 */
#include "timedelta.h"

#include <cmath>

namespace base {

TimeDelta TimeDelta::FromSecondsD(double seconds)
{
    if (std::isnan(seconds))
        return TimeDelta();
    // Example: 1.9e-6 seconds is 1.9 microseconds, truncated to 1; -1.9e-6 gives -1.
    const double us = std::trunc(seconds * 1e6);
    // 2^63 is exactly representable; anything at or past it saturates.
    if (us >= 9223372036854775808.0)
        return Max();
    if (us <= -9223372036854775808.0)
        return Min();
    return TimeDelta(static_cast<int64_t>(us));
}

TimeDelta TimeDelta::operator+(TimeDelta other) const
{
    int64_t sum = 0;
    // Overflow needs both operands of one sign, so the sign of other picks the end: Max() + 1
    // stays Max().
    if (__builtin_add_overflow(us_, other.us_, &sum))
        return other.us_ > 0 ? Max() : Min();
    return TimeDelta(sum);
}

TimeDelta TimeDelta::operator-(TimeDelta other) const
{
    int64_t difference = 0;
    if (__builtin_sub_overflow(us_, other.us_, &difference))
        return other.us_ < 0 ? Max() : Min();
    return TimeDelta(difference);
}

} // namespace base
