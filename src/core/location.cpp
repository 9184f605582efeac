/*
 * Formats and compares posting locations. Equality compares the string contents rather than the
 * pointers, so equal literals held at different addresses still match.
 */
#include "location.h"

#include <cstring>

namespace silk {

std::string Location::ToString() const
{
    const char *slash = std::strrchr(file_, '/');
    const char *name = slash ? slash + 1 : file_;
    return std::string(function_) + "@" + name + ":" + std::to_string(line_);
}

bool Location::operator==(const Location &o) const
{
    return line_ == o.line_ && std::strcmp(function_, o.function_) == 0
        && std::strcmp(file_, o.file_) == 0;
}

} // namespace silk
