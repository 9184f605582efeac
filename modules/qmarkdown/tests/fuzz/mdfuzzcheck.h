#pragma once

// What the markdown fuzz entry checks of each rendering, shared with the
// replay test so that a failure there names the input and the lost word.

#include <cstddef>
#include <cstdint>
#include <string>

namespace mdfuzz {

// The XHTML of the bytes in the page dialect, rendered twice by one parser:
// the second rendering shows whether the first left state behind.
struct Renderings
{
    std::string first;
    std::string second;
};
Renderings RenderTwice(const uint8_t *data, size_t size);

// A word of the input (a run of ASCII letters and non-ASCII bytes) that the
// XHTML lacks, or empty when every word reached it. Markdown syntax is made of
// ASCII punctuation, spaces and digits (list numbers), so words are content;
// only those in places where the dialect drops text by design are not
// checked: link and footnote definitions, reference labels and the words of a
// fence's info string after the first.
std::string LostWord(const std::string &input, const std::string &xhtml);

} // namespace mdfuzz
