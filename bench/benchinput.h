#pragma once

#include <string>

namespace pennaro::bench {

// A page of mixed markdown (headings, lists, emphasis, code, tables, links)
// repeated `copies` times; the shared input of the markdown benchmarks.
inline std::string MixedMarkdown(int copies)
{
    static const char *kBlock
        = "# Heading\n\nSome *emphasis*, **strong** and `code` with a [link](http://x.y/z).\n\n"
          "- item one\n- item two\n  - nested\n\n1. first\n2. second\n\n"
          "> quoted text\n\n```cpp\nint main() {\n\treturn 0;\n}\n```\n\n"
          "| a | b |\n|---|---|\n| 1 | 2 |\n\n中文段落，包含一些文字。\n\n";
    std::string out;
    for (int i = 0; i < copies; ++i)
        out += kBlock;
    return out;
}

} // namespace pennaro::bench
