#include "pagexhtml.h"

#include "mdhtmlrenderer.h"
#include "mdparser.h"

std::string renderPageXhtml(const char *utf8, size_t length)
{
    MdRenderer *renderer = createHtmlRenderer(MdHtmlFlags::Xhtml, 0);
    MdParser *parser = createMdParser(renderer, MdExtensions::PageDialect, 16);
    MdBuffer *out = newBuffer(64);
    parser->render(out, reinterpret_cast<const uint8_t *>(utf8), length);
    std::string xhtml(reinterpret_cast<const char *>(out->data), out->size);
    freeBuffer(out);
    freeMdParser(parser);
    freeHtmlRenderer(renderer);
    return xhtml;
}
