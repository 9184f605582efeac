#pragma once

#include <string>

namespace silk {

// Where a task was posted from: kept with every posted closure so that a
// stuck or failing task points back at its poster. The strings are the
// compiler's literals and live for the whole process.
class Location
{
public:
    constexpr Location() = default;
    constexpr Location(const char *function, const char *file, int line)
        : function_(function)
        , file_(file)
        , line_(line)
    {
    }

    const char *function() const { return function_; }
    const char *file() const { return file_; }
    int line() const { return line_; }

    // "function@file:line" with the file name only (no directories).
    std::string ToString() const;

    bool operator==(const Location &o) const;
    bool operator!=(const Location &o) const { return !(*this == o); }

private:
    const char *function_ = "unknown";
    const char *file_ = "unknown";
    int line_ = -1;
};

} // namespace silk

#define FROM_HERE ::silk::Location(__func__, __FILE__, __LINE__)
