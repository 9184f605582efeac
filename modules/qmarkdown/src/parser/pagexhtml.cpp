#include "pagexhtml.h"

#include "mdhtmlrenderer.h"
#include "mdparser.h"

#include <cstring>

namespace {

// A NUL byte is no text a page can show, and the HTML readers behind the
// XHTML stop at one: everything after it would be lost. Markdown reads it as
// U+FFFD, the replacement character.
std::string WithoutNul(const char *utf8, size_t length)
{
    std::string text;
    text.reserve(length + 16);
    for (size_t i = 0; i < length; ++i) {
        if (utf8[i] == '\0')
            text += "\xEF\xBF\xBD";
        else
            text += utf8[i];
    }
    return text;
}

std::string RenderXhtml(const char *utf8, size_t length, unsigned flags, unsigned extensions,
    MdEntityCheck knownEntity = nullptr)
{
    if (length > 0 && std::memchr(utf8, 0, length)) {
        const std::string replaced = WithoutNul(utf8, length);
        return RenderXhtml(replaced.data(), replaced.size(), flags, extensions, knownEntity);
    }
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
