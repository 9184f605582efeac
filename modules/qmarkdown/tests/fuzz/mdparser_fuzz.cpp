// Fuzz entry point of the markdown parser: any bytes must render without a
// crash, an out-of-bounds read or an unbalanced work-buffer stack; the same
// bytes must render the same way twice, and every word of the input must
// reach the XHTML (mdfuzzcheck.h).
//
// Built with libFuzzer (clang) when clang is present; the markdown tests also
// replay it over the seed corpus and mutations of it without libFuzzer.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "mdfuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const mdfuzz::Renderings xhtml = mdfuzz::RenderTwice(data, size);
    if (xhtml.first != xhtml.second)
        std::abort();
    const std::string input(reinterpret_cast<const char *>(data), size);
    if (!mdfuzz::LostWord(input, xhtml.first).empty())
        std::abort();
    return 0;
}
