#include "pagexhtml.h"

#include "mdhtmlrenderer.h"
#include "mdparser.h"

#include <cstring>
#include <functional>
#include <memory>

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

// Renders and hands the XHTML to `use` where it was written; the parser's
// own buffers are gone by then.
void RenderXhtml(const char *utf8, size_t length, unsigned flags, unsigned extensions,
    MdEntityCheck knownEntity, const std::function<void(const char *, size_t)> &use)
{
    auto renderer = std::make_unique<XhtmlRenderer>(flags, extensions, knownEntity);
    renderer->render(utf8, length);
    MdBuffer *out = renderer->takeOutput();
    renderer.reset();
    use(reinterpret_cast<const char *>(out->data), out->size);
    freeBuffer(out);
}

std::string RenderXhtml(const char *utf8, size_t length, unsigned flags, unsigned extensions,
    MdEntityCheck knownEntity = nullptr)
{
    std::string xhtml;
    RenderXhtml(utf8, length, flags, extensions, knownEntity,
        [&](const char *data, size_t size) { xhtml.assign(data, size); });
    return xhtml;
}

const unsigned kEditorFlags
    = MdHtmlFlags::Xhtml | MdHtmlFlags::HtmlAsText | MdHtmlFlags::AddressesAsWritten;
const unsigned kEditorExtensions
    = MdExtensions::PageDialect & ~(MdExtensions::Superscript | MdExtensions::Footnotes);

} // namespace

XhtmlRenderer::XhtmlRenderer(unsigned flags, unsigned extensions, MdEntityCheck knownEntity)
    : renderer_(createHtmlRenderer(flags, 0))
{
    static_cast<MdHtmlState *>(renderer_->state)->knownEntity = knownEntity;
    parser_ = createMdParser(renderer_, extensions, 16);
}

XhtmlRenderer::~XhtmlRenderer()
{
    freeMdParser(parser_);
    freeHtmlRenderer(renderer_);
    if (out_)
        freeBuffer(out_);
}

void XhtmlRenderer::render(const char *utf8, size_t length)
{
    if (length > 0 && std::memchr(utf8, 0, length)) {
        const std::string replaced = WithoutNul(utf8, length);
        render(replaced.data(), replaced.size());
        return;
    }
    // Every text starts as the first did: no heading counted yet.
    static_cast<MdHtmlState *>(renderer_->state)->headingCount = 0;
    if (!out_)
        out_ = newBuffer(64);
    out_->size = 0;
    parser_->render(out_, reinterpret_cast<const uint8_t *>(utf8), length);
}

MdBuffer *XhtmlRenderer::takeOutput()
{
    MdBuffer *out = out_;
    out_ = nullptr;
    return out;
}

void XhtmlRenderer::read(
    const char *utf8, size_t length, const std::function<void(const char *, size_t)> &use)
{
    render(utf8, length);
    use(reinterpret_cast<const char *>(out_->data), out_->size);
    // The output of a large text is not held on to for the next.
    if (out_->capacity > kKeptOutputBytes)
        freeBuffer(takeOutput());
}

EditorPageXhtmlRenderer::EditorPageXhtmlRenderer(MdEntityCheck knownEntity)
    : XhtmlRenderer(kEditorFlags, kEditorExtensions, knownEntity)
{
}

std::string renderPageXhtml(const char *utf8, size_t length)
{
    return RenderXhtml(utf8, length, MdHtmlFlags::Xhtml, MdExtensions::PageDialect);
}

std::string renderEditorPageXhtml(const char *utf8, size_t length, MdEntityCheck knownEntity)
{
    return RenderXhtml(utf8, length, kEditorFlags, kEditorExtensions, knownEntity);
}

void readEditorPageXhtml(const char *utf8, size_t length, MdEntityCheck knownEntity,
    const std::function<void(const char *, size_t)> &use)
{
    RenderXhtml(utf8, length, kEditorFlags | MdHtmlFlags::EscapesUnmarked, kEditorExtensions,
        knownEntity, use);
}
