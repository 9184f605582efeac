#pragma once

// The text of parser XHTML between its tags, for counting what a page's
// reader gets to see: tag names such as "tbody" hold letters too.

#include <string>

namespace pennaro::test {

inline std::string TextBetweenTags(const std::string &xhtml)
{
    std::string text;
    bool inTag = false;
    for (char c : xhtml) {
        if (c == '<' || c == '>')
            inTag = c == '<';
        else if (!inTag)
            text += c;
    }
    return text;
}

} // namespace pennaro::test
