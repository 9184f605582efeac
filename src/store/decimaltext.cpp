/*
 * Turns decimal text into integers with two levels of strictness. AtoiText scans a prefix the way
 * C atoi does and clamps the result to int. ParseInt64 accepts only a whole string and leaves the
 * digit and range checks to std::from_chars.
 */
#include "decimaltext.h"

#include <cctype>
#include <charconv>
#include <climits>

namespace pennaro {

int AtoiText(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    qint64 value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping once the value is past INT_MAX + 1 keeps the qint64 from overflowing on long
        // runs of digits. INT_MAX + 1 itself still fits, so "-2147483648" negates to exactly
        // INT_MIN, and "99999999999" clamps to INT_MAX.
        if (value > qint64(INT_MAX) + 1)
            break;
    }
    if (negative)
        value = -value;
    return static_cast<int>(qBound(qint64(INT_MIN), value, qint64(INT_MAX)));
}

std::optional<qint64> ParseInt64(std::string_view text)
{
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    qint64 value = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Checking ptr != end rejects trailing characters such as "12a", where from_chars stops before
    // the "a" and reports success.
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

} // namespace pennaro
