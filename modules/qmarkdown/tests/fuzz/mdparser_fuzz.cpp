// Fuzz entry point of the markdown parser: any bytes must render without a
// crash, an out-of-bounds read or an unbalanced work-buffer stack, and the
// same bytes must render the same way twice.
//
// Built with libFuzzer (clang) when PENNARO_FUZZ is on; the markdown tests
// also replay it over the seed corpus and mutations of it without libFuzzer.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "parser/mdhtmlrenderer.h"
#include "parser/mdparser.h"

namespace {

std::string Render(MdParser *parser, const uint8_t *data, size_t size)
{
    MdBuffer *out = newBuffer(64);
    parser->render(out, data, size);
    std::string xhtml(reinterpret_cast<const char *>(out->data), out->size);
    freeBuffer(out);
    return xhtml;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MdRenderer *renderer = createHtmlRenderer(MdHtmlFlags::Xhtml, 0);
    MdParser *parser = createMdParser(renderer, MdExtensions::PageDialect, 16);
    const std::string first = Render(parser, data, size);
    const std::string second = Render(parser, data, size);
    if (first != second)
        std::abort();
    freeMdParser(parser);
    freeHtmlRenderer(renderer);
    return 0;
}
