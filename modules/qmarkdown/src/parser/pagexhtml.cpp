#include "pagexhtml.h"

#include "mdhtmlrenderer.h"
#include "mdparser.h"

namespace {

std::string RenderXhtml(const char *utf8, size_t length, unsigned flags, unsigned extensions,
    MdEntityCheck knownEntity = nullptr)
{
    MdRenderer *renderer = createHtmlRenderer(flags, 0);
    static_cast<MdHtmlState *>(renderer->state)->knownEntity = knownEntity;
    MdParser *parser = createMdParser(renderer, extensions, 16);
    MdBuffer *out = newBuffer(64);
    parser->render(out, reinterpret_cast<const uint8_t *>(utf8), length);
    std::string xhtml(reinterpret_cast<const char *>(out->data), out->size);
    freeBuffer(out);
    freeMdParser(parser);
    freeHtmlRenderer(renderer);
    return xhtml;
}

} // namespace

std::string renderPageXhtml(const char *utf8, size_t length)
{
    return RenderXhtml(utf8, length, MdHtmlFlags::Xhtml, MdExtensions::PageDialect);
}

std::string renderEditorPageXhtml(const char *utf8, size_t length, MdEntityCheck knownEntity)
{
    return RenderXhtml(utf8, length,
        MdHtmlFlags::Xhtml | MdHtmlFlags::HtmlAsText | MdHtmlFlags::AddressesAsWritten,
        MdExtensions::PageDialect & ~(MdExtensions::Superscript | MdExtensions::Footnotes),
        knownEntity);
}
