#pragma once

#include <cstdint>
#include <limits>

namespace base {

// A span of time in whole microseconds, signed 64-bit. Arithmetic saturates
// at the ends of the range instead of wrapping, and conversions from
// fractional units truncate toward zero, so a duration computed from seconds
// never rounds up past the time it describes. A plain value; any thread.
class TimeDelta
{
public:
    constexpr TimeDelta() = default;

    static constexpr TimeDelta FromMicroseconds(int64_t us) { return TimeDelta(us); }
    static constexpr TimeDelta FromMilliseconds(int64_t ms)
    {
        return ms > kMax / 1000 ? Max() : ms < kMin / 1000 ? Min() : TimeDelta(ms * 1000);
    }
    // Truncates toward zero; values beyond the range (infinities included)
    // saturate, and NaN gives zero.
    static TimeDelta FromSecondsD(double seconds);

    static constexpr TimeDelta Max() { return TimeDelta(kMax); }
    static constexpr TimeDelta Min() { return TimeDelta(kMin); }

    constexpr int64_t InMicroseconds() const { return us_; }
    // Truncates toward zero.
    constexpr int64_t InMilliseconds() const { return us_ / 1000; }
    constexpr double InSecondsF() const { return static_cast<double>(us_) / 1e6; }

    TimeDelta operator+(TimeDelta other) const;
    TimeDelta operator-(TimeDelta other) const;
    // The ratio of two spans; dividing by zero follows IEEE rules.
    constexpr double operator/(TimeDelta other) const
    {
        return static_cast<double>(us_) / static_cast<double>(other.us_);
    }

    constexpr bool operator==(TimeDelta o) const { return us_ == o.us_; }
    constexpr bool operator!=(TimeDelta o) const { return us_ != o.us_; }
    constexpr bool operator<(TimeDelta o) const { return us_ < o.us_; }
    constexpr bool operator<=(TimeDelta o) const { return us_ <= o.us_; }
    constexpr bool operator>(TimeDelta o) const { return us_ > o.us_; }
    constexpr bool operator>=(TimeDelta o) const { return us_ >= o.us_; }

private:
    static constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    static constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

    constexpr explicit TimeDelta(int64_t us)
        : us_(us)
    {
    }

    int64_t us_ = 0;
};

} // namespace base
