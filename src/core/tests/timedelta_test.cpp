/*
 * Pins down how TimeDelta converts and combines values. Seconds given as a double truncate toward
 * zero to whole microseconds. Infinities and values out of range saturate at Min or Max, and NaN
 * becomes zero. Adding or subtracting past the int64 limits sticks at Min or Max instead of
 * wrapping. Conversions out truncate toward zero, and dividing two deltas gives their ratio.
 */
#include <gtest/gtest.h>

#include "timedelta.h"

#include <limits>

using base::TimeDelta;

TEST(TimeDelta, SecondsTruncateTowardZeroToWholeMicroseconds)
{
    struct Case
    {
        // 11.5 / 60 s is 191666.67 µs and truncates to 191666. -1.9 µs truncates toward zero to
        // -1, not down to -2.
        double seconds;
        int64_t us;
    } cases[] = {
        { 11.5 / 60, 191666 }, // 191666.67 µs
        { 12.0 / 60, 200000 },
        { 6.0 / 60, 100000 },
        { 0.0000019, 1 },
        { -0.0000019, -1 },
        { 0.0, 0 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(TimeDelta::FromSecondsD(c.seconds).InMicroseconds(), c.us) << c.seconds;
}

TEST(TimeDelta, OutOfRangeSecondsSaturateAndNanIsZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(TimeDelta::FromSecondsD(inf), TimeDelta::Max());
    EXPECT_EQ(TimeDelta::FromSecondsD(1e300), TimeDelta::Max());
    EXPECT_EQ(TimeDelta::FromSecondsD(-inf), TimeDelta::Min());
    EXPECT_EQ(TimeDelta::FromSecondsD(std::numeric_limits<double>::quiet_NaN()), TimeDelta());
}

TEST(TimeDelta, ArithmeticSaturatesInsteadOfWrapping)
{
    const TimeDelta one = TimeDelta::FromMicroseconds(1);
    EXPECT_EQ(TimeDelta::Min() - one, TimeDelta::Min());
    // Subtracting a negative one microsecond from Max would overflow, so the result stays Max.
    EXPECT_EQ(TimeDelta::Max() - (TimeDelta() - one), TimeDelta::Max());
    EXPECT_EQ(TimeDelta::Max() + one, TimeDelta::Max());
    EXPECT_EQ(TimeDelta::Min() + (TimeDelta() - one), TimeDelta::Min());
    EXPECT_EQ((TimeDelta::FromMilliseconds(5) - TimeDelta::FromMilliseconds(7)).InMicroseconds(), -2000);
    // int64 max milliseconds times 1000 overflows int64 microseconds, so it saturates to Max.
    EXPECT_EQ(TimeDelta::FromMilliseconds(std::numeric_limits<int64_t>::max()), TimeDelta::Max());
}

TEST(TimeDelta, ConversionsOut)
{
    const TimeDelta t = TimeDelta::FromMicroseconds(191666);
    EXPECT_EQ(t.InMilliseconds(), 191);
    // -1999 µs is -1.999 ms, which truncates toward zero to -1.
    EXPECT_EQ(TimeDelta::FromMicroseconds(-1999).InMilliseconds(), -1);
    EXPECT_DOUBLE_EQ(t.InSecondsF(), 0.191666);
    // 50 ms / 200 ms divides two deltas and yields a plain double ratio.
    EXPECT_DOUBLE_EQ(TimeDelta::FromMilliseconds(50) / TimeDelta::FromMilliseconds(200), 0.25);
}
